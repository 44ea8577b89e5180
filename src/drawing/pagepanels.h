// The single page's section of one component count: its panels,
// overlays, legend and notes.
#pragma once

#include <cstdint>

#include "drawing/axes.h"
#include "figures/page.h"
#include "numbers/markup.h"

// The section of count k (with histograms): its summary, notes and panels.
void WriteCountSection(Markup* m, const Page& page, int32_t k);

// A panel's heading: "component c · slot s" at the left of the plot area
// `a`; starts the text at its right, which the caller writes and closes
// with CloseLine(m, "text").
void StartPanelTitle(Markup* m, const Axes& a, int32_t j);
