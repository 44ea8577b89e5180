// Whether the plot file's histograms are the sample file's: for a count k,
// every record's bars must be non-empty exactly where the sweeps counted by
// the programs' bin rule are, and its heights proportional to those counts.
// A height is a "%e" text of seven significant digits, so it carries a
// relative rounding error of at most 5e-7; two of them meet in a
// comparison, and kPlotMatchTolerance allows for both with room to spare.
//
// Nothing here fails or allocates.
#pragma once

#include <cstdint>

#include "figures/plotread.h"
#include "figures/sweepstats.h"

constexpr double kPlotMatchTolerance = 2e-6;  // relative, of a height

// Whether the `bins` bars of the record at `points` (2 x (bins + 1) points)
// hold heights proportional to `counts[1..bins]`: zero where the count is 0,
// and c_b / c_top = h_b / h_top within kPlotMatchTolerance, top being the
// tallest bar.
bool RecordMatches(const PlotPoint* points, int32_t bins, const int32_t* counts);

// Whether every record of count k in `plot` (which has records of k)
// matches the counts of `stats`: the same bin count, sweeps of k, and each
// record as RecordMatches says.
bool CountMatches(const PlotData& plot, const SweepStats& stats, int32_t k);
