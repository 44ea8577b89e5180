// Chains compared: each sample file read once, its values put aside count
// by count, then every count's values of all the chains taken back together
// for the pooled numbers and the diagnostics across the chains.
#include "figures/chains.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "figures/logbars.h"
#include "figures/stash.h"
#include "stats/diagnostics.h"
#include "stats/labels.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

/* === Reading the chains === */

uint8_t seriesbuffer[kSampleSeriesCap];  // the series of the chain being read, the burn-in's first
uint8_t* series[kMaxChains];             // each chain's own copy
int64_t handles[kMaxChains][kMaxComps + 1][kStoreRows];  // chain, k, j
uint64_t fingerprint[kMaxChains];        // of each chain's series and values

// FNV-1a over 64-bit words: two chains with the same sweeps have the same.
uint64_t Mix(uint64_t h, uint64_t word) { return (h ^ word) * 0x100000001b3ULL; }

uint64_t FingerprintValues(uint64_t h, const double* x, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uint64_t bits = 0;
    std::memcpy(&bits, &x[i], sizeof bits);
    h = Mix(h, bits);
  }
  return h;
}

Failure NoMemory(const char* path) { return FileFailure(path, "not enough memory to compare the chains", 0); }

// Reads chain c's sample file and puts its values aside count by count,
// relabelled as `options` says.
bool ReadChain(const char* path, int32_t c, int32_t kmax, const StatsOptions& options, ChainsStats* stats,
               ShortRecord* shortrecord, Failure* failure, const SampleCut* cutasked, char* cutproblem) {
  SampleSeries read{seriesbuffer, 0, 0};
  SampleCut cut = cutasked != nullptr ? *cutasked : SampleCut{};  // each chain's own burn-in
  if (!SampleRead(path, kmax, shortrecord, failure, &read, cutasked != nullptr ? &cut : nullptr)) return false;
  if (SampleHeldFailure(failure)) {
    SampleRelease();
    return false;
  }
  if (!ApplyCut(path, cutasked != nullptr ? &cut : nullptr, cutproblem, failure)) return false;
  if (options.mixture.weight > 0 &&
      !PredictiveChainBegin(path, seriesbuffer + read.burnin, read.length - read.burnin, stats->numcounts, c,
                            stats->numchains, options.mixture, &stats->predictive, failure)) {
    SampleRelease();
    return false;
  }
  stats->cut = cutasked != nullptr;
  stats->records[c] = cut.records;
  stats->burnin[c] = cut.dropped;
  stats->thin = cut.thin;
  uint64_t h = 0xcbf29ce484222325ULL;
  NonPositive nonpositive;  // the earliest in the file, of every count
  for (int32_t k = 1; k <= stats->numcounts; ++k) {
    SampleRows rows;
    if (!SampleSelectQuiet(k, &rows, failure)) return false;
    stats->count[k].sweeps[c] = rows.numsweeps;
    if (rows.numsweeps == 0) continue;
    double* v[kStoreRows] = {};
    for (int32_t j = 1; j <= 3 * k; ++j) v[j] = rows.row[j] + 1;  // entry 0 unused
    if (options.logslot > 0 &&
        FindNonPositive(v, k, rows.numsweeps, options.logslot, seriesbuffer + read.burnin, read.length - read.burnin,
                        &nonpositive))
      continue;
    if (nonpositive.sweep != 0) continue;
    if (options.orderby > 0) RelabelBySlot(v, k, rows.numsweeps, options.orderby);
    for (int32_t j = 1; j <= 3 * k; ++j) {
      h = FingerprintValues(h, v[j], rows.numsweeps);
      if (!StashPut(v[j], rows.numsweeps, &handles[c][k][j])) {
        SampleRelease();
        *failure = NoMemory(path);
        return false;
      }
    }
  }
  SampleRelease();
  if (nonpositive.sweep != 0) {
    *failure = NonPositiveFailure(path, nonpositive, options.logslot);
    return false;
  }
  const uint8_t* kept = seriesbuffer + read.burnin;  // the comparison leaves the burn-in's out
  stats->length[c] = read.length - read.burnin;
  series[c] = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(stats->length[c]) + 1));
  if (series[c] == nullptr) {
    *failure = NoMemory(path);
    return false;
  }
  std::memcpy(series[c], kept, static_cast<size_t>(stats->length[c]));
  for (int32_t i = 0; i < stats->length[c]; ++i) h = Mix(h, kept[i]);
  fingerprint[c] = h;
  return true;
}

