// The report's numbers from the sample file: the programs' reader fills the
// store one count at a time, and each count's rows are summed, binned and
// then partly ordered for the quantiles; the series of k, recorded by the
// same read, gives the run's checks.
//
// Arithmetic: sums, means and interpolations in long double (a 64-bit
// significand and a wider exponent range than double), rounded once to the
// stored double.
#include "report/sweepstats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ext = long double;

uint8_t seriesk[kSampleSeriesMax];  // the count of every sweep, in file order

/* === One parameter === */

// Sweeps, mean, standard deviation, extremes and constancy of v[0..n).
void Moments(const double* v, int32_t n, ParamStats* p) {
  ext total = 0.0L;
  double lo = v[0], hi = v[0];
  for (int32_t i = 0; i < n; ++i) {
    total += v[i];
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
  const ext mean = total / static_cast<ext>(n);
  ext squares = 0.0L;
  for (int32_t i = 0; i < n; ++i) squares += (v[i] - mean) * (v[i] - mean);
  p->n = n;
  p->mean = static_cast<double>(mean);
  p->sd = n >= 2 ? static_cast<double>(std::sqrt(squares / static_cast<ext>(n - 1)))
                 : std::numeric_limits<double>::quiet_NaN();
  p->min = lo;
  p->max = hi;
  p->constant = lo == hi;
}

// Moves the values of v[lo..hi) below `pivot` to its front, with no
// branch on the data (a branch on random data is mispredicted half the
// time): returns m, with v[lo..m) < pivot <= v[m..hi).
int32_t PartitionBelow(double* v, int32_t lo, int32_t hi, double pivot) {
  int32_t m = lo;
  for (int32_t i = lo; i < hi; ++i) {
    const double x = v[i];
    v[i] = v[m];
    v[m] = x;
    m += x < pivot ? 1 : 0;
  }
  return m;
}

// Moves the order statistic of position i of v[lo..hi) to v[i], no larger
// value after and no smaller value before it within the range. Quickselect
// with the middle of three as pivot, values equal to it set apart, and
// std::nth_element for short ranges or when a pass leaves most of its
// range (a run of the pivot's ill luck), so the time stays O(n log n).
void Select(double* v, int32_t lo, int32_t hi, int32_t i) {
  while (hi - lo > 32) {
    const double a = v[lo], b = v[lo + (hi - lo) / 2], c = v[hi - 1];
    const double pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
    const int32_t size = hi - lo;
    const int32_t below = PartitionBelow(v, lo, hi, pivot);
    if (i < below) {
      hi = below;
    } else {
      const int32_t equal = PartitionBelow(v, below, hi, std::nextafter(pivot, HUGE_VAL));  // the pivot's copies
      if (i < equal) return;  // v[i] is the pivot
      lo = equal;
    }
    if (hi - lo > size - size / 8) break;  // less than an eighth set aside
  }
  std::nth_element(v + lo, v + i, v + hi);
}

// The whole part and the thousandths of the position (n - 1) * permille /
// 1000 of a quantile, exactly.
struct Position {
  int32_t whole, thousandths;
};
Position At(int32_t n, int32_t permille) {
  const int64_t scaled = int64_t{n - 1} * permille;
  return {static_cast<int32_t>(scaled / 1000), static_cast<int32_t>(scaled % 1000)};
}

// x(i) + (h - i)(x(i + 1) - x(i)) for the order statistics `at` = x(i) and
// `next` = x(i + 1) (not read when the fraction is 0).
double Interpolate(double at, double next, int32_t thousandths) {
  if (thousandths == 0) return at;
  const ext fraction = static_cast<ext>(thousandths) / 1000.0L;
  return static_cast<double>(at + fraction * (static_cast<ext>(next) - at));
}

// The median and the 2.5% and 97.5% quantiles of v[0..n), by linear
// interpolation between order statistics: the median's order statistic is
// put in place first, then each outer one within its own side of it.
void Quantiles(double* v, int32_t n, ParamStats* p) {
  if (p->constant) {
    p->q025 = p->median = p->q975 = p->min;
    return;
  }
  const Position a = At(n, 25), m = At(n, 500), b = At(n, 975);
  Select(v, 0, n, m.whole);
  // Every value before v[m.whole] is no larger, every one after no smaller.
  const double mnext = m.whole + 1 < n ? *std::min_element(v + m.whole + 1, v + n) : v[m.whole];
  p->median = Interpolate(v[m.whole], mnext, m.thousandths);
  if (a.whole < m.whole) Select(v, 0, m.whole, a.whole);
  const double anext = a.whole < m.whole ? *std::min_element(v + a.whole + 1, v + m.whole + 1) : mnext;
  p->q025 = Interpolate(v[a.whole], anext, a.thousandths);
  if (b.whole > m.whole) Select(v, m.whole + 1, n, b.whole);
  const double bnext = b.whole + 1 < n ? *std::min_element(v + b.whole + 1, v + n) : v[b.whole];
  p->q975 = Interpolate(v[b.whole], bnext, b.thousandths);
}

// The sweeps of v[0..n) in bins 1..numbins of parameter j by the programs'
// own rule; a flat slot counts none.
void CountBins(const double* v, int32_t n, const Histograms& h, int32_t j, ParamStats* p) {
  std::fill(p->bins, p->bins + kFreqBins, 0);
  p->outside = 0;
  const SlotScale& s = h.slot[SlotOf(j)];
  for (int32_t i = 0; i < n; ++i) {
    const int32_t b = s.flat ? 0 : HistoBin(v[i], h.xmin[j], s);
    if (b >= 1 && b <= h.numintvls) ++p->bins[b];
    else ++p->outside;
  }
}

/* === One count === */

// The numbers of count k from the rows of its numsweeps (>= 1) sweeps that
// the selection filled. Reorders the rows.
void CountNumbers(const SampleRows& rows, int32_t numbins, CountStats* c) {
  const int32_t k = rows.numcomps, numsweeps = rows.numsweeps;
  c->numsweeps = numsweeps;
  c->geometry = Histograms{};
  c->geometry.numintvls = numbins;
  c->geometry.numpars = 3 * k;
  c->geometry.numsweeps = numsweeps;
  HistoGeometryOfRows(rows.row, &c->geometry);
  for (int32_t j = 1; j <= 3 * k; ++j) {
    double* v = rows.row[j] + 1;  // entry 0 unused
    ParamStats* p = &c->param[j];
    Moments(v, numsweeps, p);
    CountBins(v, numsweeps, c->geometry, j, p);
    Quantiles(v, numsweeps, p);
  }
}

/* === The series of k === */

void Trace(const uint8_t* series, int32_t length, SeriesChecks* s) {
  s->tracecolumns = std::min(length, kTraceColumns);
  for (int32_t c = 0; c <= s->tracecolumns; ++c)
    s->tracefrom[c] = s->tracecolumns == 0 ? 0 : static_cast<int32_t>(int64_t{c} * length / s->tracecolumns);
  for (int32_t c = 0; c < s->tracecolumns; ++c) {
    std::fill(s->tracecount[c], s->tracecount[c] + kMaxComps + 1, 0);
    for (int32_t i = s->tracefrom[c]; i < s->tracefrom[c + 1]; ++i) ++s->tracecount[c][series[i]];
  }
}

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

// Whether the share of some count differs between the halves by more than
// kHalvesPoints percentage points, compared exactly in integers.
bool HalvesDiffer(const SeriesChecks& s) {
  const int64_t n0 = s.halflength[0], n1 = s.halflength[1];
  if (n0 == 0 || n1 == 0) return false;
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    const int64_t apart = s.halfcount[0][k] * n1 - s.halfcount[1][k] * n0;  // (share0 - share1) n0 n1
    if ((apart < 0 ? -apart : apart) * 100 > kHalvesPoints * n0 * n1) return true;
  }
  return false;
}

