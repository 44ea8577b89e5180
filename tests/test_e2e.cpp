// End-to-end: the real programs on real files in a temporary folder, with
// standard input given so the key wait ends by itself. The *_QUICK programs
// differ from the deliverables only in a 20 ms pause; one test runs a
// deliverable for its two seconds. Failed runs are in test_faults.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "fixtures.h"

#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kFourSweeps = "4\n1\n1.0 10.0 0.5\n1\n1.1 20.0 0.6\n1\n3.0 30.0 0.7\n1\n5.0 50.0 0.9\n";

// Splits at each newline: a final newline adds no empty last element, and empty text gives an
// empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "x" on standard input serves as the key press, so the run ends without waiting.
TEST(Run, TranscriptFlagAndPlotFileOfTheFiveRecordExample) {
  TempDir dir;
  WriteRun(dir.path / "run1", 2, kFiveRecords);
  RunResult r = RunProgram(PH50_QUICK, {"run1"}, dir.path, "x");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Opening("run1") + "at k=1 components, numsweeps=1\n" +
                       "at k=2 components, numsweeps=2\n" + kClosing);
  // The flag file goes into the folder the program runs in, not into the data folder.
  EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
  EXPECT_FALSE(fs::exists(dir.path / "run1" / "ReadyFileFlag.d"));
  std::vector<std::string> plot = Lines(ReadFile(dir.path / "run1" / "ParHistos.d"));
  // Three components in all (one for k=1, two for k=2), three values each, make 9 histograms, and
  // each takes 104 lines: its title, its point count and 102 points.
  ASSERT_EQ(plot.size(), 1u + 9u * 104u);
  EXPECT_EQ(plot[0], "2");
  EXPECT_EQ(plot[1], " 1  1");
  EXPECT_EQ(plot[1 + 3 * 104], " 2  1");
  EXPECT_EQ(plot[1 + 8 * 104], " 2  6");
  EXPECT_EQ(TempFilesLeft(dir.path), std::vector<std::string>{});
}

