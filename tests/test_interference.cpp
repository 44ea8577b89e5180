// Interference end to end: another run on the same folder, links planted at
// the temporary names, closed standard descriptors, ignored and delivered
// signals, a reader of the console that goes away, a ready flag or plot file
// that cannot be put in place. Each case runs the real program in a
// temporary folder and checks what is in place afterwards: a complete plot
// file (byte for byte one single run's), or the earlier one; never a mix,
// never a temporary file left behind by the run.
//
// "The run is waiting at its prompt" is seen on its standard output, a pipe;
// its key is the end of its standard input. No case waits on a timer.
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

// The plot file of a single undisturbed run of `exe` on `samples`.
std::string SingleRunPlot(const std::string& exe, int kmax, const std::string& samples) {
  TempDir dir;
  WriteRun(dir.path / "d", kmax, samples);
  RunResult r = RunProgram(exe, {"d"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  return ReadFile(dir.path / "d" / "ParHistos.d");
}

// The `n`th temporary name that the run with process id `pid` tries for `target`.
std::string TempName(const std::string& target, int pid, int n) {
  std::string name = target;
  name += ".tmp-";
  name += std::to_string(pid);
  name += '-';
  name += std::to_string(n);
  return name;
}

const std::vector<std::string> kNone;

// Many sweeps, so that two runs started together overlap in their writing.
std::string ManySweeps() {
  std::string text = "0\n";
  for (int i = 0; i < 20000; ++i) {
    const int k = 1 + i % 3;
    text += std::to_string(k);
    for (int v = 0; v < 3 * k; ++v) {
      text += ' ';
      text += std::to_string((i * 7 + v * 13) % 101);
      text += ".25";
    }
    text += "\n";
  }
  return text;
}

TEST(Interference, TwoRunsAtOnceOnOneFolderEachInstallAWholeResult) {
  const std::string samples = ManySweeps();
  const std::string plot50 = SingleRunPlot(PH50_QUICK, 3, samples);
  const std::string plot40 = SingleRunPlot(PH40_QUICK, 3, samples);
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    WriteRun(dir.path / "d", 3, samples);
    WriteFile(dir.path / "d" / "ParHistos.d", kEarlier);
    Child a, b;
    StartProgram(&a, PH50_QUICK, {"d"}, dir.path);
    StartProgram(&b, PH40_QUICK, {"d"}, dir.path);
    EXPECT_TRUE(AwaitText(&a, "Press key to finish\n")) << a.seen;
    EXPECT_TRUE(AwaitText(&b, "Press key to finish\n")) << b.seen;
    // Both have put their plot files in place; the last rename wins whole.
    const std::string plot = ReadFile(dir.path / "d" / "ParHistos.d");
    EXPECT_TRUE(plot == plot50 || plot == plot40) << "a mixed or partial plot file";
    RunResult ra = FinishProgram(&a), rb = FinishProgram(&b);
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(rb.status, 0) << rb.err;
    EXPECT_EQ(ra.err + rb.err, "");
    EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
    EXPECT_EQ(TempFilesLeft(dir.path), kNone);
  }
}

TEST(Interference, LinksAtTheTemporaryNamesAreNeverFollowed) {
  const std::string plot = SingleRunPlot(PH50_QUICK, 2, kFiveRecords);
  TempDir dir;
  WriteRun(dir.path / "d", 2, kFiveRecords);
  fs::create_directory(dir.path / "outside");
  WriteFile(dir.path / "outside" / "victim", "not yours\n");
  // The run's first names are links, planted in its own process before it
  // starts: to a file outside, and to a name that does not exist yet.
  Child c;
  StartProgram(&c, PH50_QUICK, {"d"}, dir.path, [] {
    (void)!symlink("../outside/victim", TempName("d/ParHistos.d", getpid(), 1).c_str());
    (void)!symlink("../outside/created", TempName("d/ParHistos.d", getpid(), 2).c_str());
    (void)!symlink("outside/victim", TempName("ReadyFileFlag.d", getpid(), 1).c_str());
  });
  RunResult r = FinishProgram(&c);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadFile(dir.path / "d" / "ParHistos.d") == plot);
  EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
  EXPECT_EQ(ReadFile(dir.path / "outside" / "victim"), "not yours\n");
  EXPECT_FALSE(fs::exists(dir.path / "outside" / "created"));
  const std::vector<std::string> planted = {TempName("ReadyFileFlag.d", c.pid, 1),
                                            TempName("d/ParHistos.d", c.pid, 1),
                                            TempName("d/ParHistos.d", c.pid, 2)};
  EXPECT_EQ(TempFilesLeft(dir.path), planted) << "the planted links stay as they were, and only they";

  // A link at ReadyFileFlag.d itself is replaced, not written through.
  fs::remove(dir.path / "ReadyFileFlag.d");
  fs::create_symlink("/dev/full", dir.path / "ReadyFileFlag.d");
  r = RunProgram(PH50_QUICK, {"d"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::is_symlink(dir.path / "ReadyFileFlag.d"));
  EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
}

TEST(Interference, EveryTemporaryNameTakenFailsCleanly) {
  TempDir dir;
  WriteRun(dir.path / "d", 2, kFiveRecords);
  WriteFile(dir.path / "d" / "ParHistos.d", kEarlier);
  Child c;
  StartProgram(&c, PH50_QUICK, {"d"}, dir.path, [] {
    for (int n = 1; n <= 16; ++n) (void)!mkdir(TempName("d/ParHistos.d", getpid(), n).c_str(), 0700);
  });
  RunResult r = FinishProgram(&c);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "parhistos50: d/ParHistos.d: cannot create the plot file: its temporary names " +
                       TempName("d/ParHistos.d", c.pid, 1) + " to -16 are all taken\n");
  EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.d"), kEarlier);
  EXPECT_FALSE(fs::exists(dir.path / "ReadyFileFlag.d"));
}

