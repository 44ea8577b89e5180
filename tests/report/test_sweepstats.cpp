// The report's numbers from the sample file: the read agrees with the
// programs' run (sweeps, failures), the summaries of small tables against
// answers worked out by hand, the sweeps per bin against the plot files
// that parhistos50 and parhistos40 write, the checks of the series of k, and
// the effective sample size on series of known answer and against values
// R's posterior package gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "figures/plotread.h"
#include "figures/sweepstats.h"
#include "fixtures.h"
#include "stats/ess.h"

namespace {

SweepStats stats;  // about 1 MB: static, as in the program
PlotData plot;     // 3.7 MB

// Reads `text` as a 1.Par of a run of `kmax` with `numbins` bins.
bool ReadStats(const std::string& text, int32_t kmax, int32_t numbins = 50, Failure* failure = nullptr,
               ShortRecord* shortrecord = nullptr) {
  TempDir dir;
  const std::string path = (dir.path / "1.Par").string();
  WriteFile(path, text);
  Failure f;
  ShortRecord sr;
  return SweepStatsRead(path.c_str(), kmax, numbins, StatsOptions{}, &stats, shortrecord ? shortrecord : &sr,
                        failure ? failure : &f);
}

// The effective sample size of one chain as posterior's ess_mean makes it:
// its halves.
Ess ChainEss(const double* x, int64_t n, int64_t directlags = kEssDirectLags) {
  return EssOfChains(SplitChains(&x, 1, n), directlags);
}

// A sample file of records of one component each: (v, 7, -v) for v in `values`.
std::string OneComponentRecords(const std::vector<double>& values) {
  std::string text = "0\n";
  for (double v : values) {
    char line[128];
    std::snprintf(line, sizeof line, "1\n%.17g 7 %.17g\n", v, -v);
    text += line;
  }
  return text;
}

// splitmix64 and the draws the tests' series are made of.
struct Draws {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
  double Normal() {  // Box-Muller
    const double r = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
    return r * std::cos(2.0 * std::numbers::pi * Uniform());
  }
};

/* === The read === */

// The read gives the sweeps and the failure of a run with the same kmax.
TEST(SweepStats, ReadingAgreesWithTheRun) {
  std::string thirteen = "1\n1 1 2 3\n13";
  for (int v = 1; v <= 39; ++v) thirteen += " 0.5";
  struct Case {
    const char* name;
    std::string text;
    int32_t kmax;
  };
  const Case cases[] = {
      {"five records, kmax 2", kFiveRecords, 2},
      {"five records, kmax 3", kFiveRecords, 3},
      {"five records, kmax 20", kFiveRecords, 20},
      {"cut-off last record", "2\n1\n1 2 3\n1\n4 5\n", 1},
      {"a record of 13 components within kmax", thirteen, 13},
      {"a record of 13 components above kmax", thirteen, 12},
      {"a bad token", "1\n2 1 2 3 4 x 6\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = (dir.path / "1.Par").string();
    WriteFile(path, c.text);
    ShortRecord statsr, runsr;
    Failure statsf, runf;
    const bool read = SweepStatsRead(path.c_str(), c.kmax, 50, StatsOptions{}, &stats, &statsr, &statsf);
    testing::internal::CaptureStdout();
    bool ran = SampleRead(path.c_str(), c.kmax, &runsr, &runf);
    int32_t series = 0;
    for (int32_t k = 1; ran && k <= c.kmax; ++k) {
      ran = SampleSelect(k, &runf);
      if (ran && read && k <= kMaxComps) {
        EXPECT_EQ(stats.count[k].numsweeps, numobsns0) << "count " << k;
        series += numobsns0;
      }
    }
    testing::internal::GetCapturedStdout();
    SampleRelease();
    EXPECT_EQ(read, ran);
    EXPECT_EQ(statsr.seen, runsr.seen);
    EXPECT_EQ(statsf.line, runf.line);
    EXPECT_STREQ(statsf.token, runf.token);
    EXPECT_STREQ(statsf.message, runf.message);
    if (read) {
      EXPECT_EQ(stats.series.length, series);
    }
  }
}

// The series holds the count of every sweep of counts 1..min(kmax, 12) in
// file order: records of count 0 or above kmax are no sweeps of the run.
TEST(SweepStats, TheSeriesIsTheRunsSweepsInFileOrder) {
  ASSERT_TRUE(ReadStats(kFiveRecords, 2));  // counts 2, 1, 0, 2, 3
  const SeriesChecks& s = stats.series;
  ASSERT_EQ(s.length, 3);
  ASSERT_EQ(s.trace.columns, 3);
  const int expected[] = {2, 1, 2};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.trace.from[c], c);
    EXPECT_EQ(s.trace.first[c], expected[c]);
    EXPECT_EQ(s.trace.low[c], expected[c]);
    EXPECT_EQ(s.trace.high[c], expected[c]);
  }
  EXPECT_EQ(s.trace.from[3], 3);
}

