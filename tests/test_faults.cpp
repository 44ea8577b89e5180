// Faults end to end: bad input files, files that vanish or cannot be written,
// and the edges of the sample store, each run through the real program in a
// temporary folder with standard input given.
//
// A failed run must end with one line on standard error naming the file (and
// the line and token where there is one; a usage error adds the usage line)
// and its exit status, and must leave every file as it was: an earlier
// ParHistos.d byte for byte, no temporary file, no ReadyFileFlag.d. The
// check compares a snapshot of the whole temporary folder (the working
// directory and the data folder) before and after the run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

// A good run in the data folder "d" (kmax 2) beside the plot file of an
// earlier run.
void GoodRun(const fs::path& dir) {
  WriteRun(dir / "d", 2, kFiveRecords);
  WriteFile(dir / "d" / "ParHistos.d", kEarlier);
}

// Checks the error report of a failed run: `lines` whole lines (the error
// line, and for a usage error the usage line), the program's name first,
// each of `texts` in it; the console's first line before it, no key wait after.
void ExpectErrorReport(const RunResult& r, const std::vector<std::string>& texts, size_t lines = 1) {
  EXPECT_TRUE(r.err.starts_with("parhistos50: ")) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
  EXPECT_EQ(static_cast<size_t>(std::count(r.err.begin(), r.err.end(), '\n')), lines) << r.err;
  for (const std::string& text : texts) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.starts_with(" Graphics suppressed.\n")) << r.out;
  EXPECT_EQ(r.out.find("Press key to finish"), std::string::npos) << "no key wait after an error";
}

// "d" as a name of 4069 characters, four past the longest that leaves room
// for the plot file's temporary name within PATH_MAX.
std::string PastLimit() {
  std::string name = "d";
  for (int i = 0; i < 2034; ++i) name += "/.";
  return name;
}
const std::string kPastLimit = PastLimit();

// `count` records of `comps` components each, one per line, with varied values.
std::string Sweeps(int count, int comps) {
  std::string text;
  text.reserve(static_cast<size_t>(count) * (4 + 12 * static_cast<size_t>(comps)));
  for (int i = 0; i < count; ++i) {
    text += std::to_string(comps);
    for (int c = 1; c <= comps; ++c) {
      text += ' ';
      text += std::to_string(i % 97);
      text += ".5 ";
      text += std::to_string(c);
      text += " -";
      text += std::to_string(i % 13);
    }
    text += "\n";
  }
  return text;
}

struct BadInput {
  const char* name;
  std::function<void(const fs::path& d)> change;  // applied to a good data folder
  std::vector<std::string> args;
  int status;
  std::vector<std::string> err;  // texts of the error report
  size_t lines = 1;              // its lines
};

std::function<void(const fs::path&)> Init(const std::string& text) {
  return [text](const fs::path& d) { WriteFile(d / "Init.d", text); };
}
std::function<void(const fs::path&)> Par(const std::string& text) {
  return [text](const fs::path& d) { WriteFile(d / "1.Par", text); };
}
std::function<void(const fs::path&)> InitKmax2(const std::string& fixed) {
  return Init("0\n" + fixed + "\n2\n");
}

const std::string kOverlong(size_t{2} << 20, '7');  // twice the scanner's buffer

const std::string kIntRange = "; integers lie within -2147483648..2147483647\n";
const std::string kUsage = "parhistos50: no data folder given\nusage: parhistos50 DATAFOLDER\n";

