// Bars drawn as step lines over each other (the overlays of a count's
// components, the chains' histograms of a parameter) and the bars' data
// attributes for a reader of the page: the generic pieces under every
// histogram that is not drawn as boxes.
#pragma once

#include <cstdint>

#include "drawing/axes.h"
#include "numbers/markup.h"
#include "stats/bins.h"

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

// The class of component c's line in the overlays and their legend,
// "line c<c>": the page's style gives each component its colour.
constexpr int kLineClassCap = 24;
void LineClass(int32_t c, char* cls);
