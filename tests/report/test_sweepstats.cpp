// The report's numbers from the sample file: the read agrees with the
// programs' run (sweeps, failures), the summaries of small tables against
// answers worked out by hand, the sweeps per bin against the plot files
// that parhistos50 and parhistos40 write, the checks of the series of k, and
// the effective sample size on series of known answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "fixtures.h"
#include "report/ess.h"
#include "report/plotread.h"
#include "report/sweepstats.h"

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
  return SweepStatsRead(path.c_str(), kmax, numbins, &stats, shortrecord ? shortrecord : &sr, failure ? failure : &f);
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
    const bool read = SweepStatsRead(path.c_str(), c.kmax, 50, &stats, &statsr, &statsf);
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
  ASSERT_EQ(s.tracecolumns, 3);
  const int expected[] = {2, 1, 2};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.tracefrom[c], c);
    for (int k = 0; k <= kMaxComps; ++k) EXPECT_EQ(s.tracecount[c][k], k == expected[c] ? 1 : 0);
  }
  EXPECT_EQ(s.tracefrom[3], 3);
}

/* === Summaries === */

// Mean, standard deviation (n - 1), quantiles by linear interpolation
// between order statistics, extremes: answers worked out by hand.
TEST(SweepStats, SummariesOfSmallTables) {
  std::vector<double> zeroto40, sevens;
  for (int i = 0; i <= 40; ++i) zeroto40.push_back((i * 17) % 41);  // 0..40, shuffled
  for (int i = 0; i < 1000; ++i) sevens.push_back(i % 7);  // 143 of each of 0..5, 142 of 6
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadStats(OneComponentRecords(c.values), 1));
    const ParamStats& p = stats.count[1].param[1];
    EXPECT_EQ(p.n, static_cast<int32_t>(c.values.size()));
    EXPECT_DOUBLE_EQ(p.mean, c.mean);
    EXPECT_DOUBLE_EQ(p.sd, c.sd);
    EXPECT_DOUBLE_EQ(p.q025, c.q025);
    EXPECT_DOUBLE_EQ(p.median, c.median);
    EXPECT_DOUBLE_EQ(p.q975, c.q975);
    EXPECT_EQ(p.min, c.min);
    EXPECT_EQ(p.max, c.max);
    EXPECT_FALSE(p.constant);
    // The third value is the first's negative: its quantiles mirror.
    const ParamStats& m = stats.count[1].param[3];
    EXPECT_DOUBLE_EQ(m.q025, -c.q975);
    EXPECT_DOUBLE_EQ(m.median, -c.median);
    EXPECT_EQ(m.min, -c.max);
    // The second value is 7 in every sweep.
    const ParamStats& seven = stats.count[1].param[2];
    EXPECT_TRUE(seven.constant);
    EXPECT_EQ(seven.min, 7);
    EXPECT_EQ(seven.median, 7);
    EXPECT_EQ(seven.sd, 0);
  }
}

