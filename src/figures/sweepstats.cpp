// The report's numbers from the sample file: the programs' reader hands
// over each count's rows, and the statistics room computes on them; the
// series of k, recorded by the same read, gives the run's checks.
#include "figures/sweepstats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/logbars.h"
#include "stats/diagnostics.h"
#include "stats/labels.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

uint8_t seriesk[kSampleSeriesCap];  // the count of every sweep, in file order, the burn-in's first
uint8_t indicator[kSampleSeriesMax];  // the indicator of one k over the series

// The diagnostics' work space, for the sweeps of one count. Their sorted
// values go to `slotvalues`, each component's of one slot beside the
// others', where the slot's overlay counts them once it knows its range
// (one slot of one count at a time: 8 bytes per value of it).
SortedDraw sortedspace[kStoreCols], workspace[kStoreCols];
double slotvalues[kMaxComps * int64_t{kStoreCols}], zspace[kStoreCols], tablespace[kStoreCols + 1];
uint64_t bitspace[BitWords(kStoreCols)];
DrawScratch scratch{kStoreCols, sortedspace, workspace, slotvalues, zspace, tablespace, -1, bitspace};

/* === Traces === */

// The buckets of a trace of `columns` at most over n values.
template <typename T, int Columns>
void Trace(const T* x, int64_t n, TraceOf<T, Columns>* t) {
  t->columns = static_cast<int32_t>(std::min<int64_t>(n, Columns));
  for (int32_t c = 0; c <= t->columns; ++c)
    t->from[c] = t->columns == 0 ? 0 : static_cast<int32_t>(int64_t{c} * n / t->columns);
  for (int32_t c = 0; c < t->columns; ++c) {
    const int32_t from = t->from[c], to = t->from[c + 1];
    T low = x[from], high = x[from];  // held here: stores through t would be kept in every step
    for (int32_t i = from; i < to; ++i) {
      low = std::min(low, x[i]);
      high = std::max(high, x[i]);
    }
    t->first[c] = x[from];
    t->last[c] = x[to - 1];
    t->low[c] = low;
    t->high[c] = high;
  }
}

// Every m-th of the n >= 1 values x, from the first.
void Thin(const double* x, int32_t n, ThinLine* line) {
  line->every = (n + kThinPoints - 1) / kThinPoints;
  line->count = (n + line->every - 1) / line->every;
  for (int32_t i = 0; i < line->count; ++i) line->value[i] = x[int64_t{i} * line->every];
}

/* === One parameter === */

// The sweeps of v[0..n) in bins 1..numbins of parameter j by the programs'
// own rule; a flat slot counts none.
void CountProgramBins(const double* v, int32_t n, const Histograms& h, int32_t j, ParamStats* p) {
  std::fill(p->plotbins, p->plotbins + kFreqBins, 0);
  p->outside = 0;
  const SlotScale& s = h.slot[SlotOf(j)];
  if (s.flat) {
    p->outside = n;
    return;
  }
  int32_t bins[kHistoBinsBlock];
  for (int32_t first = 0; first < n; first += kHistoBinsBlock) {
    const int32_t count = n - first < kHistoBinsBlock ? n - first : kHistoBinsBlock;
    HistoBins(v + first, count, h.xmin[j], s, bins);
    for (int32_t i = 0; i < count; ++i) {
      if (bins[i] >= 1 && bins[i] <= h.numintvls) ++p->plotbins[bins[i]];
      else ++p->outside;
    }
  }
}

// Diagnostics, quantiles, trace, and the bars of v[0..n) on its own range
// [*lo, *hi] (none where *lo == *hi), from its summary in p->summary; with
// `log`, of equal width in the logarithm.
void ParamNumbers(const double* v, int32_t n, int32_t numbars, bool log, ParamStats* p, double* lo, double* hi) {
  const Diagnostics d = Diagnose(&v, 1, n, false, &scratch, p->summary.sd);
  p->essbulk = d.essbulk;
  p->esstail = d.esstail;
  p->mcsemean = d.mcsemean;
  p->median = QuantileOfSorted(scratch.values, n, 500);
  p->q025 = QuantileOfSorted(scratch.values, n, 25);
  p->q975 = QuantileOfSorted(scratch.values, n, 975);
  Trace(v, n, &p->trace);
  Thin(v, n, &p->line);
  Chains chain;
  chain.draw[0] = v;
  chain.count = 1;
  chain.length = n;
  AutocorrelationOf(chain, kAcfLags, p->acf);
  *lo = *hi = p->summary.min;
  if (n >= 2 && !p->summary.constant) SlotBarRange(scratch.values, n, log, lo, hi);
  p->bars = Bars{};
  if (*lo < *hi) {
    p->bars = MakeSlotBars(*lo, *hi, numbars, log);
    CountSortedBars(scratch.values, n, p->bars, &p->counts);
  }
}

