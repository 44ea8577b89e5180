// Page writer: the single page's heading (the facts of the run, the
// notes, the navigation) and the order of its sections. Each section is
// written by a page*.cpp file of its own, on the pieces of drawing/frame.h;
// every byte goes through a Markup.
#include "drawing/page.h"

#include <cmath>
#include <cstring>

#include "drawing/frame.h"
#include "drawing/pagecounts.h"
#include "drawing/pagepanels.h"
#include "drawing/pagestats.h"
#include "numbers/mixturejson.h"
#include "numbers/pagetext.h"
#include "smallcharts/kcharts.h"

namespace {

/* === Heading === */

// A row of the facts table: its label, then the caller writes the value
// and ends it with EndFact.
void StartFact(Markup* m, const char* label) {
  // Labels are written raw, so they must be fixed strings; the value cell stays open until
  // EndFact.
  Put(m, "<tr><th scope=\"row\">");
  Put(m, label);
  Put(m, "</th><td>");
}

void EndFact(Markup* m) { Put(m, "</td></tr>\n"); }

// The path is escaped. A present file adds its size and UTC change time ("1 byte" only for a size
// of exactly 1); an absent one reads "not there".
void WriteFileFact(Markup* m, const char* label, const PageFile& file) {
  StartFact(m, label);
  PutText(m, file.path);
  if (file.present) {
    char date[kDateTextCap];
    TextUtc(file.mtime, date);
    Put(m, ": ");
    PutGrouped(m, file.size);
    Put(m, file.size == 1 ? " byte, changed " : " bytes, changed ");
    Put(m, date);
  } else {
    Put(m, ": not there");
  }
  EndFact(m);
}

// The plot file's bins and the counts it has records of.
void PutPlotFileBins(Markup* m, const Page& page) {
  // Dereferences page.plot, so callers reach it only after checking that a plot file with records
  // exists. The counts with records are joined by ", " through `sep`, which is empty before the
  // first.
  PutInt(m, PlotBins(*page.plot));
  Put(m, " bins each, for k = ");
  const char* sep = "";
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    if (!HasRecords(page, k)) continue;
    Put(m, sep);
    PutInt(m, k);
    sep = ", ";
  }
}

void WriteHistogramFact(Markup* m, const Page& page) {
  StartFact(m, "Histograms");
  // Bars made from the sample file's values come first and still name the plot file's own bins.
  // Without them the reasons are tried in order, so "kmax is 0" appears only when there is also no
  // plot file.
  if (ValueBars(page)) {
    PutInt(m, page.stats->options.numbars);
    Put(m, " bars per parameter, over its values in the sample file");
    // logslot is 1-based, with 0 for no --log, hence slotnames[s - 1].
    if (const int32_t s = page.stats->options.logslot; s > 0) {
      Put(m, ", slot ");
      PutInt(m, s);
      Put(m, " (");
      PutText(m, page.slotnames[s - 1]);
      Put(m, ") on a log axis by --log, its bars of equal width in the logarithm");
    }
    Put(m, "; the plot file&#8217;s own (--plot-bins): ");
    if (page.plot == nullptr) Put(m, "none, no plot file");
    else if (page.plot->numrecords == 0) Put(m, "none, no records");
    else PutPlotFileBins(m, page);
  } else if (page.plot == nullptr && NoCounts(page)) {
    Put(m, "none: kmax is 0");
  } else if (page.plot == nullptr) {
    Put(m, "none: no plot file");
  } else if (page.plot->numrecords == 0) {
    Put(m, "none: the plot file holds no records (no component count had sweeps)");
  } else {
    Put(m, "the plot file&#8217;s, ");
    PutPlotFileBins(m, page);
  }
  EndFact(m);
}

// With --relabel: the method, and for each count its passes and the share
// of its sweeps permuted.
void WriteRelabelFact(Markup* m, const SweepStats& stats) {
  PutRelabelOpening(m, ",");
  // Starts at k = 2 because a count of one component has only one labelling, so there is nothing
  // to permute; counts without sweeps are skipped.
  for (int32_t k = 2; k <= stats.numcounts; ++k)
    if (stats.count[k].numsweeps > 0) PutRelabelCount(m, k, stats.count[k].relabel, stats.count[k].numsweeps);
  Put(m, " the files keep the sample file&#8217;s labels");
}

// How the components of a sweep are labelled on the page.
void WriteOrderFact(Markup* m, const Page& page) {
  // Without sweep statistics the row is left out altogether. --relabel takes precedence over
  // --order-by, and an orderby of 0 means the labels as read.
  if (page.stats == nullptr) return;
  StartFact(m, "Components");
  const int32_t slot = page.stats->options.orderby;
  if (page.stats->options.relabel) {
    WriteRelabelFact(m, *page.stats);
  } else if (slot == 0) {
    Put(m, "labelled as in the sample file");
  } else {
    Put(m, "<b class=\"ordered\">relabelled in every sweep in ascending order of slot ");
    PutInt(m, slot);
    Put(m, " (");
    PutText(m, page.slotnames[slot - 1]);
    Put(m, ")</b>, by --order-by ");
    PutInt(m, slot);
    Put(m, ", for this page only; the files keep the sample file&#8217;s labels");
  }
  EndFact(m);
}

