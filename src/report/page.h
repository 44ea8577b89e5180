// The report page: one HTML5 file that is also well-formed XML, with inline
// CSS and inline SVG, no script and nothing loaded from elsewhere. It shows
// a heading (the data folder, the files, the bars, kmax, the components'
// order), the counts chart (sweeps of each component count 1..min(kmax, 12)
// with the Monte Carlo error of each share, linked to the counts'
// sections), the run's own checks (the trace of k, running shares, the
// effective sample size of k, the halves compared) and, for every count k,
// its summary table (with bulk and tail ESS and the MCSE of each mean, and
// its values as CSV), what looks like label switching, one overlay per slot
// (k > 1) and 3k panels: one row per component, one column per parameter
// slot, each panel a histogram of the parameter's values as they are
// (stats/bins.h) with the values' trace beneath it, a tooltip (an SVG
// <title>) on every bar, and each component's pair plots of its slots. With
// --plot-bins, or without the sample file, the panels draw the plot file's
// own histograms instead, where the plot file puts them. A constant
// parameter's panel names its value.
//
// Size: about 4.2 MB for the benchmark run (234 panels, 33 overlays), most
// of it the bars' tooltips (about 130 bytes a bar), the traces (about 3.5 KB
// a panel) and the pair plots (at most 256 cells each); at 499 bars a
// parameter, about 20 MB.
// Writing: PageWrite writes to a stream the caller owns and closes, through
// a Markup (report/markup.h), and returns the first write error; it prints
// nothing. The sections are in pagecounts.cpp, pagestats.cpp,
// pagepanels.cpp and pagepairs.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/capacity.h"
#include "input/samplefile.h"
#include "platform/platform.h"
#include "report/plotread.h"
#include "report/sweepstats.h"

// An input file of the run as the heading shows it.
struct PageFile {
  const char* path = nullptr;
  bool present = false;  // false: the file is not there
  int64_t size = 0;      // bytes
  int64_t mtime = 0;     // last change, seconds since 1970-01-01 00:00 UTC
};

// The notes at the top of a page, on missing, mismatched or cut-off inputs,
// each plain text (the page escapes it), also the JSON's "warnings": at
// most 7 on one folder's page, one per chain on a comparison. A note may
// name a sample file by its path as given, so each has room for the
// longest path; a longer note is cut. About 64 KB (528 KB on Windows) of
// zeros: keep it static, where it takes no room in the program file.
constexpr int kPageNotes = 16;
constexpr int kPageNoteCap = kPlatformPathCap + 256;
static_assert(kPageNoteCap >= kSampleShortRecordCap, "a note holds the cut-off record's warning");
struct PageNotes {
  int count = 0;
  char text[kPageNotes][kPageNoteCap] = {};
};

// Everything the page shows.
struct Page {
  const char* folder = nullptr;  // the data folder as given
  const char* version = nullptr; // of the program, for the page's foot
  // Names of the parameter slots 1..3 at [0..2], for headings and axes.
  const char* slotnames[3] = {"first value", "second value", "third value"};
  PageFile initfile, samplefile, plotfile;
  const PlotData* plot = nullptr;  // nullptr: no plot file
  bool haskmax = false;            // Init.d was read
  int32_t kmax = 0;                // its kmax
  bool counted = false;            // numsweeps holds the sample file's counts
  int32_t numsweeps[kMaxComps + 1] = {};  // sweeps of count k at [k]; [0] unused
  const SweepStats* stats = nullptr;      // the sample file's numbers; nullptr: not read
  // Whether the plot file's histograms of count k are the sweeps that the
  // sample file puts in their bins (report/plotmatch.h), decided once.
  bool plotmatches[kMaxComps + 1] = {};
  bool plotbins = false;  // --plot-bins: the panels draw the plot file's histograms
  const PageNotes* notes = nullptr;  // shown prominently under the heading; nullptr: none
};

// Adds a note. Notes beyond kPageNotes are dropped.
void PageNote(PageNotes* notes, const char* text);

// Writes the whole page to `stream`. Returns the first write error's
// number (0: none); the stream's own error flag stays for the caller.
int PageWrite(FILE* stream, const Page& page);
