// The program's heap. A plan of 10^5 operations is half a gigabyte of small
// objects (operations, candidates, schedules, time slots) that the solver
// walks by pointer, so on 4 KiB pages much of a run waits on address
// translation and on the allocator's first touch of fresh memory. The build
// links mimalloc in place of the C library's allocator (for the whole
// process, plug-ins included, since they resolve malloc through the
// program), and this asks it, before main runs, to back its segments with
// 2 MiB pages: transparent huge pages where the system hands them out on
// request, ordinary pages where it does not. Memory a run frees is kept
// rather than given back to the system: a run is one plan, what it frees is
// soon taken again, and a page given back is zeroed again by the system on
// its next touch; the peak stays the same. It changes where objects live,
// never what the plan is; sanitized builds keep their own allocator and
// leave this file out.
#include <mimalloc.h>

namespace {

struct HugeHeapPages {
  HugeHeapPages() {
    mi_option_enable(mi_option_large_os_pages);
    mi_option_disable(mi_option_allow_decommit);
  }
};

const HugeHeapPages kHugeHeapPages;

}  // namespace
