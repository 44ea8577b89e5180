// The prior on the component count k and the Bayes factors of the counts.
// A prior is uniform on 1..kmax, a Poisson(lambda) truncated to 1..kmax
// and normalised, or non-negative weights P1..Pkmax normalised. The
// Bayes factor of k against the best-supported count b is
//
//   BF_k = (s_k / p_k) / (s_b / p_b),   b maximising s_j / p_j,
//
// s the posterior shares and p the prior, so BF_b = 1. Its Monte Carlo
// error is the delta method's on the two shares, whose means' variances
// and covariance come from the effective sample sizes of the indicator
// series (stats/diagnostics.h, IndicatorMcse): with v_k and v_b the
// squared MCSEs of the shares of k and of b, and u that of the share of
// "k or b" (an indicator too, since k and b never hold together),
//
//   cov = (u - v_k - v_b) / 2,
//   MCSE(BF_k) = BF_k sqrt(v_k / s_k^2 + v_b / s_b^2 - 2 cov / (s_k s_b)),
//
// the square root taken of 0 where rounding leaves the sum below it. The
// reference of the scale on which they are read: Kass and Raftery (1995),
// "Bayes factors", Journal of the American Statistical Association 90(430).
//
// Nothing here allocates or fails; numbers that do not exist are NaN.
#pragma once

#include <cstdint>

// The largest kmax whose prior is given as a list of weights.
constexpr int32_t kPriorMaxWeights = 4096;

enum class PriorKind { Uniform, Poisson, Weights };

// A prior on 1..kmax as the user gives it: for Weights, weight[0..count)
// are P1..Pcount (count == kmax for a prior of that kmax).
struct PriorSpec {
  PriorKind kind = PriorKind::Uniform;
  double lambda = 0;  // Poisson: > 0
  int32_t count = 0;  // Weights
  double weight[kPriorMaxWeights] = {};
};

// The prior of k = 1..shown, shown <= kmax, into prior[1..shown]: the
// spec normalised over 1..kmax (a Poisson's terms past the last that
// counts, below 1e-300 of the largest, left out of the sum). False where
// it does not make one: a lambda not positive or not finite, weights not
// kmax of them, a weight negative or not finite, or none positive.
bool PriorOfK(const PriorSpec& spec, int64_t kmax, int32_t shown, double* prior);

// The best-supported count among k = 1..n: the first k of the largest
// share[k] / prior[k] among those with prior[k] > 0 and share[k] > 0; 0
// where there is none.
int32_t BestSupported(const double* share, const double* prior, int32_t n);

// BF_k against b (above): NaN where prior[k] is 0 or b is 0.
double BayesFactor(const double* share, const double* prior, int32_t k, int32_t b);

// The covariance of the shares of two counts that never hold together,
// from the MCSEs of their shares and of the share of either: NaN where
// one is.
double ShareCovariance(double mcsek, double mcseb, double mcseeither);

// MCSE(BF_k) by the delta method (above) from the shares s_k, s_b, their
// MCSEs and the MCSE of the share of either; 0 for k == b, NaN where a
// share is 0 or an MCSE is NaN.
double BayesFactorMcse(double bf, bool best, double sk, double sb, double mcsek, double mcseb,
                       double mcseeither);
