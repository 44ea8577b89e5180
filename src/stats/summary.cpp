// Summaries of draws: sums in long double, rounded once to the stored double.
#include "stats/summary.h"

#include <cmath>
#include <limits>

namespace {

using ext = long double;

}  // namespace

Summary Summarise(const double* x, int64_t n) {
  Summary s;
  s.n = n;
  ext total = 0.0L;
  double lo = x[0], hi = x[0];
  for (int64_t i = 0; i < n; ++i) {
    total += x[i];
    lo = x[i] < lo ? x[i] : lo;
    hi = x[i] > hi ? x[i] : hi;
  }
  const ext mean = total / static_cast<ext>(n);
  // The corrected two-pass sum: the deviations' own sum is n times the
  // error of `mean`, and its square over n takes that error out.
  ext squares = 0.0L, deviations = 0.0L;
  for (int64_t i = 0; i < n; ++i) {
    const ext d = x[i] - mean;
    squares += d * d;
    deviations += d;
  }
  const ext sumsq = squares - deviations * deviations / static_cast<ext>(n);
  s.mean = static_cast<double>(mean);
  s.sd = n >= 2 ? static_cast<double>(std::sqrt((sumsq > 0.0L ? sumsq : 0.0L) / static_cast<ext>(n - 1)))
                : std::numeric_limits<double>::quiet_NaN();
  s.min = lo;
  s.max = hi;
  s.constant = n >= 2 && lo == hi;
  return s;
}

double QuantileOfSorted(const double* sorted, int64_t n, int32_t permille) {
  const int64_t scaled = (n - 1) * permille;  // 1000 h, exactly
  const int64_t whole = scaled / 1000, thousandths = scaled % 1000;
  const double at = sorted[whole];
  if (thousandths == 0) return at;
  const ext fraction = static_cast<ext>(thousandths) / 1000.0L;
  return static_cast<double>(at + fraction * (static_cast<ext>(sorted[whole + 1]) - at));
}
