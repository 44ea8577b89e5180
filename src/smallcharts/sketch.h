// Small charts (src/smallcharts), the report's room between the numbers
// and the drawing: the pictures and tables of what the run says about k
// beyond its shares and of how each parameter mixes, which both pages
// show: a parameter's autocorrelations drawn small beside its trace, the
// rank histograms of the chains, the posterior of k beside its prior with
// the table of Bayes factors (smallcharts/kcharts.h). Each draws finished
// figures (src/figures) through a Markup (numbers/markup.h) with its own
// small geometry, colours as SVG attributes, and never computes a
// statistic. Nothing here fails or allocates.
//
// This file: the sketches that sit inside another drawing's SVG.
#pragma once

#include <cstdint>

#include "numbers/markup.h"

// A rectangle of a drawing, in pixels.
struct Box {
  double left, top, right, bottom;
};

// The autocorrelations acf[1..lags) as bars from a zero line (one step path), on a
// vertical scale from -1 to 1, in `box`; its lag 1 and the lags drawn in
// a tooltip and a label under it. NaN lags are left out; where acf[1] is
// NaN, the box says "none".
void DrawAcf(Markup* m, const double* acf, int32_t lags, const Box& box);

// One chain's rank histogram: counts[0..bars) as bars from the box's
// bottom, on a scale to `top` sweeps, with the height every bar has when
// the chains mix (`flat` sweeps) dashed across, in `box`.
void DrawRankBars(Markup* m, const int32_t* counts, int32_t bars, double top, double flat, const Box& box);
