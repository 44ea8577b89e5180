// Convergence diagnostics of draws in chains: one sort of all the draws
// gives their order for the ranks, the quantiles of the tail indicators,
// the median of the folded draws and, for the caller, the sorted values.
#include "stats/diagnostics.h"

#include <algorithm>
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
// of the sorted draws, split by chain. The draws it holds for are the
// first of the sorted ones: their bits are set, or, where they are most,
// all bits are and the others' cleared.
double IndicatorEss(int32_t count, int64_t length, int32_t permille, DrawScratch* s) {
  const int64_t n = count * length;
  const double q = QuantileOfSorted(s->values, n, permille);
  const int64_t hits = std::upper_bound(s->values, s->values + n, q) - s->values;
  const bool most = 2 * hits > n;
  std::fill(s->bits, s->bits + BitWords(n), most ? ~uint64_t{0} : 0);
  for (int64_t i = most ? hits : 0; i < (most ? n : hits); ++i) {
    const int64_t at = s->sorted[i].at;
    s->bits[at / 64] ^= uint64_t{1} << (at % 64);
  }
  return EssOrNone(EssOfChains(SplitBitChains(s->bits, count, length)));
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

// The mean and variance (n - 1 denominator) of x[0..n), n >= 2, by two
// passes in doubles, four running sums each so that the additions
// overlap: R-hat's moments of normal scores need no more.
void Moments(const double* x, int64_t n, double* mean, double* variance) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  int64_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (int r = 0; r < 4; ++r) s[r] += x[i + r];
  for (; i < n; ++i) s[0] += x[i];
  const double m = ((s[0] + s[1]) + (s[2] + s[3])) / static_cast<double>(n);
  double q[4] = {0.0, 0.0, 0.0, 0.0};
  for (i = 0; i + 4 <= n; i += 4)
    for (int r = 0; r < 4; ++r) q[r] += (x[i + r] - m) * (x[i + r] - m);
  for (; i < n; ++i) q[0] += (x[i] - m) * (x[i] - m);
  *mean = m;
  *variance = ((q[0] + q[1]) + (q[2] + q[3])) / static_cast<double>(n - 1);
}

}  // namespace

double RhatOfMoments(const double* means, const double* variances, int32_t count, int64_t n) {
  if (n < 2 || count < 1) return kNone;
  double within = 0.0, grand = 0.0;
  for (int32_t c = 0; c < count; ++c) {
    within += variances[c];
    grand += means[c];
  }
  within /= count;
  const double mean = grand / count;
  double between = 0.0;  // n times the variance of the chains' means
  for (int32_t c = 0; c < count; ++c) between += (means[c] - mean) * (means[c] - mean);
  between = count > 1 ? between / (count - 1) * static_cast<double>(n) : 0.0;
  const double nd = static_cast<double>(n);
  return std::sqrt((between / within + nd - 1) / nd);
}

double MeanError(const double* x, int64_t n, const Summary& s) {
  if (s.constant) return 0.0;
  const Ess e = EssOfChains(SplitChains(&x, 1, n));
  const double error = e.state == EssState::Ok ? s.sd / std::sqrt(e.ess) : kNone;
  return std::isinf(error) ? kNone : error;
}

double SplitRhat(const Chains& chains) {
  double means[kEssMaxChains], variances[kEssMaxChains];
  for (int32_t c = 0; c < chains.count && chains.length >= 2; ++c)
    Moments(chains.draw[c], chains.length, &means[c], &variances[c]);
  return RhatOfMoments(means, variances, chains.count, chains.length);
}