/* === One count === */

// The bars of slot s of count k on the union of its components' own
// ranges, counted on their sorted values in slotvalues.
void CountSlotBars(int32_t s, int32_t k, int32_t n, int32_t numbars, bool log, const double* lo, const double* hi,
                   CountStats* c) {
  double slotlo = HUGE_VAL, slothi = -HUGE_VAL;
  for (int32_t j = s; j <= 3 * k; j += 3) {
    slotlo = std::min(slotlo, lo[j]);
    slothi = std::max(slothi, hi[j]);
  }
  SlotOverlay& o = c->overlay[s];
  o.bars = Bars{};
  if (!(slotlo < slothi)) return;
  o.bars = MakeSlotBars(slotlo, slothi, numbars, log);
  for (int32_t comp = 1; comp <= k; ++comp)
    if (c->param[3 * (comp - 1) + s].bars.count > 0)
      CountSortedBars(slotvalues + int64_t{comp - 1} * n, n, o.bars, &o.counts[comp]);
}

// An axis of kPairCells cells over a bars' range, of equal width in the
// values or (`log`) in their logarithm.
struct PairAxis {
  double lo, hi, scale;  // cells per half unit, or per unit of the logarithm
  bool log;
  double loglo;
};

PairAxis AxisOf(const Bars& bars, bool log) {
  const double lo = bars.edge[0], hi = bars.edge[bars.count];
  if (log) return {lo, hi, kPairCells / (Log10Of(hi) - Log10Of(lo)), true, Log10Of(lo)};
  return {lo, hi, kPairCells / (hi / 2 - lo / 2), false, 0};  // halves: finite for any finite range
}

// The cell of x on axis `a`, or -1 beyond it.
int32_t PairCell(double x, const PairAxis& a) {
  if (!(x >= a.lo && x <= a.hi)) return -1;
  const double at = a.log ? (Log10Of(x) - a.loglo) * a.scale : (x / 2 - a.lo / 2) * a.scale;
  const int32_t cell = at > 0 ? static_cast<int32_t>(at) : 0;
  return cell < kPairCells ? cell : kPairCells - 1;
}

// The 2D histograms of every component's pairs of slots: each sweep's
// three cells found once, for the three pairs.
void PairPlots(double* const* v, int32_t k, int32_t n, int32_t logslot, CountStats* c) {
  static const int32_t kPairSlots[3][2] = {{1, 2}, {1, 3}, {2, 3}};
  for (int32_t comp = 1; comp <= k; ++comp) {
    const int32_t j0 = 3 * (comp - 1);
    PairAxis axis[4] = {};
    bool varies[4] = {};
    for (int32_t s = 1; s <= 3; ++s) {
      varies[s] = c->param[j0 + s].bars.count > 0;
      if (varies[s]) axis[s] = AxisOf(c->param[j0 + s].bars, s == logslot);
    }
    PairPlot* pp = c->pairs[comp];
    for (int32_t q = 0; q < 3; ++q) {
      pp[q] = PairPlot{};
      pp[q].drawn = varies[kPairSlots[q][0]] && varies[kPairSlots[q][1]];
    }
    for (int32_t i = 0; i < n; ++i) {
      int32_t cell[4] = {-1, -1, -1, -1};
      for (int32_t s = 1; s <= 3; ++s)
        if (varies[s]) cell[s] = PairCell(v[j0 + s][i], axis[s]);
      for (int32_t q = 0; q < 3; ++q) {
        if (!pp[q].drawn) continue;
        const int32_t col = cell[kPairSlots[q][0]], row = cell[kPairSlots[q][1]];
        if (col < 0 || row < 0) ++pp[q].outside;
        else ++pp[q].cells[row][col];
      }
    }
    for (int32_t q = 0; q < 3; ++q)
      for (const auto& row : pp[q].cells) pp[q].fullest = std::max(pp[q].fullest, *std::max_element(row, row + kPairCells));
  }
}

// The pairs of components that look switched, slot by slot.
void FindSwitched(double* const* v, int32_t k, int32_t n, CountStats* c) {
  c->numswitched = 0;
  for (int32_t s = 1; s <= 3; ++s)
    for (int32_t a = 1; a <= k; ++a)
      for (int32_t b = a + 1; b <= k; ++b) {
        const double* x = v[3 * (a - 1) + s];
        const double* y = v[3 * (b - 1) + s];
        // Components whose ranges do not meet never swap.
        const Summary& sa = c->param[3 * (a - 1) + s].summary;
        const Summary& sb = c->param[3 * (b - 1) + s].summary;
        if (sa.max < sb.min || sb.max < sa.min) continue;
        const PairOrder order = ComparePair(x, y, n, scratch.z);
        if (!order.switched) continue;
        if (c->numswitched < kMaxSwitched) c->switched[c->numswitched] = {s, a, b, order.swapped};
        ++c->numswitched;
      }
}

