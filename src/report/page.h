// The report page: one HTML5 file that is also well-formed XML, with inline
// CSS and inline SVG, no script and nothing loaded from elsewhere. It shows
// a heading (the data folder, the files, the bin count, kmax), the counts
// chart (sweeps of each component count 1..min(kmax, 12), with links to the
// counts' sections), the run's own checks and, for every count k, its
// summary table and, with records, one overlay per slot (k > 1) above 3k
// panels: one row per component, one column per parameter slot, each panel
// the record's filled step polyline over its non-empty bars, in sweeps per
// bin where the sample file's counts match the plot file (else its
// heights), one vertical scale per column, a tooltip (an SVG <title>) on
// every drawn bar; a constant parameter's panel names its value.
//
// Size: about 150 bytes of tooltip per drawn bar; the benchmark run's plot
// file of every count 1..12 (234 panels, 33 overlays) gives about 2.8 MB,
// and at the reader's most, 499 bins all drawn, about 22.5 MB.
// Writing: PageWrite writes to a stream the caller owns and closes, through
// a Markup (report/markup.h), and returns the first write error; it prints
// nothing. The sections are in pagecounts.cpp, pagestats.cpp and
// pagepanels.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/capacity.h"
#include "report/plotread.h"
#include "report/sweepstats.h"

// An input file of the run as the heading shows it.
struct PageFile {
  const char* path = nullptr;
  bool present = false;  // false: the file is not there
  int64_t size = 0;      // bytes
  int64_t mtime = 0;     // last change, seconds since 1970-01-01 00:00 UTC
};

constexpr int kPageNotes = 8;       // notes on missing or mismatched inputs
constexpr int kPageNoteCap = 256;   // notes name files, not the folder, so
                                    // they stay short; a longer one is cut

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
  int numnotes = 0;
  char notes[kPageNotes][kPageNoteCap] = {};
};

// Adds a note, shown prominently under the heading (plain text; the page
// escapes it). Notes beyond kPageNotes are dropped.
void PageNote(Page* page, const char* text);

// Writes the whole page to `stream`. Returns the first write error's
// number (0: none); the stream's own error flag stays for the caller.
int PageWrite(FILE* stream, const Page& page);
