// Large blocks of memory for tables that grow as a read finds their data.
// On Linux a block asks for transparent huge pages and starts on a 2 MiB
// boundary, so that the first touch of fresh memory faults once per 2 MiB
// instead of once per 4 KiB page; on Windows a block is reserved and
// committed in one call. Either way only the pages touched take memory.
//
// Sizes and the parts handed back must be multiples of kPlatformPageBytes.
// Nothing here prints.
#pragma once

#include <cstddef>

// The page size that every size and part here is a multiple of: 4 KiB on
// x86 Linux and Windows (elsewhere the pages may be larger: see
// PlatformBlockDiscard).
constexpr size_t kPlatformPageBytes = 4096;

// A block of `bytes` (a multiple of 2 MiB), reading as zeros; nullptr when
// there is no memory or address space for it.
void* PlatformBlockAllocate(size_t bytes);

// Gives the memory of [p, p + bytes), a part of a block, back to the system
// where its pages allow; the part is not to be used again. Does nothing when
// bytes is 0.
void PlatformBlockDiscard(void* p, size_t bytes);

// Frees a whole block of `bytes` from PlatformBlockAllocate.
void PlatformBlockFree(void* block, size_t bytes);