// The numbers of count k from the rows of its numsweeps (>= 1) sweeps that
// the selection filled. With options.orderby, relabels the rows' sweeps.
void CountNumbers(const SampleRows& rows, int32_t numbins, const StatsOptions& options, CountStats* c) {
  const int32_t k = rows.numcomps, n = rows.numsweeps;
  c->numsweeps = n;
  c->geometry = Histograms{};
  c->geometry.numintvls = numbins;
  c->geometry.numpars = 3 * k;
  c->geometry.numsweeps = n;
  HistoGeometryOfRows(rows.row, &c->geometry);
  double* v[kStoreRows] = {};
  for (int32_t j = 1; j <= 3 * k; ++j) {
    v[j] = rows.row[j] + 1;  // entry 0 unused
    CountProgramBins(v[j], n, c->geometry, j, &c->param[j]);
  }
  if (options.orderby > 0) RelabelBySlot(v, k, n, options.orderby);
  c->relabel = ComponentRelabel{};
  if (options.relabel) c->relabel = RelabelByComponents(v, k, n);
  Summary summary[kStoreRows];
  SummariseEach(v + 1, 3 * k, n, summary + 1);
  for (int32_t j = 1; j <= 3 * k; ++j) c->param[j].summary = summary[j];
  double lo[kStoreRows], hi[kStoreRows];
  for (int32_t s = 1; s <= 3; ++s) {
    for (int32_t comp = 1; comp <= k; ++comp) {
      const int32_t j = 3 * (comp - 1) + s;
      scratch.values = slotvalues + int64_t{comp - 1} * n;
      ParamNumbers(v[j], n, options.numbars, s == options.logslot, &c->param[j], &lo[j], &hi[j]);
    }
    CountSlotBars(s, k, n, options.numbars, s == options.logslot, lo, hi, c);
  }
  scratch.values = slotvalues;
  PairPlots(v, k, n, options.logslot, c);
  FindSwitched(v, k, n, c);
}

// Whether the rows of one count hold a value at or below 0 in the log slot;
// *found keeps the earliest in the file.
bool HasNonPositive(const SampleRows& rows, int32_t logslot, const SampleSeries& series, NonPositive* found) {
  double* v[kStoreRows] = {};
  for (int32_t j = 1; j <= 3 * rows.numcomps; ++j) v[j] = rows.row[j] + 1;  // entry 0 unused
  // The kept sweeps of the series, after those the burn-in left out.
  return FindNonPositive(v, rows.numcomps, rows.numsweeps, logslot, series.k + series.burnin,
                         series.length - series.burnin, found);
}

/* === The series of k === */

void RunningShares(const uint8_t* series, int32_t length, SeriesChecks* s) {
  s->runningpoints = std::min(length, kRunningPoints);
  int32_t counts[kMaxComps + 1] = {};
  int32_t i = 0;
  for (int32_t p = 0; p < s->runningpoints; ++p) {
    s->runningat[p] = static_cast<int32_t>(int64_t{p + 1} * length / s->runningpoints);
    for (; i < s->runningat[p]; ++i) ++counts[series[i]];
    std::copy(counts, counts + kMaxComps + 1, s->runningcount[p]);
  }
}

// The MCSE of the mean of the indicator of k over series[0..n), `count` of
// whose values are k, in the share's units (0..1); *variance gets its
// variance (n - 1 denominator). NaN where the indicator is constant or the
// series too short.
double IndicatorMcse(const uint8_t* series, int32_t n, int32_t k, int32_t count, double* variance,
                     double* ess = nullptr) {
  *variance = n > 1 ? static_cast<double>(count) * (n - count) / (static_cast<double>(n) * (n - 1)) : kNone;
  if (ess != nullptr) *ess = kNone;
  if (count == 0 || count == n) return kNone;
  for (int32_t i = 0; i < n; ++i) indicator[i] = series[i] == k ? 1 : 0;
  ByteChains chain;
  chain.draw[0] = indicator;
  chain.count = 1;
  chain.length = n;
  Ess e;
  const double mcse = IndicatorMcse(chain, &e);
  if (ess != nullptr && e.state == EssState::Ok) *ess = e.ess;
  return mcse;
}

