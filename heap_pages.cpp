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
//
// The program's operator new and delete are defined here too, on the same
// allocator. mimalloc's own operator new ends the process (abort) when
// memory runs out, because its C code cannot throw and never sees the
// handler a C++ program installs; these throw std::bad_alloc as the
// language says, so a run that runs out of memory, on any thread, ends with
// an error naming the module instead of a crash. The executable's
// definitions serve the libraries and plug-ins as well (they resolve
// operator new through the program, like malloc).
#include <sys/mman.h>

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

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

namespace {

void* allocateOrThrow(std::size_t size) {
  for (;;) {
    if (void* block = mi_malloc(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  for (;;) {
    if (void* block = mi_malloc_aligned(size, static_cast<std::size_t>(alignment))) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return mi_malloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return mi_malloc(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return mi_malloc_aligned(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return mi_malloc_aligned(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept { mi_free(block); }
void operator delete[](void* block) noexcept { mi_free(block); }
void operator delete(void* block, std::size_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::size_t) noexcept { mi_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { mi_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { mi_free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(block); }
