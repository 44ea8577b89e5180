// Under a count's panels: each parameter's trace and each component's pair
// plots of its slots.
#pragma once

#include <cstdint>

#include "drawing/axes.h"
#include "figures/page.h"
#include "numbers/markup.h"

// The trace of parameter j of count k (page.stats set) in the strip `a` of
// a panel: its lowest and highest value in each bucket of sweeps, with the
// values' range beside it.
void DrawParamTrace(Markup* m, const Page& page, int32_t k, int32_t j, const Axes& a);

// The pair plots of component c of count k (ValueBars): one figure for each
// pair of its slots, a 2D histogram over the slots' own bars' ranges.
void WritePairPlots(Markup* m, const Page& page, int32_t k, int32_t c);