/* === Summaries === */

// Mean, standard deviation (n - 1), quantiles by linear interpolation
// between order statistics, extremes: answers worked out by hand.
TEST(SweepStats, SummariesOfSmallTables) {
  std::vector<double> zeroto40, sevens, nearones(3090, 1.0);
  for (int i = 0; i <= 40; ++i) zeroto40.push_back((i * 17) % 41);  // 0..40, shuffled
  for (int i = 0; i < 1000; ++i) sevens.push_back(i % 7);  // 143 of each of 0..5, 142 of 6
  for (int i = 0; i < 5; ++i) nearones.insert(nearones.begin() + 600 * i, 1 - 0x1p-53);
  // The sd of 3,090 ones and 5 values 2^-53 below 1: 2^-53 sqrt(5 x 3090 / (3095 x 3094)).
  const double nearsd = 0x1p-53 * std::sqrt(5.0 * 3090 / (3095.0 * 3094));
  struct Case {
    const char* name;
    std::vector<double> values;
    double mean, sd, q025, median, q975, min, max;
  };
  const Case cases[] = {
      {"three, unordered", {3, 1, 2}, 2, 1, 1.05, 2, 2.95, 1, 3},
      {"four: the median between two", {4, 1, 3, 2}, 2.5, std::sqrt(5.0 / 3), 1.075, 2.5, 3.925, 1, 4},
      {"ties", {2, 5, 2, 2}, 2.75, 1.5, 2, 2, 4.775, 2, 5},
      {"41: quantiles on order statistics", zeroto40, 20, std::sqrt(143.5), 1, 20, 39, 0, 40},
      {"1,000 values of 0..6: ties through every pass", sevens, 2.997, std::sqrt(3994991.0 / 999000), 0, 3, 6, 0, 6},
      {"near the double limit", {1e300, -1e300, 0}, 0, 1e300, -9.5e299, 0, 9.5e299, -1e300, 1e300},
      {"differing in the last bit: the sd's digits right", nearones, 1, nearsd, 1, 1, 1, 1 - 0x1p-53, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadStats(OneComponentRecords(c.values), 1));
    const ParamStats& p = stats.count[1].param[1];
    EXPECT_EQ(p.summary.n, static_cast<int32_t>(c.values.size()));
    EXPECT_DOUBLE_EQ(p.summary.mean, c.mean);
    EXPECT_DOUBLE_EQ(p.summary.sd, c.sd);
    EXPECT_DOUBLE_EQ(p.q025, c.q025);
    EXPECT_DOUBLE_EQ(p.median, c.median);
    EXPECT_DOUBLE_EQ(p.q975, c.q975);
    EXPECT_EQ(p.summary.min, c.min);
    EXPECT_EQ(p.summary.max, c.max);
    // Values a rounding apart (the last case) are constant by posterior's
    // test, yet their sd is given.
    EXPECT_EQ(p.summary.constant, c.max - c.min < 0x1p-52);
    // The third value is the first's negative: its quantiles mirror.
    const ParamStats& m = stats.count[1].param[3];
    EXPECT_DOUBLE_EQ(m.q025, -c.q975);
    EXPECT_DOUBLE_EQ(m.median, -c.median);
    EXPECT_EQ(m.summary.min, -c.max);
    // The second value is 7 in every sweep.
    const ParamStats& seven = stats.count[1].param[2];
    EXPECT_TRUE(seven.summary.constant);
    EXPECT_EQ(seven.summary.min, 7);
    EXPECT_EQ(seven.median, 7);
    EXPECT_EQ(seven.summary.sd, 0);
    EXPECT_TRUE(std::isnan(seven.essbulk)) << "a constant has no ESS";
  }
}

