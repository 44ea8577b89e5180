// A slot on a log axis (--log): its bars of equal width in the logarithm
// (figures/logbars.h), their ticks (scales/scale.h), and the program end to
// end: the page draws that slot alone on a log axis, the JSON says so and
// holds every value in its bar, and a value at or below 0 in the slot is
// one error line with exit status 2 and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "figures/logbars.h"
#include "scales/scale.h"

namespace fs = std::filesystem;

namespace {

/* === Bars and ticks === */

TEST(LogBars, TenToIsWithinAFewUnitsInTheLastPlace) {
  for (const double y : {-300.25, -7.5, -1.0, -0.301, 0.0, 1e-12, 0.5, 0.69897, 0.999999, 3.0, 12.3456, 307.9}) {
    SCOPED_TRACE(y);
    const double exact = std::pow(10.0, y);
    EXPECT_LE(std::fabs(TenTo(y) - exact), 8 * (std::nextafter(exact, INFINITY) - exact)) << TenTo(y) << " against " << exact;
  }
}

// Every table row: the bars hold [lo, hi], ascend, and are of equal width in
// the logarithm within the rounding of their edges to short decimals.
TEST(LogBars, EqualWidthsInTheLogarithmOverTheRange) {
  const struct {
    double lo, hi;
    int32_t count;
    bool decimal;
  } cases[] = {
      {0.01, 100, 50, true},    {0.02142, 290.5, 40, true}, {0.5, 4.2, 50, true},   {3e-5, 7e-5, 20, true},
      {1e-300, 1e300, 499, false}, {1, 1e6, 1, true},       {123.456, 123.457, 10, true},
      {4e-320, 1e-300, 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    const Bars b = MakeLogBars(c.lo, c.hi, c.count);
    ASSERT_EQ(b.count, c.count);
    EXPECT_LE(b.edge[0], c.lo);
    EXPECT_GE(b.edge[b.count], c.hi);
    EXPECT_EQ(b.decimal, c.decimal);
    const double width = (std::log10(c.hi) - std::log10(c.lo)) / c.count;
    for (int32_t i = 0; i < b.count; ++i) {
      ASSERT_LT(b.edge[i], b.edge[i + 1]) << i;
      EXPECT_NEAR(std::log10(b.edge[i + 1]) - std::log10(b.edge[i]), width, width * 0.004 + 1e-15) << i;
    }
  }
}

TEST(LogBars, TheRangeRuleOnTheLogarithms) {
  // 1,000 values from 1 to 1000 evenly in the logarithm, and one far above:
  // 1e9 lies beyond q2 sqrt(q2 / q1) and is left out; 1e-1 below stays in.
  std::vector<double> x;
  x.push_back(0.1);
  for (int i = 0; i < 1000; ++i) x.push_back(std::pow(10.0, 3.0 * i / 999));
  x.push_back(1e9);
  double lo = 0, hi = 0;
  LogBarRange(x.data(), static_cast<int64_t>(x.size()), &lo, &hi);
  EXPECT_EQ(lo, 0.1);
  EXPECT_EQ(hi, 1000.0);
  const double same[] = {2.5, 2.5, 2.5};
  LogBarRange(same, 3, &lo, &hi);
  EXPECT_EQ(lo, hi);
}

TEST(LogBars, CountsOfAnyEdgesAreThoseOfTheirRanges) {
  const Bars b = MakeLogBars(0.01, 100, 8);
  std::vector<double> x = {0.001, 0.01, 0.0999, 0.1, 1, 99.99, 100, 100.5};
  for (int i = 0; i < b.count; ++i) x.push_back(b.edge[i]);
  BarCounts counts;
  CountAnyBars(x.data(), static_cast<int64_t>(x.size()), b, &counts);
  BarCounts sorted;
  std::vector<double> s = x;
  std::sort(s.begin(), s.end());
  CountSortedBars(s.data(), static_cast<int64_t>(s.size()), b, &sorted);
  EXPECT_EQ(counts.below, 1);
  EXPECT_EQ(counts.above, 1);
  for (int32_t i = 0; i < b.count; ++i) {
    EXPECT_EQ(counts.bar[i], sorted.bar[i]) << i;
    int32_t expected = 0;
    for (const double v : x)
      if (v >= b.edge[i] && (v < b.edge[i + 1] || (i + 1 == b.count && v == b.edge[i + 1]))) ++expected;
    EXPECT_EQ(counts.bar[i], expected) << i;
  }
}

// The labels of a 328-pixel log axis (a panel's): decades with their 2 and 5
// where they keep apart, fewer decades where they do not, and a linear
// axis's nice ticks within about a decade.
TEST(LogScale, DecadesAndTheirTwosAndFives) {
  const struct {
    double lo, hi;
    std::vector<std::string> labels;
  } cases[] = {
      {1, 100, {"1", "2", "5", "10", "20", "50", "100"}},
      {0.02142, 290.5, {"0.1", "1", "10", "100"}},
      {0.001, 1e6, {"0.01", "1", "100", "10000", "1000000"}},
      {1e-300, 1e300, {"1e-300", "1e-200", "1e-100", "1", "1e+100", "1e+200", "1e+300"}},
      {0.5, 4.2, {"0.5", "1", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    Ticks ticks;
    LogTicks(c.lo, c.hi, 328, &ticks);
    std::vector<std::string> got;
    for (int i = 0; i < ticks.count; ++i) got.push_back(ticks.label[i]);
    EXPECT_EQ(got, c.labels);
  }
}

/* === End to end === */

// The number of times `text` occurs in `page`.
size_t Occurrences(const std::string& page, const std::string& text) {
  size_t n = 0;
  for (size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) ++n;
  return n;
}

// A pseudo-random number in [0, 1) from i, the same on every platform.
double Noise(uint64_t i) {
  uint64_t x = (i + 1) * 0x9e3779b97f4a7c15ull;
  x ^= x >> 31;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 29;
  return static_cast<double>(x >> 11) / 9007199254740992.0;
}

// n sweeps of one component: a weight in 0..1, a mean near 10 and a third
// value from 0.01 to 100, even in the logarithm.
std::string SpreadRun(int n, std::vector<double>* third) {
  std::string text = std::to_string(n) + "\n";
  for (uint64_t i = 0; i < static_cast<uint64_t>(n); ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "1\n%.9g %.9g %.9g\n", Noise(3 * i), 10 + Noise(3 * i + 1),
                  std::pow(10.0, 4 * Noise(3 * i + 2) - 2));
    text += line;
    double value = 0;
    std::sscanf(line, "1\n%*g %*g %lg", &value);
    third->push_back(value);
  }
  return text;
}

// The numbers of the JSON array that follows `key` from `at` on.
std::vector<double> JsonNumbers(const std::string& json, const std::string& key, size_t at) {
  std::vector<double> out;
  size_t from = json.find(key, at);
  if (from == std::string::npos) return out;
  from += key.size();
  const size_t to = json.find(']', from);
  for (size_t i = from; i < to;) {
    size_t used = 0;
    out.push_back(std::stod(json.substr(i, to - i), &used));
    i += used + 1;  // the comma
  }
  return out;
}

TEST(ReportLog, TheSlotIsDrawnOnALogAxisAndItsBarsHoldEveryValue) {
  TempDir dir;
  std::vector<double> third;
  WriteRun(dir.path / "d", 1, SpreadRun(600, &third));
  RunResult r = RunProgram(REPORT, {"--names", "w,m,v", "--log", "v", "d"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
  const std::string json = ReadFile(dir.path / "d" / "ParHistos.json");
  // Only the third slot's panel is on a log axis; its trace too.
  const size_t panel = page.find("data-k=\"1\" data-j=\"3\" data-plot=");
  ASSERT_NE(panel, std::string::npos);
  const std::string svg = page.substr(page.rfind("<svg", panel), page.find("</svg>", panel) - page.rfind("<svg", panel));
  EXPECT_NE(svg.find(" data-xlog=\"1\""), std::string::npos);
  EXPECT_EQ(Occurrences(page, " data-xlog=\"1\""), 1u) << "one log panel";
  for (const char* label : {">0.1</text>", ">1</text>", ">10</text>"})  // the bars span 0.010177 to 98.08
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  EXPECT_NE(svg.find("trace, sweeps 1 to 600, on a log scale"), std::string::npos);
  EXPECT_NE(page.find("Slot 3 (v) is drawn on a log axis"), std::string::npos);
  EXPECT_NE(page.find("50 bars per parameter, over its values in the sample file, slot 3 (v) on a log axis by --log"),
            std::string::npos);
  // The JSON: the slot named, its histogram flagged, every value in the bar
  // whose edges hold it.
  EXPECT_NE(json.find("\"order_by\":null,\"log_slot\":3,"), std::string::npos);
  const size_t param = json.find("\"component\":1,\"slot\":3,");
  ASSERT_NE(param, std::string::npos);
  EXPECT_NE(json.find("\"histogram\":{\"log\":true,\"edges\":[", param), std::string::npos);
  // Flagged twice: the histogram, and the slot's overlay (of one component here).
  EXPECT_NE(json.find("{\"slot\":3,\"log\":true,\"edges\":["), std::string::npos);
  EXPECT_EQ(Occurrences(json, "\"log\":true"), 2u);
  const std::vector<double> edges = JsonNumbers(json, "\"edges\":[", param);
  const std::vector<double> counts = JsonNumbers(json, "\"counts\":[", param);
  ASSERT_EQ(edges.size(), 51u);
  ASSERT_EQ(counts.size(), 50u);
  std::vector<double> expected(50, 0);
  for (const double v : third)
    for (size_t b = 0; b < 50; ++b)
      if (v >= edges[b] && (v < edges[b + 1] || (b == 49 && v == edges[b + 1]))) ++expected[b];
  EXPECT_EQ(counts, expected);
  for (size_t b = 0; b < 50; ++b)
    EXPECT_NEAR(std::log10(edges[b + 1] / edges[b]), std::log10(edges[50] / edges[0]) / 50, 2e-4) << b;
}

TEST(ReportLog, WithoutTheOptionNothingSaysLog) {
  TempDir dir;
  std::vector<double> third;
  WriteRun(dir.path / "d", 1, SpreadRun(200, &third));
  RunResult r = RunProgram(REPORT, {"d"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.html").find("log axis"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.html").find("data-xlog"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.json").find("log"), std::string::npos);
}

// kmax 2: sweeps of counts 2, 1, 2 (a sweep of 0 and one of 3 are not among
// them), each value given.
std::string ThreeSweeps(const char* first, const char* second, const char* third) {
  return std::string("5\n2\n") + first + "\n1\n" + second + "\n0\n2\n" + third + "\n3\n1 2 3\n4 5 6\n7 8 9\n";
}

TEST(ReportLog, AValueAtOrBelowZeroIsOneLineAndNothingWritten) {
  const char* good2 = "0.4 1.0 2.0\n0.6 3.0 1.5";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string sample;
    std::string where;  // the part of the line after the file's name
  } cases[] = {
      {"zero in the sweep of one component", {"--log", "3", "d"}, ThreeSweeps(good2, "1.0 2.2 0", good2),
       "d/1.Par: sweep 2 (k = 1, component 1): slot 3 is at or below 0, which a log axis cannot show (--log) "
       "near '0'\n"},
      {"negative, by its name", {"--names", "a,b,c", "--log", "b", "d"},
       ThreeSweeps(good2, "1.0 2.2 0.7", "0.3 1.1 1.9\n0.7 -3.25 1.4"),
       "d/1.Par: sweep 3 (k = 2, component 2): slot 2 is at or below 0, which a log axis cannot show (--log) "
       "near '-3.25'\n"},
      {"the earliest in the file, of another count", {"--log", "1", "d"},
       ThreeSweeps("0.4 1.0 2.0\n-0.6 3.0 1.5", "0 2.2 0.7", good2), "d/1.Par: sweep 1 (k = 2, component 2)"},
      {"minus zero", {"--log", "2", "d"}, ThreeSweeps(good2, "1.0 -0 0.7", good2), "near '-0'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteRun(dir.path / "d", 2, c.sample);
    WriteFile(dir.path / "d" / "ParHistos.html", "earlier page\n");
    const auto before = Take(dir.path);
    RunResult r = RunProgram(REPORT, c.args, dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("parhistos-report: d/1.Par: sweep ")) << r.err;
    EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

TEST(ReportLog, TheChainsPageToo) {
  TempDir dir;
  std::vector<double> third;
  WriteRun(dir.path / "a", 1, SpreadRun(300, &third));
  WriteRun(dir.path / "b", 1, SpreadRun(301, &third));
  RunResult r = RunProgram(REPORT, {"--log", "3", "a", "b"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadFile(dir.path / "ParHistos-chains.html");
  const std::string json = ReadFile(dir.path / "ParHistos-chains.json");
  EXPECT_NE(page.find("data-k=\"1\" data-j=\"3\" data-plot="), std::string::npos);
  const size_t panel = page.find("data-k=\"1\" data-j=\"3\"");
  EXPECT_NE(page.find(" data-xlog=\"1\"", panel), std::string::npos);
  EXPECT_EQ(Occurrences(page, " data-xlog=\"1\""), 1u) << "one log panel";
  EXPECT_NE(json.find("\"slot\":3,\"name\":"), std::string::npos);
  EXPECT_NE(json.find("\"histogram\":{\"log\":true,\"edges\":["), std::string::npos);
  // A chain's value at or below 0 names that chain's file.
  WriteRun(dir.path / "c", 1, "2\n1\n0.5 1 2\n1\n0.5 1 -2\n");
  const auto before = Take(dir.path);
  r = RunProgram(REPORT, {"--log", "3", "a", "c"}, dir.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("parhistos-report: c/1.Par: sweep 2 (k = 1, component 1): slot 3"), std::string::npos) << r.err;
  EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
}

}  // namespace
