// Effective sample size of one series of numbers: how many independent
// draws its mean is worth. The estimator is the initial monotone sequence
// estimator on the series' autocorrelations:
//
//   gamma(t) = (1/n) sum_{i=0}^{n-1-t} (x_i - mean)(x_{i+t} - mean),  rho(t) = gamma(t) / gamma(0)
//   G(m)     = rho(2m) + rho(2m+1)        for m = 0, 1, ... while G(m) > 0 (initial positive)
//   G(m)     = min(G(m), G(m-1))          (initial monotone)
//   tau      = -1 + 2 sum_m G(m),         ess = n / tau
//
// The autocovariances are direct sums while the estimator stops before lag
// kEssDirectLags, as it does for a series that mixes well, in time
// O(n x lags); for a series that mixes slowly, all of them come from one
// fast Fourier transform of the series, zero-padded to a power of two at
// least 2n long, in time O(n log n). Either way the time is bounded.
//
// Capacity: series of at most kEssMaxLength numbers. Memory, allocated
// while the estimate runs and freed before it returns: the centred series
// for the direct sums (8 bytes a number) and, for the transform, 16 bytes
// per point of the padded length plus 8 per point for its twiddle factors:
// 24 x 2^23 bytes (192 MiB) for the longest series.
#pragma once

#include <cstdint>

// Lags summed directly before the transform takes over: below the
// transform's cost for any long series.
constexpr int64_t kEssDirectLags = 128;

// Longest series: 2^22 numbers, more than the 12 x 209,999 sweeps a run can
// keep, so any run's series of component counts fits.
constexpr int64_t kEssMaxLength = int64_t{1} << 22;

enum class EssState {
  Ok,        // `ess` holds the estimate
  Constant,  // every number is the same: there is no autocorrelation, no estimate
  TooShort,  // fewer than 4 numbers, or more than kEssMaxLength
  NoMemory,  // the transform could not be allocated
};

struct Ess {
  EssState state = EssState::TooShort;
  int64_t length = 0;  // n
  double ess = 0.0;    // n / tau
  double tau = 0.0;    // integrated autocorrelation time
  int64_t lags = 0;    // autocorrelations summed: 2(M + 1) for the pairs 0..M
  bool capped = false; // tau fell below 1 / log10(n): ess is given as n log10(n)
};

// The effective sample size of x[0..n). An estimate above n log10(n) (a
// strongly alternating series) is given as that bound, with `capped` set.
// `directlags` (tests only) moves the switch to the transform; 0: always.
Ess SeriesEss(const double* x, int64_t n, int64_t directlags = kEssDirectLags);
// The same for a series of small integers, such as component counts.
Ess SeriesEss(const uint8_t* x, int64_t n, int64_t directlags = kEssDirectLags);
