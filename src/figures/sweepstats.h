// The report's numbers from the sample file. One read of 1.Par with the
// programs' own reader hands over, count by count, the rows of its sweeps
// (input/samplefile.h); for every component count k = 1..min(kmax, 12)
// they give, through the statistics room (src/stats):
// - for each of its 3k parameters, over the count's sweeps in file order:
//   the summary (sweeps, mean, sd, median, 2.5% and 97.5% quantiles,
//   extremes), bulk and tail ESS and the MCSE of the mean, the histogram of
//   its values as they are (stats/bins.h), its trace (lowest and highest
//   value in each of at most kTraceColumns buckets of consecutive sweeps,
//   and every m-th value, at most kThinPoints of them),
//   and its sweeps per bin by the programs' own rule (histogram/histo.h),
//   to compare with the plot file;
// - per slot, every component counted in bars over the slot's common range
//   (the union of the components' own ranges);
// - per component, the 2D histograms of its three pairs of slots;
// - the pairs of components that look switched (stats/labels.h);
// and for the series of k over the sweeps of those counts in file order:
// its line trace, the running shares, its effective sample size, the MCSE
// of each k's share, and the two halves of the run compared.
//
// With `orderby` set, every sweep's components are relabelled in ascending
// order of that slot first, with `relabel` by whole components
// (stats/mixture.h) (the sweeps per bin of the programs' rule stay those of
// the file's own labels, as the plot file's are); with `mixture`, the
// predictive density is made (models/mixture.h). With `logslot` set, that
// slot's bars and pair plot cells are of equal width in the logarithm, and
// a value at or below 0 in it is a failure (figures/logbars.h).
//
// Capacity: what the store holds (12 components, 209,999 sweeps of each
// count); bars 1..kBarsMax. SweepStats is about 9 MB, mostly untouched
// unless used: keep it static. Memory besides the store and the reader's
// kept values: the series of k, one byte per sweep (at most 12 x 209,999
// bytes, static), the diagnostics' work space (48 bytes per sweep of the
// largest count, static: at most 10 MB, touched as far as used), and the
// transforms of the effective sample sizes while they run (stats/ess.h).
//
// Failure: exactly where the programs' run of this kmax fails on the sample
// file, with the same Failure; a cut-off last record is no failure and is
// returned for the caller's warning.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "common/failure.h"
#include "models/kevidence.h"
#include "models/mixture.h"
#include "histogram/histo.h"
#include "input/samplefile.h"
#include "stats/bins.h"
#include "stats/ess.h"
#include "stats/mixture.h"
#include "stats/summary.h"

constexpr int kTraceColumns = 128;    // buckets of a parameter's trace: about 2.5 pixels each on the page
constexpr int kThinPoints = 2 * kTraceColumns;  // most sweeps of a trace's line: two per bucket
constexpr int kKTraceColumns = 528;   // buckets of the trace of k: 1 pixel each
constexpr int kRunningPoints = 1000;  // most points of the running shares
constexpr int kPairCells = 16;        // cells per side of a pair plot
constexpr int kMaxSwitched = 24;      // switched pairs listed per count
constexpr double kHalvesErrors = 3;   // standard errors between the halves' shares that are flagged
constexpr int kAcfLags = 51;          // a parameter's autocorrelations at lags 0..50

// How the report's numbers are made: bars per histogram, the slot that
// orders the components (0: the file's labels) or the relabelling by whole
// components, the slot whose bars are of equal width in the logarithm (0:
// none; figures/logbars.h), and the mixture's roles (weight 0: none).
struct StatsOptions {
  int32_t numbars = 50;
  int32_t orderby = 0;
  int32_t logslot = 0;
  const PriorSpec* prior = nullptr;  // --prior-k, fitting kmax; nullptr: none
  bool relabel = false;
  MixtureRoles mixture = {};
};

// The trace of a series: bucket c = 0..columns-1 holds the values
// from[c] .. from[c + 1] - 1 (from 0, in file order).
template <typename T, int Columns>
struct TraceOf {
  int32_t columns = 0;
  int32_t from[Columns + 1] = {};
  T first[Columns] = {}, low[Columns] = {}, high[Columns] = {}, last[Columns] = {};
};

// Every `every`-th value of a series of n, from the first: `count` of them,
// every = ceil(n / kThinPoints). The line through them shows where the
// series sticks, which the buckets' lowest and highest values hide.
struct ThinLine {
  int32_t every = 0, count = 0;
  double value[kThinPoints] = {};
};

// The numbers of one parameter of one count over the count's n sweeps.
struct ParamStats {
  Summary summary;                            // n, mean, sd, min, max, constant
  double median = 0, q025 = 0, q975 = 0;      // linear interpolation between order statistics
  double essbulk = 0, esstail = 0, mcsemean = 0;  // NaN where there is none
  double acf[kAcfLags] = {};                  // autocorrelation at lags 0..50 (stats/ess.h); NaN: none
  Bars bars;                                  // its own bars; count 0 when n < 2 or constant
  BarCounts counts;
  TraceOf<double, kTraceColumns> trace;
  ThinLine line;
  int32_t plotbins[kFreqBins] = {};           // sweeps in bin b = 1..numbins by the programs' rule
  int32_t outside = 0;                        // sweeps the programs' rule puts in no bin 1..numbins
};