TEST(Interference, ClosedStandardDescriptorsTakeNoFile) {
  const std::string plot = SingleRunPlot(PH50_QUICK, 2, kFiveRecords);
  for (const char* redirect : {"<&-", ">&-", "2>&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(redirect);
    TempDir dir;
    WriteRun(dir.path / "d", 2, kFiveRecords);
    RunResult r = RunProgram("/bin/sh", {"-c", std::string("exec ") + PH50_QUICK + " d " + redirect},
                             dir.path, "k");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(dir.path / "d" / "ParHistos.d") == plot);
    EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
  }
}

TEST(Interference, SignalsIgnoredAtStartStayIgnored) {
  const std::string plot = SingleRunPlot(PH50_QUICK, 2, kFiveRecords);
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    WriteRun(dir.path / "d", 2, kFiveRecords);
    Child c;
    StartProgram(&c, PH50_QUICK, {"d"}, dir.path, [sig] { signal(sig, SIG_IGN); });
    ASSERT_TRUE(AwaitText(&c, "Press key to finish\n")) << c.seen;
    kill(c.pid, sig);
    RunResult r = FinishProgram(&c);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(dir.path / "d" / "ParHistos.d") == plot);
    EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
  }
}

TEST(Interference, InterruptAtThePromptKeepsTheNewPlotFile) {
  const std::string plot = SingleRunPlot(PH50_QUICK, 2, kFiveRecords);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    WriteRun(dir.path / "d", 2, kFiveRecords);
    WriteFile(dir.path / "d" / "ParHistos.d", kEarlier);
    Child c;
    StartProgram(&c, PH50_QUICK, {"d"}, dir.path);
    ASSERT_TRUE(AwaitText(&c, "Output in file ParHistos.d\n")) << c.seen;
    EXPECT_TRUE(ReadFile(dir.path / "d" / "ParHistos.d") == plot) << "in place when the console says so";
    ASSERT_TRUE(AwaitText(&c, "Press key to finish\n")) << c.seen;
    kill(c.pid, sig);
    RunResult r = FinishProgram(&c);
    EXPECT_EQ(r.status, 128 + sig);
    EXPECT_TRUE(ReadFile(dir.path / "d" / "ParHistos.d") == plot);
    EXPECT_FALSE(fs::exists(dir.path / "ReadyFileFlag.d"));
    EXPECT_EQ(TempFilesLeft(dir.path), kNone);
  }
}

