// Effective sample size of draws held in one or more chains: how many
// independent draws their mean is worth. The estimator is the one of Vehtari,
// Gelman, Simpson, Carpenter and Bürkner (2021), "Rank-normalization,
// folding, and localization: an improved R-hat for assessing convergence of
// MCMC", Bayesian Analysis 16(2), as R's posterior package computes it
// (its internal .ess): for m chains of n draws each,
//
//   acov_c(t) = (1/n) sum_{i<n-t} (x_ci - mean_c)(x_c,i+t - mean_c),  A(t) = mean over c
//   W   = A(0) n / (n - 1)                 (mean of the chains' variances)
//   V+  = A(0) + var(chain means)          (the second term for m > 1 only)
//   rho(t) = 1 - (W - A(t)) / V+
//   pairs P(p) = rho(2p) + rho(2p + 1) while positive (Geyer's initial
//   positive sequence, at lags below n - 4), each then held to the one
//   before (initial monotone), and the even term after the last pair kept:
//   tau = -1 + 2 sum_p P(p) + rho(2M),     ess = m n / tau.
//
// With no pair summed (chains of 3 to 5 draws), tau is 2 as posterior
// computes it. tau is held at or above min(1, 1 / log10(m n)), so an
// estimate never exceeds m n log10(m n), nor m n where that is smaller.
//
// The autocovariances are direct sums while the estimator stops before lag
// kEssDirectLags, as it does for draws that mix well, in time O(m n x lags);
// for draws that mix slowly, all of them come from one fast Fourier
// transform per chain, zero-padded to a power of two at least 2n long, in
// time O(m n log n). Either way the time is bounded.
//
// Capacity: kEssMaxChains chains of at most kEssMaxLength draws. Memory,
// allocated while an estimate runs and freed before it returns: for the
// transform, 16 bytes per point of the padded length, 8 per point for its
// twiddle factors and 8 per lag for the mean autocovariances: at most
// 32 x 2^23 bytes (256 MiB) for the longest chain; for bytes that are all
// 0 or 1, their bits (1/8 byte per draw).
#pragma once

#include <cstdint>

// Lags summed directly before the transform takes over: below the
// transform's cost for any long chain.
constexpr int64_t kEssDirectLags = 128;

// Longest chain: 2^22 draws, more than the 12 x 209,999 sweeps a run can
// keep, so any run's series of component counts fits.
constexpr int64_t kEssMaxLength = int64_t{1} << 22;

// Most chains: the halves of 16 runs.
constexpr int32_t kEssMaxChains = 32;

// TooShort first: an Ess not yet estimated is all zero bytes, so tables of
// them lie in zeroed memory.
enum class EssState {
  TooShort,  // fewer than 3 draws per chain, more than kEssMaxLength, or no chain
  Ok,        // `ess` holds the estimate
  Constant,  // every draw is the same: there is no autocorrelation, no estimate
  NoMemory,  // the transform could not be allocated
};

struct Ess {
  EssState state = EssState::TooShort;
  int64_t draws = 0;    // m n
  double ess = 0.0;     // m n / tau
  double tau = 0.0;     // integrated autocorrelation time
  int64_t lags = 0;     // autocorrelations of lags 0 .. lags - 1 summed in pairs
  bool capped = false;  // tau fell below its bound: ess is given as the bound's
};

// Draws of one quantity in `count` chains of `length` draws each:
// chain c's draws are draw[c][0 .. length). Draws are doubles, or small
// integers such as component counts or indicators.
template <typename T>
struct ChainsOf {
  const T* draw[kEssMaxChains] = {};
  int32_t count = 0;
  int64_t length = 0;
};
using Chains = ChainsOf<double>;
using ByteChains = ChainsOf<uint8_t>;

// Draws that are 0 or 1, one bit each: draw i of chain c is bit
// start[c] + i of `bits`, bit b being bit b % 64 of word b / 64. The array
// holds one word more than its last draw needs (read, never used).
struct BitChains {
  const uint64_t* bits = nullptr;
  int64_t start[kEssMaxChains] = {};
  int32_t count = 0;
  int64_t length = 0;
};

// The chains that split each of `count` chains of `length` draws into its
// first and second half, floor(length / 2) draws each: of an odd length
// the middle draw is in neither (posterior's split_chains). `count` at most
// kEssMaxChains / 2.
template <typename T>
ChainsOf<T> SplitChains(const T* const* chain, int32_t count, int64_t length) {
  ChainsOf<T> split;
  split.length = length / 2;
  for (int32_t c = 0; c < count; ++c) {
    split.draw[split.count++] = chain[c];
    split.draw[split.count++] = chain[c] + (length - length / 2);  // past the middle draw
  }
  return split;
}

// The halves of `count` chains of `length` bits each, chain c from bit
// c x length, as SplitChains splits draws.
BitChains SplitBitChains(const uint64_t* bits, int32_t count, int64_t length);

// The words of a bit array of n draws: one more than they fill.
constexpr int64_t BitWords(int64_t n) { return n / 64 + 2; }

// The effective sample size of the draws in `chains`. `directlags` (tests
// only) moves the switch to the transform; 0: always the transform.
// Bits, and bytes that are all 0 or 1, sum their lags' products 64 draws
// at a time; their products, sums and hence estimates are the same either
// way. Bytes take 1/8 byte per draw for their bits while the estimate
// runs, and the bytes' own sums where that cannot be allocated.
Ess EssOfChains(const Chains& chains, int64_t directlags = kEssDirectLags);
Ess EssOfChains(const ByteChains& chains, int64_t directlags = kEssDirectLags);
Ess EssOfChains(const BitChains& chains, int64_t directlags = kEssDirectLags);

// The autocorrelations of the draws in `chains` at lags 0..lags-1 into
// acf[0..lags): A(t) / A(0), A the chains' mean autocovariance above, as
// the effective sample size computes it (posterior's autocorrelation for
// one chain). NaN at lags of `length` or more, and at every lag where the
// draws are constant or the chains do not fit (as TooShort above) or the
// transform that lags from kEssDirectLags on need cannot be allocated.
void AutocorrelationOf(const Chains& chains, int64_t lags, double* acf);
