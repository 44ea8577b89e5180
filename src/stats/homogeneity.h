// Whether several chains agree on the distribution of a category (the
// component count k), allowing for autocorrelation: Pearson's chi-square
// test of homogeneity on effective counts. Chain c's effective count of
// category k is N_c s_ck, s_ck its share of k and N_c its effective
// draws: the smallest effective sample size of the indicators of its
// categories (each as the share's MCSE uses it, stats/diagnostics.h), or
// its draws where no indicator varies. With E_ck = N_c P_k, P_k the
// effective counts' pooled share of k,
//
//   X^2 = sum_c sum_k (N_c s_ck - E_ck)^2 / E_ck,
//
// over the chains and categories whose effective counts are not all 0,
// on (chains - 1)(categories - 1) degrees of freedom; its p-value is the
// chi-square distribution's upper tail, Q(df / 2, X^2 / 2), the
// regularised incomplete gamma function by its series or continued
// fraction (Press et al., Numerical Recipes, 6.2), with the platform-
// independent logarithm and exponential (stats/elementary.h). Taking each
// chain's smallest ESS makes the test cautious: it counts every share as
// well known as the worst known of that chain.
//
// Nothing here allocates or fails; numbers that do not exist are NaN.
#pragma once

#include <cstdint>

struct Homogeneity {
  double statistic = 0;  // X^2; NaN: no test
  int32_t df = 0;        // 0: no test (one chain or one category)
  double p = 0;          // P(chi-square(df) >= X^2); NaN: no test
};

// The chain's effective draws N: the smallest of ess[0..n) that is a
// number above 0, or `draws` where none is.
double EffectiveDraws(const double* ess, int32_t n, double draws);

// The test on counts[r * cols + c], r < rows chains, c < cols categories:
// effective counts, not negative.
Homogeneity HomogeneityOf(const double* counts, int32_t rows, int32_t cols);

// The upper tail P(chi-square(df) >= x) of the chi-square distribution,
// df >= 1, x >= 0.
double ChiSquareUpper(double x, int32_t df);
