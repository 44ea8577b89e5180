// The report's numbers from the sample file. One read of 1.Par with the
// programs' own reader gives, for every component count k = 1..min(kmax, 12):
// - for each of its 3k parameters (rows of the store): the sweeps, mean,
//   standard deviation, median, 2.5% and 97.5% quantiles, minimum, maximum,
//   whether it is constant, and its sweeps per bin by the programs' own bin
//   rule (histogram/histo.h) for the page's bin count;
// and, for the series of k over the sweeps of those counts in file order,
// the checks of the run: trace buckets, running shares, the effective sample
// size (report/ess.h) and the shares of the two halves of the run.
//
// Definitions, which the page states:
// - standard deviation: sqrt(sum (x - mean)^2 / (n - 1)), the default of
//   statistics packages; none for n < 2 (NaN);
// - quantile p of x(1) <= ... <= x(n): at h = (n - 1) p, with i = floor(h),
//   x(i + 1) + (h - i)(x(i + 2) - x(i + 1)): linear interpolation between
//   order statistics (R's type 7, numpy's default); the median is p = 0.5;
// - sums and interpolations in long double, rounded once to double, so no
//   intermediate overflows for any finite sample values.
//
// Capacity: what the store holds (12 components, 209,999 sweeps of each
// count); bins 1..kFreqBins - 1. SweepStats is about 1 MB: keep it static.
// Memory besides the store and the reader's kept values: the series of k,
// one byte per sweep (at most 12 x 209,999 bytes, static), and the transform
// of the effective sample size while it runs (report/ess.h), allocated after
// the kept values are freed.
//
// Failure: exactly where the programs' run of this kmax fails on the sample
// file, with the same Failure; a cut-off last record is no failure and is
// returned for the caller's warning.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "common/failure.h"
#include "histogram/histo.h"
#include "input/samplefile.h"
#include "report/ess.h"

constexpr int kTraceColumns = 256;   // most buckets of the trace of k: 2 pixels each on the page
constexpr int kRunningPoints = 1000; // most points of the running shares
constexpr int kHalvesPoints = 5;     // percentage points between the halves' shares that are flagged

// The numbers of one parameter of one count over the count's n sweeps.
struct ParamStats {
  int32_t n = 0;
  double mean = 0, sd = 0;            // sd: denominator n - 1; NaN for n < 2
  double median = 0, q025 = 0, q975 = 0;  // linear interpolation between order statistics
  double min = 0, max = 0;
  bool constant = false;              // every sweep has the value `min` (== max)
  int32_t bins[kFreqBins] = {};       // sweeps in bin b = 1..numbins; [0] and beyond numbins: 0
  int32_t outside = 0;                // sweeps the bin rule puts in no bin 1..numbins
};

// The numbers of one component count k.
struct CountStats {
  int32_t numsweeps = 0;
  // The bins as the programs make them: slot[1..3] scales (binwidth, flat),
  // xmin[1..3k] origins, numintvls = the page's bin count; freq is nullptr.
  // Bin b of parameter j spans b * binwidth / kBinFactor + xmin[j] and binwidth more.
  Histograms geometry{};
  ParamStats param[kStoreRows];  // parameters j = 1..3k; [0] unused
};

// The checks of the series of k over the run's sweeps (counts
// 1..min(kmax, 12)) in file order; sweeps are numbered from 0.
struct SeriesChecks {
  int32_t length = 0;  // sweeps in the series
  // Trace: bucket c = 0..tracecolumns-1 holds sweeps tracefrom[c] ..
  // tracefrom[c + 1] - 1, of which tracecount[c][k] have k components.
  // One bucket per sweep for runs of at most kTraceColumns sweeps.
  int32_t tracecolumns = 0;
  int32_t tracefrom[kTraceColumns + 1] = {};
  int32_t tracecount[kTraceColumns][kMaxComps + 1] = {};
  // Running shares: of the first runningat[p] sweeps (p = 0..runningpoints-1,
  // increasing, the last = length), runningcount[p][k] have k components.
  int32_t runningpoints = 0;
  int32_t runningat[kRunningPoints] = {};
  int32_t runningcount[kRunningPoints][kMaxComps + 1] = {};
  Ess ess;  // of the series of k
  // Halves: [0] the first length / 2 sweeps, [1] the rest.
  int32_t halflength[2] = {};
  int32_t halfcount[2][kMaxComps + 1] = {};
  bool halvesdiffer = false;  // some k's shares differ by more than kHalvesPoints points
};

struct SweepStats {
  int32_t numcounts = 0;  // counts 1..numcounts = min(kmax, 12) were read
  int32_t numbins = 0;    // bins counted per parameter
  CountStats count[kMaxComps + 1];  // count k at [k]; [0] unused
  SeriesChecks series;
};

// Reads the sample file at `path` once for a run of `kmax` (>= 1) and fills
// `stats`, with `numbins` (1..kFreqBins - 1) bins per parameter: the plot
// file's bin count, or 50 without one. Returns false with `failure` filled
// where the programs' run would fail on the sample file; a cut-off last
// record is noted in `shortrecord`. Uses the store's rows and leaves them
// reordered; frees every kept value.
bool SweepStatsRead(const char* path, int32_t kmax, int32_t numbins, SweepStats* stats,
                    ShortRecord* shortrecord, Failure* failure);
