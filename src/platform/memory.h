// Large blocks of memory for tables that grow as a read finds their data.
// A block is mapped (POSIX) or reserved and committed (Windows) in one call
// and given back whole in one call; only the pages touched take memory. On
// Linux a part about to be written can be made present in one call
// (PlatformBlockPrepare) instead of one page fault per 4 KiB page, which is
// dear on a virtual machine.
//
// Sizes must be multiples of kPlatformPageBytes. Nothing here prints.
#pragma once

#include <cstddef>

// The page size that every size here is a multiple of: 4 KiB on x86 Linux
// and Windows (elsewhere the pages may be larger; nothing here depends on
// it but PlatformBlockPrepare, which then does less).
constexpr size_t kPlatformPageBytes = 4096;

// A block of `bytes` (a multiple of 64 KiB), reading as zeros; nullptr when
// there is no memory or address space for it.
void* PlatformBlockAllocate(size_t bytes);

// Makes the pages of [p, p + bytes), a part of a block about to be written,
// present at once where the system allows (Linux 5.14 and later); elsewhere
// they come one fault at a time as they are written. Changes no content.
void PlatformBlockPrepare(void* p, size_t bytes);

// Frees a whole block of `bytes` from PlatformBlockAllocate.
void PlatformBlockFree(void* block, size_t bytes);
