// parhistos: turns the sample file of a sampling run into histogram plot
// data. For every component count k = 1..kmax it selects the sweeps of k
// components, builds a histogram of each of their 3k parameters and appends
// the histograms, as step polylines, to the plot file ParHistos.d.
//
// Usage: parhistos50 [--burn-in N|P%] [--thin T] DATAFOLDER | -h | --help | --version
// The options, before the folder, leave sweeps out (input/samplecut.h): the
// plot file and the sweep-count lines are then those of the sample file
// without them, and one console line before the counts says what was left
// out. Reads DATAFOLDER/Init.d and DATAFOLDER/1.Par, writes DATAFOLDER/ParHistos.d
// and, after a key press, ReadyFileFlag.d in the working directory. The
// folder name may be as long as the platform's path limit allows with the
// file names added (platform/cmdline.h); the path buffers are sized for that.
//
// Failures: one line on standard error, exit status 2 for a bad command line
// and 1 for anything else. The plot file and the ready flag are each written
// under a temporary name of this run's own and moved into place by one
// rename once complete: the plot file as soon as its last count is written,
// before "Output in file ParHistos.d"; the flag after the key. A failed or
// interrupted run removes its own unfinished files and leaves every earlier
// result as it was; an earlier result that the runner may not write stops
// the run before the sample file is read.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/runfiles.h"
#include "driver/parhistos.h"
#include "histogram/histo.h"
#include "histogram/plotfile.h"
#include "input/initfile.h"
#include "input/samplecut.h"
#include "input/samplefile.h"
#include "platform/cmdline.h"
#include "platform/pending.h"
#include "platform/platform.h"