// An interrupt while a count is being written: the run is stopped at its
// line "at k=2", when its plot file is open under the temporary name (so
// the test really is mid-write), then given the signal and let go on. It
// dies of the signal, leaves no temporary file, and the folder, an earlier
// plot file included, is as it was. The run is large enough (400,000
// sweeps, kmax 12) that counts 3..12 take a good part of a second.
TEST(Interference, InterruptWhileACountIsWrittenChangesNothing) {
  TempDir dir;
  ASSERT_EQ(RunProgram(GENRUN, {"d", "400000", "12"}, dir.path).status, 0);
  WriteFile(dir.path / "d" / "ParHistos.d", kEarlier);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const Snapshot before = Take(dir.path);
    Child c;
    StartProgram(&c, PH50_QUICK, {"d"}, dir.path);
    const bool stopped = AwaitText(&c, "at k=2 ") && StopProgram(&c);
    if (!stopped) {
      kill(c.pid, SIGKILL);
      const RunResult r = FinishProgram(&c);
      FAIL() << "not stopped mid-write: " << r.out << r.err;
    }
    const std::vector<std::string> pending{TempName("d/ParHistos.d", c.pid, 1)};
    EXPECT_EQ(TempFilesLeft(dir.path), pending) << "stopped while the plot file is written";
    SignalStoppedProgram(&c, sig);
    RunResult r = FinishProgram(&c);
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    EXPECT_EQ(r.out.find("Output in file"), std::string::npos);
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

TEST(Interference, ReaderThatQuitsEarlyDoesNotEndTheRun) {
  const std::string plot = SingleRunPlot(PH50_QUICK, 2, kFiveRecords);
  TempDir dir;
  WriteRun(dir.path / "d", 2, kFiveRecords);
  Child c;
  StartProgram(&c, PH50_QUICK, {"d"}, dir.path);
  ASSERT_TRUE(AwaitText(&c, "at k=1 components")) << c.seen;
  close(c.out);  // the reader goes away; the texts after the key have nowhere to go
  c.out = -1;
  RunResult r = FinishProgram(&c);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "parhistos50: cannot write to standard output: Broken pipe\n");
  EXPECT_TRUE(ReadFile(dir.path / "d" / "ParHistos.d") == plot);
  EXPECT_EQ(ReadFile(dir.path / "ReadyFileFlag.d"), kFlag);
  EXPECT_EQ(TempFilesLeft(dir.path), kNone);
}

// A finished result that cannot be moved over its target (a folder there)
// is kept under its temporary name, which the one error line names, and the
// run stops there: the plot file before "Output in file", the flag before
// "Please Wait".
TEST(Interference, ResultThatCannotBeMovedIsKeptAndNamed) {
  const std::string plot = SingleRunPlot(PH50_QUICK, 2, kFiveRecords);
  struct Case {
    fs::path target;  // made a folder, below the test folder
    std::string error;  // up to the kept name
    std::string content;  // of the kept file
    const char* notseen;  // a console text after the failure
  };
  const Case cases[] = {
      {fs::path("d") / "ParHistos.d",
       "parhistos50: d/ParHistos.d: cannot replace the plot file: Is a directory; result kept in ", plot,
       "Output in file"},
      {"ReadyFileFlag.d",
       "parhistos50: ReadyFileFlag.d: cannot replace the ready flag file: Is a directory; result kept in ",
       kFlag, "Please Wait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    TempDir dir;
    WriteRun(dir.path / "d", 2, kFiveRecords);
    fs::create_directories(dir.path / c.target / "x");
    RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
    EXPECT_EQ(r.status, 1);
    ASSERT_TRUE(r.err.starts_with(c.error)) << r.err;
    ASSERT_TRUE(r.err.ends_with("\n"));
    const std::string kept = r.err.substr(c.error.size(), r.err.size() - c.error.size() - 1);
    EXPECT_TRUE(kept.starts_with(c.target.string() + ".tmp-")) << kept;
    EXPECT_EQ(TempFilesLeft(dir.path), std::vector<std::string>{kept});
    EXPECT_TRUE(ReadFile(dir.path / kept) == c.content);
    EXPECT_EQ(r.out.find(c.notseen), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir.path / c.target));
    if (c.target == "ReadyFileFlag.d")  // the plot file came before and stays
      EXPECT_TRUE(ReadFile(dir.path / "d" / "ParHistos.d") == plot);
    else
      EXPECT_FALSE(fs::exists(dir.path / "ReadyFileFlag.d"));
  }
}

