// End-to-end: --burn-in and --thin. A run with them writes the plot file
// and the sweep-count lines of the sample file with the left-out records
// removed, byte for byte; bad values stop the run before it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

// Twelve complete records of counts 1..3, one of 0 and one of 4 (above
// kmax 3, read past), one per line: record r of count k holds values that
// differ from every other record's. Records 2..5 are a run of count 2.
std::vector<std::string> Records() {
  const int counts[] = {1, 2, 2, 2, 2, 2, 0, 4, 1, 3, 2, 1};
  std::vector<std::string> records;
  for (int r = 0; r < 12; ++r) {
    std::string text = std::to_string(counts[r]);
    for (int c = 1; c <= counts[r]; ++c)
      for (int s = 1; s <= 3; ++s) {
        text += ' ';
        text += std::to_string(r * 1.37 + c * 10 + s * 0.25 + (r % 3) * 0.01);
      }
    text += '\n';
    records.push_back(text);
  }
  return records;
}

const std::string kCutOff = "2 1.5 2.5 3.5 4.5\n";  // a last record that ends early: no sweep

// The sample file of `records` from `first` on, every `thin`-th, with the
// cut-off record at its end.
std::string SampleFile(const std::vector<std::string>& records, size_t first, size_t thin) {
  std::string text = "12\n";  // the header is not used
  for (size_t r = first; r < records.size(); r += thin) text += records[r];
  return text + kCutOff;
}

std::string CountLines(const std::string& out) {
  std::string lines;
  for (size_t at = out.find("at k="); at != std::string::npos; at = out.find("at k=", at + 1))
    lines += out.substr(at, out.find('\n', at) + 1 - at);
  return lines;
}

TEST(BurnIn, PlotFileAndCountLinesAreThoseOfTheTrimmedSampleFile) {
  struct CutCase {
    const char* name;
    std::vector<std::string> args;
    size_t first, thin;  // the trimmed copy's records
    const char* line;    // the added console line
  };
  const CutCase cases[] = {
      {"none left out", {"--burn-in", "0"}, 0, 1, "burn-in: 0 sweeps dropped\n"},
      {"one", {"--burn-in", "1"}, 1, 1, "burn-in: 1 sweep dropped\n"},
      {"within a count's run", {"--burn-in", "4"}, 4, 1, "burn-in: 4 sweeps dropped\n"},
      {"all but the last", {"--burn-in", "11"}, 11, 1, "burn-in: 11 sweeps dropped\n"},
      {"a percentage, rounded down", {"--burn-in", "40%"}, 4, 1, "burn-in: 4 sweeps dropped\n"},
      {"a percentage and a thin", {"--thin", "3", "--burn-in", "25%"}, 3, 3,
       "burn-in: 3 sweeps dropped; thin: every 3rd kept\n"},
      {"a thin alone", {"--thin", "2"}, 0, 2, "burn-in: 0 sweeps dropped; thin: every 2nd kept\n"},
      {"a burn-in and a thin", {"--burn-in", "5", "--thin", "4"}, 5, 4,
       "burn-in: 5 sweeps dropped; thin: every 4th kept\n"},
      {"a thin past the end", {"--burn-in", "2", "--thin", "11"}, 2, 11,
       "burn-in: 2 sweeps dropped; thin: every 11th kept\n"},
  };
  const std::vector<std::string> records = Records();
  for (const char* exe : {PH50_QUICK, PH40_QUICK}) {
    for (const CutCase& c : cases) {
      SCOPED_TRACE(std::string(exe) + ": " + c.name);
      TempDir dir;
      WriteRun(dir.path / "run", 3, SampleFile(records, 0, 1));
      WriteRun(dir.path / "trimmed", 3, SampleFile(records, c.first, c.thin));
      std::vector<std::string> args = c.args;
      args.push_back("run");
      const RunResult cut = RunProgram(exe, args, dir.path);
      const RunResult trimmed = RunProgram(exe, {"trimmed"}, dir.path);
      ASSERT_EQ(cut.status, 0) << cut.err;
      ASSERT_EQ(trimmed.status, 0) << trimmed.err;
      EXPECT_EQ(ReadFile(dir.path / "run" / "ParHistos.d"), ReadFile(dir.path / "trimmed" / "ParHistos.d"));
      EXPECT_EQ(CountLines(cut.out), CountLines(trimmed.out));
      EXPECT_EQ(cut.out, Opening("run") + c.line + CountLines(trimmed.out) + kClosing);
      EXPECT_NE(cut.err.find("last record (count 2) ends early"), std::string::npos) << cut.err;
    }
  }
}

TEST(BurnIn, WithoutTheOptionsNothingChanges) {
  TempDir dir;
  WriteRun(dir.path / "run", 3, SampleFile(Records(), 0, 1));
  const RunResult r = RunProgram(PH50_QUICK, {"run"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("burn-in"), std::string::npos);
  // Options after the folder are further arguments, ignored as ever.
  const std::string plot = ReadFile(dir.path / "run" / "ParHistos.d");
  const RunResult after = RunProgram(PH50_QUICK, {"run", "--burn-in", "4"}, dir.path);
  EXPECT_EQ(after.out, r.out);
  EXPECT_EQ(ReadFile(dir.path / "run" / "ParHistos.d"), plot);
}

TEST(BurnIn, BadValuesStopTheRunWithOneLineAndWriteNothing) {
  struct BadCase {
    std::vector<std::string> args;
    const char* err;  // the one line on standard error
  };
  const BadCase cases[] = {
      {{"--burn-in", "12", "run"}, "parhistos50: --burn-in 12 leaves no sweep: run/1.Par has 12 sweeps\n"},
      {{"--burn-in", "13", "run"}, "parhistos50: --burn-in 13 leaves no sweep: run/1.Par has 12 sweeps\n"},
      {{"--burn-in", "100%", "run"}, "parhistos50: --burn-in 100% leaves no sweep: run/1.Par has 12 sweeps\n"},
      {{"--thin", "0", "run"}, "parhistos50: --thin 0: keeps no sweep; 1 keeps every one\n"},
      {{"--burn-in", "-1", "run"}, "parhistos50: --burn-in -1: cannot be negative\n"},
      {{"--thin", "-2", "run"}, "parhistos50: --thin -2: cannot be negative\n"},
      {{"--burn-in", "ten", "run"},
       "parhistos50: --burn-in ten: takes a number of sweeps, as 2000, or a percentage, as 10%\n"},
      {{"--burn-in", "1.5", "run"},
       "parhistos50: --burn-in 1.5: takes a number of sweeps, as 2000, or a percentage, as 10%\n"},
      {{"--thin", "3%", "run"}, "parhistos50: --thin 3%: takes a whole number of 1 or more\n"},
      {{"--burn-in", "101%", "run"}, "parhistos50: --burn-in 101%: a percentage above 100\n"},
      {{"--burn-in", ""}, "parhistos50: --burn-in needs a value: a number of sweeps, as 2000, or a percentage, "
                          "as 10%\n"},
      {{"--thin"}, "parhistos50: --thin needs a value: a whole number of 1 or more\n"},
  };
  TempDir dir;
  WriteRun(dir.path / "run", 3, SampleFile(Records(), 0, 1));
  ASSERT_EQ(RunProgram(PH50_QUICK, {"run"}, dir.path).status, 0);  // an earlier result, to keep
  const Snapshot before = Take(dir.path);
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const RunResult r = RunProgram(PH50_QUICK, c.args, dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("at k="), std::string::npos) << r.out;
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

}  // namespace
