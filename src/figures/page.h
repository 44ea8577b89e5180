// What a page shows, computed: the room below the drawing and the numbers
// out. It reads the runs (figures/plotread.h, the sample file's numbers in
// figures/sweepstats.h and figures/chains.h), checks them against each other
// (figures/plotmatch.h, figures/runread.h) and fills the structs here: what
// one folder's page (Page) and a comparison of chains (ChainsPage) show,
// their notes, and the facts about a Page that the drawing and the JSON
// both read. Nothing here writes a page or a byte of the outputs.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "figures/chains.h"
#include "figures/plotread.h"
#include "figures/sweepstats.h"
#include "input/samplefile.h"
#include "platform/platform.h"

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
  // sample file puts in their bins (figures/plotmatch.h), decided once.
  bool plotmatches[kMaxComps + 1] = {};
  bool plotbins = false;  // --plot-bins: the panels draw the plot file's histograms
  const PageNotes* notes = nullptr;  // shown prominently under the heading; nullptr: none
};

// Adds a note. Notes beyond kPageNotes are dropped.
void PageNote(PageNotes* notes, const char* text);

// Everything the comparison page shows.
struct ChainsPage {
  const char* version = nullptr;
  const char* slotnames[3] = {"first value", "second value", "third value"};
  int32_t kmax = 0;
  const char* folder[kMaxChains] = {};  // the chains' data folders as given
  const ChainsStats* stats = nullptr;
  const PageNotes* notes = nullptr;  // under the facts, and the JSON's "warnings"; nullptr: none
};

static_assert(kPageNotes >= kMaxChains, "a note for each chain's cut-off sample file");

/* === Facts about a Page === */

// Whether the plot file has records of count k.
bool HasRecords(const Page& page, int32_t k);

// Whether the panels draw the bars of the sample file's values (else the
// plot file's own histograms): the sample file was read and --plot-bins
// not given.
bool ValueBars(const Page& page);

// Whether count k has a section with histograms: with ValueBars, every
// count with sweeps; else every count with records.
bool HasHistograms(const Page& page, int32_t k);

// The counts the counts chart shows: 1..min(kmax, kMaxComps).
int32_t ChartCounts(const Page& page);

// Whether Init.d gives kmax 0: a run without component counts, whose
// sample file the programs do not read and whose plot file they never make.
bool NoCounts(const Page& page);

// The sweeps of the counts the chart shows.
int64_t TotalSweeps(const Page& page);

// Whether count k has sweeps whose summary the page shows (page.stats set).
bool HasSummary(const Page& page, int32_t k);
