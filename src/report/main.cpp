// parhistos-report: draws a data folder's results as one page to open in a
// web browser: the histograms of the plot file ParHistos.d and the number of
// sweeps of each component count, counted from Init.d and 1.Par with the
// programs' own readers.
//
// Usage: parhistos-report DATAFOLDER | -h | --help | --version
// Reads DATAFOLDER/ParHistos.d, DATAFOLDER/Init.d and DATAFOLDER/1.Par and
// writes DATAFOLDER/ParHistos.html, nothing else. The folder name may be as
// long as the platform's path limit allows with the page's temporary name
// added (kMaxFolderName); the path buffers are sized for that.
//
// Failures: one line on standard error, exit status 2 for a bad command line
// and 1 for anything else. A missing plot file or sample file leaves its part
// out of the page, with a note there and a warning line; with neither part,
// or with a malformed file, no page is written. The page is written under a
// temporary name of this run's own and moved into place by one rename once
// complete; a failed or interrupted run removes it and leaves an earlier
// page as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/failure.h"
#include "common/version.h"
#include "driver/runshared.h"
#include "input/initfile.h"
#include "input/samplefile.h"
#include "platform/pending.h"
#include "platform/platform.h"
#include "report/page.h"
#include "report/plotread.h"
#include "report/sweepstats.h"

