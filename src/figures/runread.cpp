// A data folder's run read and checked for its page; see figures/runread.h.
#include "figures/runread.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "figures/plotmatch.h"
#include "input/initfile.h"
#include "platform/platform.h"

namespace {

// Looks at an input file: there or not, its size and time. A file that is
// there but cannot be looked at counts as there; its reader then says why.
void LookAt(const char* path, PageFile* file) {
  file->path = path;
  file->present = PlatformFileFacts(path, &file->size, &file->mtime) != ENOENT;
}

// One warning line on standard error, and a note in the page.
void Warn(const RunReading& how, const char* path, const char* warning, const char* note, PageNotes* notes) {
  PlatformPrintText(stderr, "%s: warning: %s: %s\n", how.program, path, warning);
  PageNote(notes, note);
}

// The sweeps of each count, from Init.d and 1.Par, when both are there.
bool CountSweeps(const RunFiles& files, const RunReading& how, Page& page, SweepStats* stats, PageNotes* notes,
                 Failure* failure) {
  if (!page.initfile.present) {
    Warn(how, files.init, "no such file; the page has no sweep counts",
         "No sweep counts: Init.d, which gives kmax, is not in the data folder.", notes);
    return true;
  }
  if (!ReadInitFile(files.init, &page.kmax, failure)) return false;
  page.haskmax = true;
  if (!page.samplefile.present) {
    Warn(how, files.sample, "no such file; the page has no sweep counts",
         "No sweep counts: the sample file 1.Par is not in the data folder.", notes);
    return true;
  }
  page.counted = true;
  if (page.kmax < 1) return true;  // no count: the programs do not read the sample file either
  ShortRecord shortrecord;
  const int32_t numbins = page.plot != nullptr && PlotBins(*page.plot) > 0 ? PlotBins(*page.plot) : kReportBins;
  StatsOptions options;
  options.numbars = how.bins > 0 ? how.bins : numbins;
  options.orderby = how.orderby;
  options.logslot = how.logslot;
  options.prior = how.prior;
  options.relabel = how.relabel;
  options.mixture = how.mixture;
  if (!SweepStatsRead(files.sample, page.kmax, numbins, options, stats, &shortrecord, failure, how.cut,
                      how.cutproblem))
    return false;
  if (shortrecord.seen) WarnShortRecord(how.program, files.sample, shortrecord, notes);
  const Predictive& p = stats->predictive;
  WarnWeightSums(how.program, files.sample, p.offsweeps, p.worstsum, p.worstsweep, notes);
  for (int32_t k = 1; k <= kMaxComps; ++k) page.numsweeps[k] = stats->count[k].numsweeps;
  page.stats = stats;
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
// counted in the sample file (figures/plotmatch.h); their panels show the
// plot file's heights.
void CheckHeights(const RunFiles& files, const RunReading& how, Page& page, PageNotes* notes) {
  if (page.stats == nullptr) return;
  for (int32_t k = 1; k <= kMaxComps; ++k)
    page.plotmatches[k] = page.plot->firstrecord[k] >= 0 && CountMatches(*page.plot, *page.stats, k);
  char differ[64];
  CountList(differ, sizeof differ, [&](int32_t k) {
    return page.plot->firstrecord[k] >= 0 && page.stats->count[k].numsweeps > 0 && !page.plotmatches[k];
  });
  if (std::strcmp(differ, "none") == 0) return;
  char note[kPageNoteCap];
  if (page.stats->cut)  // most likely made from every sweep
    std::snprintf(note, sizeof note,
                  "ParHistos.d was made from other sweeps than this page counts: its histograms of k = %s are "
                  "not those of the sweeps left by --burn-in and --thin. Run parhistos50 or parhistos40 with "
                  "the same options to compare like with like.",
                  differ);
  else
    std::snprintf(note, sizeof note,
                  "ParHistos.d does not match 1.Par: its histograms of k = %s are not the sweeps that 1.Par "
                  "gives in their bins. With --plot-bins, their panels show the plot file's heights.",
                  differ);
  Warn(how, files.plot, "its heights differ from the sample file's sweeps; the page says so", note, notes);
}

// Notes where the plot file and the sample file do not tell of the same run.
void CheckMatch(const RunFiles& files, const RunReading& how, Page& page, PageNotes* notes) {
  if (page.plot == nullptr || !page.haskmax) return;
  char note[kPageNoteCap];
  if (page.plot->kmax != page.kmax) {
    std::snprintf(note, sizeof note, "ParHistos.d gives kmax %ld, Init.d %ld: the plot file may be from another run.",
                  static_cast<long>(page.plot->kmax), static_cast<long>(page.kmax));
    Warn(how, files.plot, "its kmax differs from Init.d's; the page says so", note, notes);
  }
  if (!page.counted) return;
  CheckHeights(files, how, page, notes);
  bool same = true;
  for (int32_t k = 1; k <= kMaxComps; ++k) same = same && (page.numsweeps[k] > 0) == (page.plot->firstrecord[k] >= 0);
  if (same) return;
  char swept[64], drawn[64];
  CountList(swept, sizeof swept, [&](int32_t k) { return page.numsweeps[k] > 0; });
  CountList(drawn, sizeof drawn, [&](int32_t k) { return page.plot->firstrecord[k] >= 0; });
  std::snprintf(note, sizeof note,
                "ParHistos.d does not match 1.Par: the sample file has sweeps of k = %s, the plot file "
                "histograms of k = %s. The plot file may be from another run.",
                swept, drawn);
  Warn(how, files.plot, "its counts differ from the sample file's; the page says so", note, notes);
}

}  // namespace

bool ReadRun(const RunFiles& files, const RunReading& how, Page* pagep, PlotData* plot, SweepStats* stats,
             PageNotes* notes, Failure* failure) {
  Page& page = *pagep;
  LookAt(files.plot, &page.plotfile);
  LookAt(files.init, &page.initfile);
  LookAt(files.sample, &page.samplefile);
  if (!page.plotfile.present && !(page.initfile.present && page.samplefile.present)) {
    *failure = FileFailure(files.folder, "nothing to report: neither ParHistos.d nor both of Init.d and 1.Par are there", 0);
    return false;
  }
  if (page.plotfile.present) {
    if (!PlotRead(files.plot, plot, failure)) return false;
    page.plot = plot;
  }
  if (!CountSweeps(files, how, page, stats, notes, failure)) return false;
  // Without the plot file the values' bars stand in, unless its own
  // histograms are asked for or there is no sample file; kmax 0 makes none.
  const bool plotneeded = page.stats == nullptr || page.plotbins;
  if (!page.plotfile.present && plotneeded && !(page.haskmax && page.kmax < 1))
    Warn(how, files.plot, "no such file; the page has no histograms",
         "No histograms: the plot file ParHistos.d is not in the data folder. Run parhistos50 or "
         "parhistos40 on the folder first.",
         notes);
  CheckMatch(files, how, page, notes);
  return true;
}

bool ChainsKmax(const char* const* inits, const char* const* samples, int32_t numchains, int32_t* kmax,
                Failure* failure) {
  static char differ[kPlatformTextCap];
  for (int32_t c = 0; c < numchains; ++c) {
    int64_t size = 0, mtime = 0;
    for (const char* path : {inits[c], samples[c]}) {
      const int err = PlatformFileFacts(path, &size, &mtime);
      if (err != 0) {
        *failure = FileFailure(path, "every chain needs its Init.d and 1.Par", err);
        return false;
      }
    }
  }
  int32_t first = 0;
  for (int32_t c = 0; c < numchains; ++c) {
    int32_t own = 0;
    if (!ReadInitFile(inits[c], &own, failure)) return false;
    if (c == 0) first = own;
    if (own == first) continue;
    std::snprintf(differ, sizeof differ, "kmax %ld differs from %ld in %.200s: the chains must be runs of one model",
                  static_cast<long>(own), static_cast<long>(first), inits[0]);
    *failure = FileFailure(inits[c], differ, 0);
    return false;
  }
  if (first < 1) {
    *failure = FileFailure(inits[0], "kmax is 0: the chains have no component counts to compare", 0);
    return false;
  }
  *kmax = first;
  return true;
}

void WarnShortRecord(const char* program, const char* path, const ShortRecord& shortrecord, PageNotes* notes) {
  char text[kSampleShortRecordCap];
  SampleWarnShortRecord(program, path, shortrecord);
  SampleShortRecordText(path, shortrecord, text, sizeof text);
  PageNote(notes, text);
}

void WarnWeightSums(const char* program, const char* path, int64_t sweeps, double worstsum, int64_t worstsweep,
                    PageNotes* notes) {
  if (sweeps == 0) return;
  char sum[32] = {};
  std::to_chars(sum, sum + sizeof sum - 1, worstsum);  // shortest exact text, whatever the locale
  char note[kPageNoteCap];
  std::snprintf(note, sizeof note,
                "The weights of %lld sweeps of %s sum to other than 1 by more than 1e-6, the farthest to %s (sweep "
                "%lld); the predictive density divides each sweep's weights by their sum.",
                static_cast<long long>(sweeps), path, sum, static_cast<long long>(worstsweep));
  PlatformPrintText(stderr, "%s: warning: %s\n", program, note + 4);
  PageNote(notes, note);
}
