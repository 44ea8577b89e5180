// parhistos-report end to end: the real program on real files in a
// temporary folder. A good run writes the page and its JSON and nothing
// else; a missing plot or sample file leaves its part out with a note and
// one warning line;
// a bad command line, a malformed file or nothing to report ends with one
// error line and leaves every file as it was, an earlier page included, as
// does an interrupt while the page is written. The sample and init files'
// errors are the programs' own lines.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kEarlierPage = "earlier page\n";

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A data folder "d" in `dir` with the five-record run (kmax 2), its plot
// file made by the program, and an earlier page.
void MakeRun(const fs::path& dir) {
  WriteRun(dir / "d", 2, kFiveRecords);
  RunResult r = RunProgram(PH50_QUICK, {"d"}, dir, "x");
  ASSERT_EQ(r.status, 0) << r.err;
  std::error_code ec;
  fs::remove(dir / "ReadyFileFlag.d", ec);
  WriteFile(dir / "d" / "ParHistos.html", kEarlierPage);
}

// The number of times `text` occurs in `page`.
size_t Occurrences(const std::string& page, const std::string& text) {
  size_t n = 0;
  for (size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) ++n;
  return n;
}

// Checks a failed run: one line on standard error, starting with the
// program's name and holding each of `texts`; nothing on standard output.
void ExpectOneErrorLine(const RunResult& r, const std::vector<std::string>& texts) {
  EXPECT_TRUE(r.err.starts_with("parhistos-report: ")) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  for (const std::string& text : texts) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(Report, AGoodRunWritesThePageAndNothingElse) {
  TempDir dir;
  MakeRun(dir.path);
  const auto before = Take(dir.path);
  RunResult r = RunProgram(REPORT, {"d"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Report in file d/ParHistos.html\nNumbers in file d/ParHistos.json\n");
  auto after = Take(dir.path);
  const std::string page = after["d/ParHistos.html"];
  EXPECT_TRUE(page.starts_with("file: <!DOCTYPE html>\n")) << page.substr(0, 40);
  EXPECT_TRUE(after["d/ParHistos.json"].starts_with("file: {\"generator\":\"parhistos-report\",\"version\":")) << after["d/ParHistos.json"].substr(0, 40);
  after["d/ParHistos.html"] = before.at("d/ParHistos.html");
  after.erase("d/ParHistos.json");
  EXPECT_TRUE(SameSnapshot(before, after)) << "the page and its numbers are the only changes";
  // kmax 2 with sweeps of both counts: 3 + 6 panels, a counts chart.
  EXPECT_EQ(Occurrences(page, "class=\"panel\""), 9u);
  EXPECT_NE(page.find("<section id=\"counts\">"), std::string::npos);
}

TEST(Report, CommandLine) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;  // a part of standard output
    const char* err;  // a part of standard error
  } cases[] = {
      {"no folder", {}, 2, "",
       "parhistos-report: no data folder given\nusage: parhistos-report [--names FIRST,SECOND,THIRD] [--bins N] "
       "[--order-by SLOT] [--log SLOT] [--plot-bins] [--prior-k SPEC] [--burn-in N|P%] [--thin T] [--mixture ROLES] "
       "[--relabel] DATAFOLDER | [-o PAGE] RUN1 RUN2 ...\n"},
      {"an empty folder name", {""}, 2, "", "no data folder given"},
      {"two folders, the second without its files", {"d", "e"}, 1, "",
       "parhistos-report: e/Init.d: every chain needs its Init.d and 1.Par: "},
      {"-o with one folder", {"-o", "p.html", "d"}, 2, "", "-o names the comparison page of two or more"},
      {"--plot-bins with two folders", {"--plot-bins", "d", "d2"}, 2, "", "--plot-bins draws one run's plot file"},
      {"a bad option's usage line names every option", {"d", "--names", "a,b"}, 2, "",
       "usage: parhistos-report [--names FIRST,SECOND,THIRD] [--bins N]"},
      {"an unknown option", {"--colour", "d"}, 2, "", "parhistos-report: unknown option --colour\n"},
      {"--bins 0", {"--bins", "0", "d"}, 2, "", "--bins takes a number of bars from 1 to 499"},
      {"--bins 500", {"d", "--bins", "500"}, 2, "", "--bins takes a number of bars from 1 to 499"},
      {"--bins with a sign", {"--bins", "+5", "d"}, 2, "", "--bins takes a number"},
      {"--bins without a value", {"d", "--bins"}, 2, "", "--bins needs a value"},
      {"--order-by 4", {"--order-by", "4", "d"}, 2, "", "--order-by takes a slot: 1, 2, 3 or a name"},
      {"--order-by a name not given", {"--order-by", "mean", "d"}, 2, "", "--order-by takes a slot"},
      {"--plot-bins and --bins", {"--plot-bins", "--bins", "20", "d"}, 2, "", "exclude each other"},
      {"--plot-bins and --order-by", {"d", "--order-by", "1", "--plot-bins"}, 2, "", "exclude each other"},
      {"--log 0", {"--log", "0", "d"}, 2, "", "--log takes a slot: 1, 2, 3 or a name given with --names"},
      {"--log a name not given", {"--log", "variance", "d"}, 2, "", "--log takes a slot"},
      {"--log without a value", {"d", "--log"}, 2, "", "--log needs a value"},
      {"--log and --plot-bins", {"--log", "3", "--plot-bins", "d"}, 2, "",
       "--log and --plot-bins exclude each other: the plot file's bins are of equal width in the values"},
      {"--help tells of --log", {"--help"}, 0, "--log SLOT  draw slot SLOT (1, 2, 3, or its name) on a log axis", ""},
      {"a name past the path limit", {std::string(4090, 'd')}, 2, "", "data folder name too long"},
      // The page's temporary name, the longest path, leaves 4062 for the folder.
      {"a name one past the page's limit", {std::string(4063, 'd')}, 2, "",
       "data folder name too long: its path has 4063 characters; at most 4062 leave room"},
      {"--help: the usage lines, the chains' once", {"--help"}, 0,
       "usage: parhistos-report [--names FIRST,SECOND,THIRD] [--bins N] [--order-by SLOT] [--log SLOT] [--plot-bins] "
       "[--prior-k SPEC] [--burn-in N|P%] [--thin T] [--mixture ROLES] [--relabel] DATAFOLDER | [-o PAGE] RUN1 RUN2 "
       "...\n"
       "       parhistos-report -h | --help | --version\n"
       "\n"
       "Draws a sampling run's results",
       ""},
      {"--help tells of chains", {"--help"}, 0, "-o PAGE  the comparison page of two or more folders", ""},
      {"--help names the slots", {"--help"}, 0, "--names FIRST,SECOND,THIRD  names of the three parameter slots", ""},
      {"--help tells of the prior on k", {"--help"}, 0, "--prior-k SPEC  the prior on k", ""},
      {"--names without a value", {"--names"}, 2, "", "--names takes three names separated by commas"},
      {"--names of two", {"--names", "a,b", "d"}, 2, "", "--names takes three names"},
      {"--names of four", {"--names", "a,b,c,d", "d"}, 2, "", "--names takes three names"},
      {"--names with an empty one", {"--names", "a, ,c", "d"}, 2, "", "--names takes three names"},
      {"--names too long", {"--names", "a,b," + std::string(41, 'c'), "d"}, 2, "", "each of 1 to 40 bytes"},
      {"--names and no folder", {"--names", "a,b,c"}, 2, "", "no data folder given"},
      {"--mixture without a value", {"d", "--mixture"}, 2, "", "--mixture takes the three slots' roles"},
      {"--mixture of two roles", {"--mixture", "weight,mean", "d"}, 2, "", "--mixture takes the three slots' roles"},
      {"--mixture of four roles", {"--mixture", "weight,mean,sd,sd", "d"}, 2, "", "--mixture takes"},
      {"--mixture with two weights", {"--mixture", "weight,weight,variance", "d"}, 2, "", "--mixture takes"},
      {"--mixture with a variance and an sd", {"--mixture", "weight,variance,sd", "d"}, 2, "", "--mixture takes"},
      {"--mixture without a mean", {"--mixture", "weight,sd,weight", "d"}, 2, "", "--mixture takes"},
      {"--mixture with an unknown role", {"--mixture", "weight,mean,var", "d"}, 2, "", "--mixture takes"},
      {"--mixture with blanks", {"--mixture", "weight, mean,sd", "d"}, 2, "", "--mixture takes"},
      {"--mixture empty", {"--mixture", "", "d"}, 2, "", "--mixture takes"},
      {"--mixture and --names", {"--names", "a,b,c", "--mixture", "mean,sd,weight", "d"}, 2, "",
       "--mixture and --names exclude each other"},
      {"--relabel and --order-by", {"--relabel", "--order-by", "2", "d"}, 2, "",
       "--relabel and --order-by exclude each other"},
      {"--mixture and --plot-bins", {"--plot-bins", "--mixture", "weight,mean,variance", "d"}, 2, "",
       "exclude --plot-bins"},
      {"--help tells of the mixture", {"--help"}, 0, "--mixture ROLES  the slots are a normal mixture's", ""},
      {"-h", {"-h"}, 0, "DATAFOLDER/ParHistos.html", ""},
      {"--version", {"--version"}, 0, std::string("parhistos-report ") + PARHISTOS_VERSION + "\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeRun(dir.path);
    const auto before = Take(dir.path);
    RunResult r = RunProgram(REPORT, c.args, dir.path);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

// --names names the slots in the headings, the panels' tooltips and the x
// axes' titles, escaped, blanks around each name dropped; without it they
// are the first, second and third value.
TEST(Report, NamesGiveTheSlotsTheirNames) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> names;  // as the page writes them
  } cases[] = {
      {{"d"}, {"first value", "second value", "third value"}},
      {{"--names", "weight, mean ,variance", "d"}, {"weight", "mean", "variance"}},
      {{"--names", "w&1,<m>,\xc3\xa9", "d"}, {"w&amp;1", "&lt;m&gt;", "\xc3\xa9"}},
      {{"d", "--names", "a,b,c"}, {"a", "b", "c"}},  // after the folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size());
    TempDir dir;
    MakeRun(dir.path);
    RunResult r = RunProgram(REPORT, c.args, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
    for (int s = 0; s < 3; ++s) {
      const std::string& name = c.names[static_cast<size_t>(s)];
      EXPECT_NE(page.find("<div class=\"head\">slot " + std::to_string(s + 1) + ": " + name + "</div>"),
                std::string::npos)
          << name;
      EXPECT_NE(page.find("text-anchor=\"middle\">" + name + "</text>"), std::string::npos) << name;
    }
  }
}

// kmax 0: the run has no counts, the program makes no plot file; the page
// says so once, with no note or warning about the missing plot file.
TEST(Report, APageOfKmaxZeroSaysOneThing) {
  TempDir dir;
  WriteRun(dir.path / "d", 0, kFiveRecords);
  ASSERT_EQ(RunProgram(PH50_QUICK, {"d"}, dir.path, "x").status, 0);
  ASSERT_FALSE(fs::exists(dir.path / "d" / "ParHistos.d"));
  RunResult r = RunProgram(REPORT, {"d"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
  EXPECT_EQ(Occurrences(page, "class=\"note\""), 0u);
  EXPECT_EQ(Occurrences(page, "no component count"), 1u);
  EXPECT_EQ(Occurrences(page, "<td>none: kmax is 0</td>"), 2u) << "histograms and sweeps";
  EXPECT_EQ(page.find("1 to 0"), std::string::npos);
}

// Without the plot file the values' bars stand in, with no warning; asked
// for the plot file's own histograms, or without the sample file or the
// init file, the page leaves that part out, with a note and one warning.
TEST(Report, AMissingPartIsLeftOutWithANoteAndOneWarning) {
  const struct {
    const char* name;
    const char* remove;
    std::vector<std::string> args;
    const char* warning;  // the whole of standard error
    const char* note;     // nullptr: no note
    bool counts, panels;
  } cases[] = {
      {"no plot file: the values' bars", "ParHistos.d", {"d"}, "", nullptr, true, true},
      {"no plot file, its histograms asked for", "ParHistos.d", {"--plot-bins", "d"},
       "parhistos-report: warning: d/ParHistos.d: no such file; the page has no histograms\n",
       "No histograms: the plot file ParHistos.d is not in the data folder.", true, false},
      {"no sample file", "1.Par", {"d"},
       "parhistos-report: warning: d/1.Par: no such file; the page has no sweep counts\n",
       "No sweep counts: the sample file 1.Par is not in the data folder.", false, true},
      {"no init file", "Init.d", {"d"},
       "parhistos-report: warning: d/Init.d: no such file; the page has no sweep counts\n",
       "No sweep counts: Init.d, which gives kmax, is not in the data folder.", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeRun(dir.path);
    fs::remove(dir.path / "d" / c.remove);
    RunResult r = RunProgram(REPORT, c.args, dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.warning);
    const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
    const std::string json = ReadFile(dir.path / "d" / "ParHistos.json");
    if (c.note != nullptr) {
      EXPECT_NE(page.find(std::string("<p class=\"note\">") + c.note), std::string::npos);
      EXPECT_NE(json.find(std::string("\"warnings\":[\"") + c.note), std::string::npos) << "the page's note";
    } else {
      EXPECT_EQ(page.find("<p class=\"note\">"), std::string::npos);
      EXPECT_NE(json.find("\"warnings\":[],"), std::string::npos);
    }
    EXPECT_EQ(page.find("<section id=\"counts\">") != std::string::npos, c.counts);
    EXPECT_EQ(page.find("class=\"panel\"") != std::string::npos, c.panels);
  }
}

// A cut-off last record: one warning line, and the same text in a note at
// the top of the page and in the JSON's "warnings", on one folder's page
// and, naming the chain's folder, on a comparison.
TEST(Report, ACutOffSampleFileIsSaidOnThePageAndInItsNumbers) {
  const std::string cut = kFiveRecords + "2\n0.5 1.0 2.0\n";  // line 15: count 2, one triple
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* page;
    const char* json;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"one folder", {"d"}, "d/ParHistos.html", "d/ParHistos.json", "d/1.Par:15: last record (count 2) ends early; not a sweep"},
      {"chains", {"d", "e"}, "ParHistos-chains.html", "ParHistos-chains.json", "d/1.Par:15: last record (count 2) ends early; not a sweep"},
      {"chains, the second cut", {"e", "d"}, "ParHistos-chains.html", "ParHistos-chains.json", "d/1.Par:15: last record (count 2) ends early; not a sweep"},
      {"chains, none cut", {"e", "f"}, "ParHistos-chains.html", "ParHistos-chains.json", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteRun(dir.path / "d", 2, cut);
    WriteRun(dir.path / "e", 2, "3\n1\n1.0 2.0 0.5\n2\n0.5 1.0 2.0\n0.5 3.0 1.0\n1\n1.0 2.5 0.6\n");
    WriteRun(dir.path / "f", 2, "2\n2\n0.2 1.2 2.1\n0.8 3.3 1.2\n1\n1.0 2.4 0.8\n");
    RunResult r = RunProgram(REPORT, c.args, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string page = ReadFile(dir.path / c.page), json = ReadFile(dir.path / c.json);
    if (c.warning == nullptr) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(page.find("<p class=\"note\">"), std::string::npos);
      EXPECT_NE(json.find("\"warnings\":[],"), std::string::npos) << json.substr(0, 200);
      continue;
    }
    EXPECT_EQ(r.err, std::string("parhistos-report: warning: ") + c.warning + "\n");
    EXPECT_EQ(Occurrences(page, std::string("<p class=\"note\">") + c.warning + "</p>"), 1u);
    EXPECT_NE(json.find(std::string("\"warnings\":[\"") + c.warning + "\"],"), std::string::npos)
        << json.substr(0, 300);
  }
}

/* === Traces and pair plots === */

// The start tag's end of the panel of parameter j of count k.
std::string PanelKey(int k, int j) {
  return "viewBox=\"0 0 400 300\" data-k=\"" + std::to_string(k) + "\" data-j=\"" + std::to_string(j) + "\"";
}

// The SVG of the drawing whose start tag holds `key`, through its end.
std::string Drawing(const std::string& page, const std::string& key) {
  const size_t at = page.find(key);
  if (at == std::string::npos) return "";
  const size_t start = page.rfind("<svg", at), end = page.find("</svg>", at);
  return page.substr(start, end - start);
}

// The points of the first path of class `cls` in `svg`: its numbers are
// the first point, then each point's step from the last (after "l").
std::vector<std::pair<double, double>> PathPoints(const std::string& svg, const std::string& cls) {
  std::vector<std::pair<double, double>> points;
  const size_t at = svg.find("<path class=\"" + cls + "\" d=\"");
  if (at == std::string::npos) return points;
  const size_t from = svg.find("d=\"", at) + 3, to = svg.find('"', from);
  std::vector<double> numbers;
  for (size_t i = from; i < to;) {
    if (std::string("-.0123456789").find(svg[i]) == std::string::npos) {
      ++i;
      continue;
    }
    size_t used = 0;
    numbers.push_back(std::stod(svg.substr(i, to - i), &used));
    i += used;
  }
  double x = 0, y = 0;
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
    x += numbers[i];
    y += numbers[i + 1];
    points.push_back({x, y});
  }
  return points;
}

// A sample file of n sweeps of one component whose triples `value(i, s)`
// gives, s = 1..3.
template <typename Value>
std::string OneComponent(int n, Value value) {
  std::string text = std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "1\n%.9g %.9g %.9g\n", value(i, 1), value(i, 2), value(i, 3));
    text += line;
  }
  return text;
}

// A pseudo-random number in [0, 1) from i, the same on every platform.
double Noise(uint64_t i) {
  uint64_t x = (i + 1) * 0x9e3779b97f4a7c15ull;
  x ^= x >> 31;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 29;
  return static_cast<double>(x >> 11) / 9007199254740992.0;
}

// One far value (1000 among values near 1) does not flatten its trace: the
// trace spans the histogram's bars, draws the far value at the edge, marks
// it there and counts it; the other parameters' traces say nothing of it.
TEST(ReportTrace, AFarValueIsDrawnAtTheEdgeMarkedAndCounted) {
  TempDir dir;
  WriteRun(dir.path / "d", 1, OneComponent(400, [](int i, int s) {
             return s == 2 && i == 200 ? 1000.0 : s + 0.01 * Noise(static_cast<uint64_t>(3 * i + s));
           }));
  RunResult r = RunProgram(REPORT, {"d"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
  EXPECT_EQ(Occurrences(page, "1 sweep beyond the bars, marked"), 1u);
  const std::string far = Drawing(page, PanelKey(1, 2));
  EXPECT_NE(far.find("1 sweep beyond the bars, marked"), std::string::npos);
  EXPECT_NE(far.find("<path class=\"far\" d=\"M"), std::string::npos);
  EXPECT_NE(far.find("0 below, 1 above</title>"), std::string::npos);
  for (int j = 1; j <= 2; ++j) {
    SCOPED_TRACE(j);
    const auto line = PathPoints(Drawing(page, PanelKey(1, j)), "vthin");
    ASSERT_EQ(line.size(), 200u) << "every 2nd of 400 sweeps";
    double low = 1e9, high = -1e9;
    for (const auto& [x, y] : line) {
      low = std::min(low, y);
      high = std::max(high, y);
    }
    EXPECT_GE(low, 228 - 0.05) << "within the strip";
    EXPECT_LE(high, 282 + 0.05);
    EXPECT_GT(high - low, 40) << "the bulk spans the strip, not a flat line";
  }
  EXPECT_NE(page.find("one sweep in 2,"), std::string::npos) << "the note says how the line is thinned";
}

// A stuck stretch shows as a flat line over the band, where the band
// alone would be one solid block; up to 256 sweeps, the line through
// every one, without a band.
TEST(ReportTrace, TheLineThroughTheSweepsShowsAStuckStretch) {
  const struct {
    const char* name;
    int sweeps;
    const char* cls;
    size_t points;
  } cases[] = {{"2,048 sweeps: every 8th over the band", 2048, "vthin", 256},
               {"256 sweeps: every one", 256, "vline", 256},
               {"257 sweeps: every 2nd", 257, "vthin", 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Stuck at 5 for the first half, then moving between 4 and 6.
    const int half = c.sweeps / 2;
    WriteRun(dir.path / "d", 1, OneComponent(c.sweeps, [half](int i, int s) {
               return i < half ? 5.0 : 4.0 + 2 * Noise(static_cast<uint64_t>(3 * i + s));
             }));
    RunResult r = RunProgram(REPORT, {"d"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = Drawing(ReadFile(dir.path / "d" / "ParHistos.html"), PanelKey(1, 1));
    const auto line = PathPoints(svg, c.cls);
    ASSERT_EQ(line.size(), c.points);
    EXPECT_EQ(svg.find("class=\"vtrace\"") != std::string::npos, std::string(c.cls) == "vthin") << "the band";
    size_t flat = 0, moving = 0;
    for (size_t i = 1; i < line.size(); ++i) {
      const bool same = std::fabs(line[i].second - line[i - 1].second) < 0.05;
      (i < line.size() / 2 - 1 ? flat : moving) += (i < line.size() / 2 - 1 ? same : !same);
    }
    EXPECT_EQ(flat, line.size() / 2 - 2) << "flat where stuck";
    EXPECT_GT(moving, line.size() / 3) << "moving after";
  }
}

// The pair plots' shades: a key of the sweeps each shade stands for, on a
// log scale from 1 to the fullest cell (16 sweeps: 16^(1/4) = 2 exactly);
// uniform noise in one shade, not a checkerboard.
TEST(ReportPairs, ShadesOnALogScaleWithTheirKey) {
  TempDir dir;
  // Slot 1 and 2 on the diagonal, 100 values apart, and 16 sweeps at (0, 1).
  WriteRun(dir.path / "key", 1, OneComponent(116, [](int i, int s) {
             if (i < 16) return s == 1 ? 0.0 : s == 2 ? 1.0 : 0.5;
             return s == 3 ? 0.3 + 0.004 * i : (i - 15) / 100.0;
           }));
  WriteRun(dir.path / "uniform", 1, OneComponent(20000, [](int i, int s) {
             return Noise(static_cast<uint64_t>(3 * i + s));
           }));
  for (const char* run : {"key", "uniform"}) ASSERT_EQ(RunProgram(REPORT, {run}, dir.path).status, 0);
  const std::string key = Drawing(ReadFile(dir.path / "key" / "ParHistos.html"), "data-slots=\"1 2\"");
  size_t at = 0;
  for (const char* range : {">1\u20132</text>", ">3\u20134</text>", ">5\u20138</text>", ">9\u201316</text>"}) {
    SCOPED_TRACE(range);
    const size_t found = key.find(range);
    ASSERT_NE(found, std::string::npos) << key;
    EXPECT_GT(found, at) << "in order";
    at = found;
  }
  EXPECT_NE(key.find("sweeps per cell:"), std::string::npos);
  const std::string noise = Drawing(ReadFile(dir.path / "uniform" / "ParHistos.html"), "data-slots=\"1 2\"");
  EXPECT_EQ(Occurrences(noise, "<path class=\"pl4\" d=\"M170 "), 1u) << noise;
  for (const char* lighter : {"pl1", "pl2", "pl3"})
    EXPECT_EQ(Occurrences(noise, std::string("<path class=\"") + lighter + "\" d=\"M1"), 1u) << "the key alone";
}

TEST(Report, NothingToReportOrAMalformedFileLeavesEveryFileAsItWas) {
  const struct {
    const char* name;
    std::vector<std::string> remove;
    const char* file;  // written with `text`, unless empty
    std::string text;
    std::vector<std::string> error;  // parts of the one error line
  } cases[] = {
      {"neither plot file nor sample file", {"ParHistos.d", "1.Par"}, "", "",
       {"parhistos-report: d: nothing to report: neither ParHistos.d nor both of Init.d and 1.Par are "
        "there\n"}},
      {"neither plot file nor init file", {"ParHistos.d", "Init.d"}, "", "", {"nothing to report"}},
      {"no data folder", {"ParHistos.d", "Init.d", "1.Par"}, "", "", {"d: nothing to report"}},
      {"plot file: bad header", {}, "ParHistos.d", "two\n",
       {"parhistos-report: d/ParHistos.d:1: expected kmax, an integer of 1 or more, as \"%ld\" near "
        "'two'\n"}},
      {"plot file: cut off", {}, "ParHistos.d", "1\n 1  1\n102\n1.0",
       {"d/ParHistos.d:4: the last line has no line end: the file is cut off near '1.0'"}},
      {"plot file: short record", {}, "ParHistos.d", "1\n 1  1\n102\n",
       {"d/ParHistos.d:4: the file ends inside the record k = 1, j = 1, after 0 points\n"}},
      {"plot file: a folder", {"ParHistos.d"}, "ParHistos.d/x", "", {"d/ParHistos.d:1: read error: Is a directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeRun(dir.path);
    for (const std::string& name : c.remove) fs::remove(dir.path / "d" / name);
    if (std::string(c.name) == "no data folder") fs::remove_all(dir.path / "d");
    if (*c.file != '\0') {
      fs::create_directories((dir.path / "d" / c.file).parent_path());
      WriteFile(dir.path / "d" / c.file, c.text);
    }
    const auto before = Take(dir.path);
    RunResult r = RunProgram(REPORT, {"d"}, dir.path);
    EXPECT_EQ(r.status, 1);
    ExpectOneErrorLine(r, c.error);
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

// The init and sample files are read by the programs' own readers: a bad
// file gives the program's own line, with the report's name in front, and
// a cut-off last record the program's warning.
TEST(Report, SampleAndInitFileErrorsAreTheProgramsOwnLines) {
  const struct {
    const char* name;
    int kmax;
    std::string samples;
    const char* init;  // replaces Init.d, unless empty
    int status;
  } cases[] = {
      {"bad token", 2, "3\n1 1.0 10.0 0.5\n2 1.1 20.0 0.6 1.5 2x 0.7\n", "", 1},
      {"thirteen components", 13, "1\n13" + Repeat(" 1.5", 39) + "\n", "", 1},
      {"bad init file", 2, kFiveRecords, "0\n0.5 1 2 3.0 4.0 5x\n", 1},
      {"init file ends early", 2, kFiveRecords, "0\n0.5 1\n", 1},
      {"cut-off last record", 2, kFiveRecords + "2\n1 2 3\n", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeRun(dir.path);  // a good plot file: only the other files are bad
    WriteRun(dir.path / "d", c.kmax, c.samples);
    if (*c.init != '\0') WriteFile(dir.path / "d" / "Init.d", c.init);
    // The program runs in "copy" on its own "d": the same names in its lines.
    fs::create_directories(dir.path / "copy");
    fs::copy(dir.path / "d", dir.path / "copy" / "d", fs::copy_options::recursive);
    const auto before = Take(dir.path / "d");
    RunResult program = RunProgram(PH50_QUICK, {"d"}, dir.path / "copy", "x");
    RunResult report = RunProgram(REPORT, {"d"}, dir.path);
    EXPECT_EQ(report.status, c.status);
    std::string expected = program.err;
    for (size_t at = 0; (at = expected.find("parhistos50: ", at)) != std::string::npos;)
      expected.replace(at, 13, "parhistos-report: ");
    EXPECT_EQ(report.err, expected);
    EXPECT_NE(report.err, "") << "every case gives a line";
    if (c.status != 0) {
      EXPECT_TRUE(SameSnapshot(before, Take(dir.path / "d")));
    }
  }
}

TEST(Report, APlotFileOfAnotherRunIsNoted) {
  TempDir dir;
  MakeRun(dir.path);
  WriteRun(dir.path / "d", 3, kFiveRecords);  // kmax 3 now, and a sweep of 3 components
  RunResult r = RunProgram(REPORT, {"d"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "parhistos-report: warning: d/ParHistos.d: its kmax differs from Init.d's; the page says so\n"
            "parhistos-report: warning: d/ParHistos.d: its counts differ from the sample file's; the "
            "page says so\n");
  const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
  EXPECT_NE(page.find("ParHistos.d gives kmax 2, Init.d 3"), std::string::npos);
  EXPECT_NE(page.find("the sample file has sweeps of k = 1, 2, 3, the plot file histograms of k = 1, 2."),
            std::string::npos);
}

// A plot file whose heights are not in proportion to the sweeps that the
// sample file puts in its bins: one bar of k = 2 made taller. Its count's
// panels show the plot file's heights, and the page says why.
TEST(Report, HeightsThatAreNotTheSweepsAreNoted) {
  TempDir dir;
  MakeRun(dir.path);
  const fs::path plotfile = dir.path / "d" / "ParHistos.d";
  std::string plot = ReadFile(plotfile);
  size_t at = plot.find("\n 2  1\n");
  ASSERT_NE(at, std::string::npos);
  at = plot.find("\t ", plot.find("\t 0.000000e+000\n", at) + 3);  // a point after the first
  while (plot.compare(at + 2, 13, "0.000000e+000") == 0) at = plot.find("\t ", at + 2);
  auto change = [](char& digit) { digit = digit == '9' ? '8' : static_cast<char>(digit + 1); };
  change(plot[at + 2]);                       // the height of the bar's first corner
  change(plot[plot.find("\t ", at + 2) + 2]);  // and of its second
  WriteFile(plotfile, plot);
  RunResult r = RunProgram(REPORT, {"--plot-bins", "d"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "parhistos-report: warning: d/ParHistos.d: its heights differ from the sample file's "
                   "sweeps; the page says so\n");
  const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
  EXPECT_NE(page.find("its histograms of k = 2 are not the sweeps that 1.Par gives in their bins"),
            std::string::npos);
  EXPECT_EQ(Occurrences(page, "Vertical axes: the plot file&#8217;s heights, as the sweeps"), 1u);
  EXPECT_EQ(Occurrences(page, "Vertical axes: the sweeps in each bin"), 1u) << "k = 1 as before";
}

TEST(Report, AKmaxAbove12ShowsTwelveBarsAndSaysWhy) {
  TempDir dir;
  WriteRun(dir.path / "d", 15, kFiveRecords);  // sweeps of 1, 2 and 3 components
  ASSERT_EQ(RunProgram(PH50_QUICK, {"d"}, dir.path, "x").status, 0);
  RunResult r = RunProgram(REPORT, {"d"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
  EXPECT_EQ(Occurrences(page, "<g><title>k = "), 12u);
  EXPECT_NE(page.find("kmax is 15, but no count above 12 can have sweeps"), std::string::npos);
  EXPECT_NE(page.find("<g><title>k = 12: 0 sweeps, 0.0% of 4; no histograms</title>"), std::string::npos);
  EXPECT_EQ(Occurrences(page, "<a href=\"#k"), 3u * 3u) << "chart, table and contents: k = 1, 2, 3";
  EXPECT_EQ(Occurrences(page, "class=\"panel\""), 18u);
}

TEST(Report, APageThatCannotReplaceTheOldOneIsKeptAndNamed) {
  TempDir dir;
  MakeRun(dir.path);
  fs::remove(dir.path / "d" / "ParHistos.html");
  fs::create_directories(dir.path / "d" / "ParHistos.html" / "inside");
  RunResult r = RunProgram(REPORT, {"d"}, dir.path);
  EXPECT_EQ(r.status, 1);
  ExpectOneErrorLine(r, {"parhistos-report: d/ParHistos.html: cannot replace the report: Is a directory; "
                         "result kept in d/ParHistos.html.tmp-"});
  const std::vector<std::string> kept = TempFilesLeft(dir.path / "d");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].starts_with("ParHistos.html.tmp-")) << kept[0];
  EXPECT_TRUE(ReadFile(dir.path / "d" / kept[0]).ends_with("</html>\n"));
  EXPECT_TRUE(fs::exists(dir.path / "d" / "ParHistos.html" / "inside"));
}

// The page and its JSON are closed and checked before either is moved into
// place: where one of them fails at its close (a full disk, by a preloaded
// fclose), both earlier files stay as they were, so they still agree. Where
// the JSON cannot follow the page into place, the failure says that the
// page is new.
TEST(Report, ThePageAndItsJsonAreReplacedTogetherOrNotAtAll) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* failing;  // the file whose close fails
    const char* err;
  } cases[] = {
      {"the JSON's close", {"d"}, "ParHistos.json.tmp-", "d/ParHistos.json: cannot write the report's numbers: "
                                                          "No space left on device; nothing was changed\n"},
      {"the page's close", {"d"}, "ParHistos.html.tmp-", "d/ParHistos.html: cannot write the report: "
                                                          "No space left on device; nothing was changed\n"},
      {"the comparison's JSON", {"d", "e"}, "ParHistos-chains.json.tmp-", "ParHistos-chains.json: cannot write "
                                                                          "the comparison's numbers: No space left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeRun(dir.path);
    WriteRun(dir.path / "e", 2, "2\n2\n0.2 1.2 2.1\n0.8 3.3 1.2\n1\n1.0 2.4 0.8\n");
    WriteFile(dir.path / "d" / "ParHistos.json", "{\"generator\":\"parhistos-report\",\"earlier\":1}\n");
    WriteFile(dir.path / "ParHistos-chains.html", "<meta name=\"generator\" content=\"parhistos-report\"/>\n");
    WriteFile(dir.path / "ParHistos-chains.json", "{\"generator\":\"parhistos-report\",\"earlier\":1}\n");
    const auto before = Take(dir.path);
    const RunResult r = RunProgram(REPORT, c.args, dir.path, "",
                                   {std::string("LD_PRELOAD=") + FAILCLOSE, std::string("FAILCLOSE_MATCH=") + c.failing,
                                    "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(r.status, 1);
    ExpectOneErrorLine(r, {c.err});
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path))) << "both earlier files as they were";
  }
  // The JSON's place taken by a folder: the new page stands, and the line says so.
  TempDir dir;
  MakeRun(dir.path);
  fs::create_directories(dir.path / "d" / "ParHistos.json" / "inside");
  const RunResult r = RunProgram(REPORT, {"d"}, dir.path);
  EXPECT_EQ(r.status, 1);
  ExpectOneErrorLine(r, {"d/ParHistos.json: cannot replace the report's numbers: Is a directory; the new page is "
                         "in place; the earlier numbers, which it contradicts, could not be removed either; "
                         "result kept in d/ParHistos.json.tmp-"});
  EXPECT_NE(ReadFile(dir.path / "d" / "ParHistos.html"), kEarlierPage);
}

// A page cut short by a full disk (here a file size limit) names the page the
// user knows, not the temporary file that the run removes, and changes nothing.
TEST(Report, APageThatCannotBeWrittenChangesNothing) {
  TempDir dir;
  MakeRun(dir.path);
  const auto before = Take(dir.path);
  RunResult r = RunProgram(REPORT, {"d"}, dir.path, "", {}, 4096);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "parhistos-report: d/ParHistos.html: cannot write the report: File too large; "
                   "nothing was changed\n");
  EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
}

// A plot file of every count 1..12 with `bins` bins per record, as the
// reader takes it: a page of it at 499 bins is about 21 MB.
std::string PlotFileOfAllCounts(int bins) {
  std::string text = "12\n";
  char line[64];
  for (int k = 1; k <= 12; ++k) {
    for (int j = 1; j <= 3 * k; ++j) {
      std::snprintf(line, sizeof line, "%2d %2d\n%d\n", k, j, 2 * (bins + 1));
      text += line;
      for (int p = 0; p < 2 * (bins + 1); ++p) {
        std::snprintf(line, sizeof line, "%d.%06de+000\t %d.%06de+000\n", 1 + p / 250, p % 250 * 4000, 1 + j % 9,
                      (p * 37 + k) % 1000000);
        text += line;
      }
    }
  }
  return text;
}

// Waits until a file whose name starts with `prefix` is created in the
// folder that `watch` (an inotify descriptor) watches; false after 20 s.
bool AwaitCreated(int watch, const std::string& prefix) {
  alignas(inotify_event) char events[4096];
  for (int waited = 0; waited < 200; ++waited) {
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(watch, events, sizeof events);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      if (e->len > 0 && std::string(e->name).starts_with(prefix)) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return false;
}

// An interrupt while the page is written: the run is stopped as soon as its
// temporary page appears (so the test really is mid-write), then given the
// signal and let go on. It dies of the signal, leaves no temporary file,
// and the folder, an earlier page included, is as it was.
TEST(Report, InterruptWhileThePageIsWrittenChangesNothing) {
  TempDir dir;
  fs::create_directories(dir.path / "d");
  WriteFile(dir.path / "d" / "ParHistos.d", PlotFileOfAllCounts(499));
  WriteFile(dir.path / "d" / "ParHistos.html", kEarlierPage);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const auto before = Take(dir.path);
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir.path / "d").c_str(), IN_CREATE), 0);
    Child c;
    StartProgram(&c, REPORT, {"d"}, dir.path);
    const bool stopped = AwaitCreated(watch, "ParHistos.html.tmp-") && StopProgram(&c);
    close(watch);
    if (!stopped) {
      kill(c.pid, SIGKILL);
      const RunResult r = FinishProgram(&c);
      FAIL() << "not stopped mid-write: " << r.out << r.err;
    }
    // The page's temporary file, and perhaps already its numbers'.
    const std::string pid = std::to_string(c.pid);
    std::vector<std::string> pending{"ParHistos.html.tmp-" + pid + "-1"};
    if (TempFilesLeft(dir.path / "d").size() == 2) pending.push_back("ParHistos.json.tmp-" + pid + "-1");
    EXPECT_EQ(TempFilesLeft(dir.path / "d"), pending) << "stopped while the page is written";
    SignalStoppedProgram(&c, sig);
    RunResult r = FinishProgram(&c);
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

}  // namespace

/* === Several folders: chains compared === */

// Chains "a", "b", "c" in `dir`: the same model (kmax 2), different sweeps.
void MakeChains(const fs::path& dir) {
  WriteRun(dir / "a", 2, kFiveRecords);
  WriteRun(dir / "b", 2, "3\n1\n1.0 2.0 0.5\n2\n0.5 1.0 2.0\n0.5 3.0 1.0\n1\n1.0 2.5 0.6\n");
  WriteRun(dir / "c", 2, "2\n2\n0.2 1.2 2.1\n0.8 3.3 1.2\n1\n1.0 2.4 0.8\n");
}

// An earlier comparison of this program: its mark in its first bytes.
const std::string kEarlierChains =
    "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
    "<meta name=\"generator\" content=\"parhistos-report\"/>\n<title>earlier</title>\n";

TEST(ReportChains, TwoOrMoreFoldersWriteOneComparisonBesideThemAndNothingInThem) {
  TempDir dir;
  MakeChains(dir.path);
  const auto before = Take(dir.path);
  RunResult r = RunProgram(REPORT, {"a", "b", "--bins", "7", "c"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Comparison in file ParHistos-chains.html\nNumbers in file ParHistos-chains.json\n");
  auto after = Take(dir.path);
  const std::string page = after["ParHistos-chains.html"], json = after["ParHistos-chains.json"];
  EXPECT_TRUE(page.starts_with("file: <!DOCTYPE html>\n")) << page.substr(0, 40);
  EXPECT_TRUE(json.starts_with("file: {\"generator\":\"parhistos-report\",\"version\":")) << json.substr(0, 60);
  EXPECT_NE(json.find("\"folders\":[\"a\",\"b\",\"c\"]"), std::string::npos) << json.substr(0, 200);
  // So few sweeps give no R-hat of a parameter, and say why.
  EXPECT_NE(json.find("\"no_rhat\":\"a chain has too few sweeps of k\""), std::string::npos);
  after.erase("ParHistos-chains.html");
  after.erase("ParHistos-chains.json");
  EXPECT_TRUE(SameSnapshot(before, after)) << "the comparison and its numbers are the only changes";
  // -o elsewhere: the JSON beside the page, .json for .html.
  r = RunProgram(REPORT, {"-o", "out/cmp.html", "a", "b"}, dir.path);
  EXPECT_NE(r.status, 0) << "no folder out";
  fs::create_directory(dir.path / "out");
  r = RunProgram(REPORT, {"-o", "out/cmp.html", "a", "b"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path / "out" / "cmp.json"));
}

TEST(ReportChains, AChainWithoutSweepsOfACountIsAReducedComparison) {
  TempDir dir;
  MakeChains(dir.path);
  WriteRun(dir.path / "ones", 2, "3\n1\n1.0 2.0 0.5\n1\n1.0 2.1 0.5\n1\n1.0 2.2 0.5\n");
  RunResult r = RunProgram(REPORT, {"a", "ones"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string json = ReadFile(dir.path / "ParHistos-chains.json");
  EXPECT_NE(json.find("\"no_rhat\":\"a chain has no sweeps of k\""), std::string::npos) << json;
  EXPECT_NE(ReadFile(dir.path / "ParHistos-chains.html").find("(ones) has no sweeps of k = 2"), std::string::npos);
}

TEST(ReportChains, ErrorsLeaveEveryFileAsItWas) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> err;  // parts of the one error line
  } cases[] = {
      {"different kmax", {"a", "k3"}, 1, {"k3/Init.d: kmax 3 differs from 2 in a/Init.d: the chains must be runs of one model"}},
      {"a folder without its sample file", {"a", "noparfile"}, 1, {"noparfile/1.Par: every chain needs its Init.d and 1.Par"}},
      {"a folder that is not there", {"a", "b", "nothere"}, 1, {"nothere/Init.d: every chain needs"}},
      {"the same folder twice", {"a", "b", "a"}, 2, {"the same data folder twice: a"}},
      {"the same folder twice, spelt otherwise", {"./a/", "a"}, 2, {"the same data folder twice: a"}},
      {"a copy of a chain", {"a", "b", "copy"}, 1, {"copy/1.Par: holds the same sweeps as an earlier chain"}},
      {"a chain without sweeps", {"a", "empty"}, 1, {"empty/1.Par: the chain has no sweeps"}},
      {"a malformed sample file", {"a", "bad"}, 1, {"bad/1.Par:"}},
      {"the page into a chain's folder", {"-o", "a/cmp.html", "a", "b"}, 2, {"would go into a chain's folder"}},
      {"the page into the working folder, a chain", {"a", "b", "."}, 2, {"would go into a chain's folder"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeChains(dir.path);
    WriteRun(dir.path / "k3", 3, kFiveRecords);
    WriteRun(dir.path / "noparfile", 2, kFiveRecords);
    fs::remove(dir.path / "noparfile" / "1.Par");
    WriteRun(dir.path / "copy", 2, kFiveRecords);
    WriteRun(dir.path / "empty", 2, "0\n");
    WriteRun(dir.path / "bad", 2, "2\n1\n1.0 x 0.5\n");
    WriteFile(dir.path / "ParHistos-chains.html", kEarlierChains);
    const auto before = Take(dir.path);
    RunResult r = RunProgram(REPORT, c.args, dir.path);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    if (c.status == 1) ExpectOneErrorLine(r, c.err);
    for (const auto& part : c.err) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path))) << "nothing written";
  }
}

// The comparison never replaces what it did not write: not a run's file,
// not anything in a chain's folder however that folder is named (a link, a
// relative or absolute name, the working folder), not a file of the user's
// (a hard link to a chain's sample file among them). Its own earlier
// comparison, and one of version 1.1 before the marks, it replaces.
TEST(ReportChains, NothingOfTheUsersIsReplaced) {
  const struct {
    const char* name;
    const char* cwd;  // "" or a folder of the test's, in which the report runs
    std::vector<std::string> args;  // "ABS" stands for the test folder's absolute path
    int status;
    const char* err;  // part of the one error line
    const char* written;  // the page written, relative to the test folder, for status 0
  } cases[] = {
      {"a link to a chain, then its 1.Par", "", {"-o", "link/1.Par", "a", "b"}, 2, "link/1.Par: is named as a run's file (1.Par)", ""},
      {"a link to a chain, then a new name", "", {"-o", "link/cmp.html", "a", "b"}, 2, "link/cmp.html: the comparison would go into a chain's folder", ""},
      {"another run's sample file", "", {"-o", "other/1.Par", "a", "b"}, 2, "other/1.Par: is named as a run's file", ""},
      {"another run's plot file", "", {"-o", "other/ParHistos.d", "a", "b"}, 2, "is named as a run's file (ParHistos.d)", ""},
      {"the ready flag", "", {"-o", "ReadyFileFlag.d", "a", "b"}, 2, "is named as a run's file (ReadyFileFlag.d)", ""},
      {"a file of the user's", "", {"-o", "notes.html", "a", "b"}, 2, "notes.html: is there and was not written by parhistos-report", ""},
      {"a JSON of the user's beside the page", "", {"-o", "mine.html", "a", "b"}, 2, "mine.json: is there and was not written", ""},
      {"a hard link to a chain's 1.Par", "", {"-o", "hard.html", "a", "b"}, 2, "hard.html: is there and was not written", ""},
      {"in a chain, by .", "a", {".", "../b"}, 2, "ParHistos-chains.html: the comparison would go into a chain's folder", ""},
      {"in a chain, by ../a", "a", {"../a", "../b"}, 2, "would go into a chain's folder", ""},
      {"in a chain, by a link", "a", {"../link", "../b"}, 2, "would go into a chain's folder", ""},
      {"in a chain, by its absolute name", "a", {"ABS/a", "ABS/b"}, 2, "would go into a chain's folder", ""},
      {"in a chain, by -o ./x.html", "a", {"-o", "./x.html", "ABS/a", "../b"}, 2, "would go into a chain's folder", ""},
      {"the report's own earlier comparison", "", {"a", "b"}, 0, "", "ParHistos-chains.html"},
      {"a comparison of version 1.1", "", {"-o", "old.html", "a", "b"}, 0, "", "old.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeChains(dir.path);
    WriteRun(dir.path / "other", 2, kFiveRecords);
    fs::create_directory_symlink("a", dir.path / "link");
    fs::create_hard_link(dir.path / "a" / "1.Par", dir.path / "hard.html");
    WriteFile(dir.path / "notes.html", "my notes\n");
    WriteFile(dir.path / "mine.json", "{\"mine\":1}\n");
    WriteFile(dir.path / "ParHistos-chains.html", kEarlierChains);
    WriteFile(dir.path / "old.html",
              "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
              "<meta charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
              "<title>ParHistos comparison of 2 chains</title>\n");
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      if (arg.starts_with("ABS")) arg = dir.path.string() + arg.substr(3);
      args.push_back(arg);
    }
    auto before = Take(dir.path);
    const RunResult r = RunProgram(REPORT, args, dir.path / c.cwd);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      ExpectOneErrorLine(r, {c.err, "-o PAGE"});
      EXPECT_TRUE(SameSnapshot(before, Take(dir.path))) << "nothing written";
      continue;
    }
    auto after = Take(dir.path);
    const std::string page = c.written, json = page.substr(0, page.size() - 5) + ".json";
    EXPECT_NE(after[page].find("<meta name=\"generator\" content=\"parhistos-report\"/>"), std::string::npos);
    EXPECT_TRUE(after[json].starts_with("file: {\"generator\":\"parhistos-report\",")) << after[json].substr(0, 40);
    for (const std::string& name : {page, json}) before.erase(name), after.erase(name);
    EXPECT_TRUE(SameSnapshot(before, after)) << "the page and its numbers are the only changes";
  }
}

// A run of `sweeps` one-component records whose first value is 1 or the
// double just below it (0.99999999999999989), by `seed`, the others varying.
std::string RoundingApart(int sweeps, unsigned seed) {
  std::string text = std::to_string(sweeps) + "\n";
  for (int i = 0; i < sweeps; ++i) {
    seed = seed * 1103515245u + 12345u;
    const bool below = (seed >> 16) % 2 == 1 || i == 0;
    text += "1\n" + std::string(below ? "0.99999999999999989" : "1") + " " + std::to_string(i % 7 + (seed >> 20) % 13) +
            " " + std::to_string(1 + i % 5) + "\n";
  }
  return text;
}

// Values a rounding apart are one value (R's posterior's constant test):
// no ESS, MCSE or R-hat, no bars, a panel that names the value and says
// so, and no low-ESS mark, on the single page and in the comparison.
TEST(ReportChains, ValuesARoundingApartAreOneValue) {
  TempDir dir;
  WriteRun(dir.path / "r", 1, RoundingApart(30, 1));
  WriteRun(dir.path / "s", 1, RoundingApart(30, 2));
  RunResult r = RunProgram(REPORT, {"r"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string json = ReadFile(dir.path / "r" / "ParHistos.json");
  const std::string page = ReadFile(dir.path / "r" / "ParHistos.html");
  EXPECT_NE(json.find("\"min\":0.99999999999999989,\"max\":1,\"ess_bulk\":null,\"ess_tail\":null,"
                      "\"mcse_mean\":null,\"constant\":true,\"histogram\":null"),
            std::string::npos)
      << json.substr(0, 600);
  EXPECT_NE(page.find(">constant to rounding: 1</text>"), std::string::npos);
  EXPECT_NE(page.find("from 0.9999999999999999 to 1 in 30 sweeps"), std::string::npos);
  const size_t row = page.find("<tr data-k=\"1\" data-j=\"1\">");
  ASSERT_NE(row, std::string::npos);
  const std::string cells = page.substr(row, page.find("</tr>", row) - row);
  EXPECT_EQ(cells.find("class=\"low\""), std::string::npos) << cells;
  EXPECT_NE(cells.find("<td>constant to rounding</td>"), std::string::npos) << cells;
  EXPECT_NE(page.find("slot 1 constant to rounding"), std::string::npos) << "the pair plots say it too";
  r = RunProgram(REPORT, {"r", "s"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string chains = ReadFile(dir.path / "ParHistos-chains.json");
  EXPECT_NE(chains.find("\"mcse_mean\":null,\"constant\":true,\"rhat\":null,\"histogram\":null"), std::string::npos)
      << chains.substr(0, 1500);
  EXPECT_NE(ReadFile(dir.path / "ParHistos-chains.html").find(">constant to rounding: 1</text>"), std::string::npos);
}

// A chain of 200 sweeps of two components (weight, mean, variance): the
// weights w and 1 - w wander slowly about 0.5 (a wave of 150 sweeps, its
// phase by chain c), so the chains' mean weights differ in order while
// within their Monte Carlo errors; the means 10 and 20 and the variances 1
// and 2 keep the components apart. `swapped`: the components in the other
// order, another labelling.
std::string TwoComponents(int c, bool swapped) {
  std::string text = "200\n";
  char line[160];
  for (int i = 0; i < 200; ++i) {
    const double w = 0.5 + 0.3 * std::sin(6.283185307179586 * i / 150 + 1.7 * c);
    const double first[3] = {w, 10 + 2 * std::sin(0.7 * i + c), 1 + 0.3 * std::cos(1.3 * i + c)};
    const double second[3] = {1 - w, 20 + 2 * std::cos(0.9 * i + c), 2 + 0.3 * std::sin(1.1 * i + c)};
    const double* a = swapped ? second : first;
    const double* b = swapped ? first : second;
    std::snprintf(line, sizeof line, "2\n%.6f %.6f %.6f\n%.6f %.6f %.6f\n", a[0], a[1], a[2], b[0], b[1], b[2]);
    text += line;
  }
  return text;
}

// Different labellings are said only where two chains order two components
// the other way round beyond their Monte Carlo errors, and --order-by is
// suggested only on a slot that keeps the components apart in every chain.
TEST(ReportChains, DifferentLabellingsOnlyBeyondMonteCarloError) {
  const struct {
    const char* name;
    bool swapfourth;
    const char* differs;  // the JSON's labelling_differs of k = 2
  } cases[] = {
      {"four chains labelled alike, weights overlapping", false, "\"labelling_differs\":[]"},
      {"the fourth labelled the other way", true,
       "\"labelling_differs\":[{\"slot\":2,\"orders\":[[1,2],[1,2],[1,2],[2,1]]},"
       "{\"slot\":3,\"orders\":[[1,2],[1,2],[1,2],[2,1]]}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const char* const names[4] = {"c0", "c1", "c2", "c3"};
    for (int chain = 0; chain < 4; ++chain) WriteRun(dir.path / names[chain], 2, TwoComponents(chain, c.swapfourth && chain == 3));
    const RunResult r = RunProgram(REPORT, {"c0", "c1", "c2", "c3"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string json = ReadFile(dir.path / "ParHistos-chains.json");
    const std::string page = ReadFile(dir.path / "ParHistos-chains.html");
    EXPECT_NE(json.find(c.differs), std::string::npos) << json.substr(json.find("\"labelling_differs\""), 200);
    EXPECT_EQ(page.find("Different labellings") != std::string::npos, c.swapfourth);
    EXPECT_EQ(page.find("<code>--order-by 2</code> relabels") != std::string::npos, c.swapfourth);
  }
}

// The text of a data: address, its percent escapes decoded.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The fields of one CSV line; a quoted field with its quotes taken off.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
    else if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ',' && !quoted) fields.emplace_back();
    else fields.back() += line[i];
  }
  return fields;
}

// The text of "key": in the JSON object of parameter j of count k (its
// value up to the next comma or brace).
std::string JsonValue(const std::string& json, int k, int j, const std::string& key) {
  const size_t count = json.find("{\"k\":" + std::to_string(k) + ",");
  const std::string param = "{\"component\":" + std::to_string((j - 1) / 3 + 1) + ",\"slot\":" + std::to_string((j - 1) % 3 + 1) + ",";
  const size_t at = json.find("\"" + key + "\":", json.find(param, count));
  const size_t from = at + key.size() + 3;
  return json.substr(from, json.find_first_of(",}", from) - from);
}

// The CSV under each summary table holds the JSON's numbers, field by
// field and text for text ("%.17g", empty for null), under the JSON's
// names; never "inf" or "nan", also where the sd exceeds the doubles.
TEST(Report, TheCsvHoldsTheJsonsNumbers) {
  const struct {
    const char* name;
    int kmax;
    std::string samples;
    int rows;  // CSV rows over all the counts
  } cases[] = {
      {"the five records", 2, kFiveRecords, 9},
      {"an sd beyond the largest double", 1, "3\n1\n-1.7e308 1 2\n1\n1.7e308 1 3\n1\n1.7e308 1 4\n", 3},
      {"values a rounding apart", 1, RoundingApart(30, 3), 3},
  };
  const std::vector<std::string> header = {"component", "slot", "name", "sweeps", "mean", "sd", "median", "q2.5",
                                           "q97.5", "min", "max", "ess_bulk", "ess_tail", "mcse_mean"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteRun(dir.path / "d", c.kmax, c.samples);
    const RunResult r = RunProgram(REPORT, {"d", "--names", "w,\"m\",v"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
    const std::string json = ReadFile(dir.path / "d" / "ParHistos.json");
    EXPECT_EQ(json.find("inf"), std::string::npos);
    EXPECT_EQ(json.find("nan"), std::string::npos);
    int rows = 0;
    for (int k = 1; k <= c.kmax; ++k) {
      const std::string link = "download=\"ParHistos-k" + std::to_string(k) + ".csv\" href=\"data:text/csv;charset=utf-8,";
      const size_t at = page.find(link);
      if (at == std::string::npos) continue;
      const size_t from = at + link.size();
      std::istringstream csv(Unescaped(page.substr(from, page.find('"', from) - from)));
      std::string line;
      std::getline(csv, line);
      EXPECT_EQ(CsvFields(line), header);
      for (int j = 1; std::getline(csv, line); ++j, ++rows) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("inf"), std::string::npos);
        const std::vector<std::string> fields = CsvFields(line);
        ASSERT_EQ(fields.size(), header.size());
        EXPECT_EQ(fields[0], std::to_string((j - 1) / 3 + 1));
        const char* const names[3] = {"w", "\"m\"", "v"};
        EXPECT_EQ(fields[2], names[(j - 1) % 3]);
        for (size_t f = 3; f < header.size(); ++f) {
          const std::string want = JsonValue(json, k, j, header[f]);
          EXPECT_EQ(fields[f], want == "null" ? "" : want) << header[f];
        }
      }
    }
    EXPECT_EQ(rows, c.rows);
  }
  // The sd beyond the doubles: none, and no "inf" on the page either.
  TempDir dir;
  WriteRun(dir.path / "d", 1, cases[1].samples);
  ASSERT_EQ(RunProgram(REPORT, {"d"}, dir.path).status, 0);
  EXPECT_EQ(JsonValue(ReadFile(dir.path / "d" / "ParHistos.json"), 1, 1, "sd"), "null");
  EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.html").find("inf"), std::string::npos);
}