const BadInput kBadInputs[] = {
    {"no argument", [](const fs::path&) {}, {}, 2, {kUsage}, 2},
    {"empty argument", [](const fs::path&) {}, {""}, 2, {kUsage}, 2},
    {"data folder missing, nested name", [](const fs::path&) {}, {"gone/d"}, 1,
     {"parhistos50: gone/d/Init.d: cannot open: No such file or directory\n"}},
    {"Init.d missing", [](const fs::path& d) { fs::remove(d / "Init.d"); }, {"d"}, 1,
     {"parhistos50: d/Init.d: cannot open: No such file or directory\n"}},
    {"Init.d is a folder", [](const fs::path& d) { fs::remove(d / "Init.d"); fs::create_directory(d / "Init.d"); },
     {"d"}, 1, {"parhistos50: d/Init.d:1: read error: Is a directory\n"}},
    {"1.Par missing", [](const fs::path& d) { fs::remove(d / "1.Par"); }, {"d"}, 1,
     {"parhistos50: d/1.Par: cannot open: No such file or directory\n"}},
    {"1.Par is a folder", [](const fs::path& d) { fs::remove(d / "1.Par"); fs::create_directory(d / "1.Par"); },
     {"d"}, 1, {"parhistos50: d/1.Par:1: read error: Is a directory\n"}},
    {"Init.d empty", Init(""), {"d"}, 1, {"parhistos50: d/Init.d:1: file ends before kmax\n"}},
    {"Init.d ends inside its n reals", Init("3\n1.5\n2.5"), {"d"}, 1,
     {"parhistos50: d/Init.d:3: file ends before kmax\n"}},
    {"real kmax", Init("0\n" + kFixed + "\n2.0\n"), {"d"}, 1,
     {"parhistos50: d/Init.d:3: integer expected near '2.0'\n"}},
    {"real at an integer fixed field", InitKmax2("0.5 1 2e0 3.0 4.0 5 1 2 3 4 5 6 7"), {"d"}, 1,
     {"parhistos50: d/Init.d:2: integer expected near '2e0'\n"}},
    {"real sample file header", Par("5.0\n1 1 2 3\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:1: integer expected near '5.0'\n"}},
    {"exponent at a record count", Par("1\n1e0 1 2 3\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:2: integer expected near '1e0'\n"}},
    {"non-numeric read-past real in Init.d", Init("1\nx1\n" + kFixed + " 2"), {"d"}, 1,
     {"parhistos50: d/Init.d:2: finite real number expected near 'x1'\n"}},
    {"non-numeric value of a sweep", Par("1\n1 1 abc 3\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:2: finite real number expected near 'abc'\n"}},
    {"nan in a sweep", Par("1\n1\n1 nan 3\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:3: finite real number expected near 'nan'\n"}},
    {"-inf in a record that is read past", Par("1\n3 1 2 3 4 5 6 7 8\n-inf\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:3: finite real number expected near '-inf'\n"}},
    {"NaN and infinity in Init.d", Init("2 NaN infinity " + kFixed + " 2"), {"d"}, 1,
     {"parhistos50: d/Init.d:1: finite real number expected near 'NaN'\n"}},
    {"hexadecimal real", Par("1\n1 0x1p3 1 2\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:2: finite real number expected near '0x1p3'\n"}},
    {"value overflows a double", Par("1\n1 1 2 1e309\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:2: finite real number expected near '1e309'\n"}},
    {"read-past value overflows a double", Par("1\n7 -1.8e308\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:2: finite real number expected near '-1.8e308'\n"}},
    {"fixed real of Init.d overflows", InitKmax2("1e400 1 2 3.0 4.0 5 1 2 3 4 5 6 7"), {"d"}, 1,
     {"parhistos50: d/Init.d:2: finite real number expected near '1e400'\n"}},
    {"record count overflows 32 bits", Par("1\n1 1 2 3\n2147483648 1 2 3\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:3: integer out of range near '2147483648'" + kIntRange}},
    {"n overflows 32 bits", Init("-2147483649 " + kFixed + " 2"), {"d"}, 1,
     {"parhistos50: d/Init.d:1: integer out of range near '-2147483649'" + kIntRange}},
    {"kmax overflows 32 bits", Init("0 " + kFixed + " 99999999999"), {"d"}, 1,
     {"parhistos50: d/Init.d:1: integer out of range near '99999999999'" + kIntRange}},
    {"NUL and escape bytes in a token", Par(std::string("1\n1 1 2") + '\0' + "3\x1b 4\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:2: finite real number expected near '2\\x003\\x1b'\n"}},
    {"token longer than the read buffer", Par("1\n1 1 2 " + kOverlong + "\n"), {"d"}, 1,
     {"parhistos50: d/1.Par:2: token longer than the read buffer near '777", "...'\n"}},
    {"folder name one past the path limit", [](const fs::path&) {}, {std::string(kLongestName + 1, 'a')}, 2,
     {"data folder name too long: its path has 4066 characters; at most 4065", "limit of 4095\n"}},
    {"folder name beyond the path limit naming the folder", [](const fs::path&) {}, {kPastLimit}, 2,
     {"data folder name too long: its path has 4069 characters; at most 4065"}},
};

