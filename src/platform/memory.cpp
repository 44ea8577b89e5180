// Blocks with mmap and madvise on POSIX, VirtualAlloc on Windows.
#include "platform/memory.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#if defined(_WIN32)

void* PlatformBlockAllocate(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void PlatformBlockDiscard(void* p, size_t bytes) {
  if (bytes > 0) VirtualFree(p, bytes, MEM_DECOMMIT);  // a size of 0 would mean the whole region
}

void PlatformBlockFree(void* block, size_t) { VirtualFree(block, 0, MEM_RELEASE); }

#else

namespace {
constexpr size_t kHugePageBytes = size_t{2} << 20;  // the transparent huge page of x86 Linux
}

void* PlatformBlockAllocate(size_t bytes) {
  // Mapped with room to spare, then cut to the 2 MiB boundary inside it.
  const size_t mapped = bytes + kHugePageBytes;
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  char* start = static_cast<char*>(p);
  const size_t head = (kHugePageBytes - reinterpret_cast<uintptr_t>(start) % kHugePageBytes) % kHugePageBytes;
  if (head > 0) munmap(start, head);
  munmap(start + head + bytes, kHugePageBytes - head);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(start + head, bytes, MADV_HUGEPAGE);  // a request: where it is refused, 4 KiB pages serve
#endif
  return start + head;
}

// Where the system's pages are larger than kPlatformPageBytes (16 KiB on
// Apple Silicon, 64 KiB on some ARM Linux systems), a part that does not
// start on one of them is refused and stays until its block is freed.
void PlatformBlockDiscard(void* p, size_t bytes) { madvise(p, bytes, MADV_DONTNEED); }

void PlatformBlockFree(void* block, size_t bytes) { munmap(block, bytes); }

#endif
