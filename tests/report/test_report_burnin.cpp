// parhistos-report with --burn-in and --thin: the page's numbers are those
// of the sample file with the left-out sweeps removed, the JSON and the
// heading say what was left out, the trace of k shows the burn-in shaded,
// the plot file is compared like with like, and bad values stop the run
// with one line and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

// `n` records of counts 1..3 and now and then 0, one per line, each with
// values of its own; the record's count follows a fixed scramble of r.
std::vector<std::string> Records(int n) {
  std::vector<std::string> records;
  for (int r = 0; r < n; ++r) {
    // Counts 1 to 3 are picked by the second formula and count 0 when the first gives 10: r = 3
    // gives 21 % 11 = 10, so count 0, while r = 10 gives 72 % 11 = 6, so count 1 + 53 % 3 = 3.
    const int k = (r * 7 + r / 5) % 11 == 10 ? 0 : 1 + (r * 5 + r / 3) % 3;
    std::string text = std::to_string(k);
    for (int c = 1; c <= k; ++c)
      for (int s = 1; s <= 3; ++s) {
        text += ' ';
        // Each value lies between 10c + s and 10c + s + 10, so the components stay apart: r = 0, c
        // = 1, s = 1 gives (16 % 101) * 0.1 + 11 = 12.6.
        text += std::to_string(((r * 37 + c * 11 + s * 5) % 101) * 0.1 + c * 10 + s);
      }
    text += '\n';
    records.push_back(text);
  }
  return records;
}

std::string SampleFile(const std::vector<std::string>& records, size_t first, size_t thin) {
  // The leading integer line comes before the records, as the sample reader expects, then one
  // record per line.
  std::string text = "0\n";
  // The copy keeps record `first` and then every `thin`-th one: first 36 with thin 3 keeps 36, 39,
  // …, 117, which is 28 records.
  for (size_t r = first; r < records.size(); r += thin) text += records[r];
  return text;
}

// The JSON from `from` to the end: the counts' numbers and the series'.
std::string JsonFrom(const std::string& json, const std::string& from) {
  const size_t at = json.find(from);
  // Gives an empty string when `from` is absent.
  return at == std::string::npos ? "" : json.substr(at);
}

TEST(ReportBurnIn, NumbersAreThoseOfTheTrimmedSampleFileAndThePageSaysWhatWasLeftOut) {
  struct CutCase {
    const char* name;
    std::vector<std::string> args;
    size_t first, thin;        // the trimmed copy's records
    const char* json;          // the JSON's burn_in and thin
    const char* heading;       // the heading's fact, or "" for none
  };
  // 30% of the 120 sweeps is 36, which is why the percentage case trims like a burn-in of 36.
  const CutCase cases[] = {
      {"none", {}, 0, 1, "\"burn_in\":0,\"thin\":1", ""},
      {"a burn-in", {"--burn-in", "17"}, 17, 1, "\"burn_in\":17,\"thin\":1",
       "<b class=\"cut\">the first 17 sweeps of 120 (--burn-in)</b>"},
      {"a percentage and a thin", {"--burn-in", "30%", "--thin", "3"}, 36, 3, "\"burn_in\":36,\"thin\":3",
       "<b class=\"cut\">the first 36 sweeps of 120 (--burn-in), then all but every 3rd of the rest (--thin)</b>"},
      {"a thin alone", {"--thin", "2"}, 0, 2, "\"burn_in\":0,\"thin\":2",
       "<b class=\"cut\">all but every 2nd of 120 sweeps (--thin)</b>"},
  };
  const std::vector<std::string> records = Records(120);
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Both folders use kmax 3: "run" holds every record and "trimmed" only those the cut keeps.
    WriteRun(dir.path / "run", 3, SampleFile(records, 0, 1));
    WriteRun(dir.path / "trimmed", 3, SampleFile(records, c.first, c.thin));
    std::vector<std::string> args = c.args;
    args.push_back("run");
    const RunResult cut = RunProgram(REPORT, args, dir.path);
    ASSERT_EQ(cut.status, 0) << cut.err;
    // The trimmed copy is reported without options, so its JSON gives the numbers the cut run must
    // reproduce.
    ASSERT_EQ(RunProgram(REPORT, {"trimmed"}, dir.path).status, 0);
    const std::string json = ReadFile(dir.path / "run" / "ParHistos.json");
    const std::string page = ReadFile(dir.path / "run" / "ParHistos.html");
    const std::string trimmed = ReadFile(dir.path / "trimmed" / "ParHistos.json");
    // The burn-in and thin stand directly after "order_by" and before the "k" array.
    EXPECT_NE(json.find(std::string("\"order_by\":null,") + c.json + ",\n\"k\":["), std::string::npos) << json.substr(0, 300);
    // From the "k" array to the end, the cut run's numbers must match the trimmed copy's text for
    // text.
    EXPECT_EQ(JsonFrom(json, "\n\"k\":["), JsonFrom(trimmed, "\n\"k\":[")) << "the numbers of the sweeps kept";
    if (c.heading[0] == '\0') {
      EXPECT_EQ(page.find("Left out"), std::string::npos);
    } else {
      EXPECT_NE(page.find(c.heading), std::string::npos);
    }
    // The shaded stretch: the burn-in's sweeps of the counts shown, before the kept ones.
    size_t shown = 0;
    // Counts are single digits, so the first character is the whole count; count-0 records inside
    // the burn-in are left out of the shaded stretch.
    for (size_t r = 0; r < c.first; ++r) shown += records[r][0] != '0';
    const std::string rect = "<rect class=\"burnin\"";
    if (shown == 0) {
      EXPECT_EQ(page.find(rect), std::string::npos);
    } else {
      const size_t at = page.find(rect);
      ASSERT_NE(at, std::string::npos);
      // Cutting the tag at its '>' makes sure that data-sweeps is read from the shaded rect
      // itself.
      const std::string tag = page.substr(at, page.find('>', at) - at);
      EXPECT_NE(tag.find("data-sweeps=\"" + std::to_string(shown) + "\""), std::string::npos) << tag;
      EXPECT_NE(page.find("burn-in, left out"), std::string::npos);
    }
  }
}

