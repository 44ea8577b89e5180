// Histograms of draws as they are: range, edges and counts.
#include "stats/bins.h"

#include <algorithm>
#include <cmath>

#include "common/pow10.h"
#include "stats/summary.h"

double Decimal(int64_t m, int p) {
  const double dm = static_cast<double>(m);
  return p >= 0 ? dm * kExactPow10[p] : dm / kExactPow10[-p];
}

bool DecimalMultiple(double value, int p, int way, int64_t* m) {
  if (p < -kMaxExactPow10 || p > kMaxExactPow10) return false;
  const double unit = p >= 0 ? kExactPow10[p] : 1.0 / kExactPow10[-p];
  constexpr double kExactMultiples = 4503599627370496.0;  // 2^52
  if (!(std::fabs(value) / unit < kExactMultiples)) return false;
  int64_t q = way == 0 ? std::llround(value / unit)
                       : static_cast<int64_t>(way < 0 ? std::floor(value / unit) : std::ceil(value / unit));
  // The division above may round across a grid point: the grid decides.
  while (way < 0 && Decimal(q, p) > value) --q;
  while (way > 0 && Decimal(q, p) < value) ++q;
  *m = q;
  return true;
}

void DropEqualEdges(Bars* b) {
  int32_t kept = 0;
  for (int32_t i = 1; i <= b->count; ++i)
    if (b->edge[i] > b->edge[kept]) b->edge[++kept] = b->edge[i];
  b->count = kept;
}

namespace {

// Edges on the decimal grid of 10^p: edge[0] the largest grid point at or
// below lo, edge[count] the smallest at or above hi, the others the grid
// points nearest to even steps between them. False when the grid's
// multiples would not be exact integers in a double.
bool DecimalEdges(double lo, double hi, int p, Bars* b) {
  int64_t first = 0, last = 0;
  if (!DecimalMultiple(lo, p, -1, &first) || !DecimalMultiple(hi, p, 1, &last)) return false;
  for (int32_t i = 0; i <= b->count; ++i) {
    const int64_t m = i == b->count ? last : first + std::llround(static_cast<double>(last - first) * i / b->count);
    b->edge[i] = Decimal(m, p);
  }
  return true;
}

}  // namespace

void BarRange(const double* sorted, int64_t n, double* lo, double* hi) {
  const double q1 = QuantileOfSorted(sorted, n, 5), q2 = QuantileOfSorted(sorted, n, 995);
  *lo = sorted[0];
  *hi = sorted[n - 1];
  const double half = q2 / 2 - q1 / 2;  // c / 2, from halves so that it stays finite
  if (!(half > 0)) return;
  // The smallest and largest values within the fences (either fence may
  // overflow to an infinity, which keeps every value on its side).
  *lo = *std::lower_bound(sorted, sorted + n, q1 - half);
  *hi = *(std::upper_bound(sorted, sorted + n, q2 + half) - 1);
}

Bars MakeBars(double lo, double hi, int32_t count) {
  Bars b;
  b.count = count;
  const double width = hi / count - lo / count;  // no overflow for any finite ends
  const int p = DecimalExponent(width) - 3;
  b.decimal = DecimalEdges(lo, hi, p, &b);
  if (!b.decimal) {  // from halves, so that no edge overflows
    for (int32_t i = 0; i < count; ++i) b.edge[i] = (lo / 2 + width / 2 * i) * 2;
    b.edge[count] = hi;
  }
  DropEqualEdges(&b);
  return b;
}

void CountBars(const double* x, int64_t n, const Bars& bars, BarCounts* counts) {
  *counts = BarCounts{};
  const int32_t last = bars.count - 1;
  const double lo = bars.edge[0], hi = bars.edge[bars.count];
  const double scale = bars.count / (hi / 2 - lo / 2) / 2;  // bars per unit, from halves
  for (int64_t i = 0; i < n; ++i) {
    const double v = x[i];
    if (v < lo) {
      ++counts->below;
      continue;
    }
    if (v > hi) {
      ++counts->above;
      continue;
    }
    // A first guess from the even split, then the edges themselves decide.
    const double guess = (v / 2 - lo / 2) * 2 * scale;
    int32_t b = !(guess > 0) ? 0 : guess > last ? last : static_cast<int32_t>(guess);
    while (b > 0 && v < bars.edge[b]) --b;
    while (b < last && v >= bars.edge[b + 1]) ++b;
    ++counts->bar[b];
  }
}

void CountSortedBars(const double* sorted, int64_t n, const Bars& bars, BarCounts* counts) {
  *counts = BarCounts{};
  const double* end = sorted + n;
  // from[b]: the first draw at or above edge[b]; the last bar ends after hi.
  const double* from = std::lower_bound(sorted, end, bars.edge[0]);
  counts->below = static_cast<int32_t>(from - sorted);
  for (int32_t b = 0; b < bars.count; ++b) {
    const double* to = b + 1 < bars.count ? std::lower_bound(from, end, bars.edge[b + 1])
                                          : std::upper_bound(from, end, bars.edge[b + 1]);
    counts->bar[b] = static_cast<int32_t>(to - from);
    from = to;
  }
  counts->above = static_cast<int32_t>(end - from);
}