/* === The series of k across the chains === */

// Each k's indicator over the chains' first n sweeps: its R-hat, its bulk
// ESS (the indicator's own: rank-normalising two values moves and scales
// them) and the pooled share's MCSE.
bool IndicatorsAcross(ChainsStats* s) {
  const int32_t n = s->shortest;
  uint8_t* indicator = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n) * s->numchains + 1));
  if (indicator == nullptr) return false;
  ByteChains first, ones;
  first.count = ones.count = s->numchains;
  first.length = ones.length = n;
  for (int32_t c = 0; c < s->numchains; ++c) {
    first.draw[c] = series[c];
    ones.draw[c] = indicator + int64_t{c} * n;
  }
  for (int32_t k = 1; k <= s->numcounts; ++k) {
    ChainCount& cc = s->count[k];
    cc.rhat = IndicatorRhat(first, static_cast<uint8_t>(k));
    for (int32_t c = 0; c < s->numchains; ++c)
      for (int32_t i = 0; i < n; ++i) indicator[int64_t{c} * n + i] = series[c][i] == k ? 1 : 0;
    Ess e;
    cc.sharemcse = 100 * IndicatorMcse(ones, &e);
    cc.essbulk = e.state == EssState::Ok ? e.ess : kNone;
  }
  std::free(indicator);
  return true;
}

// The chains' agreement on k, and with a prior the Bayes factors of each
// chain and of the first n sweeps of all of them.
void KAcross(const StatsOptions& options, int32_t kmax, ChainsStats* s) {
  int32_t counts[kMaxChains][kMaxComps + 1] = {};
  double shareess[kMaxChains][kMaxComps + 1] = {};
  for (int32_t c = 0; c < s->numchains; ++c)
    for (int32_t k = 1; k <= s->numcounts; ++k) {
      counts[c][k] = s->count[k].sweeps[c];
      shareess[c][k] = s->series[c].shareess[k];
    }
  KAgreementOf(counts, shareess, s->length, s->numchains, s->numcounts, &s->kagree);
  s->pooled = KEvidence{};
  if (options.prior == nullptr) return;
  ByteChains all;
  all.count = s->numchains;
  all.length = s->shortest;
  for (int32_t c = 0; c < s->numchains; ++c) {
    all.draw[c] = series[c];
    ByteChains one;
    one.draw[0] = series[c];
    one.count = 1;
    one.length = s->length[c];
    KEvidenceOf(one, *options.prior, kmax, s->numcounts, &s->series[c].evidence);
  }
  KEvidenceOf(all, *options.prior, kmax, s->numcounts, &s->pooled);
}

/* === One count's parameters across the chains === */

// The diagnostics' work space, for all the chains' values of one count.
struct Space {
  SortedDraw* sorted = nullptr;
  SortedDraw* work = nullptr;
  double* values = nullptr;
  double* z = nullptr;
  double* table = nullptr;
  uint64_t* bits = nullptr;
};
Space space;
DrawScratch scratch;

void FreeSpace() {
  std::free(space.sorted);
  std::free(space.work);
  std::free(space.values);
  std::free(space.z);
  std::free(space.table);
  std::free(space.bits);
  space = Space{};
}

bool MakeSpace(int64_t capacity) {
  const size_t n = static_cast<size_t>(capacity) + 1;
  space.sorted = static_cast<SortedDraw*>(std::malloc(n * sizeof(SortedDraw)));
  space.work = static_cast<SortedDraw*>(std::malloc(n * sizeof(SortedDraw)));
  space.values = static_cast<double*>(std::malloc(n * sizeof(double)));
  space.z = static_cast<double*>(std::malloc(n * sizeof(double)));
  space.table = static_cast<double*>(std::malloc(n * sizeof(double)));
  space.bits = static_cast<uint64_t*>(std::malloc(static_cast<size_t>(BitWords(capacity)) * sizeof(uint64_t)));
  scratch = DrawScratch{capacity, space.sorted, space.work, space.values, space.z, space.table, -1, space.bits};
  return space.sorted != nullptr && space.work != nullptr && space.values != nullptr && space.z != nullptr &&
         space.table != nullptr && space.bits != nullptr;
}