TEST(ReportBurnIn, ThePlotFileIsComparedLikeWithLikeOrSaidToBeOfOtherSweeps) {
  TempDir dir;
  WriteRun(dir.path / "run", 3, SampleFile(Records(120), 0, 1));
  // 10% of 120 is 12, so the plot file is made from the same sweeps that a report with --burn-in
  // 12 counts.
  ASSERT_EQ(RunProgram(PH50_QUICK, {"--burn-in", "10%", "run"}, dir.path).status, 0);
  const RunResult same = RunProgram(REPORT, {"--burn-in", "12", "run"}, dir.path);
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.err, "");
  EXPECT_NE(ReadFile(dir.path / "run" / "ParHistos.json").find("\"warnings\":[]"), std::string::npos);

  // A burn-in of 20 counts other sweeps than the plot file's 12, so the heights differ; the run
  // still succeeds, with a warning and a note.
  const RunResult other = RunProgram(REPORT, {"--burn-in", "20", "run"}, dir.path);
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_NE(other.err.find("its heights differ"), std::string::npos) << other.err;
  EXPECT_NE(ReadFile(dir.path / "run" / "ParHistos.html").find("ParHistos.d was made from other sweeps than this page "
                                                               "counts"),
            std::string::npos);
}

TEST(ReportBurnIn, EachChainLosesItsOwnBurnIn) {
  TempDir dir;
  WriteRun(dir.path / "a", 3, SampleFile(Records(120), 0, 1));
  WriteRun(dir.path / "b", 3, SampleFile(Records(80), 0, 1));
  // Each percentage is taken of its own chain's length: 25% of 120 is 30, and 25% of 80 is 20.
  const RunResult r = RunProgram(REPORT, {"--burn-in", "25%", "--thin", "2", "a", "b"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string json = ReadFile(dir.path / "ParHistos-chains.json");
  EXPECT_NE(json.find("\"order_by\":null,\"burn_in\":[30,20],\"thin\":2,"), std::string::npos) << json.substr(0, 400);
  const std::string page = ReadFile(dir.path / "ParHistos-chains.html");
  EXPECT_NE(page.find("the first 30 sweeps of 120 (--burn-in), then all but every 2nd"), std::string::npos);
  EXPECT_NE(page.find("the first 20 sweeps of 80 (--burn-in)"), std::string::npos);
}

TEST(ReportBurnIn, BadValuesStopTheRunWithOneLineAndWriteNothing) {
  struct BadCase {
    std::vector<std::string> args;
    const char* err;
  };
  // In the "short" case, 50 sweeps are more than the 40 that short/1.Par holds, so the line names
  // that folder even though "run" comes first.
  const BadCase cases[] = {
      {{"--burn-in", "120", "run"}, "parhistos-report: --burn-in 120 leaves no sweep: run/1.Par has 120 sweeps\n"},
      {{"--burn-in", "100%", "run"}, "parhistos-report: --burn-in 100% leaves no sweep: run/1.Par has 120 sweeps\n"},
      {{"run", "--burn-in", "50", "short"}, "parhistos-report: --burn-in 50 leaves no sweep: short/1.Par has 40 sweeps\n"},
      {{"--thin", "0", "run"}, "parhistos-report: --thin 0: keeps no sweep; 1 keeps every one\n"},
      {{"--burn-in", "-3", "run"}, "parhistos-report: --burn-in -3: cannot be negative\n"},
      {{"run", "--burn-in", "x1"},
       "parhistos-report: --burn-in x1: takes a number of sweeps, as 2000, or a percentage, as 10%\n"},
      {{"--burn-in", "101%", "run"}, "parhistos-report: --burn-in 101%: a percentage above 100\n"},
      {{"run", "--thin"}, "parhistos-report: --thin needs a value: a whole number of 1 or more\n"},
  };
  TempDir dir;
  WriteRun(dir.path / "run", 3, SampleFile(Records(120), 0, 1));
  WriteRun(dir.path / "short", 3, SampleFile(Records(40), 0, 1));
  // An earlier page is written first, so the snapshot also checks that a bad command line leaves
  // it in place.
  ASSERT_EQ(RunProgram(REPORT, {"run"}, dir.path).status, 0);  // an earlier page, to keep
  const Snapshot before = Take(dir.path);
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.err);
    const RunResult r = RunProgram(REPORT, c.args, dir.path);
    // Every bad value ends with status 2, exactly the expected line on standard error, nothing on
    // standard output and an unchanged folder.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

}  // namespace