TEST(Run, WorkedExampleFor50And40Bins) {
  TempDir dir;
  // Four records of count 1 and kmax 1 give three histograms; the first values of the records are
  // 1.0, 1.1, 3.0 and 5.0.
  WriteRun(dir.path / "w", 1, kFourSweeps);
  RunResult r = RunProgram(PH50_QUICK, {"w"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> plot = Lines(ReadFile(dir.path / "w" / "ParHistos.d"));
  // 313 is 1 + 3 * 104: 50 bars make 102 points, two at each bar's top plus a zero-height point at
  // each end.
  ASSERT_EQ(plot.size(), 313u);
  const std::vector<std::string> head = {"1", " 1  1", "102", "1.080808e+000\t 0.000000e+000",
                                         "1.080808e+000\t 1.305098e+002",
                                         "1.160808e+000\t 1.305098e+002"};
  EXPECT_EQ(std::vector<std::string>(plot.begin(), plot.begin() + 6), head);
  // Gives the index of the first matching line, or plot.size() when none matches, so the "+ 1"
  // checks below only pass when both lines exist and stand one after the other.
  auto at = [&](const std::string& line) { return std::find(plot.begin(), plot.end(), line) - plot.begin(); };
  // Two consecutive points at the same height mark one bar's top; these bars are half the height
  // of bar 1, whose two points carry 1.305098e+002.
  EXPECT_EQ(at("2.939394e+000\t 6.525488e+001") + 1, at("3.019394e+000\t 6.525488e+001"));
  EXPECT_EQ(at("4.959596e+000\t 6.525488e+001") + 1, at("5.039596e+000\t 6.525488e+001"));
  EXPECT_EQ(plot[103], "5.120404e+000\t 0.000000e+000");
  EXPECT_EQ(plot[104], "5.120404e+000\t 0.000000e+000");
  EXPECT_EQ(plot[105], " 1  2");
  EXPECT_EQ(plot[107], "1.080808e+001\t 0.000000e+000");
  EXPECT_EQ(plot[209], " 1  3");
  EXPECT_EQ(plot[210], "102");
  EXPECT_EQ(plot[211], "5.080808e-001\t 0.000000e+000");
  int tall = 0;
  for (size_t i = 3; i < 105; ++i) tall += plot[i].ends_with("1.305098e+002");
  EXPECT_EQ(tall, 2) << "only bar 1 of record 1 is full height";

  r = RunProgram(PH40_QUICK, {"w"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  plot = Lines(ReadFile(dir.path / "w" / "ParHistos.d"));
  // With 40 bars each histogram takes 84 lines: 82 points, a count line and a title.
  ASSERT_EQ(plot.size(), 1u + 3u * 84u);
  EXPECT_EQ(plot[2], "82");
}

// Init.d is rewritten so that its last field, kmax, is 0 or below; the earlier plot file must stay
// as it was, yet the flag is still written.
TEST(Run, KmaxBelowOneTouchesNoPlotFile) {
  for (const char* kmax : {"0", "-3"}) {
    SCOPED_TRACE(kmax);
    TempDir dir;
    WriteRun(dir.path / "d", 0, kFiveRecords);
    WriteFile(dir.path / "d" / "Init.d", "0 " + kFixed + " " + kmax);
    WriteFile(dir.path / "d" / "ParHistos.d", kEarlier);
    RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Opening("d") + kClosing);
    EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.d"), kEarlier);
    EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
  }
}

TEST(Run, CountsWithoutSweepsLeaveNoTrace) {
  TempDir dir;
  // Two records of count 2, six values each, with kmax 3: only k=2 has sweeps, so the plot file
  // holds its six histograms alone.
  WriteRun(dir.path / "d", 3, "2\n2 1 2 3 4 5 6\n2 2 3 4 5 6 7\n");
  // The old flag is longer than kFlag, so an exact match shows the file was cut to the new length
  // and not just overwritten at its start.
  WriteFile(dir.path / "ReadyFileFlag.d", "old flag that is longer");
  RunResult r = RunProgram(PH50_QUICK, {"d", "ignored", "args"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Opening("d") + "at k=1 components, numsweeps=0\nat k=2 components, numsweeps=2\n" +
                       "at k=3 components, numsweeps=0\n" + kClosing);
  std::vector<std::string> plot = Lines(ReadFile(dir.path / "d" / "ParHistos.d"));
  ASSERT_EQ(plot.size(), 1u + 6u * 104u);
  EXPECT_EQ(plot[0], "3");
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(plot[static_cast<size_t>(1 + (j - 1) * 104)], " 2  " + std::to_string(j));
  EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);

  // A sample file with no records still writes a plot file, holding only the kmax line.
  WriteRun(dir.path / "e", 2, "0\n");
  r = RunProgram(PH50_QUICK, {"e"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(dir.path / "e" / "ParHistos.d"), "2\n");
}

TEST(Run, NineteenCharactersAndTrailingSeparatorArePrintedAsTyped) {
  TempDir dir;
  const std::string name = "a_folder_of_19_char";
  ASSERT_EQ(name.size(), 19u);
  WriteRun(dir.path / name, 1, kFourSweeps);
  RunResult r = RunProgram(PH50_QUICK, {name}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, Opening(name).size()), Opening(name));
  EXPECT_TRUE(fs::exists(dir.path / name / "ParHistos.d"));

  WriteRun(dir.path / "s", 1, kFourSweeps);
  r = RunProgram(PH50_QUICK, {"s/"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, Opening("s/").size()), Opening("s/"));
  // The typed trailing '/' is kept, and the file name is joined after one more '/'.
  EXPECT_NE(r.out.find("Input file  = s//Init.d\n"), std::string::npos);
}

// A relative name of `length` characters: folders of 200 characters nested.
std::string NestedName(size_t length) {
  // Always returns exactly `length` characters, with separators counted: 202 gives 200 'n', a '/'
  // and one 'n'; 201 gives 200 'n' and a trailing '/', since the last part is then empty.
  std::string name;
  while (name.size() < length) {
    if (!name.empty()) name += '/';
    name += std::string(std::min<size_t>(200, length - name.size()), 'n');
  }
  return name;
}

TEST(Run, FolderNamesOfAnyLengthAndCharacters) {
  TempDir dir;
  WriteRun(dir.path / "src", 2, kFiveRecords);
  ASSERT_EQ(RunProgram(PH50_QUICK, {"src"}, dir.path).status, 0);
  const std::string expected = ReadFile(dir.path / "src" / "ParHistos.d");
  const std::string names[] = {
      "a_folder_of_19_char",                                   // the longest name of old
      "twenty_characters_xx",
      std::string(200, 'x'),
      (dir.path / "an absolute folder").string(),
      "run 7 with spaces",
      "données_日本",                                          // UTF-8 bytes
      "back\\slash",  // on Linux a byte of the name: its files still follow a '/'
      NestedName(1000),
      NestedName(kLongestName),  // each path is built, passed and printed whole
  };
  // Each folder is made with a shell given relative paths, and the flag is removed first, so a
  // flag found afterwards was written by this run.
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 60) + " (" + std::to_string(name.size()) + " characters)");
    // Through the shell with relative paths: the longest ones are beyond
    // PATH_MAX once the test folder is put before them.
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", "mkdir -p -- \"$0\" && cp src/Init.d src/1.Par \"$0\"/", name},
                         dir.path).status, 0);
    fs::remove(dir.path / "ReadyFileFlag.d");
    RunResult r = RunProgram(PH50_QUICK, {name}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Opening(name) + "at k=1 components, numsweeps=1\n" +
                         "at k=2 components, numsweeps=2\n" + kClosing);
    EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
    // The plot file is read through the shell as well, since the longest names cannot be opened
    // from the test folder's absolute path.
    RunResult plot = RunProgram("/bin/sh", {"-c", "cat -- \"$0/ParHistos.d\"", name}, dir.path);
    EXPECT_TRUE(plot.out == expected) << "plot file differs: " << plot.err;
  }
}

