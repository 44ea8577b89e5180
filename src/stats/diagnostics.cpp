// Convergence diagnostics of draws in chains: one sort of all the draws
// gives their order for the ranks, the quantiles of the tail indicators,
// the median of the folded draws and, for the caller, the sorted values.
#include "stats/diagnostics.h"

#include <cmath>
#include <limits>

#include "stats/summary.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The chains of `count` x `length` numbers laid out by position in z.
Chains ChainsIn(const double* z, int32_t count, int64_t length) {
  const double* chain[kEssMaxChains];
  for (int32_t c = 0; c < count; ++c) chain[c] = z + c * length;
  return SplitChains(chain, count, length);
}

double EssOrNone(const Ess& e) { return e.state == EssState::Ok ? e.ess : kNone; }

// The effective sample size of the indicator x <= the quantile `permille`
// of the sorted draws, split by chain.
double IndicatorEss(int32_t count, int64_t length, int32_t permille, DrawScratch* s) {
  const int64_t n = count * length;
  const double q = QuantileOfSorted(s->values, n, permille);
  for (int64_t i = 0; i < n; ++i) s->z[s->sorted[i].at] = s->values[i] <= q ? 1.0 : 0.0;
  return EssOrNone(EssOfChains(ChainsIn(s->z, count, length)));
}

// The draws folded about their median, |x - median|, sorted into
// s->work: a merge of the draws below the median (folding to the right
// as they go down) and those from it up.
void SortFolded(int64_t n, DrawScratch* s) {
  const double median = QuantileOfSorted(s->values, n, 500);
  int64_t up = 0;
  while (up < n && s->values[up] < median) ++up;
  int64_t down = up - 1, out = 0;
  while (down >= 0 || up < n) {
    const double left = down >= 0 ? median - s->values[down] : HUGE_VAL;
    const double right = up < n ? s->values[up] - median : HUGE_VAL;
    if (left <= right) {
      s->work[out++] = {DrawKey(left), s->sorted[down--].at};
    } else {
      s->work[out++] = {DrawKey(right), s->sorted[up++].at};
    }
  }
}

}  // namespace

double SplitRhat(const Chains& chains) {
  const int64_t n = chains.length;
  if (n < 2 || chains.count < 1) return kNone;
  double means[kEssMaxChains], within = 0.0;
  double grand = 0.0;
  for (int32_t c = 0; c < chains.count; ++c) {
    const Summary s = Summarise(chains.draw[c], n);
    means[c] = s.mean;
    within += s.sd * s.sd;
    grand += s.mean;
  }
  within /= chains.count;
  const double mean = static_cast<double>(grand / chains.count);
  double between = 0.0;  // n times the variance of the chains' means
  for (int32_t c = 0; c < chains.count; ++c) between += (means[c] - mean) * (means[c] - mean);
  between = chains.count > 1 ? between / (chains.count - 1) * static_cast<double>(n) : 0.0;
  const double nd = static_cast<double>(n);
  return std::sqrt((between / within + nd - 1) / nd);
}

Diagnostics Diagnose(const double* const* chain, int32_t count, int64_t length, bool withrhat,
                     DrawScratch* s) {
  Diagnostics d{kNone, kNone, kNone, kNone, Ess{}};
  const int64_t n = count * length;
  SortDraws(chain, count, length, s->sorted, s->work);
  for (int64_t i = 0; i < n; ++i) s->values[i] = DrawValue(s->sorted[i].key);
  if (n == 0 || s->values[0] == s->values[n - 1]) {
    d.bulk.state = n == 0 ? EssState::TooShort : EssState::Constant;
    return d;
  }
  // MCSE of the mean: all the draws' sd, the split chains' own ESS.
  const Ess raw = EssOfChains(SplitChains(chain, count, length));
  if (raw.state == EssState::Ok) d.mcsemean = Summarise(s->values, n).sd / std::sqrt(raw.ess);
  // Bulk: the rank-normalised split chains.
  RankNormalise(s->sorted, count, length, s->z, s->table, &s->tablefor);
  d.bulk = EssOfChains(ChainsIn(s->z, count, length));
  d.essbulk = EssOrNone(d.bulk);
  const double rhatbulk = withrhat ? SplitRhat(ChainsIn(s->z, count, length)) : kNone;
  // Tail: the indicators of the 5% and 95% quantiles.
  const double low = IndicatorEss(count, length, 50, s), high = IndicatorEss(count, length, 950, s);
  d.esstail = low < high ? low : high;  // NaN if either is
  if (std::isnan(low) || std::isnan(high)) d.esstail = kNone;
  if (!withrhat) return d;
  // R-hat: the larger of the bulk's and the folded draws'.
  SortFolded(n, s);
  RankNormalise(s->work, count, length, s->z, s->table, &s->tablefor);
  const double rhattail = SplitRhat(ChainsIn(s->z, count, length));
  d.rhat = std::isnan(rhatbulk) || std::isnan(rhattail) ? kNone : rhatbulk > rhattail ? rhatbulk : rhattail;
  return d;
}
