// parhistos-report: the program's wiring: its options and paths, then the
// rooms below it: the run read (figures/runread.h), the page drawn
// (drawing/page.h, comparison/chainspage.h), its numbers written
// (numbers/json.h), each output committed as the programs' plot file is.
//
// It draws a data folder's results as one page to open in a
// web browser: the histograms of the sample file 1.Par's values, the Monte
// Carlo error of every number, the run's own checks and the number of
// sweeps of each component count, read with the programs' own readers (and
// with --plot-bins the plot file ParHistos.d's own histograms), and writes
// every number of the page as JSON beside it.
//
// Usage: parhistos-report [OPTIONS] DATAFOLDER | -h | --help | --version
//        parhistos-report [OPTIONS] [-o PAGE] RUN1 RUN2 ...
// Options, before or after the folders:
//   --names FIRST,SECOND,THIRD  the three parameter slots' names for the
//     page's axes and headings; without it "first value", "second value",
//     "third value";
//   --bins N       bars per histogram, 1..499 (default: the plot file's bin
//     count, or 50 without one);
//   --order-by SLOT  relabel the components of every sweep in ascending
//     order of slot SLOT (1, 2, 3 or its name), for the report only;
//   --log SLOT     draw slot SLOT's bars on a log axis (its values positive);
//   --plot-bins    draw the plot file's own histograms instead (one folder);
//   --prior-k SPEC  the prior on k (uniform, poisson:LAMBDA or P1,...,Pkmax)
//     for each count's Bayes factor (models/kevidence.h);
//   --burn-in N|P%, --thin T  leave sweeps out, as the programs do
//     (input/samplecut.h), for the single page and each chain;
//   --mixture ROLES  the slots' roles in a normal mixture (weight, mean,
//     variance or sd): the page adds the posterior predictive density;
//   --relabel      relabel every count's sweeps by whole components;
//   -o PAGE        the comparison page's path (two or more folders).
// Reads DATAFOLDER/ParHistos.d, DATAFOLDER/Init.d and DATAFOLDER/1.Par and
// writes DATAFOLDER/ParHistos.html and DATAFOLDER/ParHistos.json, nothing
// else. The folder name may be as long as the platform's path limit allows
// with the page's temporary name added (platform/cmdline.h); the path
// buffers are sized for that.
//
// With two or more folders, the chains of one model (figures/chains.h),
// reads each one's Init.d and 1.Par and writes the comparison page PAGE
// (default ParHistos-chains.html in the working folder) and its numbers
// beside it (PAGE with .json for .html), the same safe way; never anything
// in a chain's folder, under a run's file name, or over a file that it did
// not write (report/ownfiles.h).
//
// Failures: one line on standard error, exit status 2 for a bad command line
// and 1 for anything else. A missing plot file or sample file leaves its part
// out of the page, with a note there and a warning line, as does a cut-off
// last record of the sample file (the same text on both, and in the JSON's
// "warnings"); with neither part,
// or with a malformed file, nothing is written. The page and the JSON are
// written under temporary names of this run's own and moved into place by
// one rename each once complete; a failed or interrupted run removes them
// and leaves earlier ones as they were.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/failure.h"
#include "common/runfiles.h"
#include "common/version.h"
#include "comparison/chainspage.h"
#include "drawing/page.h"
#include "figures/chains.h"
#include "figures/logbars.h"
#include "models/kevidence.h"
#include "models/mixture.h"
#include "figures/plotread.h"
#include "figures/runread.h"
#include "figures/sweepstats.h"
#include "input/initfile.h"
#include "input/samplecut.h"
#include "input/samplefile.h"
#include "mixture/predictivepage.h"
#include "numbers/json.h"
#include "platform/cmdline.h"
#include "platform/pending.h"
#include "platform/platform.h"
#include "report/ownfiles.h"
#include "report/usage.h"