// The pooled sort of all the chains' values (scratch.sorted, positions in
// the pooled order) cut to each chain's first m values, at position
// c m + i for value i of chain c: as SortDraws of those alone would sort
// them, since equal values keep the order of their positions either way.
void KeepFirst(const int64_t* start, int32_t count, int64_t m, int64_t total) {
  int64_t kept = 0;
  for (int64_t i = 0; i < total; ++i) {
    const int64_t at = scratch.sorted[i].at;
    int32_t c = count - 1;
    while (start[c] > at) --c;
    const int64_t within = at - start[c];
    if (within < m) scratch.sorted[kept++] = {scratch.sorted[i].key, static_cast<int32_t>(c * m + within)};
  }
}

// The numbers of parameter j of count k from x, all the chains' values
// chain after chain, chain c's at x + start[c].
void ParamAcross(const double* x, const int64_t* start, const ChainsStats& s, const ChainCount& cc, bool log,
                 ChainParam* p) {
  const int64_t total = cc.total;
  p->pooled = Summarise(x, total);
  SortDraws(&x, 1, total, scratch.sorted, scratch.work);
  for (int64_t i = 0; i < total; ++i) scratch.values[i] = DrawValue(scratch.sorted[i].key);
  p->median = QuantileOfSorted(scratch.values, total, 500);
  p->q025 = QuantileOfSorted(scratch.values, total, 25);
  p->q975 = QuantileOfSorted(scratch.values, total, 975);
  double lo = p->pooled.min, hi = p->pooled.min;
  if (total >= 2 && !p->pooled.constant) SlotBarRange(scratch.values, total, log, &lo, &hi);
  p->bars = Bars{};
  if (lo < hi) p->bars = MakeSlotBars(lo, hi, s.options.numbars, log);
  p->pooledcounts = BarCounts{};
  for (int32_t c = 0; c < s.numchains; ++c) {
    p->chainmean[c] = p->chainmcse[c] = kNone;
    p->counts[c] = BarCounts{};
    if (cc.sweeps[c] == 0) continue;
    const Summary own = Summarise(x + start[c], cc.sweeps[c]);
    p->chainmean[c] = own.mean;
    p->chainmcse[c] = MeanError(x + start[c], cc.sweeps[c], own);
    if (p->bars.count == 0) continue;
    if (log) CountAnyBars(x + start[c], cc.sweeps[c], p->bars, &p->counts[c]);
    else CountBars(x + start[c], cc.sweeps[c], p->bars, &p->counts[c]);
    // The pooled bars: the chains' counts summed.
    for (int32_t b = 0; b < p->bars.count; ++b) p->pooledcounts.bar[b] += p->counts[c].bar[b];
    p->pooledcounts.below += p->counts[c].below;
    p->pooledcounts.above += p->counts[c].above;
  }
  p->essbulk = p->esstail = p->mcsemean = p->rhat = kNone;
  std::fill(&p->ranks[0][0], &p->ranks[0][0] + kMaxChains * kRankBars, 0);
  if (cc.compared == 0) return;
  const double* first[kMaxChains];
  for (int32_t c = 0; c < s.numchains; ++c) first[c] = x + start[c];
  KeepFirst(start, s.numchains, cc.compared, total);
  const Diagnostics d = DiagnoseSorted(first, s.numchains, cc.compared, true, &scratch);
  p->essbulk = d.essbulk;
  p->esstail = d.esstail;
  p->mcsemean = d.mcsemean;
  p->rhat = d.rhat;
  RankHistograms(scratch.sorted, s.numchains, cc.compared, kRankBars, &p->ranks[0][0]);
}

// Whether count k's parameters get an R-hat, and on how many sweeps.
void CompareCount(const ChainsStats& s, ChainCount* cc) {
  cc->compared = 0;
  cc->norhat = NoRhat::None;
  cc->lacking = -1;
  int32_t fewest = std::numeric_limits<int32_t>::max();
  for (int32_t c = 0; c < s.numchains; ++c) {
    if (cc->sweeps[c] < fewest) {
      fewest = cc->sweeps[c];
      cc->lacking = c;
    }
  }
  if (fewest == 0) cc->norhat = NoRhat::NoSweeps;
  else if (fewest < kChainMinSweeps) cc->norhat = NoRhat::TooFew;
  else cc->compared = fewest;
  if (cc->norhat == NoRhat::None) cc->lacking = -1;
}