TEST(Run, HelpAndVersionTouchNoFile) {
  struct InfoCase {
    const char* exe;
    std::vector<std::string> args;
    std::string out;  // the whole text, or its first line
  };
  const InfoCase cases[] = {
      {PH50_QUICK, {"--help"}, "usage: parhistos50 [--burn-in N|P%] [--thin T] DATAFOLDER\n"},
      {PH50_QUICK, {"-h", "run1"}, "usage: parhistos50 [--burn-in N|P%] [--thin T] DATAFOLDER\n"},
      {PH40_QUICK, {"--help"}, "usage: parhistos40 [--burn-in N|P%] [--thin T] DATAFOLDER\n"},
      {PH50_QUICK, {"--version"}, "parhistos50 " PARHISTOS_VERSION " (50 bins per histogram)\n"},
      {PH40_QUICK, {"--version", "extra"}, "parhistos40 " PARHISTOS_VERSION " (40 bins per histogram)\n"},
  };
  TempDir dir;
  // Were "--help" taken as the folder, the run would write ParHistos.d into it, and the listing
  // below would change.
  WriteRun(dir.path / "--help", 1, kFourSweeps);  // a folder named like the option
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir.path)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(std::string(c.exe) + " " + c.args[0]);
    RunResult r = RunProgram(c.exe, c.args, dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Without a newline, find gives npos and npos + 1 wraps to 0, so the empty substring fails the
    // comparison.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.out);
    if (c.args[0] == "--version") {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(listing(), before);
  }
  RunResult help = RunProgram(PH50_QUICK, {"--help"}, dir.path);
  // The help text must name the files, the bin count, the key wait, the "./" way to reach a folder
  // named like an option, and the exit statuses.
  for (const char* text : {"Init.d", "1.Par", "ParHistos.d", "50 bins", "key press", "ReadyFileFlag.d",
                           "./--help", "Exit status: 0", "1 when", "2 for a bad"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;

  // Writes to /dev/full fail, and exec makes the shell's status the program's own.
  RunResult full = RunProgram("/bin/sh", {"-c", std::string("exec ") + PH50_QUICK + " --help >/dev/full"}, dir.path);
  EXPECT_EQ(full.status, 1) << "a help text that was not written is no success";
  EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;

  RunResult asfolder = RunProgram(PH50_QUICK, {"./--help"}, dir.path);
  EXPECT_EQ(asfolder.status, 0) << asfolder.err;
  EXPECT_EQ(asfolder.out, Opening("./--help") + "at k=1 components, numsweeps=4\n" + kClosing);
  EXPECT_TRUE(fs::exists(dir.path / "--help" / "ParHistos.d"));
}

TEST(Run, TextsReachAPipeBeforeTheKeyWait) {
  // Standard output is a pipe, so nothing is line-buffered for us: the
  // prompt must be visible while the program waits for its key.
  TempDir dir;
  WriteRun(dir.path / "d", 2, kFiveRecords);
  Child c;
  StartProgram(&c, PH50_QUICK, {"d"}, dir.path);
  // If the prompt never comes, the child is killed so that the key write and FinishProgram below
  // do not wait on a blocked program.
  bool prompted = AwaitText(&c, "Press key to finish\n");
  EXPECT_TRUE(prompted) << c.seen;
  EXPECT_FALSE(fs::exists(dir.path / "ReadyFileFlag.d")) << "flag written before the key";
  if (!prompted) kill(c.pid, SIGKILL);
  // A single byte on the pipe serves as the key.
  EXPECT_EQ(write(c.in, "k", 1), 1);
  EXPECT_TRUE(AwaitText(&c, " Please Wait\n")) << c.seen;
  RunResult r = FinishProgram(&c);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
}

TEST(Run, ClosedStandardInputCountsAsTheKey) {
  // The work is done by the time the key is read: a closed standard input
  // must not throw the finished plot file away.
  TempDir dir;
  WriteRun(dir.path / "d", 1, kFourSweeps);
  // "<&-" closes standard input before exec, so reading the key meets a closed descriptor.
  RunResult r = RunProgram("/bin/sh", {"-c", std::string("exec ") + PH50_QUICK + " d <&-"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with(kClosing));
  EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
  // The first eight bytes are the kmax line and the first histogram's title.
  EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.d").substr(0, 8), "1\n 1  1\n");
}

TEST(Run, DeliverablePausesTwoSeconds) {
  TempDir dir;
  WriteRun(dir.path / "d", 1, kFourSweeps);
  auto start = std::chrono::steady_clock::now();
  // The deliverable waits its full two seconds; the upper bound allows for a slow machine.
  RunResult r = RunProgram(PH50, {"d"}, dir.path);  // no input: end of input is the key
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with("\n\n Please Wait\n"));
  EXPECT_GE(seconds, 2.0);
  EXPECT_LT(seconds, 10.0);
}

TEST(Run, CutOffLastRecordWarnsOnceAndTheRunGoesOn) {
  TempDir dir;
  WriteRun(dir.path / "d", 3, "3\n1 1 2 3\n2 1 2 3 4 5 6\n2 1 2 3\n");
  RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "parhistos50: warning: d/1.Par:4: last record (count 2) ends early; not a sweep\n");
  // Of the two count-2 records, only the complete one is counted as a sweep.
  EXPECT_NE(r.out.find("at k=2 components, numsweeps=1\n"), std::string::npos);
}

}  // namespace