namespace {

constexpr const char* kProgram = kReportProgram;

// The data folder's name and the paths inside it.
char DataFileName[kFolderPathCap];
char DataFolderInit[kFolderPathCap];
char DataFolder1Par[kFolderPathCap];
char DataFolderPlot[kFolderPathCap];
char DataFolderPage[kFolderPathCap];
char DataFolderJson[kFolderPathCap];
const FolderFile kFolderFiles[] = {{DataFolderInit, kInitSuffix},
                                   {DataFolder1Par, kSampleSuffix},
                                   {DataFolderPlot, kPlotSuffix},
                                   {DataFolderPage, "/ParHistos.html"},
                                   {DataFolderJson, "/ParHistos.json"}};

PlotData plotdata;      // 3.7 MB, static: see figures/plotread.h
constinit SweepStats sweepstats;  // about 9 MB, static: see figures/sweepstats.h
constinit Page page;
PageNotes notes;  // of the one page this run writes, either kind

// Names of the three parameter slots, from --names: 1..kSlotNameMax bytes
// each (the page's headings and axis titles have room for that).
constexpr int kSlotNameMax = 40;
char SlotNames[3][kSlotNameMax + 1];  // + 1: the terminator
const char kNamesUsage[] =
    "--names takes three names separated by commas, each of 1 to 40 bytes, as in "
    "--names weight,mean,variance";
static_assert(kSlotNameMax == 40, "kNamesUsage states the limit");

// Without --bins: the plot file's bin count, or kReportBins (figures/runread.h).
const char kBinsUsage[] = "--bins takes a number of bars from 1 to 499";
static_assert(kBarsMax == 499 && kBarsMax < kFreqBins, "kBinsUsage states the limit");

// The command line's options and its data folders.
struct Options {
  const char* folder = nullptr;
  int32_t numfolders = 0;
  const char* folders[kMaxChains] = {};
  const char* pagepath = nullptr;  // -o
  int32_t bins = 0;  // 0: as the plot file has them
  const char* orderby = nullptr;
  const char* logslot = nullptr;  // --log
  bool plotbins = false;
  const PriorSpec* prior = nullptr;  // --prior-k
  bool names = false;
  bool relabel = false;
  MixtureRoles mixture;  // weight 0: no --mixture
};
Options options;
PriorSpec priorspec;  // --prior-k's, about 32 KB
SampleCut cut;                 // --burn-in and --thin
char cutproblem[kCutTextCap];  // a cut that keeps no sweep of a run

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

// A whole number of 1..most written in digits alone, into *value.
bool ReadCount(const char* text, int32_t most, int32_t* value) {
  int64_t v = 0;
  if (*text == '\0') return false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || v > most) return false;
    v = v * 10 + (*c - '0');
  }
  if (v < 1 || v > most) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// The slot that --order-by names: its number, or its name from --names.
int32_t OrderSlot(const char* text) {
  int32_t slot = 0;
  if (ReadCount(text, 3, &slot)) return slot;
  for (int s = 0; s < 3; ++s)
    if (std::strcmp(text, page.slotnames[s]) == 0) return s + 1;
  return 0;
}

