// Blocks with mmap and madvise on POSIX, VirtualAlloc on Windows.
#include "platform/memory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#if defined(_WIN32)

void* PlatformBlockAllocate(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void PlatformBlockPrepare(void*, size_t) {}

void PlatformBlockFree(void* block, size_t) { VirtualFree(block, 0, MEM_RELEASE); }

#else

void* PlatformBlockAllocate(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// Transparent huge pages would fault fewer times still, but fault a whole
// 2 MiB at a time, so that every block's unused end takes memory as well.
void PlatformBlockPrepare(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  (void)madvise(p, bytes, MADV_POPULATE_WRITE);  // refused by older kernels: the faults then serve
#else
  (void)p;
  (void)bytes;
#endif
}

void PlatformBlockFree(void* block, size_t bytes) { munmap(block, bytes); }

#endif
