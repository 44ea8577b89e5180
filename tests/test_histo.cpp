// HistoOnly: bins, slot scales and the plot records, on small stores whose
// results can be worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/extended.h"
#include "e2e_support.h"
#include "histogram/histo.h"
#include "histogram/plotfile.h"
#include "input/samplefile.h"

namespace {

// Runs HistoOnly on the first `n` sweeps of the store into a plot file of
// kmax 1 in a temporary folder; returns the file's text after its header
// line and sets *console to what HistoOnly printed.
std::string HistoText(int32_t numintvls, int32_t numpars, int32_t n, std::string* console) {
  TempDir dir;
  const std::string path = (dir.path / "ParHistos.d").string();
  Failure f;
  EXPECT_TRUE(PlotFileOpen(path.c_str(), 1, &f)) << f.message;
  testing::internal::CaptureStdout();
  HistoOnly(xorig, yorig, numintvls, freq, numpars, n);
  *console = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(PlotFileWriteFailed(&f));
  EXPECT_TRUE(PlotFileFinish(&f)) << f.message;
  const std::string text = ReadFile(path);
  EXPECT_TRUE(text.starts_with("1\n"));
  return text.substr(2);
}

// Fills the store with `sweeps` (one vector of 3k values per sweep), runs
// HistoOnly into a plot file and returns its record lines.
std::vector<std::string> RunHisto(const std::vector<std::vector<double>>& sweeps, int32_t numintvls,
                             std::string* console = nullptr) {
  const int32_t n = static_cast<int32_t>(sweeps.size());
  const int32_t numpars = static_cast<int32_t>(sweeps[0].size());
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= numpars; ++j) xorig[j][i] = sweeps[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
    yorig[i] = static_cast<double>(Ext(1.0) / Ext(n));
  }
  std::string out;
  const std::string text = HistoText(numintvls, numpars, n, &out);
  if (console != nullptr) *console = out;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines.size(), static_cast<size_t>(numpars * (2 * numintvls + 4)));
  return lines;
}

// The bins that hold weight in row j, with their weights.
std::vector<std::pair<int, double>> Filled(int32_t j) {
  std::vector<std::pair<int, double>> bins;
  for (int b = 0; b < kFreqBins; ++b)
    if (freq[j][b] != 0.0) bins.emplace_back(b, freq[j][b]);
  return bins;
}

using Bins = std::vector<std::pair<int, double>>;

// Height (second field) of point line `k` of record `j` (both from 1).
std::string Y(const std::vector<std::string>& lines, int32_t numintvls, int j, int k) {
  const std::string& line = lines[static_cast<size_t>((j - 1) * (2 * numintvls + 4) + 2 + k - 1)];
  return line.substr(line.find('\t') + 2);
}
std::string X(const std::vector<std::string>& lines, int32_t numintvls, int j, int k) {
  const std::string& line = lines[static_cast<size_t>((j - 1) * (2 * numintvls + 4) + 2 + k - 1)];
  return line.substr(0, line.find('\t'));
}

TEST(Histogram, TwoSweepsOfTwoComponents) {
  const std::vector<std::vector<double>> sweeps = {{0.4, 1.0, 2.0, 0.6, 3.0, 1.5},
                                                   {0.3, 1.1, 1.9, 0.7, 3.2, 1.4}};
  RunHisto(sweeps, 50);
  const Bins expect50[] = {{{1, 0.5}, {12, 0.5}}, {{1, 0.5}, {2, 0.5}}, {{1, 0.5}, {8, 0.5}},
                           {{1, 0.5}, {12, 0.5}}, {{1, 0.5}, {4, 0.5}}, {{1, 0.5}, {8, 0.5}}};
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(Filled(j), expect50[j - 1]) << "parameter " << j;
  RunHisto(sweeps, 40);
  EXPECT_EQ(Filled(2), (Bins{{1, 1.0}})) << "quotient 1.8 counts in bin 1";
}

