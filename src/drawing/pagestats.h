// The single page's numbers of the series of k and of each count: the
// run's checks (the trace of k, running shares, effective sample size,
// halves) and each count's summary table with its CSV link.
#pragma once

#include <cstdint>

#include "drawing/axes.h"
#include "figures/page.h"
#include "numbers/markup.h"

// The section of the run's checks of the series of k (page.stats set): the
// trace, the running shares, the effective sample size and the halves.
void WriteRunChecks(Markup* m, const Page& page);

// The path of a trace of k (class "ktrace") in the plot area `a`: sweep by
// sweep, or each bucket's first, lowest, highest and last k.
void DrawKTracePath(Markup* m, const TraceOf<uint8_t, kKTraceColumns>& t, const Axes& a);

// The summary table of count k (page.stats set), with a line on how its
// numbers are computed and a link to its values as CSV; nothing when the
// count has no sweeps.
void WriteCountSummary(Markup* m, const Page& page, int32_t k);

// A section of its own, id "summary-kK", holding the summary table of count
// k (page.stats set, the count with sweeps), for a count without histograms.
void WriteSummarySection(Markup* m, const Page& page, int32_t k);

// Writes the link to the section of count k's summary alone (a count
// without histograms): <a href="#summary-kK">k = K</a>.
void PutSummaryLink(Markup* m, int32_t k);