// Each k's share MCSE, and its difference between the halves against the
// standard error of that difference, from each half's own indicator.
void SharesAndHalves(const uint8_t* series, int32_t length, SeriesChecks* s) {
  s->halflength[0] = length / 2;
  s->halflength[1] = length - length / 2;
  for (int h = 0; h < 2; ++h) std::fill(s->halfcount[h], s->halfcount[h] + kMaxComps + 1, 0);
  for (int32_t i = 0; i < length; ++i) ++s->halfcount[i < length / 2 ? 0 : 1][series[i]];
  s->halvesdiffer = false;
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    double variance = 0;
    const int32_t count = s->halfcount[0][k] + s->halfcount[1][k];
    s->sharemcse[k] = 100 * IndicatorMcse(series, length, k, count, &variance, &s->shareess[k]);
    s->halfse[k] = kNone;
    if (count == 0 || s->halflength[0] < 2) continue;
    // A half where k never or always holds adds no variance.
    double square = 0;
    for (int h = 0; h < 2; ++h) {
      const double mcse = IndicatorMcse(series + h * s->halflength[0], s->halflength[h], k, s->halfcount[h][k], &variance);
      if (!std::isnan(mcse)) square += mcse * mcse;
      else if (variance > 0) square = kNone;  // varies, but no estimate
    }
    s->halfse[k] = 100 * std::sqrt(square);
    const double apart = 100 * std::fabs(HalfShare(*s, 0, k) - HalfShare(*s, 1, k));
    if (apart > kHalvesErrors * s->halfse[k]) s->halvesdiffer = true;  // never with a NaN
  }
}

// The Bayes factors of the whole series of k under the prior `spec`.
void SeriesEvidence(const uint8_t* series, int32_t length, const PriorSpec& spec, int32_t kmax, SweepStats* stats) {
  ByteChains chain;
  chain.draw[0] = series;
  chain.count = 1;
  chain.length = length;
  KEvidenceOf(chain, spec, kmax, stats->numcounts, &stats->series.evidence);
}

}  // namespace

void SeriesNumbers(const uint8_t* series, int32_t length, SeriesChecks* s) {
  s->length = length;
  Trace(series, length, &s->trace);
  RunningShares(series, length, s);
  s->ess = EssOfChains(SplitChains(&series, 1, length));
  SharesAndHalves(series, length, s);
}

double HalfShare(const SeriesChecks& s, int h, int32_t k) {
  return s.halflength[h] == 0 ? 0.0 : static_cast<double>(s.halfcount[h][k]) / s.halflength[h];
}

bool ApplyCut(const char* path, SampleCut* cut, char* cutproblem, Failure* failure) {
  if (cut == nullptr || SampleCutApply(path, cut, cutproblem)) return true;
  SampleRelease();
  *failure = FileFailure(nullptr, cutproblem, 0);
  return false;
}

bool SweepStatsRead(const char* path, int32_t kmax, int32_t numbins, const StatsOptions& options,
                    SweepStats* stats, ShortRecord* shortrecord, Failure* failure, SampleCut* cut,
                    char* cutproblem) {
  stats->numcounts = std::min(kmax, kMaxComps);
  stats->numbins = numbins;
  stats->options = options;
  for (CountStats& c : stats->count) c.numsweeps = 0;
  SampleSeries series{seriesk, 0, 0};
  if (!SampleRead(path, kmax, shortrecord, failure, &series, cut)) return false;
  if (SampleHeldFailure(failure)) {
    SampleRelease();
    return false;
  }
  if (!ApplyCut(path, cut, cutproblem, failure)) return false;
  const bool mixture = options.mixture.weight > 0;
  if (mixture && !PredictiveBegin(path, seriesk + series.burnin, series.length - series.burnin, stats->numcounts,
                                  options.mixture, &stats->predictive, failure)) {
    SampleRelease();
    return false;
  }
  stats->cut = cut != nullptr;
  stats->records = cut != nullptr ? cut->records : 0;
  stats->burnin = cut != nullptr ? cut->dropped : 0;
  stats->thin = cut != nullptr ? cut->thin : 1;
  NonPositive nonpositive;  // the earliest in the file, of every count
  for (int32_t k = 1; k <= stats->numcounts; ++k) {
    SampleRows rows;
    if (!SampleSelectQuiet(k, &rows, failure)) return false;
    if (rows.numsweeps == 0) continue;
    if (options.logslot > 0 && HasNonPositive(rows, options.logslot, series, &nonpositive)) continue;
    if (nonpositive.sweep != 0) continue;
    CountNumbers(rows, numbins, options, &stats->count[k]);
    if (mixture) PredictiveAdd(rows, &stats->predictive);
  }
  SampleRelease();
  if (nonpositive.sweep != 0) {
    *failure = NonPositiveFailure(path, nonpositive, options.logslot);
    return false;
  }
  if (mixture) PredictiveEnd(&stats->predictive);
  SeriesNumbers(seriesk + series.burnin, series.length - series.burnin, &stats->series);
  stats->series.burnin = series.burnin;
  if (series.burnin > 0) Trace(seriesk, series.length, &stats->series.trace);  // the burn-in's sweeps too
  if (options.prior != nullptr)
    SeriesEvidence(seriesk + series.burnin, series.length - series.burnin, *options.prior, kmax, stats);
  return true;
}