// Each chain's order of the components by their mean in each slot; where
// two chains order two components the other way round beyond their Monte
// Carlo errors while an R-hat of that slot says so; and whether the slot
// keeps the components apart in every chain.
void CompareOrders(const ChainsStats& s, int32_t k, ChainCount* cc) {
  for (int32_t slot = 1; slot <= 3; ++slot) {
    double mean[kMaxChains * kMaxComps], error[kMaxChains * kMaxComps];
    for (int32_t c = 0; c < s.numchains; ++c) {
      uint8_t* order = cc->order[slot][c].order;
      for (int32_t i = 0; i < k; ++i) {
        order[i] = static_cast<uint8_t>(i + 1);
        mean[c * k + i] = cc->param[3 * i + slot].chainmean[c];
        error[c * k + i] = cc->param[3 * i + slot].chainmcse[c];
      }
      std::stable_sort(order, order + k, [&](uint8_t a, uint8_t b) {
        return cc->param[3 * (a - 1) + slot].chainmean[c] < cc->param[3 * (b - 1) + slot].chainmean[c];
      });
    }
    bool high = false;
    for (int32_t comp = 1; comp <= k; ++comp) high = high || cc->param[3 * (comp - 1) + slot].rhat >= kRhatAgree;
    const ChainOrders orders = CompareChainOrders(mean, error, s.numchains, k);
    cc->orderdiffers[slot] = high && cc->compared > 0 && orders.differ;
    cc->separates[slot] = orders.separates;
  }
}

// The numbers of count k's parameters from the values put aside.
bool CountAcross(ChainsStats* s, int32_t k) {
  ChainCount& cc = s->count[k];
  int64_t start[kMaxChains];
  cc.total = 0;
  for (int32_t c = 0; c < s->numchains; ++c) {
    start[c] = cc.total;
    cc.total += cc.sweeps[c];
  }
  CompareCount(*s, &cc);
  if (cc.total == 0) return true;
  double* values = static_cast<double*>(std::malloc(static_cast<size_t>(cc.total) * sizeof(double)));
  if (values == nullptr) return false;
  bool ok = true;
  for (int32_t j = 1; j <= 3 * k && ok; ++j) {
    for (int32_t c = 0; c < s->numchains && ok; ++c)
      if (cc.sweeps[c] > 0) ok = StashGet(handles[c][k][j], cc.sweeps[c], values + start[c]);
    if (ok) ParamAcross(values, start, *s, cc, SlotOf(j) == s->options.logslot, &cc.param[j]);
  }
  std::free(values);
  if (ok) CompareOrders(*s, k, &cc);
  return ok;
}

// Relabels count k's sweeps of every chain by whole components against one
// reference (stats/mixture.h): all the chains' values of the count at once,
// 3k doubles per sweep of it, written back where they wait.
bool RelabelAcross(ChainsStats* s, int32_t k) {
  ChainCount& cc = s->count[k];
  int64_t total = 0;
  for (int32_t c = 0; c < s->numchains; ++c) total += cc.sweeps[c];
  cc.relabel = ComponentRelabel{};
  if (total == 0) return true;
  double* values = static_cast<double*>(std::malloc(static_cast<size_t>(3 * k * total) * sizeof(double)));
  if (values == nullptr) return false;
  double* v[kStoreRows] = {};
  for (int32_t j = 1; j <= 3 * k; ++j) v[j] = values + (j - 1) * total;
  bool ok = true;
  for (int32_t j = 1; j <= 3 * k && ok; ++j)
    for (int32_t c = 0, at = 0; c < s->numchains && ok; at += cc.sweeps[c++])
      if (cc.sweeps[c] > 0) ok = StashCopy(handles[c][k][j], cc.sweeps[c], v[j] + at);
  if (ok) cc.relabel = RelabelByComponents(v, k, total);
  for (int32_t j = 1; j <= 3 * k && ok; ++j)
    for (int32_t c = 0, at = 0; c < s->numchains && ok; at += cc.sweeps[c++])
      if (cc.sweeps[c] > 0) ok = StashReplace(handles[c][k][j], cc.sweeps[c], v[j] + at);
  std::free(values);
  return ok;
}

// Each chain's predictive density and the pooled one: each chain's values
// of each count at once (3k doubles per sweep of it), left where they wait.
bool PredictiveAcross(ChainsStats* s) {
  PredictiveChainsGrid(&s->predictive);
  for (int32_t k = 1; k <= s->numcounts; ++k)
    for (int32_t c = 0; c < s->numchains; ++c) {
      const int32_t n = s->count[k].sweeps[c];
      if (n == 0) continue;
      double* values = static_cast<double*>(std::malloc(static_cast<size_t>(3 * k) * static_cast<size_t>(n) * sizeof(double)));
      if (values == nullptr) return false;
      double* v[kStoreRows] = {};
      bool ok = true;
      for (int32_t j = 1; j <= 3 * k && ok; ++j) {
        v[j] = values + static_cast<int64_t>(j - 1) * n;
        ok = StashCopy(handles[c][k][j], n, v[j]);
      }
      if (ok) PredictiveChainAdd(c, k, v, n, &s->predictive);
      std::free(values);
      if (!ok) return false;
    }
  PredictiveChainsEnd(s->numchains, &s->predictive);
  return true;
}