// Takes the command line's options, wherever they stand, and its data
// folder. Returns 0 or an exit status.
int TakeOptions(int argc, char** argv) {
  int folders = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool valued = std::strcmp(arg, "--names") == 0 || std::strcmp(arg, "--bins") == 0 ||
                        std::strcmp(arg, "--order-by") == 0 || std::strcmp(arg, "--log") == 0 ||
                        std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--prior-k") == 0 ||
                        std::strcmp(arg, "--mixture") == 0;
    if (valued && i + 1 == argc) {
      char problem[64];
      std::snprintf(problem, sizeof problem, "%s needs a value", arg);
      return UsageError(kProgram, std::strcmp(arg, "--names") == 0     ? kNamesUsage
                                  : std::strcmp(arg, "--mixture") == 0 ? kMixtureUsage
                                                                       : problem,
                        kReportUsage);
    }
    if (std::strcmp(arg, "--names") == 0) {
      if (!ReadSlotNames(argv[++i])) return UsageError(kProgram, kNamesUsage, kReportUsage);
      for (int s = 0; s < 3; ++s) page.slotnames[s] = SlotNames[s];
      options.names = true;
    } else if (std::strcmp(arg, "--mixture") == 0) {
      if (!ReadMixtureRoles(argv[++i], &options.mixture)) return UsageError(kProgram, kMixtureUsage, kReportUsage);
      for (int s = 0; s < 3; ++s) page.slotnames[s] = RoleName(options.mixture, s + 1);
    } else if (std::strcmp(arg, "--relabel") == 0) {
      options.relabel = true;
    } else if (std::strcmp(arg, "--bins") == 0) {
      if (!ReadCount(argv[++i], kBarsMax, &options.bins)) return UsageError(kProgram, kBinsUsage, kReportUsage);
    } else if (std::strcmp(arg, "--order-by") == 0) {
      options.orderby = argv[++i];
    } else if (std::strcmp(arg, "--log") == 0) {
      options.logslot = argv[++i];
    } else if (std::strcmp(arg, "--prior-k") == 0) {
      if (const char* problem = PriorSpecRead(argv[++i], &priorspec)) return UsageError(kProgram, problem, nullptr);
      options.prior = &priorspec;
    } else if (IsCutOption(arg)) {
      char problem[kCutTextCap];
      if (!SampleCutTake(arg, i + 1 < argc ? argv[++i] : nullptr, &cut, problem))
        return UsageError(kProgram, problem, nullptr);
    } else if (std::strcmp(arg, "--plot-bins") == 0) {
      options.plotbins = true;
    } else if (std::strcmp(arg, "-o") == 0) {
      options.pagepath = argv[++i];
    } else if (arg[0] == '-' && arg[1] == '-') {
      char problem[kPlatformTextCap / 2];
      std::snprintf(problem, sizeof problem, "unknown option %.200s", arg);
      return UsageError(kProgram, problem, kReportUsage);
    } else {
      if (folders == kMaxChains) return UsageError(kProgram, "at most 16 data folders at a time", kReportUsage);
      options.folder = arg;
      options.folders[folders++] = arg;
    }
  }
  static_assert(kMaxChains == 16, "the message states the limit");
  options.numfolders = folders;
  if (folders == 1 && options.pagepath != nullptr)
    return UsageError(kProgram, "-o names the comparison page of two or more data folders; one folder's page "
                      "goes into its folder", kReportUsage);
  if (folders > 1 && options.plotbins)
    return UsageError(kProgram, "--plot-bins draws one run's plot file; the comparison of several draws their "
                      "values", kReportUsage);
  if (options.plotbins && options.bins > 0)
    return UsageError(kProgram, "--bins and --plot-bins exclude each other: the plot file has its own bins", kReportUsage);
  if (options.plotbins && options.orderby != nullptr)
    return UsageError(kProgram, "--order-by and --plot-bins exclude each other: the plot file keeps the sample "
                      "file's labels", kReportUsage);
  if (const char* problem = MixtureOptionsProblem(options.mixture.weight > 0, options.relabel, options.names,
                                                  options.orderby != nullptr, options.plotbins))
    return UsageError(kProgram, problem, kReportUsage);
  if (options.orderby != nullptr && OrderSlot(options.orderby) == 0)
    return UsageError(kProgram, "--order-by takes a slot: 1, 2, 3 or a name given with --names", kReportUsage);
  if (options.logslot != nullptr)
    if (const char* why = LogOptionProblem(OrderSlot(options.logslot), options.plotbins))
      return UsageError(kProgram, why, kReportUsage);
  return 0;
}

// Builds the paths of the data folder. Returns 0 or an exit status.
int BuildPaths(const char* program0) {
  char* argv[] = {const_cast<char*>(program0), const_cast<char*>(options.folder)};
  return TakeDataFolder(kProgram, options.folder != nullptr ? 2 : 1, argv, DataFileName, kFolderFiles,
                        std::size(kFolderFiles), kReportUsage);
}

// Writes a page and its JSON under their temporary names by `writepage` and
// `writejson` (each returns its first write error), checks both, and only
// then moves them into place, the page first: a failed write or close
// changes nothing. Where the JSON cannot follow the page, the earlier JSON,
// which the new page contradicts, is removed, and the failure says so.
bool WriteResults(PendingFile pagefile, PendingFile jsonfile, int (*writepage)(FILE*), int (*writejson)(FILE*),
                  Failure* failure) {
  if (!PendingMayReplace(pagefile, failure) || !PendingMayReplace(jsonfile, failure) ||
      !PendingCreate(&pagefile, failure) || !PendingCreate(&jsonfile, failure))
    return false;
  const int pageerr = writepage(pagefile.stream);
  const int jsonerr = writejson(jsonfile.stream);
  if (!PendingClose(&pagefile, pageerr, failure) || !PendingClose(&jsonfile, jsonerr, failure) ||
      !PendingCommit(&pagefile, failure))
    return false;
  if (PendingCommit(&jsonfile, failure)) return true;
  const int err = PendingRemoveTarget(jsonfile);
  failure->note = err == 0 || err == ENOENT ? "the new page is in place; the earlier numbers, which it contradicts, "
                                               "were removed"
                                             : "the new page is in place; the earlier numbers, which it contradicts, "
                                               "could not be removed either";
  return false;
}