TEST(Histogram, ConstantParametersAndOwnOrigins) {
  const auto lines = RunHisto({{0, 0.3, 1, 4, 0.5, 2},
                          {5, 0.45, 1, 6, 0.5, 2},
                          {10, 0.52, 1.5, 8, 0.5, 2},
                          {2, 0.6, 2, 9.9, 0.5, 2}},
                         50);
  EXPECT_EQ(Filled(1), (Bins{{1, 0.25}, {9, 0.25}, {24, 0.25}, {49, 0.25}}));
  EXPECT_EQ(Filled(2), (Bins{{1, 0.25}, {24, 0.25}, {36, 0.25}, {49, 0.25}}));
  EXPECT_EQ(Filled(3), (Bins{{1, 0.5}, {24, 0.25}, {49, 0.25}}));
  EXPECT_EQ(Filled(4), (Bins{{1, 0.25}, {9, 0.25}, {19, 0.25}, {29, 0.25}}));
  EXPECT_EQ(Filled(5), (Bins{{82, 1.0}})) << "beyond the drawn bins";
  EXPECT_EQ(Filled(6), (Bins{{24, 1.0}}));
  EXPECT_EQ(X(lines, 50, 5, 1), "6.060606e-003") << "origin 0.5 - 0.5 = 0, plus 0.006 / 0.99";
  for (int k = 1; k <= 102; ++k) EXPECT_EQ(Y(lines, 50, 5, k), "0.000000e+000") << k;
  // Slot 3's scale comes from the constant parameter 6: its bar is the tallest.
  EXPECT_EQ(Y(lines, 50, 6, 2 * 24), "9.383680e+001");
}

TEST(Histogram, BoundaryValueNeedsTheLongSignificand) {
  // In plain doubles the quotient of 0.05 is exactly 2 (bin 2); with the
  // 64-bit significand it lies just below 2 (bin 1).
  volatile double width = 0.02475, v = 0.05;
  ASSERT_EQ(static_cast<int>((v * 0.99) / width), 2) << "fixture no longer a boundary case";
  RunHisto({{0, 1, 1}, {0.05, 2, 2}, {0.99, 3, 3}}, 40);
  const double third = 1.0 / 3.0;
  const double twothirds = static_cast<double>(Ext(third) + third);
  EXPECT_EQ(Filled(1), (Bins{{1, twothirds}, {39, third}}));
}

TEST(Histogram, PositionJustBelowABinBoundaryStaysInTheLowerBin) {
  // Each value's bin position lies a few 1e-17 below an integer k, close
  // enough that the position rounded to a double is k itself: the bin is k - 1.
  const struct {
    double v;
    int bin;
  } cases[] = {{0.060606060606060608, 2}, {0.10101010101010101, 4}, {0.24242424242424243, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bin);
    volatile double width = 1.0 / 50;
    const Ext q = (Ext(c.v) * 0.99) / width;
    ASSERT_LT(q, Ext(c.bin + 1));
    ASSERT_EQ(static_cast<double>(q), c.bin + 1) << "fixture no longer a boundary case";
    RunHisto({{0, 1, 1}, {c.v, 2, 2}, {1, 3, 3}}, 50);
    const double third = 1.0 / 3.0;
    EXPECT_EQ(Filled(1), (Bins{{1, third}, {c.bin, third}, {49, third}}));
  }
}