// One sweep: no sd, and not called constant (there is nothing to compare).
TEST(SweepStats, OneSweepHasNoStandardDeviation) {
  ASSERT_TRUE(ReadStats(OneComponentRecords({5}), 1));
  const ParamStats& p = stats.count[1].param[1];
  EXPECT_EQ(p.summary.n, 1);
  EXPECT_TRUE(std::isnan(p.summary.sd));
  EXPECT_FALSE(p.summary.constant);
  EXPECT_EQ(p.q025, 5);
  EXPECT_EQ(p.q975, 5);
  EXPECT_EQ(p.bars.count, 0);
}

/* === Sweeps per bin === */

// The heights of a plot file are the bins' densities scaled per slot: the
// sweeps per bin, over the slot's fullest bin, must give them, within the
// rounding of the "%e" texts (seven significant digits). Every sweep of a
// parameter that varies lies in some bin.
void ExpectBinsMatchThePlotFile(const PlotData& plotfile, int32_t numbins) {
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    const CountStats& c = stats.count[k];
    ASSERT_EQ(c.numsweeps > 0, plotfile.firstrecord[k] >= 0) << "count " << k;
    if (c.numsweeps == 0) continue;
    for (int32_t slot = 1; slot <= 3; ++slot) {
      int32_t fullest = 0;
      double tallest = 0;
      for (int32_t j = slot; j <= 3 * k; j += 3) {
        for (int32_t b = 1; b <= numbins; ++b) fullest = std::max(fullest, c.param[j].plotbins[b]);
        for (int32_t p = 0; p < plotfile.numpoints; ++p)
          tallest = std::max(tallest, plotfile.points[plotfile.firstrecord[k] + j - 1][p].y);
      }
      for (int32_t j = slot; j <= 3 * k; j += 3) {
        SCOPED_TRACE("count " + std::to_string(k) + ", parameter " + std::to_string(j));
        const ParamStats& p = c.param[j];
        int32_t sum = 0;
        for (int32_t b = 1; b <= numbins; ++b) sum += p.plotbins[b];
        EXPECT_EQ(sum + p.outside, c.numsweeps);
        if (!p.summary.constant) {
          EXPECT_EQ(sum, c.numsweeps);
        }
        const PlotPoint* points = plotfile.points[plotfile.firstrecord[k] + j - 1];
        for (int32_t b = 1; b <= numbins; ++b) {
          const double height = points[2 * b - 1].y;
          const double expected = fullest == 0 ? 0.0 : tallest * p.plotbins[b] / fullest;
          EXPECT_NEAR(height, expected, tallest * 1e-6) << "bin " << b;
        }
      }
    }
  }
}

// A run of counts 1..3 in which some parameters are constant: at k = 1 the
// first value always 1.0 (its slot is flat), at k = 2 the third value of
// component 2 always 0.5 (its slot has a range).
std::string RunWithConstants() {
  Draws d{7};
  std::string text = "600\n";
  for (int s = 0; s < 600; ++s) {
    const int k = 1 + static_cast<int>(d.Next() % 3);
    text += std::to_string(k) + "\n";
    for (int c = 1; c <= k; ++c) {
      char line[128];
      const double weight = k == 1 ? 1.0 : d.Uniform();
      const double third = k == 2 && c == 2 ? 0.5 : 0.2 + d.Uniform() * 3;
      std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", weight, 5.0 * c + d.Normal(), third);
      text += line;
    }
  }
  return text;
}