/* === The verdict === */

void Consider(Worst* worst, bool larger, int32_t k, int32_t j, double value) {
  if (std::isnan(value)) return;
  const bool first = worst->k == 0;
  if (first || (larger ? value > worst->value : value < worst->value)) *worst = {k, j, value};
}

void Verdict(ChainsStats* s) {
  s->rhats = 0;
  s->worstrhat = s->leastess = Worst{};
  for (int32_t k = 1; k <= s->numcounts; ++k) {
    const ChainCount& cc = s->count[k];
    if (!std::isnan(cc.rhat)) {
      ++s->rhats;
      Consider(&s->worstrhat, true, k, 0, cc.rhat);
      Consider(&s->leastess, false, k, 0, cc.essbulk);
    }
    for (int32_t j = 1; j <= 3 * k && cc.total > 0; ++j) {
      if (std::isnan(cc.param[j].rhat)) continue;
      ++s->rhats;
      Consider(&s->worstrhat, true, k, j, cc.param[j].rhat);
      Consider(&s->leastess, false, k, j, cc.param[j].essbulk);
    }
  }
  s->agree = s->rhats > 0 && s->worstrhat.value < kRhatAgree && s->leastess.k > 0 && !LowEss(s->leastess.value) &&
             !s->kagree.differ;
}

void FreeChains(int32_t numchains) {
  for (int32_t c = 0; c < numchains; ++c) {
    std::free(series[c]);
    series[c] = nullptr;
  }
  FreeSpace();
  StashClose();
}

bool ReadAll(const char* const* paths, int32_t kmax, const StatsOptions& options, ChainsStats* stats,
             ShortRecord* shortrecord, Failure* failure, const SampleCut* cut, char* cutproblem) {
  for (int32_t c = 0; c < stats->numchains; ++c) {
    if (!ReadChain(paths[c], c, kmax, options, stats, &shortrecord[c], failure, cut, cutproblem)) return false;
    if (stats->length[c] == 0) {
      *failure = FileFailure(paths[c], "the chain has no sweeps of 1 to 12 components: nothing to compare", 0);
      return false;
    }
    for (int32_t d = 0; d < c; ++d) {
      if (fingerprint[d] != fingerprint[c] || stats->length[d] != stats->length[c]) continue;
      *failure = FileFailure(paths[c], "holds the same sweeps as an earlier chain: the same run given twice?", 0);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ChainsRead(const char* const* paths, int32_t numchains, int32_t kmax, const StatsOptions& options,
                ChainsStats* stats, ShortRecord* shortrecord, Failure* failure, const SampleCut* cut,
                char* cutproblem) {
  stats->numchains = numchains;
  stats->numcounts = std::min(kmax, kMaxComps);
  stats->options = options;
  for (ChainCount& cc : stats->count) std::fill(cc.sweeps, cc.sweeps + kMaxChains, 0);
  StashOpen();
  bool ok = ReadAll(paths, kmax, options, stats, shortrecord, failure, cut, cutproblem);
  if (ok) {
    stats->shortest = *std::min_element(stats->length, stats->length + numchains);
    for (int32_t c = 0; c < numchains; ++c) SeriesNumbers(series[c], stats->length[c], &stats->series[c]);
    int64_t most = 0;
    for (int32_t k = 1; k <= stats->numcounts; ++k) {
      int64_t total = 0;
      for (int32_t c = 0; c < numchains; ++c) total += stats->count[k].sweeps[c];
      most = std::max(most, total);
    }
    ok = IndicatorsAcross(stats) && MakeSpace(most) && (options.mixture.weight == 0 || PredictiveAcross(stats));
    KAcross(options, kmax, stats);
    for (int32_t k = 1; k <= stats->numcounts && ok; ++k)
      ok = (!options.relabel || RelabelAcross(stats, k)) && CountAcross(stats, k);
    if (!ok) *failure = NoMemory(paths[0]);
  }
  if (ok) Verdict(stats);
  FreeChains(numchains);
  return ok;
}
