// Bars of equal width in the logarithm, and the positive values they need.
#include "figures/logbars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/pow10.h"
#include "input/samplefile.h"
#include "stats/elementary.h"
#include "stats/summary.h"

namespace {

constexpr double kLn10 = 2.302585092994045684;

// `value` rounded to a multiple of 10^p: down (`way` < 0), up (> 0) or to
// the nearest (stats/bins.h). False, with `value` kept, where the multiples
// would not be exact.
bool RoundToGrid(double* value, int p, int way) {
  int64_t m = 0;
  if (!DecimalMultiple(*value, p, way, &m)) return false;
  *value = Decimal(m, p);
  return true;
}

static_assert(kSampleSeriesMax <= 2147483647, "a sweep's number fits the message's %ld everywhere");

// Static: the failure's message outlives the call that makes it.
char nonpositivemessage[160];

}  // namespace

const char* LogOptionProblem(int32_t slot, bool plotbins) {
  if (slot < 1 || slot > 3) return "--log takes a slot: 1, 2, 3 or a name given with --names";
  if (plotbins) return "--log and --plot-bins exclude each other: the plot file's bins are of equal width in the values";
  return nullptr;
}

double TenTo(double y) {
  // 10^y = 10^e 10^(a/8) e^t, e = floor(y), a/8 <= y - e < (a + 1)/8 and
  // t = (y - e - a/8) ln 10 in [0, 0.288): 16 terms of its series leave
  // less than 1e-23, and the eighths are literals the compiler rounds.
  static const double kEighths[8] = {1.0,
                                     1.3335214321633240257,
                                     1.7782794100389228012,
                                     2.3713737056616552617,
                                     3.1622776601683793320,
                                     4.2169650342858224857,
                                     5.6234132519034908039,
                                     7.4989420933245582730};
  const double whole = std::floor(y);
  const double fraction = y - whole;
  const int a = std::min(static_cast<int>(fraction * 8), 7);
  const double t = (fraction - a / 8.0) * kLn10;
  double series = 1.0;
  for (int k = 16; k >= 1; --k) series = 1.0 + t / k * series;
  const int e = static_cast<int>(whole);
  const double scaled = kEighths[a] * series;
  if (e >= 0) return scaled * NearestPow10(e);
  // Below 10^-300 in two steps: NearestPow10 has no 10^e beyond 10^308.
  return e >= -300 ? scaled / NearestPow10(-e) : scaled / NearestPow10(300) / NearestPow10(-e - 300);
}

double Log10Of(double x) { return LogOf(x) / kLn10; }

void LogBarRange(const double* sorted, int64_t n, double* lo, double* hi) {
  const double q1 = QuantileOfSorted(sorted, n, 5), q2 = QuantileOfSorted(sorted, n, 995);
  *lo = sorted[0];
  *hi = sorted[n - 1];
  const double spread = std::sqrt(q2 / q1);  // half the logarithm's range, as a factor
  if (!(spread > 1)) return;
  // A fence that underflows to 0 or overflows keeps every value on its side.
  *lo = *std::lower_bound(sorted, sorted + n, q1 / spread);
  *hi = *(std::upper_bound(sorted, sorted + n, q2 * spread) - 1);
}

Bars MakeLogBars(double lo, double hi, int32_t count) {
  Bars b;
  b.count = count;
  const double from = Log10Of(lo), width = (Log10Of(hi) - from) / count;
  double ideal[kBarsMax + 1];
  ideal[0] = lo;
  for (int32_t i = 1; i < count; ++i) ideal[i] = TenTo(from + width * i);
  ideal[count] = hi;
  b.decimal = true;
  for (int32_t i = 0; i <= count; ++i) {
    // The grid: a thousandth of the power of ten of the narrower bar beside
    // the edge, and of the edge itself (four digits at least: a first bar
    // far wider than its low edge must not round that edge to 0).
    const double below = i > 0 ? ideal[i] - ideal[i - 1] : HUGE_VAL;
    const double above = i < count ? ideal[i + 1] - ideal[i] : HUGE_VAL;
    const double narrow = std::min({below, above, ideal[i]});
    b.edge[i] = ideal[i];
    if (!(narrow > 0) || !RoundToGrid(&b.edge[i], DecimalExponent(narrow) - 3, i == 0 ? -1 : i == count ? 1 : 0))
      b.decimal = false;
  }
  DropEqualEdges(&b);
  return b;
}

void SlotBarRange(const double* sorted, int64_t n, bool log, double* lo, double* hi) {
  if (log) LogBarRange(sorted, n, lo, hi);
  else BarRange(sorted, n, lo, hi);
}

Bars MakeSlotBars(double lo, double hi, int32_t count, bool log) {
  return log ? MakeLogBars(lo, hi, count) : MakeBars(lo, hi, count);
}

void CountAnyBars(const double* x, int64_t n, const Bars& bars, BarCounts* counts) {
  *counts = BarCounts{};
  const double* first = bars.edge;
  const double* last = bars.edge + bars.count;
  for (int64_t i = 0; i < n; ++i) {
    const double v = x[i];
    if (v < *first) ++counts->below;
    else if (v > *last) ++counts->above;
    else ++counts->bar[std::min<int64_t>(std::upper_bound(first, last + 1, v) - first, bars.count) - 1];
  }
}

bool FindNonPositive(double* const* v, int32_t k, int32_t n, int32_t slot, const uint8_t* series, int32_t length,
                     NonPositive* found) {
  int32_t at = -1, component = 0;  // the first such sweep of count k, from 0
  for (int32_t c = 1; c <= k; ++c) {
    const double* x = v[3 * (c - 1) + slot];
    for (int32_t i = 0; i < n && (at < 0 || i < at); ++i)
      if (!(x[i] > 0)) {
        at = i;
        component = c;
        break;
      }
  }
  if (at < 0) return false;
  // Its place in the file: the at-th sweep of count k in the series.
  int64_t sweep = 0;
  for (int32_t i = 0, seen = -1; i < length && seen < at; ++i)
    if (series[i] == k && ++seen == at) sweep = int64_t{i} + 1;
  if (found->sweep != 0 && found->sweep < sweep) return true;
  *found = {sweep, k, component, v[3 * (component - 1) + slot][at]};
  return true;
}

Failure NonPositiveFailure(const char* path, const NonPositive& found, int32_t slot) {
  Failure f = FileFailure(path, nonpositivemessage, 0);
  std::snprintf(nonpositivemessage, sizeof nonpositivemessage,
                "sweep %ld (k = %d, component %d): slot %d is at or below 0, which a log axis cannot show (--log)",
                static_cast<long>(found.sweep), static_cast<int>(found.k), static_cast<int>(found.component),
                static_cast<int>(slot));
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, found.value);
  FailureSetToken(&f, text, ec == std::errc{} ? static_cast<size_t>(end - text) : 0, false);
  return f;
}

bool IsNonPositiveFailure(const Failure& f) { return f.message == nonpositivemessage; }