// The ready flag cannot take its value: a full disk for its ten characters,
// a file-size limit of four bytes, with kmax 0 so that no plot file is
// written. The flag's own temporary file goes, and a flag that an earlier
// run wrote stays as it was.
TEST(Interference, ReadyFlagThatCannotBeWritten) {
  TempDir full;
  WriteRun(full.path / "d", 0, kFiveRecords);
  WriteFile(full.path / "ReadyFileFlag.d", "earlier flag");
  Child c;
  StartProgram(&c, PH50_QUICK, {"d"}, full.path, [] {
    signal(SIGXFSZ, SIG_DFL);  // as after ulimit -f: the program must not die of it
    const rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  RunResult r = FinishProgram(&c);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "parhistos50: ReadyFileFlag.d: cannot write the ready flag file: File too large; "
                   "nothing was changed\n");
  EXPECT_EQ(ReadFile(full.path / "ReadyFileFlag.d"), "earlier flag");
  EXPECT_EQ(TempFilesLeft(full.path), kNone);
}

// A result made read-only to keep it is not replaced: the run stops before
// it reads the sample file (whose bad token would otherwise be the message),
// as a plain open for writing would, and changes nothing. As root every file
// is writable, so the program runs as the user nobody here.
TEST(Interference, ReadOnlyResultIsKept) {
  struct Case {
    const char* name;
    fs::path file;  // made read-only, below the test folder
    std::string error;
  };
  const Case cases[] = {
      {"plot file", fs::path("d") / "ParHistos.d",
       "parhistos50: d/ParHistos.d: cannot write the plot file: Permission denied\n"},
      {"ready flag", "ReadyFileFlag.d",
       "parhistos50: ReadyFileFlag.d: cannot write the ready flag file: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteRun(dir.path / "d", 2, "5\n1 1 2 x\n");
    WriteFile(dir.path / c.file, kEarlier);
    fs::permissions(dir.path / c.file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const fs::path& folder : {dir.path, dir.path / "d"}) fs::permissions(folder, fs::perms::all);
    Child child;
    StartProgram(&child, PH50_QUICK, {"d"}, dir.path, [] {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    });
    RunResult r = FinishProgram(&child);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(r.out, Opening("d"));
    EXPECT_EQ(ReadFile(dir.path / c.file), kEarlier);
    EXPECT_EQ(fs::exists(dir.path / "d" / "ParHistos.d"), c.file.filename() == "ParHistos.d");
    EXPECT_EQ(TempFilesLeft(dir.path), kNone);
  }
}

// A writable result that is replaced keeps who may read and write it.
TEST(Interference, ReplacedResultKeepsItsPermissionBits) {
  for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0666}}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    WriteRun(dir.path / "d", 2, kFiveRecords);
    for (const char* file : {"d/ParHistos.d", "ReadyFileFlag.d"}) {
      WriteFile(dir.path / file, kEarlier);
      ASSERT_EQ(chmod((dir.path / file).c_str(), mode), 0);
    }
    RunResult r = RunProgram(PH50_QUICK, {"d"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* file : {"d/ParHistos.d", "ReadyFileFlag.d"}) {
      struct stat st {};
      ASSERT_EQ(stat((dir.path / file).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, mode) << file;
      EXPECT_NE(ReadFile(dir.path / file), kEarlier) << file;
    }
  }
}

}  // namespace