TEST(Faults, BadInputStopsWithOneLineAndTouchesNoFile) {
  ASSERT_EQ(kPastLimit.size(), 4069u);
  for (const BadInput& c : kBadInputs) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    GoodRun(dir.path);
    c.change(dir.path / "d");
    const Snapshot before = Take(dir.path);
    RunResult r = RunProgram(PH50_QUICK, c.args, dir.path);
    EXPECT_EQ(r.status, c.status);
    ExpectErrorReport(r, c.err, c.lines);
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path))) << "a failed run changes no file";
  }
}

// The sample file is a FIFO fed by a thread: the run reads it once and
// gives the same console texts, plot file and flag as with a regular file.
// The text is larger than a pipe holds and ends in a cut-off record.
TEST(Faults, SampleFileThatIsAFifoGivesTheSameResult) {
  const std::string samples = "9\n" + Sweeps(30000, 2) + Sweeps(20000, 1) + Sweeps(5, 3) + "2 1.5 2\n";
  TempDir plain;
  WriteRun(plain.path / "d", 3, samples);
  const RunResult expected = RunProgram(PH50_QUICK, {"d"}, plain.path);
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_NE(expected.err.find("warning"), std::string::npos);

  TempDir dir;
  WriteRun(dir.path / "d", 3, "");
  const fs::path fifo = dir.path / "d" / "1.Par";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  void (*oldpipe)(int) = signal(SIGPIPE, SIG_IGN);  // a reader that quits early
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY);  // waits for the program to open it
    if (fd < 0) return;
    EXPECT_EQ(write(fd, samples.data(), samples.size()), static_cast<ssize_t>(samples.size()));
    close(fd);
  });
  RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
  // If the program never opened the FIFO, open it here so the writer ends.
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (fd >= 0) close(fd);
  signal(SIGPIPE, oldpipe);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected.out);
  EXPECT_EQ(r.err, expected.err);
  EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.d"), ReadFile(plain.path / "d" / "ParHistos.d"));
  EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), "999.999000");
}

// Line numbers past 2^31: the sample file is a FIFO fed by a thread with
// 2^31 + 3 line feeds between two values of a record that is read past, and
// then two more before a bad token. Nothing of this size touches the disk.
TEST(Faults, LineNumbersPast32BitsAreReportedExactly) {
  TempDir dir;
  GoodRun(dir.path);
  WriteRun(dir.path / "d", 1, "");
  const fs::path fifo = dir.path / "d" / "1.Par";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  constexpr int64_t kFeeds = (int64_t{1} << 31) + 3;
  const int64_t badline = 2 + kFeeds + 2;  // the header's line, the feeds, two more
  void (*oldpipe)(int) = signal(SIGPIPE, SIG_IGN);  // a reader that quits early
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY);  // waits for the program to open it
    if (fd < 0) return;
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);  // fewer switches; the default size works too
    auto put = [fd](const std::string& text) {
      return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    const std::string feeds(size_t{1} << 20, '\n');
    bool ok = put("0\n5 1");
    for (int64_t left = kFeeds; ok && left > 0;) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(feeds.size())));
      ok = write(fd, feeds.data(), n) == static_cast<ssize_t>(n);
      left -= static_cast<int64_t>(n);
    }
    ok = ok && put("2 3 4 5 6 7 8 9 10 11 12 13 14 15\n\nx\n");
    EXPECT_TRUE(ok) << "the program stopped reading early";
    close(fd);
  });
  RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // frees a writer still waiting
  writer.join();
  if (fd >= 0) close(fd);
  signal(SIGPIPE, oldpipe);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "parhistos50: d/1.Par:" + std::to_string(badline) + ": integer expected near 'x'\n");
}