// The bin of a value at known positions q = (x - xmin) 0.99 / binwidth:
// with the bin width the double 0.99 itself, q is x exactly in the 64-bit
// significand. Below 2 every position counts in bin 1, position 2 itself
// in bin 2 (the comparison at 2 is strict); -1 and 500 lie outside the row.
TEST(Histogram, BinsAtKnownPositionsAndTheBoundaryAtTwo) {
  SlotScale s{};
  s.xmincol = 0;
  s.xmaxcol = 0.99 * 50;
  s.binwidth = kBinFactor;
  s.recip = 1 / kBinFactor;
  const struct {
    double x;
    int32_t bin;
  } cases[] = {
      {-1.0, 0},  {std::nextafter(-1.0, 0.0), 1}, {0.0, 1},  {1.0, 1},   {std::nextafter(2.0, 0.0), 1},
      {2.0, 2},   {2.5, 2},                       {std::nextafter(3.0, 0.0), 2}, {3.0, 3}, {499.0, 499},
      {std::nextafter(500.0, 0.0), 499},          {500.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(HistoBin(c.x, 0.0, s), c.bin);
    int32_t bins[1] = {-7};
    HistoBins(&c.x, 1, 0.0, s, bins);  // the doubles' route, or the exact one near a boundary
    EXPECT_EQ(bins[0], c.bin);
  }
}

TEST(Histogram, TallestBarIsThePanelHeight) {
  // Panel height 400 / ((3k)^0.66 + 1) for every component count k, worked
  // out apart from the program in 60-digit decimal arithmetic (the exponent
  // is the double nearest 0.66); none lies near a rounding midpoint.
  const struct {
    int comps;
    const char* height;
  } cases[] = {{1, "1.305098e+002"}, {2, "9.383680e+001"},  {3, "7.599027e+001"},
               {4, "6.498394e+001"}, {5, "5.736098e+001"},  {6, "5.169825e+001"},
               {7, "4.728844e+001"}, {8, "4.373541e+001"},  {9, "4.079798e+001"},
               {10, "3.831992e+001"}, {11, "3.619507e+001"}, {12, "3.434850e+001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comps);
    std::vector<std::vector<double>> sweeps(3, std::vector<double>(static_cast<size_t>(3 * c.comps)));
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = 0; j < sweeps[i].size(); ++j) sweeps[i][j] = static_cast<double>(i * (j + 1)) + 0.1 * static_cast<double>(j);
    const auto lines = RunHisto(sweeps, 50);
    int tallest = 0;
    for (int j = 1; j <= 3 * c.comps; ++j)
      for (int k = 1; k <= 102; ++k) {
        std::string y = Y(lines, 50, j, k);
        tallest += y == c.height;
        EXPECT_EQ(y.find('-'), (y.find("e-") == std::string::npos ? std::string::npos : y.find("e-")))
            << "negative height in record " << j;
        EXPECT_LE(std::stod(y), std::stod(c.height)) << "record " << j;
      }
    EXPECT_GT(tallest, 0);
    EXPECT_EQ(Y(lines, 50, 3 * c.comps, 1), "0.000000e+000");
    EXPECT_EQ(Y(lines, 50, 3 * c.comps, 5), "0.000000e+000") << "empty bin of the last component";
  }
}

TEST(Histogram, SlotWithoutRangeIsFlatOthersUnaffected) {
  // Slot 1 holds 7.0 everywhere: no range, no weight counted, every x at
  // its origin 6.5, every height 0. Slots 2 and 3 are ordinary.
  const auto lines = RunHisto({{7.0, 1.0, 5.0}, {7.0, 2.0, 6.0}}, 50);
  EXPECT_TRUE(Filled(1).empty());
  for (int k = 1; k <= 102; ++k) {
    EXPECT_EQ(X(lines, 50, 1, k), "6.500000e+000") << k;
    EXPECT_EQ(Y(lines, 50, 1, k), "0.000000e+000") << k;
  }
  EXPECT_EQ(Filled(2), (Bins{{1, 0.5}, {49, 0.5}}));
  EXPECT_EQ(Y(lines, 50, 2, 2), "1.305098e+002");
}

TEST(Histogram, SingleSweepWritesFlatRecords) {
  const auto lines = RunHisto({{1.0, 2.2, 0.7}}, 50);
  EXPECT_EQ(X(lines, 50, 2, 1), "1.700000e+000");
  EXPECT_EQ(X(lines, 50, 2, 102), "1.700000e+000");
  for (const std::string& line : lines) EXPECT_EQ(line.find("nan"), std::string::npos);
  for (const std::string& line : lines) EXPECT_EQ(line.find("inf"), std::string::npos);
}

TEST(Histogram, WeightBeyondTheRowIsDroppedNotSpilled) {
  // Parameter 4 is constant in a slot only 0.01 wide: its quotient is 2475,
  // outside the row. Nothing may land in row 5 or anywhere else.
  RunHisto({{4.995, 1.0, 1.0, 5.0, 3.0, 3.0}, {5.005, 2.0, 2.0, 5.0, 4.0, 4.0}}, 50);
  EXPECT_TRUE(Filled(4).empty());
  EXPECT_EQ(Filled(5), (Bins{{1, 0.5}, {16, 0.5}}));
}

TEST(Histogram, HugeValuesKeepTheSentinelOrigin) {
  const auto lines = RunHisto({{2e20, 1, 1}, {2e20, 2, 2}}, 50);
  EXPECT_EQ(Filled(1), (Bins{{49, 1.0}})) << "origin stays 1e20: quotient 49.5";
  EXPECT_EQ(X(lines, 50, 1, 1), "1.020202e+020");
}

TEST(Histogram, ZeroTotalWeightIsReportedAndTheCallGoesOn) {
  xorig[1][1] = 1;
  xorig[1][2] = 2;
  for (int j = 2; j <= 3; ++j) xorig[j][1] = xorig[j][2] = j;
  yorig[1] = yorig[2] = 0.0;
  std::string console;
  EXPECT_FALSE(HistoText(50, 3, 2, &console).empty());
  EXPECT_EQ(console, "No observations to plot\n");
}

}  // namespace
