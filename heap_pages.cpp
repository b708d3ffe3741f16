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
#include <sys/mman.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <mimalloc.h>

namespace {

// The allocator set up its first region before any constructor of this
// program ran (the C++ runtime and the libraries allocate while they are
// loaded), so the option below does not reach it, and small objects fill
// that region first: tens of megabytes of a large plan on 4 KiB pages. The
// region holding a fresh small block is asked for huge pages here; what it
// already touched keeps its pages.
void adviseHugePagesForCurrentRegion() {
  void* probe = mi_malloc(16);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(probe);
  if (std::FILE* maps = std::fopen("/proc/self/maps", "r")) {
    char line[4096];
    bool lineStart = true;
    while (std::fgets(line, sizeof line, maps) != nullptr) {
      const bool whole = line[0] != '\0' && line[std::strlen(line) - 1] == '\n';
      std::uintptr_t low = 0;
      std::uintptr_t high = 0;
      if (lineStart && std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR, &low, &high) == 2 && low <= at && at < high) {
        madvise(reinterpret_cast<void*>(low), high - low, MADV_HUGEPAGE);
        break;
      }
      lineStart = whole;
    }
    std::fclose(maps);
  }
  mi_free(probe);
}

struct HugeHeapPages {
  HugeHeapPages() {
    mi_option_enable(mi_option_large_os_pages);
    mi_option_disable(mi_option_allow_decommit);
    adviseHugePagesForCurrentRegion();
  }
};

const HugeHeapPages kHugeHeapPages;

}  // namespace