namespace {

constexpr const char* kProgram = PARHISTOS_NUMINTVLS == 50 ? "parhistos50"
                                  : PARHISTOS_NUMINTVLS == 40 ? "parhistos40"
                                                              : "parhistos";
// The data folder's name and the paths inside it.
char DataFileName[kFolderPathCap];
char DataFolderInit[kFolderPathCap];
char DataFolder1Par[kFolderPathCap];
char DataFolderOut6[kFolderPathCap];
const FolderFile kFolderFiles[] = {
    {DataFolderInit, kInitSuffix}, {DataFolder1Par, kSampleSuffix}, {DataFolderOut6, kPlotSuffix}};

constexpr const char kReadyFlagLabel[] = "the ready flag file";  // its name in messages

SampleCut cut;                  // --burn-in and --thin
char cutproblem[kCutTextCap];   // why the cut leaves no sweep, once the run is read

// Writes a console text and shows it. A text that cannot be written (a
// reader that went away) is reported once, and the run goes on.
void Say(const char* text) {
  PlatformWriteText(stdout, text, std::strlen(text));
  FlushConsoleText(kProgram);
}

// Writes "label path" as one console line and shows it.
void SayPath(const char* label, const char* path) {
  PlatformPrintText(stdout, "%s%s\n", label, path);
  FlushConsoleText(kProgram);
}

// Prints the help or version text on standard output; returns the exit status.
int PrintInfo(const char* option) {
  if (std::strcmp(option, "--version") == 0) {
    PlatformPrintText(stdout, "%s %s (%ld bins per histogram)\n", kProgram, kVersion,
                      static_cast<long>(numintvls));
  } else {
    PlatformPrintText(
        stdout,
        "usage: %s [--burn-in N|P%%] [--thin T] DATAFOLDER\n"
        "       %s -h | --help | --version\n"
        "\n"
        "Reads DATAFOLDER/Init.d (for kmax, the largest component count) and\n"
        "DATAFOLDER/1.Par (the sweeps of a sampling run). For every component count\n"
        "k = 1..kmax it writes the histograms of the 3k parameters of the sweeps with\n"
        "k components, %ld bins each, as step polylines to DATAFOLDER/ParHistos.d.\n"
        "Then it asks for a key press (with input from a pipe or file: one byte or\n"
        "the end of input), writes ReadyFileFlag.d in the working directory and\n"
        "pauses two seconds. A data folder named like an option is given as ./--help.\n"
        "\n"
        "Options, before the data folder:\n"
        "--burn-in N   leave out the first N sweeps of 1.Par, in file order, whatever\n"
        "    their count k; --burn-in P%% the first P percent of its sweeps, rounded\n"
        "    down (P a whole number, 0 to 99).\n"
        "--thin T      then keep every T-th sweep, from the first one kept.\n"
        "    The plot file and the sweep-count lines are then those of 1.Par without\n"
        "    the sweeps left out; one line before them says what was left out.\n"
        "\n"
        "Exit status: 0 when the run reaches its end; 1 when a file cannot be read\n"
        "or written or holds bad data (no earlier result is lost); 2 for a bad\n"
        "command line.\n",
        kProgram, kProgram, static_cast<long>(numintvls));
  }
  return FlushConsoleText(kProgram) ? 0 : 1;
}

// The one read of the sample file, with the cut if one is given, and the
// line that says what it left out. False with `failure` filled, or, when
// the cut leaves no sweep, with cutproblem.
bool ReadSweeps(int32_t kmax, ShortRecord* shortrecord, Failure* failure) {
  if (!SampleRead(DataFolder1Par, kmax, shortrecord, failure, nullptr, cut.given ? &cut : nullptr)) return false;
  if (!cut.given) return true;
  if (!SampleCutApply(DataFolder1Par, &cut, cutproblem)) {
    SampleRelease();
    return false;
  }
  char line[kCutTextCap];
  SampleCutLine(cut, line);
  Say(line);
  return true;
}

// Takes the options that stand before the data folder and leaves the
// folder at argv[1], as the program's name were before it. Returns 0 or
// the exit status of a bad value.
int TakeCutOptions(int* argc, char*** argv) {
  int i = 1;
  for (; i < *argc && IsCutOption((*argv)[i]); i += 2) {
    char problem[kCutTextCap];
    if (!SampleCutTake((*argv)[i], i + 1 < *argc ? (*argv)[i + 1] : nullptr, &cut, problem))
      return UsageError(kProgram, problem, nullptr);
  }
  if (i == 1) return 0;
  const int taken = i - 1;  // i <= argc: every option here had its value
  (*argv)[taken] = (*argv)[0];
  *argv += taken;
  *argc -= taken;
  return 0;
}

// The component counts 1..kmax in turn and the plot file. The sample file is
// read once, before the first turn (and not at all without one); each turn
// then takes its count's sweeps from what the read kept.
bool ProcessCounts(int32_t kmax, Failure* failure) {
  ShortRecord shortrecord;
  bool warned = false;
  if (kmax >= 1 && !ReadSweeps(kmax, &shortrecord, failure)) return false;
  for (int32_t numcomps = 1; numcomps <= kmax; ++numcomps) {
    if (!SampleSelect(numcomps, failure)) return false;
    if (shortrecord.seen && !warned) {
      SampleWarnShortRecord(kProgram, DataFolder1Par, shortrecord);
      warned = true;
    }
    if (numcomps == 1 && !PlotFileOpen(DataFolderOut6, kmax, failure)) return false;
    if (numobsns0 > 0) {  // only counts up to 12 have sweeps: 3 * numcomps fits
      const int32_t numpars = 3 * numcomps;
      HistoOnly(xorig, yorig, numintvls, freq, numpars, numobsns0);
    }
    if (PlotFileWriteFailed(failure)) return false;
    // Returning here also ends the loop before numcomps could pass INT32_MAX.
    if (numcomps == kmax) return PlotFileFinish(failure);
  }
  return true;
}

// Whether the run may replace the files it will write: false, with the
// failure a plain open for writing would give, where an existing plot file or
// ready flag is one the runner may not write (a result made read-only to
// keep it). Only a run with component counts writes a plot file.
bool ResultsMayBeReplaced(int32_t kmax, Failure* failure) {
  if (kmax >= 1 && !PlotFileMayReplace(DataFolderOut6, failure)) return false;
  return PendingMayReplace(PendingFile{kReadyFlag, kReadyFlagLabel}, failure);
}

// Writes ReadyFileFlag.d in the working directory: its ten characters
// 999.999000 under a temporary name, then moved into place, so a reader never
// sees an empty or half-written flag.
bool WriteReadyFlag(Failure* failure) {
  const double ff = 999.999;
  PendingFile flag{kReadyFlag, kReadyFlagLabel};
  if (!PendingCreate(&flag, failure)) return false;
  const int err = std::fprintf(flag.stream, "%lf", ff) < 0 ? errno : 0;
  return PendingFinish(&flag, err, failure);
}

// Busy-waits until the clock is at least kPauseTicks past its first reading.
void Pause() {
  const double realtime0 = PlatformClockMs();
  double realtime1 = realtime0;
  while (realtime1 < realtime0 + kPauseTicks) realtime1 = PlatformClockMs();
}

}  // namespace

int main(int argc, char** argv) {
  PlatformInit();
  PlatformArguments(&argc, &argv);
  if (IsInfoOption(argc, argv)) return PrintInfo(argv[1]);
  if (int status = TakeCutOptions(&argc, &argv)) return status;
  Say(" Graphics suppressed.\n");
  if (int status = TakeDataFolder(kProgram, argc, argv, DataFileName, kFolderFiles, std::size(kFolderFiles)))
    return status;
  SayPath("datafile name = ", DataFileName);
  SayPath("Input file  = ", DataFolderInit);
  SayPath("Input file  = ", DataFolder1Par);
  SayPath("Output file = ", DataFolderOut6);
  Say("\n");

  Failure failure;
  int32_t kmax = 0;
  if (!ReadInitFile(DataFolderInit, &kmax, &failure)) return EndFailedRun(kProgram, failure);
  if (!ResultsMayBeReplaced(kmax, &failure)) return EndFailedRun(kProgram, failure);
  if (!ProcessCounts(kmax, &failure))
    return cutproblem[0] != '\0' ? UsageError(kProgram, cutproblem, nullptr) : EndFailedRun(kProgram, failure);

  Say("\nOutput in file ParHistos.d\n");
  Say("Press key to finish\n");
  PlatformWaitKey();
  if (!WriteReadyFlag(&failure)) return EndFailedRun(kProgram, failure);
  Say("\n\n Please Wait\n");
  Pause();
  return 0;
}
