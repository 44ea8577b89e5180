// Summaries of draws: sums in Ext (a 64-bit significand, the same on every
// processor: common/extended.h), rounded once to the stored double.
#include "stats/summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/extended.h"

namespace {

// The square root of v >= 0, rounded to a double: v brought into the
// doubles' range by an exact power of two (a variance of values near the
// doubles' limits lies beyond it), rounded, its root taken and scaled back.
double RootOf(Ext v) {
  int root = 0;  // v was multiplied by 2^(-2 root)
  for (; v > Ext(0x1p+512); root += 256) v = v * Ext(0x1p-512);
  for (; v > Ext(0.0) && v < Ext(0x1p-512); root -= 256) v = v * Ext(0x1p+512);
  return std::ldexp(std::sqrt(static_cast<double>(v)), root);
}

// Moves the values of x[from, to) for which `front` holds before the
// others, with no branch on the values (random differences would defeat
// the branch predictor); returns where the others start.
template <typename Front>
int64_t Partition(double* x, int64_t from, int64_t to, Front front) {
  int64_t j = from;
  for (int64_t i = from; i < to; ++i) {
    const double t = x[i];
    const bool ahead = front(t);
    x[i] = x[j];
    x[j] = t;
    j += ahead ? 1 : 0;
  }
  return j;
}

double MiddleOf(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The sum of x[0..n) in Ext, in order.
Ext SumOf(const double* x, int64_t n) {
  Ext total(0.0);
  for (int64_t i = 0; i < n; ++i) total = total + Ext(x[i]);
  return total;
}

}  // namespace

double MeanOf(const double* x, int64_t n) { return static_cast<double>(SumOf(x, n) / Ext(static_cast<double>(n))); }

namespace {

// Summarise of `Lanes` arrays of n draws each at once: each array's sums
// keep their own order, so each summary is the one of its array alone,
// and the arrays' chains of additions, each step waiting on the one
// before, overlap.
template <int Lanes>
void SummariseLanes(const double* const* x, int64_t n, Summary* out) {
  const Ext count(static_cast<double>(n));  // exact: n < 2^53
  Ext mean[Lanes], squares[Lanes], deviations[Lanes];
  double lo[Lanes], hi[Lanes];
  for (int l = 0; l < Lanes; ++l) {
    mean[l] = squares[l] = deviations[l] = Ext(0.0);
    lo[l] = hi[l] = x[l][0];
  }
  // The extremes ride along with the sums, in the time their additions wait.
  for (int64_t i = 0; i < n; ++i)
    for (int l = 0; l < Lanes; ++l) {
      mean[l] = mean[l] + Ext(x[l][i]);
      lo[l] = x[l][i] < lo[l] ? x[l][i] : lo[l];
      hi[l] = x[l][i] > hi[l] ? x[l][i] : hi[l];
    }
  for (int l = 0; l < Lanes; ++l) mean[l] = mean[l] / count;
  // The corrected two-pass sum: the deviations' own sum is n times the
  // error of `mean`, and its square over n takes that error out.
  for (int64_t i = 0; i < n; ++i)
    for (int l = 0; l < Lanes; ++l) {
      const Ext d = Ext(x[l][i]) - mean[l];
      squares[l] = squares[l] + d * d;
      deviations[l] = deviations[l] + d;
    }
  for (int l = 0; l < Lanes; ++l) {
    Summary& s = out[l];
    s.n = n;
    s.min = lo[l];
    s.max = hi[l];
    const Ext sumsq = squares[l] - deviations[l] * deviations[l] / count;
    s.mean = static_cast<double>(mean[l]);
    s.sd = n >= 2 ? RootOf(sumsq > Ext(0.0) ? sumsq / Ext(static_cast<double>(n - 1)) : Ext(0.0))
                  : std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(s.sd)) s.sd = std::numeric_limits<double>::quiet_NaN();  // beyond the doubles: none
    s.constant = n >= 2 && ConstantRange(s.min, s.max);
  }
}

}  // namespace

Summary Summarise(const double* x, int64_t n) {
  Summary s;
  SummariseLanes<1>(&x, n, &s);
  return s;
}

void SummariseEach(const double* const* x, int32_t count, int64_t n, Summary* out) {
  int32_t j = 0;
  for (; j + 2 <= count; j += 2) SummariseLanes<2>(x + j, n, out + j);
  if (j < count) SummariseLanes<1>(x + j, n, out + j);
}

double QuantileOfSorted(const double* sorted, int64_t n, int32_t permille) {
  const int64_t scaled = (n - 1) * permille;  // 1000 h, exactly
  const int64_t whole = scaled / 1000, thousandths = scaled % 1000;
  const double at = sorted[whole];
  if (thousandths == 0) return at;
  const Ext fraction = Ext(static_cast<int32_t>(thousandths)) / Ext(1000);
  return static_cast<double>(Ext(at) + fraction * (Ext(sorted[whole + 1]) - Ext(at)));
}

double ValueOfRank(double* x, int64_t m, int64_t r) {
  int64_t lo = 0, hi = m;  // r lies in [lo, hi)
  for (int32_t round = 0; round < 32 && hi - lo > 32; ++round) {
    const double pivot = MiddleOf(x[lo], x[lo + (hi - lo) / 2], x[hi - 1]);
    const int64_t below = Partition(x, lo, hi, [pivot](double t) { return t < pivot; });
    if (r < below) {
      hi = below;
      continue;
    }
    const int64_t through = Partition(x, below, hi, [pivot](double t) { return t <= pivot; });
    if (r < through) return pivot;
    lo = through;
  }
  std::nth_element(x + lo, x + r, x + hi);
  return x[r];
}