// Every component of one slot counted in bars over the slot's common range.
struct SlotOverlay {
  Bars bars;  // count 0: no component varies
  BarCounts counts[kMaxComps + 1];  // component c at [c]
};

// The 2D histogram of one component's slots a < b over their own bars'
// ranges: cells[row][column], row from slot b's low end, column from a's.
struct PairPlot {
  bool drawn = false;  // both slots vary
  int32_t cells[kPairCells][kPairCells] = {};
  int32_t outside = 0;  // sweeps beyond either range (in an overflow bar)
  int32_t fullest = 0;
};

// Two components that look switched in one slot.
struct Switched {
  int32_t slot, first, second;
  double swapped;  // share of the sweeps in the less common order
};

// The numbers of one component count k.
struct CountStats {
  int32_t numsweeps = 0;
  // The bins as the programs make them: slot[1..3] scales (binwidth, flat),
  // xmin[1..3k] origins, numintvls = the plot file's bin count; freq is nullptr.
  Histograms geometry{};
  ParamStats param[kStoreRows];  // parameters j = 1..3k; [0] unused
  SlotOverlay overlay[4];        // slots 1..3
  PairPlot pairs[kMaxComps + 1][3];  // component c: slots (1, 2), (1, 3), (2, 3)
  int32_t numswitched = 0;       // pairs that look switched; the first kMaxSwitched listed
  Switched switched[kMaxSwitched] = {};
  ComponentRelabel relabel;      // with options.relabel
};

// The checks of the series of k over the run's sweeps (counts
// 1..min(kmax, 12)) in file order; sweeps are numbered from 0.
struct SeriesChecks {
  int32_t length = 0;  // sweeps in the series
  // The trace runs over burnin + length sweeps: first those of the counts
  // shown that the burn-in left out (at most kSampleSeriesMax), then the
  // series; every other number here is of the series alone.
  int32_t burnin = 0;
  TraceOf<uint8_t, kKTraceColumns> trace;
  // Running shares: of the first runningat[p] sweeps (p = 0..runningpoints-1,
  // increasing, the last = length), runningcount[p][k] have k components.
  int32_t runningpoints = 0;
  int32_t runningat[kRunningPoints] = {};
  int32_t runningcount[kRunningPoints][kMaxComps + 1] = {};
  Ess ess;                              // of the series of k
  double sharemcse[kMaxComps + 1] = {};  // of each k's share, in percentage points; NaN: none
  double shareess[kMaxComps + 1] = {};   // the effective sample size that MCSE used; NaN: none
  KEvidence evidence;                    // with a prior on k: the Bayes factors of this series
  // Halves: [0] the first length / 2 sweeps, [1] the rest; the standard
  // error of each k's difference of shares in percentage points, from each
  // half's own effective sample size of the indicator of k (NaN: none).
  int32_t halflength[2] = {};
  int32_t halfcount[2][kMaxComps + 1] = {};
  double halfse[kMaxComps + 1] = {};
  bool halvesdiffer = false;  // some k's shares differ by more than kHalvesErrors standard errors
};

struct SweepStats {
  int32_t numcounts = 0;  // counts 1..numcounts = min(kmax, 12) were read
  int32_t numbins = 0;    // bins of the programs' rule counted per parameter
  StatsOptions options{0, 0, 0};    // the read's (zero before, as every member: no bytes in the program)
  CountStats count[kMaxComps + 1];  // count k at [k]; [0] unused
  SeriesChecks series;
  // What --burn-in and --thin left out: the first `burnin` of the run's
  // `records` sweeps, then all but every thin-th (0, 0 and 1 without them).
  bool cut = false;  // the options were given
  int64_t records = 0, burnin = 0, thin = 0;
  Predictive predictive;            // with options.mixture
};

// Reads the sample file at `path` once for a run of `kmax` (>= 1) and fills
// `stats`: `numbins` (1..kFreqBins - 1) bins per parameter by the programs'
// rule (the plot file's bin count, or 50 without one), and bars and order
// as `options` say. Returns false with `failure` filled where the programs'
// run would fail on the sample file, or where the log slot holds a value at
// or below 0 (the earliest in the file); a cut-off last record is noted in
// `shortrecord`. Frees every kept value. With `cut`, only the sweeps that
// it keeps count (input/samplecut.h); where it keeps none, returns false
// with its message in `cutproblem` (kCutTextCap bytes) and in `failure`.
bool SweepStatsRead(const char* path, int32_t kmax, int32_t numbins, const StatsOptions& options,
                    SweepStats* stats, ShortRecord* shortrecord, Failure* failure, SampleCut* cut = nullptr,
                    char* cutproblem = nullptr);

// SampleCutApply after a read with `cut`: false, with `failure` holding
// the message of `cutproblem`, where the cut keeps no sweep of `path`.
bool ApplyCut(const char* path, SampleCut* cut, char* cutproblem, Failure* failure);

// The checks of one run's series of k, series[0..length) in file order.
void SeriesNumbers(const uint8_t* series, int32_t length, SeriesChecks* s);

// The share of the sweeps in half h of count k's indicator, from 0 to 1.
double HalfShare(const SeriesChecks& s, int h, int32_t k);