bool WritePage(Failure* failure) {
  return WriteResults({DataFolderPage, "the report"}, {DataFolderJson, "the report's numbers"},
                      [](FILE* stream) {
                        return PageWriteWith(stream, page, options.mixture.weight > 0 ? WritePredictiveSection : nullptr);
                      },
                      [](FILE* stream) { return JsonWrite(stream, page); }, failure);
}

// With --prior-k: whether its weights fit the run's kmax. Returns 0 or
// the exit status of a bad command line.
int PriorFits(int32_t kmax) {
  if (options.prior == nullptr) return 0;
  const char* problem = PriorSpecFits(*options.prior, kmax);
  return problem != nullptr ? UsageError(kProgram, problem, nullptr) : 0;
}

// With --prior-k, whether its weights fit the folder's kmax, where its
// Init.d tells it (else the run's reading says what is wrong). Returns 0
// or an exit status.
int PriorFitsFolder() {
  int32_t kmax = 0;
  Failure unread;
  return options.prior != nullptr && ReadInitFile(DataFolderInit, &kmax, &unread) ? PriorFits(kmax) : 0;
}

// Reads what is there, notes what is not, and writes the page.
bool Report(Failure* failure) {
  page.folder = DataFileName;
  page.version = kVersion;
  page.notes = &notes;
  const RunFiles files{DataFileName, DataFolderInit, DataFolder1Par, DataFolderPlot};
  const RunReading how{kProgram, options.bins, options.orderby != nullptr ? OrderSlot(options.orderby) : 0,
                       options.logslot != nullptr ? OrderSlot(options.logslot) : 0, options.prior,
                       cut.given ? &cut : nullptr, cutproblem, options.relabel, options.mixture};
  return ReadRun(files, how, &page, &plotdata, &sweepstats, &notes, failure) && WritePage(failure);
}

/* === Several folders: the chains compared === */

char ChainName[kMaxChains][kFolderPathCap];
char ChainInit[kMaxChains][kFolderPathCap];
char Chain1Par[kMaxChains][kFolderPathCap];
char ChainsPagePath[kFolderPathCap];
char ChainsJsonPath[kFolderPathCap];
const char kChainsPage[] = "ParHistos-chains.html";
constinit ChainsStats chainsstats;  // zero until used; about 1 MB touched for four chains: see figures/chains.h
ChainsPage chainspage;

FileIdentity ChainId[kMaxChains];  // each chain's folder; volume and index 0 where it cannot be told

// The page's path and its JSON's, from -o or the default; the JSON's is
// the page's with .json for a final .html, or .json added. Neither may be
// a run's file, lie in a chain's folder or replace a file of another's.
int ChainsOutputPaths() {
  const char* target = options.pagepath != nullptr ? options.pagepath : kChainsPage;
  const size_t len = std::strlen(target);
  if (len == 0) return UsageError(kProgram, "-o needs a page's path", kReportUsage);
  if (len + 5 > static_cast<size_t>(kPendingTargetMax))  // + 5: ".json"
    return UsageError(kProgram, "the page's path is too long", kReportUsage);
  std::strcpy(ChainsPagePath, target);
  const bool html = len >= 5 && std::strcmp(target + len - 5, ".html") == 0;
  std::snprintf(ChainsJsonPath, sizeof ChainsJsonPath, "%.*s.json", static_cast<int>(html ? len - 5 : len), target);
  for (const char* path : {ChainsPagePath, ChainsJsonPath})
    if (const char* why = OutputRefusal(path, ChainId, options.numfolders)) return UsageError(kProgram, why, nullptr);
  return 0;
}

// The paths of every chain's files, each folder checked as one folder is,
// and no folder given twice, however spelt.
int ChainsPaths(const char* program0) {
  for (int32_t c = 0; c < options.numfolders; ++c) {
    const FolderFile files[] = {{ChainInit[c], kInitSuffix}, {Chain1Par[c], kSampleSuffix}};
    char* argv[] = {const_cast<char*>(program0), const_cast<char*>(options.folders[c])};
    if (int status = TakeDataFolder(kProgram, 2, argv, ChainName[c], files, std::size(files), kReportUsage)) return status;
    if (PlatformFileIdentity(options.folders[c], &ChainId[c]) != 0) continue;  // its reading says why
    for (int32_t d = 0; d < c; ++d) {
      if (!(ChainId[d] == ChainId[c])) continue;
      char problem[kPlatformTextCap / 2];
      std::snprintf(problem, sizeof problem, "the same data folder twice: %.200s", options.folders[c]);
      return UsageError(kProgram, problem, kReportUsage);
    }
  }
  return ChainsOutputPaths();
}

