// The convergence diagnostics of one quantity's draws in one or more
// chains, as Vehtari, Gelman, Simpson, Carpenter and Bürkner (2021) define
// them and R's posterior package computes them (its ess_bulk, ess_tail,
// mcse_mean and rhat of an iterations x chains matrix):
// - bulk ESS: the effective sample size (stats/ess.h) of the split chains'
//   rank-normalised draws (stats/ranks.h);
// - tail ESS: the smaller of the effective sample sizes of the split
//   chains' indicators x <= q for q the 5% and the 95% quantile of all the
//   draws;
// - MCSE of the mean: the standard deviation of all the draws over the
//   square root of the effective sample size of the split chains' draws
//   (none where either, or the quotient, lies beyond the doubles);
// - R-hat: the larger of the split R-hat of the rank-normalised draws and
//   of the rank-normalised draws folded about their median, |x - median|;
//   split R-hat of m chains of n draws with means m_c and variances s_c^2 is
//   sqrt(((n - 1) / n W + B / n) / W), W the mean of s_c^2 and B n times the
//   variance of the m_c.
// Where a number does not exist (constant draws: a range below
// kConstantRange, stats/summary.h, as posterior's own test; too few draws;
// an indicator that never or always holds) it is NaN. (posterior 1.4's
// ess_bulk and rhat rank the draws before that test, and so give numbers
// for draws a rounding apart; its ess_tail and mcse_mean give none.)
//
// Memory: none of its own; the caller's DrawScratch, for up to its
// capacity of draws in all. Time O(n) for the sort and the ranks, and as
// stats/ess.h says for each effective sample size.
#pragma once

#include <cstdint>
#include <limits>

#include "stats/ess.h"
#include "stats/ranks.h"
#include "stats/summary.h"

// The bulk ESS that a quantity's quantiles need (Vehtari et al. 2021): more
// than kEssEnough, so 400 itself is too few. Both pages mark a bulk ESS by
// LowEss, and the comparison's verdict asks for none that is low.
constexpr double kEssEnough = 400;

// Whether a bulk ESS is kEssEnough or less (never for NaN: none).
inline bool LowEss(double ess) { return ess <= kEssEnough; }

// Work space for the diagnostics, the caller's: arrays of `capacity`
// entries each (table: capacity + 1; bits: BitWords(capacity) words).
struct DrawScratch {
  int64_t capacity = 0;
  SortedDraw* sorted = nullptr;
  SortedDraw* work = nullptr;
  double* values = nullptr;  // after Diagnose: all the draws' values in increasing order
  double* z = nullptr;       // normal scores and indicators, by position
  double* table = nullptr;   // normal scores of whole ranks
  int64_t tablefor = -1;     // the number of ranks `table` holds scores for
  uint64_t* bits = nullptr;  // indicators, by position
};

struct Diagnostics {
  double essbulk, esstail, mcsemean, rhat;  // NaN where there is none
  Ess bulk;                                 // the bulk estimate, for its state
};

// The diagnostics of the draws of `count` chains of `length` draws each,
// chain[c][0 .. length), count * length <= scratch->capacity; R-hat only
// with `withrhat`. Leaves the draws' values sorted in scratch->values.
// `sd`: all the draws' standard deviation where the caller has it from
// Summarise, which then need not run again; NaN: computed here.
Diagnostics Diagnose(const double* const* chain, int32_t count, int64_t length, bool withrhat,
                     DrawScratch* scratch, double sd = std::numeric_limits<double>::quiet_NaN());

// Diagnose for draws already sorted: scratch->sorted holds them as
// SortDraws would leave them (the caller may have filtered a larger sort,
// keeping the order of equal values by position).
Diagnostics DiagnoseSorted(const double* const* chain, int32_t count, int64_t length, bool withrhat,
                           DrawScratch* scratch, double sd = std::numeric_limits<double>::quiet_NaN());

// The MCSE of the mean of one chain x[0..n) whose summary is `s`: as
// Diagnose gives it for one chain (posterior's mcse_mean), but 0 for
// constant draws, whose mean has no Monte Carlo error (posterior gives NA);
// NaN where the chain is too short for an estimate.
double MeanError(const double* x, int64_t n, const Summary& s);

// The split R-hat of `chains` (posterior's internal .rhat): NaN for fewer
// than 2 draws per chain.
double SplitRhat(const Chains& chains);

// R-hat from each of `count` chains' mean and variance (n - 1 denominator)
// over n draws each: the formula above, which every R-hat here uses. NaN
// for n < 2; infinite when every chain is constant but they differ.
double RhatOfMoments(const double* means, const double* variances, int32_t count, int64_t n);

// posterior's rhat of the indicator x == value of `chains` (count at most
// kEssMaxChains / 2, unsplit): the rank-normalised draws of a two-valued
// series, and the folded ones, are the indicator moved and scaled, which
// leaves R-hat as it is, so it is the split R-hat of the indicator itself;
// NaN where the split chains' indicators are constant, fewer than 2 draws
// are in a half, or exactly half of all the draws are hits (the folded
// draws are then constant). Time O(count x length), no memory.
double IndicatorRhat(const ByteChains& chains, uint8_t value);

// posterior's mcse_mean of 0/1 `indicators` (count at most kEssMaxChains /
// 2): their standard deviation (n - 1 denominator) over the square root of
// the effective sample size of the split chains. NaN where they are
// constant or too short for an estimate. With `ess`, the effective sample
// size it used goes there (TooShort where none was made).
double IndicatorMcse(const ByteChains& indicators, Ess* ess = nullptr);

// IndicatorMcse of the indicator "x == a or x == b" of the draws of
// `series` (unsplit chains of values such as component counts; a == b:
// of x == a alone), built in the caller's `indicator`, count x length
// bytes. With a != b, the Bayes factors' covariance of two shares comes
// from it (stats/kprior.h); where every draw is a or b (a != b) that
// share is 1 exactly and its MCSE 0. `ess` as IndicatorMcse gives it.
double EitherMcse(const ByteChains& series, uint8_t a, uint8_t b, uint8_t* indicator, Ess* ess = nullptr);
