// The sections of the report page, each in its own file, and the facts of
// a Page that several of them read. Used by the page writer alone.
#pragma once

#include <cstdint>

#include "drawing/axes.h"
#include "drawing/page.h"
#include "numbers/markup.h"

// Writes "1 component" or "1 to 5 components": the counts 1..n.
void PutCountRange(Markup* m, int32_t n);

// Writes an integer with its thousands marked: 12,345.
void PutGrouped(Markup* m, int64_t value);

// Writes the share of `part` in `whole` (numbers/pagetext.h), escaped.
void PutShare(Markup* m, int64_t part, int64_t whole);

// Writes `value` with `decimals` decimals (TextDecimals), an infinite one
// as "&#8734;".
void PutDecimals(Markup* m, double value, int decimals);

// Writes a Monte Carlo standard error in percentage points, "±6.3", two
// significant digits; an en dash for NaN (none).
void PutPointsError(Markup* m, double points);

// The notes at the top of a page, one paragraph each; nothing for nullptr.
void WriteNotes(Markup* m, const PageNotes* notes);

// The section of the sweeps by component count: the counts chart and table.
void WriteCounts(Markup* m, const Page& page);

// The section of count k (with histograms): its summary, notes and panels.
void WriteCountSection(Markup* m, const Page& page, int32_t k);

// ` href="#kK"`: the address of the section of count k.
void AttrCountHref(Markup* m, int32_t k);

// Writes the link to the section of count k: <a href="#kK">k = K</a>.
void PutCountLink(Markup* m, int32_t k);

// Opens a count's section and its heading: <section id="IDK"ATTRIBUTES>,
// then <h2>k = K component(s). EndCountHeading ends the heading with the
// link to the top of the page.
void StartCountHeading(Markup* m, const char* id, int32_t k, const char* attributes);
void EndCountHeading(Markup* m);

// Writes the link to the section of count k's summary alone (a count
// without histograms): <a href="#summary-kK">k = K</a>.
void PutSummaryLink(Markup* m, int32_t k);

// The section of the run's checks of the series of k (page.stats set): the
// trace, the running shares, the effective sample size and the halves.
void WriteRunChecks(Markup* m, const Page& page);

// The summary table of count k (page.stats set), with a line on how its
// numbers are computed and a link to its values as CSV; nothing when the
// count has no sweeps.
void WriteCountSummary(Markup* m, const Page& page, int32_t k);

// A section of its own, id "summary-kK", holding the summary table of count
// k (page.stats set, the count with sweeps), for a count without histograms.
void WriteSummarySection(Markup* m, const Page& page, int32_t k);

// The pair plots of component c of count k (ValueBars): one figure for each
// pair of its slots, a 2D histogram over the slots' own bars' ranges.
void WritePairPlots(Markup* m, const Page& page, int32_t k, int32_t c);

// How constant draws `s` are called: "one sweep", "constant", or
// "constant to rounding" where their values differ by less than
// kConstantRange (stats/summary.h).
const char* ConstantWord(const Summary& s);

// The text of the one value of constant draws `s` (a constant, or one
// sweep): its shortest text, or where its values lie a rounding apart
// (stats/summary.h), their mean to fifteen significant digits.
void ConstantText(const Summary& s, char* out);

// A constant parameter's panel body (or one sweep's) in the plot area `a`:
// "constant: v" and its sweeps, or "constant to rounding: v" and its
// values' range, in a tinted frame.
void DrawConstantPanel(Markup* m, const Axes& a, const Summary& s);

// The trace of parameter j of count k (page.stats set) in the strip `a` of
// a panel: its lowest and highest value in each bucket of sweeps, with the
// values' range beside it.
void DrawParamTrace(Markup* m, const Page& page, int32_t k, int32_t j, const Axes& a);

// The start of a page, through its <main>: the head with its title (`name`
// escaped, then `title` as it is) and the style every page shares, then
// the page's own `style`.
void WritePageHead(Markup* m, const char* name, const char* title, const char* style);

// The end of a page: its foot, naming the program's `version`.
void WritePageFoot(Markup* m, const char* version);

// The step line of `counts` over `bars`, each count times `scale`: from the
// baseline at the first edge along the tops of the bars back to the
// baseline at the last.
void PutBarPoints(Markup* m, const Axes& a, const Bars& bars, const BarCounts& counts, double scale);

// ` data-edges="e0 e1 ..."`: the bars' edges in full, for a reader of the
// page.
void AttrEdges(Markup* m, const Bars& bars);

// ` data-counts="c1 c2 ..." data-below="n" data-above="n"`: the bars'
// sweeps in full.
void AttrCounts(Markup* m, const Bars& bars, const BarCounts& counts);

// Opens one of several step lines drawn over each other, up to the start
// of its tooltip: <polyline class="CLS" KEY="VALUE" data-counts=...
// points="..."><title>, the points as PutBarPoints makes them.
void StartBarLine(Markup* m, const Axes& a, const Bars& bars, const BarCounts& counts, double scale,
                  const char* cls, const char* key, int32_t value);

// How a summary cell shows its number: seven significant digits, a whole
// number (an ESS), two significant digits (an MCSE) or three decimals (an
// R-hat; "&#8734;" for an infinite one).
enum class Shown { Seven, Whole, Two, Three };

// A summary table's cell holding `value` (pagestats.cpp): to read, as
// `shown` says; the exact value in data-v, `stat` in data-s. A missing
// value (NaN) reads as a dash; `mark` adds an asterisk and a tint.
void PutValueCell(Markup* m, const char* stat, double value, Shown shown = Shown::Seven, bool mark = false);

// The start of a summary table's row of parameter j of count k: the row
// with data-k and data-j, and its component and slot name cells.
void StartParamRow(Markup* m, const char* const* slotnames, int32_t k, int32_t j);

// A summary row's cells of `s` with its median and quantiles: mean, sd,
// median, 2.5%, 97.5%, min, max.
void PutSummaryCells(Markup* m, const Summary& s, double median, double q025, double q975);

// A panel's heading: "component c · slot s" at the left of the plot area
// `a`; starts the text at its right, which the caller writes and closes
// with CloseLine(m, "text").
void StartPanelTitle(Markup* m, const Axes& a, int32_t j);

// The path of a trace of k (class "ktrace") in the plot area `a`: sweep by
// sweep, or each bucket's first, lowest, highest and last k.
void DrawKTracePath(Markup* m, const TraceOf<uint8_t, kKTraceColumns>& t, const Axes& a);

// The class of component c's line in the overlays and their legend,
// "line c<c>": the page's style gives each component its colour.
constexpr int kLineClassCap = 24;
void LineClass(int32_t c, char* cls);