TEST(SweepStats, OneSweepHasNoStandardDeviation) {
  ASSERT_TRUE(ReadStats(OneComponentRecords({5}), 1));
  const ParamStats& p = stats.count[1].param[1];
  EXPECT_EQ(p.n, 1);
  EXPECT_TRUE(std::isnan(p.sd));
  EXPECT_TRUE(p.constant);
  EXPECT_EQ(p.q025, 5);
  EXPECT_EQ(p.q975, 5);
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
        for (int32_t b = 1; b <= numbins; ++b) fullest = std::max(fullest, c.param[j].bins[b]);
        for (int32_t p = 0; p < plotfile.numpoints; ++p)
          tallest = std::max(tallest, plotfile.points[plotfile.firstrecord[k] + j - 1][p].y);
      }
      for (int32_t j = slot; j <= 3 * k; j += 3) {
        SCOPED_TRACE("count " + std::to_string(k) + ", parameter " + std::to_string(j));
        const ParamStats& p = c.param[j];
        int32_t sum = 0;
        for (int32_t b = 1; b <= numbins; ++b) sum += p.bins[b];
        EXPECT_EQ(sum + p.outside, c.numsweeps);
        if (!p.constant) {
          EXPECT_EQ(sum, c.numsweeps);
        }
        const PlotPoint* points = plotfile.points[plotfile.firstrecord[k] + j - 1];
        for (int32_t b = 1; b <= numbins; ++b) {
          const double height = points[2 * b - 1].y;
          const double expected = fullest == 0 ? 0.0 : tallest * p.bins[b] / fullest;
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
    ASSERT_TRUE(SweepStatsRead((dir.path / "d" / "1.Par").c_str(), 3, c.numbins, &stats, &sr, &f));
    EXPECT_TRUE(stats.count[1].param[1].constant);
    EXPECT_EQ(stats.count[1].param[1].outside, stats.count[1].numsweeps);  // a flat slot counts none
    EXPECT_TRUE(stats.count[2].param[6].constant);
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

// Runs of 200 sweeps whose halves hold `first` and `second` sweeps of k = 1
// out of 100 each, the rest k = 2.
std::vector<int> Halves(int first, int second) {
  std::vector<int> series;
  for (int i = 0; i < 100; ++i) series.push_back(i < first ? 1 : 2);
  for (int i = 0; i < 100; ++i) series.push_back(i < second ? 1 : 2);
  return series;
}

TEST(SweepStats, HalvesDifferingByMoreThanFivePointsAreFlagged) {
  struct Case {
    const char* name;
    std::vector<int> series;
    bool differ;
  };
  const Case cases[] = {
      {"the same shares", Halves(50, 50), false},
      {"5 points apart: not more than the limit", Halves(55, 50), false},
      {"6 points apart", Halves(44, 50), true},
      {"one count in each half", Halves(100, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadStats(SeriesRecords(c.series), 2));
    EXPECT_EQ(stats.series.halflength[0], 100);
    EXPECT_EQ(stats.series.halfcount[1][1] + stats.series.halfcount[1][2], 100);
    EXPECT_EQ(stats.series.halvesdiffer, c.differ);
  }
}

// A long run: at most kTraceColumns buckets that cover every sweep once,
// and running shares that end with the whole run.
TEST(SweepStats, TraceBucketsAndRunningSharesCoverTheRun) {
  std::vector<int> series;
  Draws d{3};
  for (int i = 0; i < 2500; ++i) series.push_back(i < 1000 ? 1 : 1 + static_cast<int>(d.Next() % 3));
  ASSERT_TRUE(ReadStats(SeriesRecords(series), 3));
  const SeriesChecks& s = stats.series;
  ASSERT_EQ(s.tracecolumns, kTraceColumns);
  EXPECT_EQ(s.tracefrom[0], 0);
  EXPECT_EQ(s.tracefrom[kTraceColumns], 2500);
  for (int c = 0; c < kTraceColumns; ++c) {
    int32_t inbucket = 0;
    for (int k = 1; k <= 3; ++k) inbucket += s.tracecount[c][k];
    ASSERT_EQ(inbucket, s.tracefrom[c + 1] - s.tracefrom[c]) << "bucket " << c;
    ASSERT_GE(inbucket, 2500 / kTraceColumns);  // buckets as even as whole sweeps allow
    ASSERT_LE(inbucket, (2500 + kTraceColumns - 1) / kTraceColumns);
  }
  EXPECT_EQ(s.tracecount[0][1], s.tracefrom[1]);  // within the first 1,000 sweeps: all k = 1
  ASSERT_EQ(s.runningpoints, kRunningPoints);
  EXPECT_EQ(s.runningat[kRunningPoints - 1], 2500);
  int32_t ones = 0;
  for (int v : series) ones += v == 1;
  EXPECT_EQ(s.runningcount[kRunningPoints - 1][1], ones);
  EXPECT_EQ(s.runningcount[399][1], s.runningat[399]);  // 1,000 sweeps: all k = 1
  EXPECT_EQ(s.ess.state, EssState::Ok);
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
    const Ess e = SeriesEss(x.data(), c.n);
    ASSERT_EQ(e.state, EssState::Ok);
    EXPECT_FALSE(e.capped);
    const double expected = static_cast<double>(c.n) * (1 - c.rho) / (1 + c.rho);
    EXPECT_NEAR(e.ess / expected, 1.0, c.tolerance) << "ess " << e.ess << ", expected " << expected;
    EXPECT_EQ(e.length, c.n);
  }
}

// Short series worked out by hand in fractions: the estimator's pairs, its
// monotone step and its stop, on both routes to the autocovariances.
TEST(Ess, SmallSeriesByHand) {
  struct Case {
    const char* name;
    std::vector<double> x;
    double ess;
    int64_t lags;
  };
  const Case cases[] = {
      {"a ramp: two pairs", {1, 2, 3, 4, 5, 6, 7, 8}, 336.0 / 115, 4},
      {"a pair held down to the one before", {4, 3, 4, 1, 3, 3, 2, 3, 1, 2}, 650.0 / 73, 6},
  };
  for (const Case& c : cases) {
    for (int64_t direct : {kEssDirectLags, int64_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + (direct == 0 ? ", by the transform" : ", by direct sums"));
      const Ess e = SeriesEss(c.x.data(), static_cast<int64_t>(c.x.size()), direct);
      ASSERT_EQ(e.state, EssState::Ok);
      EXPECT_NEAR(e.ess, c.ess, 1e-12 * c.ess);
      EXPECT_EQ(e.lags, c.lags);
      EXPECT_FALSE(e.capped);
    }
  }
}

// The two routes to the autocovariances agree on a long series.
TEST(Ess, DirectSumsAndTheTransformAgree) {
  Draws d{5};
  std::vector<uint8_t> k(100000);
  uint8_t last = 6;
  for (uint8_t& v : k) v = last = d.Uniform() < 0.8 ? last : static_cast<uint8_t>(1 + d.Next() % 12);
  const Ess direct = SeriesEss(k.data(), 100000), transform = SeriesEss(k.data(), 100000, 0);
  ASSERT_EQ(direct.state, EssState::Ok);
  EXPECT_LT(direct.lags, kEssDirectLags);  // the direct sums did it
  EXPECT_NEAR(direct.ess, transform.ess, 1e-9 * direct.ess);
  EXPECT_EQ(direct.lags, transform.lags);
}

TEST(Ess, SeriesWithoutAnEstimate) {
  const std::vector<double> constant(1000, 3.0), shorter = {1, 2, 3};
  EXPECT_EQ(SeriesEss(constant.data(), 1000).state, EssState::Constant);
  EXPECT_EQ(SeriesEss(shorter.data(), 3).state, EssState::TooShort);
  // Alternating: tau is 0, so the estimate is held at n log10(n).
  std::vector<double> alternating;
  for (int i = 0; i < 10; ++i) alternating.push_back(1 + i % 2);
  const Ess e = SeriesEss(alternating.data(), 10);
  ASSERT_EQ(e.state, EssState::Ok);
  EXPECT_TRUE(e.capped);
  EXPECT_DOUBLE_EQ(e.ess, 10.0);
}

}  // namespace