TEST(SweepStats, SweepsPerBinGiveTheProgramsPlotFile) {
  struct Case {
    const char* program;
    int32_t numbins;
  };
  const Case cases[] = {{PH50_QUICK, 50}, {PH40_QUICK, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    WriteRun(dir.path / "d", 3, RunWithConstants());
    ASSERT_EQ(RunProgram(c.program, {"d"}, dir.path).status, 0);
    Failure f;
    ASSERT_TRUE(PlotRead((dir.path / "d" / "ParHistos.d").c_str(), &plot, &f));
    ASSERT_EQ(PlotBins(plot), c.numbins);
    ShortRecord sr;
    ASSERT_TRUE(SweepStatsRead((dir.path / "d" / "1.Par").c_str(), 3, c.numbins, StatsOptions{}, &stats, &sr, &f));
    EXPECT_TRUE(stats.count[1].param[1].summary.constant);
    EXPECT_EQ(stats.count[1].param[1].outside, stats.count[1].numsweeps);  // a flat slot counts none
    EXPECT_TRUE(stats.count[2].param[6].summary.constant);
    ExpectBinsMatchThePlotFile(plot, c.numbins);
  }
}

/* === The series of k === */

// A sample file of single-value records: count k for each k of `series`.
std::string SeriesRecords(const std::vector<int>& series) {
  std::string text = "0\n";
  for (int k : series) {
    text += std::to_string(k);
    for (int v = 0; v < 3 * k; ++v) text += " 0.5";
    text += "\n";
  }
  return text;
}

// Runs of two halves of `half` sweeps each, k = 1 with the chances p0 and p1
// (else k = 2), drawn independently.
std::vector<int> Halves(int half, double p0, double p1) {
  Draws d{17};
  std::vector<int> series;
  for (int h = 0; h < 2; ++h)
    for (int i = 0; i < half; ++i) series.push_back(d.Uniform() < (h == 0 ? p0 : p1) ? 1 : 2);
  return series;
}

// A run of blocks of 200 sweeps of one k each, the blocks' k in `blocks`:
// 20 blocks, so 2,000 sweeps a half.
std::vector<int> Blocks(const char* blocks) {
  std::vector<int> series;
  for (const char* b = blocks; *b != '\0'; ++b) series.insert(series.end(), 200, *b - '0');
  return series;
}
const char kBlocks[] = "1211212112" "2121221212";  // 60% and 40% of k = 1

// The halves' shares of each k differ by more than three standard errors
// of their difference, each half's from its own effective sample size:
// sweeps in blocks of one k make far larger differences by chance.
TEST(SweepStats, HalvesDifferingByMoreThanThreeStandardErrorsAreFlagged) {
  struct Case {
    const char* name;
    std::vector<int> series;
    bool differ;
  };
  const Case cases[] = {
      {"independent, the same chance", Halves(2000, 0.3, 0.3), false},
      {"independent, 20 points apart", Halves(2000, 0.2, 0.4), true},
      {"in blocks of 200: 20 points apart, by chance alone", Blocks(kBlocks), false},
      {"one count in each half", Halves(2000, 1, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadStats(SeriesRecords(c.series), 2));
    const SeriesChecks& s = stats.series;
    EXPECT_EQ(s.halflength[0], 2000);
    EXPECT_EQ(s.halvesdiffer, c.differ) << "shares " << HalfShare(s, 0, 1) << " and " << HalfShare(s, 1, 1)
                                        << ", standard error " << s.halfse[1] << " points";
  }
  // The blocks' halves differ by 20 points, which independent sweeps would
  // not do by chance, and their standard error says that these can.
  ASSERT_TRUE(ReadStats(SeriesRecords(Blocks(kBlocks)), 2));
  EXPECT_NEAR(HalfShare(stats.series, 0, 1) - HalfShare(stats.series, 1, 1), 0.2, 1e-12);
  EXPECT_GT(stats.series.halfse[1], 20.0 / 3);
}

// A long run: at most kKTraceColumns buckets that cover every sweep once,
// and running shares that end with the whole run.
TEST(SweepStats, TraceBucketsAndRunningSharesCoverTheRun) {
  std::vector<int> series;
  Draws d{3};
  for (int i = 0; i < 2500; ++i) series.push_back(i < 1000 ? 1 : 1 + static_cast<int>(d.Next() % 3));
  ASSERT_TRUE(ReadStats(SeriesRecords(series), 3));
  const SeriesChecks& s = stats.series;
  const auto& t = s.trace;
  ASSERT_EQ(t.columns, kKTraceColumns);
  EXPECT_EQ(t.from[0], 0);
  EXPECT_EQ(t.from[kKTraceColumns], 2500);
  for (int c = 0; c < kKTraceColumns; ++c) {
    SCOPED_TRACE("bucket " + std::to_string(c));
    const int from = t.from[c], to = t.from[c + 1];
    ASSERT_GE(to - from, 2500 / kKTraceColumns);  // buckets as even as whole sweeps allow
    ASSERT_LE(to - from, (2500 + kKTraceColumns - 1) / kKTraceColumns);
    const auto [low, high] = std::minmax_element(series.begin() + from, series.begin() + to);
    ASSERT_EQ(t.first[c], series[static_cast<size_t>(from)]);
    ASSERT_EQ(t.last[c], series[static_cast<size_t>(to - 1)]);
    ASSERT_EQ(t.low[c], *low);
    ASSERT_EQ(t.high[c], *high);
  }
  ASSERT_EQ(s.runningpoints, kRunningPoints);
  EXPECT_EQ(s.runningat[kRunningPoints - 1], 2500);
  int32_t ones = 0;
  for (int v : series) ones += v == 1;
  EXPECT_EQ(s.runningcount[kRunningPoints - 1][1], ones);
  EXPECT_EQ(s.runningcount[399][1], s.runningat[399]);  // 1,000 sweeps: all k = 1
  EXPECT_EQ(s.ess.state, EssState::Ok);
  EXPECT_FALSE(std::isnan(s.sharemcse[1]));
  EXPECT_TRUE(std::isnan(s.sharemcse[4])) << "k = 4 never holds: no error";
}

/* === Effective sample size === */

// Series of known answer: independent draws (n), and AR(1) series
// x_t = rho x_{t-1} + e_t (n (1 - rho) / (1 + rho)). The tolerances are
// about four times the estimator's spread over 60 seeds at these lengths
// (independent, 100,000: 0.9%; rho 0.9, 500,000: 2.1%; rho 0.99, 500,000:
// 6%); the seeds are fixed, so the test is repeatable. rho 0.99 needs lags
// beyond the direct sums, so it takes the transform.
TEST(Ess, SeriesOfKnownAnswer) {
  struct Case {
    const char* name;
    double rho;
    int64_t n;
    double tolerance;  // relative
  };
  const Case cases[] = {
      {"independent", 0.0, 100000, 0.04},
      {"AR(1), rho 0.9", 0.9, 500000, 0.08},
      {"AR(1), rho 0.99", 0.99, 500000, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draws d{11};
    std::vector<double> x(static_cast<size_t>(c.n));
    double last = 0;
    for (double& v : x) v = last = c.rho * last + d.Normal();
    const Ess e = ChainEss(x.data(), c.n);
    ASSERT_EQ(e.state, EssState::Ok);
    EXPECT_FALSE(e.capped);
    const double expected = static_cast<double>(c.n) * (1 - c.rho) / (1 + c.rho);
    EXPECT_NEAR(e.ess / expected, 1.0, c.tolerance) << "ess " << e.ess << ", expected " << expected;
    EXPECT_EQ(e.draws, c.n);
  }
}

// Short series against the values R's posterior gives (ess_mean, "%.17g"),
// on both routes to the autocovariances: a ramp, an irregular series, and
// one that alternates so that its estimate is held at m n log10(m n).
TEST(Ess, SmallSeriesAsPosteriorGives) {
  std::vector<double> ramp, alternating;
  for (int i = 1; i <= 20; ++i) ramp.push_back(i);
  for (int i = 1; i <= 25; ++i) alternating.push_back((i * 7) % 11);
  struct Case {
    const char* name;
    std::vector<double> x;
    double ess;
    bool capped;
  };
  const Case cases[] = {
      {"a ramp", ramp, 1.9088451350391873, false},
      {"irregular: held at 22 log10 22", {4, 3, 4, 1, 3, 3, 2, 3, 1, 2, 5, 1, 4, 2, 2, 3, 1, 4, 3, 2, 5, 1},
       29.533298978088535, true},
      {"alternating: held at 24 log10 24", alternating, 33.125069801078538, true},
  };
  for (const Case& c : cases) {
    for (int64_t direct : {kEssDirectLags, int64_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + (direct == 0 ? ", by the transform" : ", by direct sums"));
      const Ess e = ChainEss(c.x.data(), static_cast<int64_t>(c.x.size()), direct);
      ASSERT_EQ(e.state, EssState::Ok);
      EXPECT_NEAR(e.ess, c.ess, 1e-12 * c.ess);
      EXPECT_EQ(e.capped, c.capped);
    }
  }
}

// The two routes to the autocovariances agree on a long series.
TEST(Ess, DirectSumsAndTheTransformAgree) {
  Draws d{5};
  std::vector<uint8_t> k(100000);
  uint8_t last = 6;
  for (uint8_t& v : k) v = last = d.Uniform() < 0.8 ? last : static_cast<uint8_t>(1 + d.Next() % 12);
  const uint8_t* chain = k.data();
  const ByteChains split = SplitChains(&chain, 1, 100000);
  const Ess direct = EssOfChains(split), transform = EssOfChains(split, 0);
  ASSERT_EQ(direct.state, EssState::Ok);
  EXPECT_LT(direct.lags, kEssDirectLags);  // the direct sums did it
  EXPECT_NEAR(direct.ess, transform.ess, 1e-9 * direct.ess);
  EXPECT_EQ(direct.lags, transform.lags);
}

// 0/1 draws as bits, as bytes and as doubles: bits and bytes give one
// estimate, the doubles' sums the same to rounding. The lengths cross word
// boundaries, and the split chains' halves start inside words; the sticky
// series needs lags beyond the direct sums.
TEST(Ess, BitsBytesAndDoublesOfZeroOneDraws) {
  struct Case {
    const char* name;
    int32_t chains;
    int64_t length;
    double stay;  // the chance a draw repeats the one before
  } cases[] = {
      {"seven", 1, 7, 0.0},           {"a word less one", 1, 127, 0.3},  {"two words", 1, 128, 0.3},
      {"a word more one", 1, 129, 0.5}, {"three odd chains", 3, 1001, 0.6}, {"sticky", 2, 20001, 0.995},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draws d{17};
    const int64_t n = c.chains * c.length;
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    std::vector<double> doubles(static_cast<size_t>(n));
    std::vector<uint64_t> bits(static_cast<size_t>(BitWords(n)), 0);
    uint8_t last = 1;
    for (int64_t i = 0; i < n; ++i) {
      bytes[i] = last = d.Uniform() < c.stay ? last : d.Uniform() < 0.3 ? 1 : 0;
      doubles[i] = bytes[i];
      bits[i / 64] |= uint64_t{bytes[i]} << (i % 64);
    }
    const uint8_t* bytechain[kEssMaxChains];
    const double* doublechain[kEssMaxChains];
    for (int32_t k = 0; k < c.chains; ++k) {
      bytechain[k] = bytes.data() + k * c.length;
      doublechain[k] = doubles.data() + k * c.length;
    }
    const Ess bit = EssOfChains(SplitBitChains(bits.data(), c.chains, c.length));
    const Ess byte = EssOfChains(SplitChains(bytechain, c.chains, c.length));
    const Ess dbl = EssOfChains(SplitChains(doublechain, c.chains, c.length));
    ASSERT_EQ(bit.state, EssState::Ok);
    EXPECT_EQ(bit.ess, byte.ess);
    EXPECT_EQ(bit.lags, dbl.lags);
    EXPECT_NEAR(bit.ess, dbl.ess, 1e-9 * dbl.ess);
    if (c.stay > 0.99) {
      EXPECT_GE(bit.lags, kEssDirectLags) << "the transform took over";
    }
  }
}

TEST(Ess, SeriesWithoutAnEstimate) {
  const std::vector<double> constant(1000, 3.0), six = {1, 2, 3, 4, 5, 3};
  EXPECT_EQ(ChainEss(constant.data(), 1000).state, EssState::Constant);
  EXPECT_EQ(ChainEss(six.data(), 5).state, EssState::TooShort) << "halves of 2";
  EXPECT_EQ(ChainEss(six.data(), 6).state, EssState::Ok) << "halves of 3 are enough";
}

// Nine sweeps that barely correlate: the estimate is never held below n (a
// bound of n log10 n would be), and the page says no alternation.
TEST(Ess, ABoundNeverBelowTheDraws) {
  const std::vector<double> nine = {2, 1, 3, 3, 1, 2, 2, 3, 1};
  const Ess e = ChainEss(nine.data(), 9);
  ASSERT_EQ(e.state, EssState::Ok);
  EXPECT_FALSE(e.capped);
  EXPECT_LE(e.ess, 8.0);
}

}  // namespace
