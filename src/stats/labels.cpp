// Component labels: the order of two components sweep by sweep, and the
// relabelling by one slot.
#include "stats/labels.h"

#include <algorithm>
#include <cmath>

#include "stats/summary.h"

namespace {

// Whether fewer than kCloseShare of the sweeps have |a - b| below half its
// median, judged on every sweep or on kPairSample evenly spread.
bool Separated(const double* a, const double* b, int64_t n, double* scratch) {
  const int64_t m = n < kPairSample ? n : kPairSample;
  for (int64_t s = 0; s < m; ++s) {
    const int64_t i = s * n / m;
    scratch[s] = std::fabs(a[i] - b[i]);
  }
  const double half = ValueOfRank(scratch, m, m / 2) / 2;
  int64_t close = 0;
  for (int64_t s = 0; s < m; ++s) close += scratch[s] < half ? 1 : 0;
  return static_cast<double>(close) < kCloseShare * static_cast<double>(m);
}

}  // namespace

PairOrder ComparePair(const double* a, const double* b, int64_t n, double* scratch) {
  PairOrder p;
  if (n < kPairMinSweeps) return p;
  // Closeness first: most pairs whose ranges meet are close, and their
  // order need not be counted over every sweep.
  p.separated = Separated(a, b, n, scratch);
  if (!p.separated) return p;
  int64_t above = 0, below = 0;
  for (int64_t i = 0; i < n; ++i) {
    above += a[i] > b[i] ? 1 : 0;
    below += a[i] < b[i] ? 1 : 0;
  }
  if (above + below == 0) return p;
  p.swapped = static_cast<double>(std::min(above, below)) / static_cast<double>(above + below);
  p.switched = p.swapped >= kSwitchedShare;
  return p;
}

void RelabelBySlot(double* const* param, int32_t k, int64_t n, int32_t slot) {
  for (int64_t i = 0; i < n; ++i) {
    // Insertion sort of the sweep's components by the slot's value: k is at
    // most 12, and a sweep already in order costs k - 1 comparisons.
    for (int32_t c = 1; c < k; ++c) {
      for (int32_t at = c; at > 0; --at) {
        const int32_t left = 3 * (at - 1), right = 3 * at;  // parameters j - 1 of the two
        if (!(param[right + slot][i] < param[left + slot][i])) break;
        for (int32_t s = 1; s <= 3; ++s) std::swap(param[left + s][i], param[right + s][i]);
      }
    }
  }
}

bool MeansApart(double a, double ea, double b, double eb) {
  return std::fabs(a - b) > kApartErrors * std::sqrt(ea * ea + eb * eb);  // false for a NaN
}

ChainOrders CompareChainOrders(const double* mean, const double* error, int32_t chains, int32_t k) {
  ChainOrders o;
  bool any = false, everywhere = true;
  for (int32_t c = 0; c < chains; ++c) {
    const double* m = mean + int64_t{c} * k;
    const double* e = error + int64_t{c} * k;
    if (std::isnan(m[0])) continue;
    any = true;
    for (int32_t a = 0; a < k; ++a)
      for (int32_t b = a + 1; b < k; ++b) {
        if (!MeansApart(m[a], e[a], m[b], e[b])) {
          everywhere = false;
          continue;
        }
        // Another chain with the two apart the other way round.
        for (int32_t d = 0; d < chains; ++d) {
          const double* md = mean + int64_t{d} * k;
          const double* ed = error + int64_t{d} * k;
          if ((m[a] < m[b]) != (md[a] < md[b]) && MeansApart(md[a], ed[a], md[b], ed[b])) o.differ = true;
        }
      }
  }
  o.separates = any && everywhere && k >= 2;
  return o;
}