double IndicatorRhat(const ByteChains& chains, uint8_t value) {
  const int64_t n = chains.length, half = n / 2;
  if (chains.count < 1 || chains.count > kEssMaxChains / 2 || half < 2) return kNone;
  double means[kEssMaxChains], variances[kEssMaxChains];
  int64_t all = 0, split = 0;  // of all the draws, and of the split chains'
  for (int32_t c = 0; c < chains.count; ++c) {
    const uint8_t* x = chains.draw[c];
    int64_t ones[2] = {0, 0};
    for (int64_t i = 0; i < n; ++i) {
      const int64_t hit = x[i] == value ? 1 : 0;
      all += hit;
      if (i < half) ones[0] += hit;
      else if (i >= n - half) ones[1] += hit;  // past the middle draw of an odd length
    }
    for (int h = 0; h < 2; ++h) {
      const double o = static_cast<double>(ones[h]), l = static_cast<double>(half);
      means[2 * c + h] = o / l;
      variances[2 * c + h] = o * (l - o) / (l * (l - 1));
      split += ones[h];
    }
  }
  // Constant draws, or the median of all the draws exactly 1/2, which folds
  // every draw to 1/2: no R-hat, as posterior gives none.
  const int64_t total = n * chains.count;
  if (split == 0 || split == 2 * half * chains.count || 2 * all == total) return kNone;
  return RhatOfMoments(means, variances, 2 * chains.count, half);
}

double IndicatorMcse(const ByteChains& indicators, Ess* ess) {
  Ess unused;
  if (ess == nullptr) ess = &unused;
  *ess = Ess{};
  const int64_t n = indicators.length * indicators.count;
  int64_t ones = 0;
  for (int32_t c = 0; c < indicators.count; ++c)
    for (int64_t i = 0; i < indicators.length; ++i) ones += indicators.draw[c][i];
  if (n < 2 || ones == 0 || ones == n || indicators.count > kEssMaxChains / 2) return kNone;
  const double variance = static_cast<double>(ones) * static_cast<double>(n - ones) /
                          (static_cast<double>(n) * static_cast<double>(n - 1));
  *ess = EssOfChains(SplitChains(indicators.draw, indicators.count, indicators.length));
  return ess->state == EssState::Ok ? std::sqrt(variance / ess->ess) : kNone;
}

Diagnostics Diagnose(const double* const* chain, int32_t count, int64_t length, bool withrhat,
                     DrawScratch* s, double sd) {
  SortDraws(chain, count, length, s->sorted, s->work);
  return DiagnoseSorted(chain, count, length, withrhat, s, sd);
}

Diagnostics DiagnoseSorted(const double* const* chain, int32_t count, int64_t length, bool withrhat,
                           DrawScratch* s, double sd) {
  Diagnostics d{kNone, kNone, kNone, kNone, Ess{}};
  const int64_t n = count * length;
  for (int64_t i = 0; i < n; ++i) s->values[i] = DrawValue(s->sorted[i].key);
  if (n == 0 || ConstantRange(s->values[0], s->values[n - 1])) {  // posterior's test, for all four
    d.bulk.state = n == 0 ? EssState::TooShort : EssState::Constant;
    return d;
  }
  // MCSE of the mean: all the draws' sd, the split chains' own ESS.
  const Ess raw = EssOfChains(SplitChains(chain, count, length));
  if (raw.state == EssState::Ok) d.mcsemean = (std::isnan(sd) ? Summarise(s->values, n).sd : sd) / std::sqrt(raw.ess);
  if (std::isinf(d.mcsemean)) d.mcsemean = kNone;  // beyond the doubles, as an sd there: none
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

double EitherMcse(const ByteChains& series, uint8_t a, uint8_t b, uint8_t* indicator, Ess* ess) {
  ByteChains ones;
  ones.count = series.count;
  ones.length = series.length;
  int64_t hits = 0;
  for (int32_t c = 0; c < series.count; ++c) {
    uint8_t* out = indicator + int64_t{c} * series.length;
    const uint8_t* x = series.draw[c];
    for (int64_t i = 0; i < series.length; ++i) {
      out[i] = x[i] == a || x[i] == b ? 1 : 0;
      hits += out[i];
    }
    ones.draw[c] = out;
  }
  // Every draw a or b: the share of either is 1, with no error.
  if (a != b && hits == series.length * series.count && hits > 0) {
    if (ess != nullptr) *ess = Ess{};
    return 0.0;
  }
  return IndicatorMcse(ones, ess);
}