int chainsusage = 0;  // the exit status of a --prior-k that does not fit the chains' kmax

bool ChainsReport(Failure* failure) {
  const char* inits[kMaxChains];
  for (int32_t c = 0; c < options.numfolders; ++c) inits[c] = ChainInit[c];
  const char* paths[kMaxChains];
  for (int32_t c = 0; c < options.numfolders; ++c) {
    paths[c] = Chain1Par[c];
    chainspage.folder[c] = ChainName[c];
  }
  if (!ChainsKmax(inits, paths, options.numfolders, &chainspage.kmax, failure)) return false;
  if ((chainsusage = PriorFits(chainspage.kmax)) != 0) return false;
  StatsOptions how;
  how.numbars = options.bins > 0 ? options.bins : kReportBins;
  how.orderby = options.orderby != nullptr ? OrderSlot(options.orderby) : 0;
  how.logslot = options.logslot != nullptr ? OrderSlot(options.logslot) : 0;
  how.prior = options.prior;
  how.relabel = options.relabel;
  how.mixture = options.mixture;
  ShortRecord shortrecord[kMaxChains];
  if (!ChainsRead(paths, options.numfolders, chainspage.kmax, how, &chainsstats, shortrecord, failure,
                  cut.given ? &cut : nullptr, cutproblem))
    return false;
  for (int32_t c = 0; c < options.numfolders; ++c)
    if (shortrecord[c].seen) WarnShortRecord(kProgram, Chain1Par[c], shortrecord[c], &notes);
  for (int32_t c = 0; c < options.numfolders; ++c)
    WarnWeightSums(kProgram, Chain1Par[c], chainsstats.predictive.offsweeps[c], chainsstats.predictive.worstsum[c],
                   chainsstats.predictive.worstsweep[c], &notes);
  chainspage.version = kVersion;
  for (int s = 0; s < 3; ++s) chainspage.slotnames[s] = page.slotnames[s];
  chainspage.stats = &chainsstats;
  chainspage.notes = &notes;
  return WriteResults({ChainsPagePath, "the comparison"}, {ChainsJsonPath, "the comparison's numbers"},
                      [](FILE* stream) {
                        return ChainsPageWriteWith(stream, chainspage,
                                                   options.mixture.weight > 0 ? WriteChainsPredictiveSection : nullptr);
                      },
                      [](FILE* stream) { return ChainsJsonWrite(stream, chainspage); }, failure);
}

// Ends a failed run: exit status 2 for values that the command line's --log
// cannot draw, and for a cut that keeps no sweep of a run, as for a bad
// command line; else the failed run's.
int EndReport(const Failure& failure) {
  if (cutproblem[0] != '\0') return UsageError(kProgram, cutproblem, nullptr);
  const int status = EndFailedRun(kProgram, failure);
  return IsNonPositiveFailure(failure) ? 2 : status;
}

}  // namespace

int main(int argc, char** argv) {
  PlatformInit();
  PlatformArguments(&argc, &argv);
  if (IsInfoOption(argc, argv)) return ReportPrintInfo(argv[1]);
  if (int status = TakeOptions(argc, argv)) return status;
  if (options.numfolders > 1) {
    if (int status = ChainsPaths(argv[0])) return status;
    Failure failure;
    if (!ChainsReport(&failure)) return chainsusage != 0 ? chainsusage : EndReport(failure);
    PlatformPrintText(stdout, "Comparison in file %s\nNumbers in file %s\n", ChainsPagePath, ChainsJsonPath);
    FlushConsoleText(kProgram);
    return 0;
  }
  if (int status = BuildPaths(argv[0])) return status;
  if (int status = PriorFitsFolder()) return status;
  page.plotbins = options.plotbins;
  Failure failure;
  if (!Report(&failure)) return EndReport(failure);
  PlatformPrintText(stdout, "Report in file %s\nNumbers in file %s\n", DataFolderPage, DataFolderJson);
  FlushConsoleText(kProgram);  // the page is written; the console text is not the product
  return 0;
}
