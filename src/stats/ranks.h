// Draws in order: a radix sort of draws with their positions, their ranks
// (ties given their average rank) and the rank-normalised draws of Vehtari
// et al. (2021): z = Phi^-1((r - 3/8) / (S - 2 (3/8) + 1)) for rank r among
// S draws, Phi^-1 the standard normal quantile (Wichura's AS 241).
//
// Nothing here allocates or fails: the caller hands over the arrays.
#pragma once

#include <bit>
#include <cstdint>

// A draw as a key whose unsigned order is the value's (negative values
// below positive ones; -0 just below +0), and its position among the draws.
struct SortedDraw {
  uint64_t key;
  int32_t at;
};

inline uint64_t DrawKey(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  return bits >> 63 ? ~bits : bits | (uint64_t{1} << 63);
}

inline double DrawValue(uint64_t key) { return std::bit_cast<double>(key >> 63 ? key & ~(uint64_t{1} << 63) : ~key); }

// Sorts the n draws of every chain in chain[0..count), each of `length`
// draws, into sorted[0..n), n = count x length, by value; draw i of chain c
// has the position c x length + i, and equal values keep the order of
// their positions. `work` has room for n entries. A radix sort of the
// keys' upper halves (sign, exponent and 20 bits of fraction: at most three
// passes of eleven bits, fewer where every key has the same bits), then
// each run of equal upper halves by whole keys: by insertion up to 16
// long, else by merges. Time O(n) where the upper halves tell most draws
// apart, O(n log n) at worst (one run of all the draws).
void SortDraws(const double* const* chain, int32_t count, int64_t length, SortedDraw* sorted,
               SortedDraw* work);

// The standard normal quantile Phi^-1(p) for 0 < p < 1, to about 1e-16
// relative (Wichura, "Algorithm AS 241: The percentage points of the normal
// distribution", Applied Statistics 37, 1988).
double NormalQuantile(double p);

// Rank-normalises the sorted draws (SortDraws) of `count` chains of
// `length` draws as posterior's z_scale(split_chains(x)) does: of an odd
// length, each chain's middle draw takes no part (it is in neither half);
// the other S draws get their average rank r among themselves and the
// normal score of (r - 3/8) / (S + 1/4), written to z[position]; a middle
// draw's z is left as it was. `table` has room for S + 1 numbers: the
// scores of whole ranks, kept for the next call while *tablefor == S.
void RankNormalise(const SortedDraw* sorted, int32_t count, int64_t length, double* z, double* table,
                   int64_t* tablefor);

// The rank histograms of Vehtari et al. (2021): the sorted draws
// (SortDraws) of `count` chains of `length` draws, ranked together (ties
// given their average rank r among the n = count x length draws), each
// chain's ranks counted in `bins` bars of equal width over 1..n: rank r in
// bar floor((r - 1) bins / n), computed exactly on twice the rank. Chain c's
// count of bar b goes to counts[c * bins + b]. Draws that mix well give
// every chain flat bars. Time O(n), no memory.
void RankHistograms(const SortedDraw* sorted, int32_t count, int64_t length, int32_t bins, int32_t* counts);