// Writes that fail: the file-size limit of the process (ulimit -f, with
// SIGXFSZ at its default) cuts the plot file short; the run reports the
// failed write instead of dying of the signal. (The ready flag's faults are
// with the interference cases.)
TEST(Faults, PlotFileThatCannotBeWrittenToTheEnd) {
  // The plot file's size from a run without a limit; stdout and stderr of the
  // run are files too and stay well below every limit used here.
  TempDir clean;
  WriteRun(clean.path / "d", 2, kFiveRecords);
  ASSERT_EQ(RunProgram(PH50_QUICK, {"d"}, clean.path).status, 0);
  const std::string plot = ReadFile(clean.path / "d" / "ParHistos.d");
  ASSERT_GT(plot.size(), 8192u);

  struct Limit {
    const char* name;
    long long bytes;
    bool ok;
  };
  const Limit limits[] = {
      {"room for the whole file", static_cast<long long>(plot.size()), true},
      {"one byte short", static_cast<long long>(plot.size()) - 1, false},
      {"cut in the first count's records", 4096, false},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.name);
    TempDir dir;
    GoodRun(dir.path);
    const Snapshot before = Take(dir.path);
    RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path, "", {}, l.bytes);
    if (l.ok) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.d"), plot);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    ExpectErrorReport(r, {"parhistos50: d/ParHistos.d: cannot write the plot file: File too large; "
                          "nothing was changed\n"});
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The sample store holds 209,999 sweeps of one count and 12 components.
TEST(Capacity, SweepsOfOneCountUpTo209999) {
  TempDir dir;
  WriteRun(dir.path / "d", 1, "0\n" + Sweeps(209999, 1));
  RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("at k=1 components, numsweeps=209999\n"), std::string::npos);
  EXPECT_EQ(LineCount(ReadFile(dir.path / "d" / "ParHistos.d")), 1u + 3u * 104u);

  // One more sweep of the same count, anywhere in the file, is too many.
  fs::remove(dir.path / "ReadyFileFlag.d");
  WriteFile(dir.path / "d" / "1.Par", "0\n" + Sweeps(209999, 1) + "2 1 2 3 4 5 6\n" + Sweeps(1, 1));
  const Snapshot before = Take(dir.path);
  r = RunProgram(PH50_QUICK, {"d"}, dir.path);
  EXPECT_EQ(r.status, 1);
  ExpectErrorReport(r, {"parhistos50: d/1.Par:210002: ", "209999", "near '1'"});
  EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
}

TEST(Capacity, TwelveComponentsAndKmaxAboveTwelve) {
  // 12 components fill the store's rows; kmax 30 with no sweep above 12 runs
  // to its end and reports every count.
  for (int kmax : {12, 30}) {
    SCOPED_TRACE(kmax);
    TempDir dir;
    WriteRun(dir.path / "d", kmax, "3\n" + Sweeps(2, 12) + Sweeps(3, 1) + "40\n");
    RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "parhistos50: warning: d/1.Par:7: last record (count 40) ends early; not a sweep\n");
    EXPECT_NE(r.out.find("at k=12 components, numsweeps=2\n"), std::string::npos);
    EXPECT_NE(r.out.find("at k=" + std::to_string(kmax) + " components, numsweeps="), std::string::npos);
    EXPECT_NE(r.out.find("Please Wait"), std::string::npos);
    const std::string plot = ReadFile(dir.path / "d" / "ParHistos.d");
    EXPECT_TRUE(plot.starts_with(std::to_string(kmax) + "\n"));
    EXPECT_EQ(LineCount(plot), 1u + (3u + 36u) * 104u);
    EXPECT_NE(plot.find("\n12 36\n"), std::string::npos);
  }

  // A sweep of 13 components stops the run at the turn of count 13: the one
  // read of the file has found it, but the lines of counts 1..12 come first.
  TempDir dir;
  GoodRun(dir.path);
  WriteRun(dir.path / "d", 20, "3\n" + Sweeps(2, 12) + Sweeps(1, 13) + Sweeps(1, 1));
  const Snapshot before = Take(dir.path);
  RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("at k=12 components, numsweeps=2\n"), std::string::npos);
  EXPECT_EQ(r.out.find("at k=13"), std::string::npos);
  ExpectErrorReport(r, {"parhistos50: d/1.Par:4: ", "12", "near '13'"});
  EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
}


// What a run writes to standard output and standard error together, in the
// order it writes them, with "key" as its standard input.
RunResult RunMerged(const fs::path& dir) {
  return RunProgram("/bin/sh", {"-c", std::string("exec ") + PH50_QUICK + " d 2>&1"}, dir, "key");
}

// The sweep-count lines of the counts first..last, each with no sweep.
std::string NoSweeps(int first, int last) {
  std::string text;
  for (int k = first; k <= last; ++k) text += "at k=" + std::to_string(k) + " components, numsweeps=0\n";
  return text;
}

// The failure texts of a count token that the store cannot take.
std::string TooMany(const std::string& token) {
  return "too many sweeps of one component count near '" + token +
         "'; the sample store holds at most 209999 of each count";
}
std::string TooWide(const std::string& token) {
  return "too many components near '" + token + "'; the sample store holds at most 12";
}

struct TurnCase {
  const char* name;
  int kmax;
  std::string samples;
  std::string transcript;  // after the opening texts: console and error lines in order
};

