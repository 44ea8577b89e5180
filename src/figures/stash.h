// The chains' values put aside while the next chain is read, then taken
// back count by count.
//
// Where the chains' values wait: a scratch file, or blocks of memory where
// none can be made or where a piece would lie beyond what fseek reaches (2
// GiB where a long has 32 bits). A piece is found again by its handle: its
// offset in the file, or -1 - its block's number.
//
// Capacity: kStashBlocks blocks, one per chain, count and row; a block is
// allocated only where the file cannot take a piece, and each is freed when
// taken back or at StashClose.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "figures/chains.h"

constexpr int32_t kStashBlocks = kMaxChains * kMaxComps * (kStoreRows - 1);

// Opens the scratch file (where none can be made, blocks of memory serve).
void StashOpen();

// Closes the scratch file and frees every block still held.
void StashClose();

// Puts x[0..n) aside; its handle into *handle. False when it cannot.
bool StashPut(const double* x, int32_t n, int64_t* handle);

// Takes the n values of `handle` back into x; a block is given back.
bool StashGet(int64_t handle, int32_t n, double* x);

// Copies the n values of `handle` into x, keeping them put aside.
bool StashCopy(int64_t handle, int32_t n, double* x);

// Writes x[0..n) over the n values of `handle`.
bool StashReplace(int64_t handle, int32_t n, const double* x);