namespace {

constexpr const char kProgram[] = "parhistos-report";

// Longest data folder name: the longest path built from it, the page's
// temporary name, must stay within the platform's path limit.
constexpr int kMaxFolderName = kPendingTargetMax - static_cast<int>(sizeof "/ParHistos.html" - 1);

// Static buffers that hold the longest folder name with its suffixes (about
// 4 KiB each on Linux, 260 bytes on Windows); sizeof counts each terminator.
char DataFileName[kMaxFolderName + 1];  // + 1: the terminator
char DataFolderInit[kMaxFolderName + sizeof "/Init.d"];
char DataFolder1Par[kMaxFolderName + sizeof "/1.Par"];
char DataFolderPlot[kMaxFolderName + sizeof "/ParHistos.d"];
char DataFolderPage[kMaxFolderName + sizeof "/ParHistos.html"];
static_assert(sizeof DataFolderPage - 1 <= kPendingTargetMax);  // - 1: the terminator

PlotData plotdata;      // 3.7 MB, static: see report/plotread.h
SweepStats sweepstats;  // about 1 MB, static: see report/sweepstats.h
Page page;

// Bins per parameter without a plot file: parhistos50's.
constexpr int32_t kReportBins = 50;

bool IsInfoOption(const char* arg) {
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0 ||
         std::strcmp(arg, "--version") == 0;
}

// Prints the help or version text on standard output; returns the exit status.
int PrintInfo(const char* option) {
  if (std::strcmp(option, "--version") == 0) {
    std::printf("%s %s\n", kProgram, kVersion);
  } else {
    std::printf(
        "usage: %s DATAFOLDER\n"
        "       %s -h | --help | --version\n"
        "\n"
        "Draws a sampling run's results as one page, DATAFOLDER/ParHistos.html, to\n"
        "open in a web browser: the number of sweeps of each component count (read\n"
        "from DATAFOLDER/Init.d and DATAFOLDER/1.Par) and the histograms of the plot\n"
        "file DATAFOLDER/ParHistos.d. The page needs nothing else: no network, no\n"
        "script. Without the plot file or the sample file it leaves that part out and\n"
        "says so. A data folder named like an option is given as ./--help.\n"
        "\n"
        "Exit status: 0 when the page is written; 1 when an input file holds bad data\n"
        "or cannot be read, when neither part can be drawn, or when the page cannot be\n"
        "written (an earlier page stays as it was); 2 for a bad command line.\n",
        kProgram, kProgram);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int UsageError(const char* problem) {
  std::fprintf(stderr, "%s: %s\nusage: %s DATAFOLDER\n", kProgram, problem, kProgram);
  return HoldConsoleAndReturn(2);
}

// Checks the command line and builds the paths. Returns 0 or an exit status.
int BuildPaths(int argc, char** argv) {
  if (argc > 2) return UsageError("one data folder at a time");
  if (int status = CheckFolderArg(kProgram, argc, argv, kMaxFolderName)) return HoldConsoleAndReturn(status);
  std::strcpy(DataFileName, argv[1]);
  std::snprintf(DataFolderInit, sizeof DataFolderInit, "%s/Init.d", DataFileName);
  std::snprintf(DataFolder1Par, sizeof DataFolder1Par, "%s/1.Par", DataFileName);
  std::snprintf(DataFolderPlot, sizeof DataFolderPlot, "%s/ParHistos.d", DataFileName);
  std::snprintf(DataFolderPage, sizeof DataFolderPage, "%s/ParHistos.html", DataFileName);
  return 0;
}

// Looks at an input file: there or not, its size and time. A file that is
// there but cannot be looked at counts as there; its reader then says why.
void LookAt(const char* path, PageFile* file) {
  file->path = path;
  file->present = PlatformFileFacts(path, &file->size, &file->mtime) != ENOENT;
}

// One warning line on standard error, and a note in the page.
void Warn(const char* path, const char* warning, const char* note) {
  std::fprintf(stderr, "%s: warning: %s: %s\n", kProgram, path, warning);
  PageNote(&page, note);
}

// The sweeps of each count, from Init.d and 1.Par, when both are there.
bool CountSweeps(Failure* failure) {
  if (!page.initfile.present) {
    Warn(DataFolderInit, "no such file; the page has no sweep counts",
         "No sweep counts: Init.d, which gives kmax, is not in the data folder.");
    return true;
  }
  if (!ReadInitFile(DataFolderInit, &page.kmax, failure)) return false;
  page.haskmax = true;
  if (!page.samplefile.present) {
    Warn(DataFolder1Par, "no such file; the page has no sweep counts",
         "No sweep counts: the sample file 1.Par is not in the data folder.");
    return true;
  }
  page.counted = true;
  if (page.kmax < 1) return true;  // no count: the programs do not read the sample file either
  ShortRecord shortrecord;
  const int32_t numbins = page.plot != nullptr && PlotBins(*page.plot) > 0 ? PlotBins(*page.plot) : kReportBins;
  if (!SweepStatsRead(DataFolder1Par, page.kmax, numbins, &sweepstats, &shortrecord, failure)) return false;
  if (shortrecord.seen) SampleWarnShortRecord(kProgram, DataFolder1Par, shortrecord);
  for (int32_t k = 1; k <= kMaxComps; ++k) page.numsweeps[k] = sweepstats.count[k].numsweeps;
  page.stats = &sweepstats;
  return true;
}

// Writes "k, k, ..." of the counts 1..12 for which `has` holds into `text`.
template <typename Has>
void CountList(char* text, size_t size, Has has) {
  size_t n = 0;
  text[0] = '\0';
  for (int32_t k = 1; k <= kMaxComps; ++k)
    if (has(k) && n + 8 < size) n += static_cast<size_t>(std::snprintf(text + n, size - n, "%s%ld", n ? ", " : "", static_cast<long>(k)));
  if (n == 0) std::snprintf(text, size, "none");
}

// Notes where the plot file and the sample file do not tell of the same run.
void CheckMatch() {
  if (page.plot == nullptr || !page.haskmax) return;
  char note[kPageNoteCap];
  if (page.plot->kmax != page.kmax) {
    std::snprintf(note, sizeof note, "ParHistos.d gives kmax %ld, Init.d %ld: the plot file may be from another run.",
                  static_cast<long>(page.plot->kmax), static_cast<long>(page.kmax));
    Warn(DataFolderPlot, "its kmax differs from Init.d's; the page says so", note);
  }
  if (!page.counted) return;
  bool same = true;
  for (int32_t k = 1; k <= kMaxComps; ++k) same = same && (page.numsweeps[k] > 0) == (page.plot->firstrecord[k] >= 0);
  if (same) return;
  char swept[64], drawn[64];
  CountList(swept, sizeof swept, [](int32_t k) { return page.numsweeps[k] > 0; });
  CountList(drawn, sizeof drawn, [](int32_t k) { return page.plot->firstrecord[k] >= 0; });
  std::snprintf(note, sizeof note,
                "ParHistos.d does not match 1.Par: the sample file has sweeps of k = %s, the plot file "
                "histograms of k = %s. The plot file may be from another run.",
                swept, drawn);
  Warn(DataFolderPlot, "its counts differ from the sample file's; the page says so", note);
}

// Writes the page under its temporary name and moves it into place.
bool WritePage(Failure* failure) {
  if (!PendingMayReplace(DataFolderPage, "cannot write the report", failure)) return false;
  FILE* stream = nullptr;
  int err = 0;
  const int entry = PendingCreate(DataFolderPage, &stream, &err);
  if (entry < 0) {
    *failure = PendingCreateFailure(DataFolderPage, "cannot create the report", err);
    return false;
  }
  PageWrite(stream, page);
  if ((err = PendingClose(entry)) != 0) {
    *failure = FileFailure(DataFolderPage, "cannot write the report", err);
    failure->note = "nothing was changed";
    return false;
  }
  if (const char* why = PendingCommit(entry, DataFolderPage)) {
    *failure = FileFailure(DataFolderPage, "cannot replace the report", 0);
    failure->systext = why;
    failure->resultfile = PendingName(entry);
    PendingLeave(entry);
    return false;
  }
  return true;
}

// Reads what is there, notes what is not, and writes the page.
bool Report(Failure* failure) {
  page.folder = DataFileName;
  page.version = kVersion;
  LookAt(DataFolderPlot, &page.plotfile);
  LookAt(DataFolderInit, &page.initfile);
  LookAt(DataFolder1Par, &page.samplefile);
  if (!page.plotfile.present && !(page.initfile.present && page.samplefile.present)) {
    *failure = FileFailure(DataFileName, "nothing to report: neither ParHistos.d nor both of Init.d and 1.Par are there", 0);
    return false;
  }
  if (page.plotfile.present) {
    if (!PlotRead(DataFolderPlot, &plotdata, failure)) return false;
    page.plot = &plotdata;
  }
  if (!CountSweeps(failure)) return false;
  if (!page.plotfile.present)
    Warn(DataFolderPlot, "no such file; the page has no histograms",
         "No histograms: the plot file ParHistos.d is not in the data folder. Run parhistos50 or "
         "parhistos40 on the folder first.");
  CheckMatch();
  return WritePage(failure);
}

}  // namespace

int main(int argc, char** argv) {
  PlatformInit();
  if (argc >= 2 && IsInfoOption(argv[1])) return PrintInfo(argv[1]);
  if (int status = BuildPaths(argc, argv)) return status;
  Failure failure;
  if (!Report(&failure)) return EndFailedRun(kProgram, failure);
  std::printf("Report in file %s\n", DataFolderPage);
  if (std::fflush(stdout) != 0)  // the page is written; the console text is not the product
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", kProgram, std::strerror(errno));
  return 0;
}