// Every problem of the sample file is reported at the turn of the component
// count that meets it: a bad token before the first sweep-count line, a full
// store or a sweep of more than 12 components after the lines of the smaller
// counts. Of two problems, the earlier turn wins, and within one turn the
// earlier place in the file.
TEST(Capacity, ProblemsAreReportedAtTheTurnOfTheirCount) {
  const std::string two = Sweeps(210000, 2);  // lines 3 .. 210002 below
  const TurnCase cases[] = {
      {"a full store of count 2 after the line of count 1", 3, "0\n" + Sweeps(1, 1) + two + Sweeps(1, 3),
       "at k=1 components, numsweeps=1\nparhistos50: d/1.Par:210002: " + TooMany("2") + "\n"},
      {"a bad token after it comes first", 3, "0\n" + Sweeps(1, 1) + two + Sweeps(1, 3) + "1 x 0 0\n",
       "parhistos50: d/1.Par:210004: finite real number expected near 'x'\n"},
      {"a full store of count 1 before a bad token", 2, "0\n" + Sweeps(210000, 1) + "1 x 0 0\n",
       "parhistos50: d/1.Par:210001: " + TooMany("1") + "\n"},
      {"a bad token before a full store of count 1", 2, "0\n1 x 0 0\n" + Sweeps(210000, 1),
       "parhistos50: d/1.Par:2: finite real number expected near 'x'\n"},
      {"the smallest count above 12 at its first record", 20,
       "0\n" + Sweeps(1, 1) + Sweeps(1, 25) + Sweeps(1, 14) + Sweeps(1, 13) + Sweeps(1, 13),
       "at k=1 components, numsweeps=1\n" + NoSweeps(2, 12) + "parhistos50: d/1.Par:5: " + TooWide("13") + "\n"},
      {"a cut-off last record warns after the line of count 1", 2, "0\n" + two + "1 1 2\n",
       "at k=1 components, numsweeps=0\n"
       "parhistos50: warning: d/1.Par:210002: last record (count 1) ends early; not a sweep\n"
       "parhistos50: d/1.Par:210001: " + TooMany("2") + "\n"},
      {"a cut-off record of 13 components", 13, "0\n" + Sweeps(1, 1) + "13 1 2\n",
       "at k=1 components, numsweeps=1\n"
       "parhistos50: warning: d/1.Par:3: last record (count 13) ends early; not a sweep\n" +
           NoSweeps(2, 12) + "parhistos50: d/1.Par:3: " + TooWide("13") + "\n"},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    GoodRun(dir.path);
    WriteRun(dir.path / "d", c.kmax, c.samples);
    const Snapshot before = Take(dir.path);
    RunResult r = RunMerged(dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Opening("d") + c.transcript);
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

// The read keeps the values of every count in memory. When the memory runs
// out (here a 160 MB cap on the address space, where the program needs
// about 70 MB to start and the sweeps 115 MB more), the run stops with one
// line and changes no file. AddressSanitizer cannot work under such a cap.
TEST(Capacity, SweepsBeyondTheMemoryLeftFailCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
#endif
  std::string samples = "0\n";
  for (int comps : {12, 11}) {
    std::string record = std::to_string(comps);
    for (int v = 0; v < 3 * comps; ++v) record += " 1";
    record += "\n";
    samples.reserve(samples.size() + 209999 * record.size());
    for (int i = 0; i < 209999; ++i) samples += record;
  }
  TempDir dir;
  GoodRun(dir.path);
  WriteRun(dir.path / "d", 12, samples);
  const Snapshot before = Take(dir.path);
  RunResult r = RunProgram("/bin/sh", {"-c", std::string("ulimit -v 160000 && exec ") + PH50_QUICK + " d"},
                           dir.path);
  EXPECT_EQ(r.status, 1);
  ExpectErrorReport(r, {"parhistos50: d/1.Par:", ": not enough memory to keep the sweeps near '1"});
  EXPECT_EQ(r.out, Opening("d")) << "nothing after the opening texts";
  EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
}

// A kmax below 1 has no counts to process: the sample file is never opened,
// so not even one that cannot be read stops the run.
TEST(Capacity, KmaxBelowOneNeverOpensTheSampleFile) {
  TempDir dir;
  WriteRun(dir.path / "d", 0, "");
  fs::remove(dir.path / "d" / "1.Par");
  fs::create_directory(dir.path / "d" / "1.Par");
  RunResult r = RunMerged(dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Opening("d") + kClosing);
  EXPECT_FALSE(fs::exists(dir.path / "d" / "ParHistos.d"));
}

}  // namespace
