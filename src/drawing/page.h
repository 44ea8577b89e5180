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
// a Markup (numbers/markup.h), and returns the first write error; it prints
// nothing. The sections are drawing/pagecounts.h's, drawing/pagestats.h's,
// drawing/pagepanels.h's and drawing/pagepairs.h's.
#pragma once

#include <cstdio>

#include "figures/page.h"
#include "numbers/markup.h"

// A section that a room above the drawing writes into the page after the
// run's checks (the mixture's, src/mixture), or nullptr for none.
using PageSection = void (*)(Markup* m, const Page& page);

// Writes the whole page to `stream`. Returns the first write error's
// number (0: none); the stream's own error flag stays for the caller.
int PageWrite(FILE* stream, const Page& page);

// PageWrite with the section `extra` after the run's checks.
int PageWriteWith(FILE* stream, const Page& page, PageSection extra);