// The Init.d value comes first, the plot file's only where it differs or Init.d gave none. Values
// 5 and 5 give "5 (Init.d)"; 5 and 6 give "5 (Init.d); 6 (ParHistos.d)"; with neither, the cell is
// empty.
void WriteKmaxFact(Markup* m, const Page& page) {
  StartFact(m, "kmax");
  if (page.haskmax) {
    PutInt(m, page.kmax);
    Put(m, " (Init.d)");
  }
  if (page.plot != nullptr && (!page.haskmax || page.plot->kmax != page.kmax)) {
    if (page.haskmax) Put(m, "; ");
    PutInt(m, page.plot->kmax);
    Put(m, " (ParHistos.d)");
  }
  EndFact(m);
}

void WriteSweepsFact(Markup* m, const Page& page) {
  if (!page.counted) return;
  StartFact(m, "Sweeps");
  if (NoCounts(page)) {
    Put(m, "none: kmax is 0");
  } else {
    PutGrouped(m, TotalSweeps(page));
    Put(m, " of ");
    PutCountRange(m, ChartCounts(page));
  }
  EndFact(m);
}

// What --burn-in and --thin left out, where they were given.
void WriteCutFact(Markup* m, const Page& page) {
  if (page.stats == nullptr || !page.stats->cut) return;
  StartFact(m, "Left out");
  PutCut(m, page.stats->burnin, page.stats->records, page.stats->thin);
  Put(m, "; every number below is of the sweeps kept, and the trace of k shows the burn-in shaded");
  EndFact(m);
}

void WriteNav(Markup* m, const Page& page) {
  Put(m, "<p class=\"nav\">Sections:");
  // `sep` starts as a single space after "Sections:" and turns into a middle dot after the counts
  // link or the first count link.
  const char* sep = " ";
  if (page.counted) {
    Put(m, " <a href=\"#counts\">sweeps by component count</a>");
    sep = " \u00b7 ";
  }
  if (page.stats != nullptr && page.stats->series.evidence.given)
    Put(m, " \u00b7 <a href=\"#prior-k\">the posterior of k against its prior</a>");
  if (page.stats != nullptr) Put(m, " \u00b7 <a href=\"#checks\">the run&#8217;s checks</a>");
  if (page.stats != nullptr && page.stats->predictive.made)
    Put(m, " \u00b7 <a href=\"#predictive\">the predictive density</a>");
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    if (!HasHistograms(page, k) && !HasSummary(page, k)) continue;
    Put(m, sep);
    // Makes the same choice as PageWriteWith: a count with histograms gets its full section,
    // otherwise only its summary's, so the link goes to whichever is written.
    if (HasHistograms(page, k)) PutCountLink(m, k);
    else PutSummaryLink(m, k);
    sep = " \u00b7 ";
  }
  Put(m, "</p>\n");
}

// The facts' rows come in a fixed order, then the notes and the navigation, all inside the
// <header> that PageWriteWith opens.
void WriteHeading(Markup* m, const Page& page) {
  Put(m, "<h1>ParHistos report: ");
  PutText(m, page.folder);
  Put(m, "</h1>\n<table class=\"facts\">\n");
  StartFact(m, "Data folder");
  PutText(m, page.folder);
  EndFact(m);
  WriteFileFact(m, "Plot file", page.plotfile);
  WriteFileFact(m, "Init file", page.initfile);
  WriteFileFact(m, "Sample file", page.samplefile);
  WriteHistogramFact(m, page);
  WriteKmaxFact(m, page);
  WriteSweepsFact(m, page);
  WriteCutFact(m, page);
  WriteOrderFact(m, page);
  Put(m, "</table>\n");
  WriteNotes(m, page.notes);
  WriteNav(m, page);
}

}  // namespace

int PageWrite(FILE* stream, const Page& page) { return PageWriteWith(stream, page, nullptr); }

int PageWriteWith(FILE* stream, const Page& page, PageSection extra) {
  // MarkupEnd at the end returns the first write error met by any of the writes below.
  Markup markup{stream, 0, 0, {}};
  Markup* m = &markup;
  // The folder is the escaped name and ": ParHistos report" the raw title; this page adds no style
  // of its own.
  WritePageHead(m, page.folder, ": ParHistos report", "");
  Put(m, "<header id=\"top\">\n");
  WriteHeading(m, page);
  Put(m, "</header>\n");
  if (page.counted) WriteCounts(m, page);
  if (page.stats != nullptr && page.stats->series.evidence.given) {
    Put(m, "<section id=\"prior-k\">\n<h2>The posterior of k against its prior</h2>\n");
    WriteKEvidence(m, page.stats->series.evidence);
    Put(m, "</section>\n");
  }
  if (page.stats != nullptr) WriteRunChecks(m, page);
  // A null `extra`, as PageWrite passes, adds nothing.
  if (extra != nullptr) extra(m, page);
  // Each count gets at most one section, its histograms' in preference to its summary's.
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    if (HasHistograms(page, k)) WriteCountSection(m, page, k);
    else if (HasSummary(page, k)) WriteSummarySection(m, page, k);
  }
  WritePageFoot(m, page.version);
  return MarkupEnd(&markup);
}
