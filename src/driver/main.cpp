// parhistos: turns the sample file of a sampling run into histogram plot
// data. For every component count k = 1..kmax it selects the sweeps of k
// components, builds a histogram of each of their 3k parameters and appends
// the histograms, as step polylines, to the plot file ParHistos.d.
//
// Usage: parhistos50 DATAFOLDER | -h | --help | --version
// Reads DATAFOLDER/Init.d and DATAFOLDER/1.Par, writes DATAFOLDER/ParHistos.d
// and, after a key press, ReadyFileFlag.d in the working directory. The
// folder name may be as long as the platform's path limit allows with the
// file names added (kMaxFolderName); the path buffers are sized for that.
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

#include "driver/runshared.h"
#include "driver/parhistos.h"
#include "histogram/histo.h"
#include "histogram/plotfile.h"
#include "input/initfile.h"
#include "input/samplefile.h"
#include "platform/pending.h"
#include "platform/platform.h"

namespace {

constexpr const char* kProgram = PARHISTOS_NUMINTVLS == 50 ? "parhistos50"
                                  : PARHISTOS_NUMINTVLS == 40 ? "parhistos40"
                                                              : "parhistos";
// Longest data folder name: the longest path built from it, the plot file's
// temporary name, must stay within the platform's path limit.
constexpr int kMaxFolderName = kPendingTargetMax - static_cast<int>(sizeof "/ParHistos.d" - 1);

// Static buffers that hold the longest folder name with its suffixes (about
// 4 KiB each on Linux, 32 KiB on Windows); sizeof counts each terminator.
char DataFileName[kMaxFolderName + 1];  // + 1: the terminator
char DataFolderInit[kMaxFolderName + sizeof "/Init.d"];
char DataFolder1Par[kMaxFolderName + sizeof "/1.Par"];
char DataFolderOut6[kMaxFolderName + sizeof "/ParHistos.d"];
static_assert(sizeof DataFolderOut6 - 1 <= kPendingTargetMax);  // - 1: the terminator

constexpr const char kReadyFlag[] = "ReadyFileFlag.d";  // in the working directory
bool consolefailed = false;  // a console text could not be written

// Makes the console text written so far visible at once, also through a
// pipe. The console text is not the run's product: a text that cannot be
// written (a reader that went away) is reported once, and the run goes on.
void FlushConsole() {
  if (std::fflush(stdout) == 0 || consolefailed) return;
  const int err = errno;
  consolefailed = true;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", kProgram, std::strerror(err));
}

// Writes a console text and shows it.
void Say(const char* text) {
  std::fputs(text, stdout);
  FlushConsole();
}

// Writes "label path" as one console line and shows it.
void SayPath(const char* label, const char* path) {
  std::printf("%s%s\n", label, path);
  FlushConsole();
}

// Tells whether the first argument asks for the help or the version text.
bool IsInfoOption(int argc, char** argv) {
  if (argc < 2) return false;
  const char* arg = argv[1];
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0 ||
         std::strcmp(arg, "--version") == 0;
}

// Prints the help or version text on standard output; returns the exit status.
int PrintInfo(const char* option) {
  if (std::strcmp(option, "--version") == 0) {
    std::printf("%s %s (%ld bins per histogram)\n", kProgram, kVersion, static_cast<long>(numintvls));
  } else {
    std::printf(
        "usage: %s DATAFOLDER\n"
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
        "Exit status: 0 when the run reaches its end; 1 when a file cannot be read\n"
        "or written or holds bad data (no earlier result is lost); 2 for a bad\n"
        "command line.\n",
        kProgram, kProgram, static_cast<long>(numintvls));
  }
  FlushConsole();
  return consolefailed ? 1 : 0;
}

// Checks the command line and builds the paths. Returns 0 or an exit status.
int BuildPaths(int argc, char** argv) {
  if (int status = CheckFolderArg(kProgram, argc, argv, kMaxFolderName)) return HoldConsoleAndReturn(status);
  std::strcpy(DataFileName, argv[1]);
  std::snprintf(DataFolderInit, sizeof DataFolderInit, "%s/Init.d", DataFileName);
  std::snprintf(DataFolder1Par, sizeof DataFolder1Par, "%s/1.Par", DataFileName);
  std::snprintf(DataFolderOut6, sizeof DataFolderOut6, "%s/ParHistos.d", DataFileName);
  return 0;
}

// The component counts 1..kmax in turn and the plot file. The sample file is
// read once, before the first turn (and not at all without one); each turn
// then takes its count's sweeps from what the read kept.
bool ProcessCounts(int32_t kmax, Failure* failure) {
  ShortRecord shortrecord;
  bool warned = false;
  if (kmax >= 1 && !SampleRead(DataFolder1Par, kmax, &shortrecord, failure)) return false;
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
    if (numcomps == kmax) return PlotFileCommit(failure);
  }
  return true;
}

// Whether the run may replace the files it will write: false, with the
// failure a plain open for writing would give, where an existing plot file or
// ready flag is one the runner may not write (a result made read-only to
// keep it). Only a run with component counts writes a plot file.
bool OutputsMayBeReplaced(int32_t kmax, Failure* failure) {
  if (kmax >= 1 && !PlotFileMayReplace(DataFolderOut6, failure)) return false;
  return PendingMayReplace(kReadyFlag, "cannot write the ready flag file", failure);
}

// Writes ReadyFileFlag.d in the working directory: its ten characters
// 999.999000 under a temporary name, then moved into place, so a reader never
// sees an empty or half-written flag.
bool WriteReadyFlag(Failure* failure) {
  const double ff = 999.999;
  int err = 0;
  FILE* fpready = nullptr;
  const int entry = PendingCreate(kReadyFlag, &fpready, &err);
  if (entry < 0) {
    *failure = PendingCreateFailure(kReadyFlag, "cannot create the ready flag file", err);
    return false;
  }
  err = std::fprintf(fpready, "%lf", ff) < 0 ? errno : 0;
  const int closeerr = PendingClose(entry);
  if (err == 0) err = closeerr;
  if (err != 0) {
    *failure = FileFailure(kReadyFlag, "cannot write the ready flag file", err);
    failure->note = "the flag was not changed";
    return false;
  }
  if (const char* why = PendingCommit(entry, kReadyFlag)) {
    *failure = FileFailure(kReadyFlag, "cannot replace the ready flag file", 0);
    failure->systext = why;
    return false;
  }
  return true;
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
  Say(" Graphics suppressed.\n");
  if (int status = BuildPaths(argc, argv)) return status;
  SayPath("datafile name = ", DataFileName);
  SayPath("Input file  = ", DataFolderInit);
  SayPath("Input file  = ", DataFolder1Par);
  SayPath("Output file = ", DataFolderOut6);
  Say("\n");

  Failure failure;
  int32_t kmax = 0;
  if (!ReadInitFile(DataFolderInit, &kmax, &failure)) return EndFailedRun(kProgram, failure);
  if (!OutputsMayBeReplaced(kmax, &failure)) return EndFailedRun(kProgram, failure);
  if (!ProcessCounts(kmax, &failure)) return EndFailedRun(kProgram, failure);

  Say("\nOutput in file ParHistos.d\n");
  Say("Press key to finish\n");
  PlatformWaitKey();
  if (!WriteReadyFlag(&failure)) return EndFailedRun(kProgram, failure);
  Say("\n\n Please Wait\n");
  Pause();
  return 0;
}
