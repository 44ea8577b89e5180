// Summaries of one parameter's draws, a plain array of doubles: count,
// mean, standard deviation, extremes, and quantiles read off the sorted
// draws.
//
// Definitions, which the report's page states:
// - mean: the sum over n, summed in Ext (a 64-bit significand, the same on
//   every processor: common/extended.h) and rounded once;
// - standard deviation: sqrt(sum (x - mean)^2 / (n - 1)), by the corrected
//   two-pass sum: sum (x - m)^2 - (sum (x - m))^2 / n about the Ext mean m,
//   which takes out the error of m itself, so the digits shown are right
//   also for draws that differ in their last bits; the variance rounded to
//   a double before its square root; none for n < 2, nor where it exceeds
//   the largest double (three draws of -1.7e308, 1.7e308, 1.7e308);
// - quantile p of x(1) <= ... <= x(n): at h = (n - 1) p, with i = floor(h),
//   x(i + 1) + (h - i)(x(i + 2) - x(i + 1)): linear interpolation between
//   order statistics (R's type 7, numpy's default), p in thousandths so
//   that h is exact.
//
// Nothing here allocates or fails; no value is infinite or NaN (the
// readers accept finite values only).
#pragma once

#include <cstdint>

// R's posterior calls draws constant when their range is below the
// doubles' epsilon (its is_constant, absolute: .Machine$double.eps), and
// gives them no ESS, MCSE or R-hat: values a rounding apart, such as 1 and
// 0.9999999999999999, are one value, not data.
constexpr double kConstantRange = 2.220446049250313e-16;  // 2^-52

// Whether draws from `min` to `max` are constant by that test.
inline bool ConstantRange(double min, double max) { return max - min < kConstantRange; }

struct Summary {
  int64_t n = 0;
  double mean = 0, sd = 0;  // sd: NaN for n < 2, and where it exceeds the largest double
  double min = 0, max = 0;
  bool constant = false;    // at least 2 draws, ConstantRange(min, max)
};

// The summary of x[0..n), n >= 1.
Summary Summarise(const double* x, int64_t n);

// The summaries of x[0][0..n) .. x[count - 1][0..n), n >= 1, into
// out[0..count): as Summarise gives each, two at a time (the time of its
// sums is that of their additions' latency, which two arrays share).
void SummariseEach(const double* const* x, int32_t count, int64_t n, Summary* out);

// The mean of x[0..n), n >= 1, as Summarise gives it.
double MeanOf(const double* x, int64_t n);

// Quantile `permille` / 1000 (0..1000) of the n >= 1 draws sorted[0..n) in
// increasing order.
double QuantileOfSorted(const double* sorted, int64_t n, int32_t permille);

// The value of rank r (0 <= r < m, from 0) among x[0..m), reordering x:
// what std::nth_element would leave at x[r], by a quickselect whose rounds
// split off the values below the pivot and those equal to it without a
// branch on the values (random draws defeat a branch predictor); after 32
// rounds std::nth_element finishes. Time O(m) expected.
double ValueOfRank(double* x, int64_t m, int64_t r);
