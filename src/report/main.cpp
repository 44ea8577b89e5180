// parhistos-report: draws a data folder's results as one page to open in a
// web browser: the histograms of the plot file ParHistos.d and the number of
// sweeps of each component count, counted from Init.d and 1.Par with the
// programs' own readers.
//
// Usage: parhistos-report [--names FIRST,SECOND,THIRD] DATAFOLDER | -h | --help | --version
// --names gives the three parameter slots names for the page's axes and
// headings; without it they are "first value", "second value", "third value".
// Reads DATAFOLDER/ParHistos.d, DATAFOLDER/Init.d and DATAFOLDER/1.Par and
// writes DATAFOLDER/ParHistos.html, nothing else. The folder name may be as
// long as the platform's path limit allows with the page's temporary name
// added (platform/cmdline.h); the path buffers are sized for that.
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
#include <iterator>

#include "common/failure.h"
#include "common/version.h"
#include "input/initfile.h"
#include "input/samplefile.h"
#include "platform/cmdline.h"
#include "platform/pending.h"
#include "platform/platform.h"
#include "report/page.h"
#include "report/plotmatch.h"
#include "report/plotread.h"
#include "report/sweepstats.h"

namespace {

constexpr const char kProgram[] = "parhistos-report";

// The data folder's name and the paths inside it.
char DataFileName[kFolderPathCap];
char DataFolderInit[kFolderPathCap];
char DataFolder1Par[kFolderPathCap];
char DataFolderPlot[kFolderPathCap];
char DataFolderPage[kFolderPathCap];
const FolderFile kFolderFiles[] = {{DataFolderInit, "/Init.d"},
                                   {DataFolder1Par, "/1.Par"},
                                   {DataFolderPlot, "/ParHistos.d"},
                                   {DataFolderPage, "/ParHistos.html"}};

PlotData plotdata;      // 3.7 MB, static: see report/plotread.h
SweepStats sweepstats;  // about 1 MB, static: see report/sweepstats.h
Page page;

// Names of the three parameter slots, from --names: 1..kSlotNameMax bytes
// each (the page's headings and axis titles have room for that).
constexpr int kSlotNameMax = 40;
char SlotNames[3][kSlotNameMax + 1];  // + 1: the terminator
const char kNamesUsage[] =
    "--names takes three names separated by commas, each of 1 to 40 bytes, as in "
    "--names weight,mean,variance";
static_assert(kSlotNameMax == 40, "kNamesUsage states the limit");

// Bins per parameter without a plot file: parhistos50's.
constexpr int32_t kReportBins = 50;

// Prints the help or version text on standard output; returns the exit status.
int PrintInfo(const char* option) {
  if (std::strcmp(option, "--version") == 0) {
    PlatformPrintText(stdout, "%s %s\n", kProgram, kVersion);
  } else {
    PlatformPrintText(
        stdout,
        "usage: %s [--names FIRST,SECOND,THIRD] DATAFOLDER\n"
        "       %s -h | --help | --version\n"
        "\n"
        "Draws a sampling run's results as one page, DATAFOLDER/ParHistos.html, to\n"
        "open in a web browser: the number of sweeps of each component count (read\n"
        "from DATAFOLDER/Init.d and DATAFOLDER/1.Par) and the histograms of the plot\n"
        "file DATAFOLDER/ParHistos.d. The page needs nothing else: no network, no\n"
        "script. Without the plot file or the sample file it leaves that part out and\n"
        "says so. A data folder named like an option is given as ./--help.\n"
        "\n"
        "--names FIRST,SECOND,THIRD  names of the three parameter slots (the first,\n"
        "    second and third value of each component), for the page's headings and\n"
        "    axes, e.g. --names weight,mean,variance; each of 1 to 40 bytes. Without\n"
        "    it: \"first value\", \"second value\", \"third value\".\n"
        "\n"
        "Exit status: 0 when the page is written; 1 when an input file holds bad data\n"
        "or cannot be read, when neither part can be drawn, or when the page cannot be\n"
        "written (an earlier page stays as it was); 2 for a bad command line.\n",
        kProgram, kProgram);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Reads "A,B,C" into SlotNames: three names, blanks around each dropped,
// each then of 1 to kSlotNameMax bytes. Returns false for any other value.
bool ReadSlotNames(const char* list) {
  const char* at = list;
  for (int s = 0; s < 3; ++s) {
    const char* end = std::strchr(at, ',');
    if (end == nullptr) end = at + std::strlen(at);
    if ((s < 2) != (*end == ',')) return false;  // two commas, no third
    const char* first = at;
    const char* last = end;
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    const size_t len = static_cast<size_t>(last - first);
    if (len == 0 || len > kSlotNameMax) return false;
    std::memcpy(SlotNames[s], first, len);
    SlotNames[s][len] = '\0';
    at = end + 1;
  }
  return true;
}

// Takes the options before the data folder (--names), leaving argv[1] the
// folder. Returns 0 or an exit status.
int TakeOptions(int* argc, char*** argv) {
  if (*argc < 2 || std::strcmp((*argv)[1], "--names") != 0) return 0;
  if (*argc < 3 || !ReadSlotNames((*argv)[2])) return UsageError(kProgram, kNamesUsage);
  for (int s = 0; s < 3; ++s) page.slotnames[s] = SlotNames[s];
  (*argv)[2] = (*argv)[0];
  *argv += 2;
  *argc -= 2;
  return 0;
}

// Checks the command line and builds the paths. Returns 0 or an exit status.
int BuildPaths(int argc, char** argv) {
  if (argc > 2) return UsageError(kProgram, "one data folder at a time");
  return TakeDataFolder(kProgram, argc, argv, DataFileName, kFolderFiles, std::size(kFolderFiles));
}

// Looks at an input file: there or not, its size and time. A file that is
// there but cannot be looked at counts as there; its reader then says why.
void LookAt(const char* path, PageFile* file) {
  file->path = path;
  file->present = PlatformFileFacts(path, &file->size, &file->mtime) != ENOENT;
}

// One warning line on standard error, and a note in the page.
void Warn(const char* path, const char* warning, const char* note) {
  PlatformPrintText(stderr, "%s: warning: %s: %s\n", kProgram, path, warning);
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

// Notes the counts whose histograms in the plot file are not the sweeps
// counted in the sample file (report/plotmatch.h); their panels show the
// plot file's heights.
void CheckHeights() {
  if (page.stats == nullptr) return;
  char differ[64];
  CountList(differ, sizeof differ, [](int32_t k) {
    return page.plot->firstrecord[k] >= 0 && page.stats->count[k].numsweeps > 0 &&
           !CountMatches(*page.plot, *page.stats, k);
  });
  if (std::strcmp(differ, "none") == 0) return;
  char note[kPageNoteCap];
  std::snprintf(note, sizeof note,
                "ParHistos.d does not match 1.Par: its histograms of k = %s are not the sweeps that 1.Par "
                "gives in their bins. Their panels show the plot file's heights.",
                differ);
  Warn(DataFolderPlot, "its heights differ from the sample file's sweeps; the page says so", note);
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
  CheckHeights();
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
  PendingFile pagefile{DataFolderPage, "the report"};
  if (!PendingMayReplace(pagefile, failure) || !PendingCreate(&pagefile, failure)) return false;
  const int writeerr = PageWrite(pagefile.stream, page);
  return PendingFinish(&pagefile, writeerr, failure);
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
  if (!page.plotfile.present && !(page.haskmax && page.kmax < 1))  // kmax 0 makes no plot file
    Warn(DataFolderPlot, "no such file; the page has no histograms",
         "No histograms: the plot file ParHistos.d is not in the data folder. Run parhistos50 or "
         "parhistos40 on the folder first.");
  CheckMatch();
  return WritePage(failure);
}

}  // namespace

int main(int argc, char** argv) {
  PlatformInit();
  PlatformArguments(&argc, &argv);
  if (IsInfoOption(argc, argv)) return PrintInfo(argv[1]);
  if (int status = TakeOptions(&argc, &argv)) return status;
  if (int status = BuildPaths(argc, argv)) return status;
  Failure failure;
  if (!Report(&failure)) return EndFailedRun(kProgram, failure);
  PlatformPrintText(stdout, "Report in file %s\n", DataFolderPage);
  FlushConsoleText(kProgram);  // the page is written; the console text is not the product
  return 0;
}