void Halves(const uint8_t* series, int32_t length, SeriesChecks* s) {
  s->halflength[0] = length / 2;
  s->halflength[1] = length - length / 2;
  for (int h = 0; h < 2; ++h) std::fill(s->halfcount[h], s->halfcount[h] + kMaxComps + 1, 0);
  for (int32_t i = 0; i < length; ++i) ++s->halfcount[i < length / 2 ? 0 : 1][series[i]];
  s->halvesdiffer = HalvesDiffer(*s);
}

void SeriesNumbers(const uint8_t* series, int32_t length, SeriesChecks* s) {
  s->length = length;
  Trace(series, length, s);
  RunningShares(series, length, s);
  Halves(series, length, s);
  s->ess = SeriesEss(series, length);
}

}  // namespace

bool SweepStatsRead(const char* path, int32_t kmax, int32_t numbins, SweepStats* stats,
                    ShortRecord* shortrecord, Failure* failure) {
  stats->numcounts = std::min(kmax, kMaxComps);
  stats->numbins = numbins;
  for (CountStats& c : stats->count) c.numsweeps = 0;
  SampleSeries series{seriesk, 0};
  if (!SampleRead(path, kmax, shortrecord, failure, &series)) return false;
  if (SampleHeldFailure(failure)) {
    SampleRelease();
    return false;
  }
  for (int32_t k = 1; k <= stats->numcounts; ++k) {
    SampleRows rows;
    if (!SampleSelectQuiet(k, &rows, failure)) return false;
    if (rows.numsweeps > 0) CountNumbers(rows, numbins, &stats->count[k]);
  }
  SampleRelease();
  SeriesNumbers(seriesk, series.length, &stats->series);
  return true;
}
