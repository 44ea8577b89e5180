// The chains' values put aside, in a scratch file or in blocks of memory.
#include "figures/stash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

struct Stash {
  FILE* file = nullptr;
  int64_t end = 0;
  int32_t blocks = 0;
  double* block[kStashBlocks] = {};
};
Stash stash;

}  // namespace

void StashOpen() {
  stash.file = std::tmpfile();
  stash.end = 0;
}

void StashClose() {
  if (stash.file != nullptr) std::fclose(stash.file);
  stash.file = nullptr;
  for (int32_t b = 0; b < stash.blocks; ++b) std::free(stash.block[b]);
  stash.blocks = 0;
}

// Puts x[0..n) aside; its handle into *handle. False when it cannot.
bool StashPut(const double* x, int32_t n, int64_t* handle) {
  const int64_t bytes = int64_t{n} * static_cast<int64_t>(sizeof(double));
  if (stash.file != nullptr && stash.end <= std::numeric_limits<long>::max() - bytes) {
    *handle = stash.end;
    stash.end += bytes;
    return std::fwrite(x, sizeof(double), static_cast<size_t>(n), stash.file) == static_cast<size_t>(n);
  }
  if (stash.blocks == kStashBlocks) return false;
  double* block = static_cast<double*>(std::malloc(static_cast<size_t>(bytes) + 1));
  if (block == nullptr) return false;
  std::memcpy(block, x, static_cast<size_t>(bytes));
  *handle = -1 - stash.blocks;
  stash.block[stash.blocks++] = block;
  return true;
}

// Takes the n values of `handle` back into x; a block is given back.
bool StashGet(int64_t handle, int32_t n, double* x) {
  if (handle < 0) {
    double*& block = stash.block[-1 - handle];
    std::memcpy(x, block, static_cast<size_t>(n) * sizeof(double));
    std::free(block);
    block = nullptr;
    return true;
  }
  return std::fseek(stash.file, static_cast<long>(handle), SEEK_SET) == 0 &&
         std::fread(x, sizeof(double), static_cast<size_t>(n), stash.file) == static_cast<size_t>(n);
}

// Copies the n values of `handle` into x, keeping them put aside.
bool StashCopy(int64_t handle, int32_t n, double* x) {
  if (handle < 0) {
    std::memcpy(x, stash.block[-1 - handle], static_cast<size_t>(n) * sizeof(double));
    return true;
  }
  return std::fseek(stash.file, static_cast<long>(handle), SEEK_SET) == 0 &&
         std::fread(x, sizeof(double), static_cast<size_t>(n), stash.file) == static_cast<size_t>(n);
}

// Writes x[0..n) over the n values of `handle`.
bool StashReplace(int64_t handle, int32_t n, const double* x) {
  if (handle < 0) {
    std::memcpy(stash.block[-1 - handle], x, static_cast<size_t>(n) * sizeof(double));
    return true;
  }
  return std::fseek(stash.file, static_cast<long>(handle), SEEK_SET) == 0 &&
         std::fwrite(x, sizeof(double), static_cast<size_t>(n), stash.file) == static_cast<size_t>(n) &&
         std::fseek(stash.file, 0, SEEK_END) == 0;  // the next put appends
}
