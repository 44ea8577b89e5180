// What a count's panels show, before any is drawn: the panels' geometry,
// which bars each draws (the values' or the plot file's record), how tall
// each slot's column is, and each panel's x range, decided here once for
// the panel and its slot's overlay.
#pragma once

#include <cstdint>

#include "drawing/axes.h"
#include "figures/page.h"

constexpr int kPanelW = 400;
constexpr int kHistH = 214;            // a panel without a trace, and an overlay
constexpr int kTracedH = 300;          // a panel with its trace
// A panel's histogram area; its data ranges are set per panel. Room on the
// left for the tick labels and the axis title, below for both as well.
constexpr Axes kPanelArea{62, 28, kPanelW - 10, kHistH - 44, 0, 1, 0, 1};
constexpr double kTickLabelY = kPanelArea.bottom + 16;  // baseline of the x tick labels
constexpr double kXTitleY = kHistH - 6;                 // baseline of the x axis title
// The trace strip under the histogram: sweeps across, values up.
constexpr Axes kTraceArea{62, kHistH + 14, kPanelW - 10, kTracedH - 18, 0, 1, 0, 1};
constexpr double kGutter = 16;  // room beside the bars for an overflow bar

// The column tops of count k: the tallest value each slot's column draws.
struct CountView {
  int32_t k;
  bool values;           // the values' bars (else the plot file's)
  const CountStats* stats;
  bool counted;          // plot file mode: its sweeps per bin match the sample file's
  double columntop[4];   // slot 1..3: the tallest bar drawn (sweeps, or a height)
};

// The plot file's record j of count k, with its non-empty bars.
struct RecordView {
  const PlotPoint* points;
  int32_t bins;
  int32_t first, last;  // the first and last non-empty bars; 0 when none is
};

// Parameter j's numbers of count k, or nullptr without the sample file's.
const ParamStats* ParamOf(const Page& page, int32_t k, int32_t j);

// Whether the parameter `p` is drawn as a constant (also one sweep).
bool IsConstant(const ParamStats* p);

// The plot file's record j of count k, with its non-empty bars.
RecordView RecordOf(const Page& page, int32_t k, int32_t j);

// The value drawn for bar b of a plot file record: its sweeps by the
// programs' rule where they match the plot file, else its height.
double PlotBarValue(const CountView& cv, const RecordView& v, int32_t j, int32_t b);

// The tallest bar of parameter j as drawn: its bars and overflow bars, or
// the plot file's bars.
double TallestOf(const Page& page, const CountView& cv, int32_t j);

// What count k's panels show and how tall each slot's column draws.
CountView ViewOfCount(const Page& page, int32_t k);

// Whether slot s's bars of the values are drawn on a log axis (--log).
bool LogAxis(const Page& page, const CountView& cv, int32_t s);

// Whether the panels' heights are sweeps (else plot file heights).
bool CountsSweeps(const CountView& cv);

// Widens [lo, hi] by `pad` on each side; a range of one value gets room
// around it; the ends stay finite.
void Pad(double pad, double* lo, double* hi);

// The vertical range of a column whose tallest value is `top`: 5% of room
// above it, where the doubles leave room; 0 to 1 for an empty column.
double ColumnHigh(double top, bool counts);

// The points of the plot file's record that a panel draws: those of the
// non-empty bars and the baseline points around them, or all without any.
void DrawnPoints(const RecordView& v, int32_t* from, int32_t* to);

// The value drawn for point i of the record: its bar's, or 0 for the first
// and last points, which lie on the baseline.
double PointValue(const CountView& cv, const RecordView& v, int32_t j, int32_t i);

// The margin on each side of an x range that spans `bars` bars: half a
// bar, and at least 2% of the range. Halves first, so the widest range of
// the doubles stays finite.
double Margin(double lo, double hi, int32_t bars);

// The x range of the drawn points of `v`, with its margin.
void RecordXRange(const RecordView& v, double* lo, double* hi);

// The x range of parameter j's data, decided here alone for its panel and
// for its slot's overlay: a constant's one value; else the span of its
// values' bars, or the drawn points of its plot file record with their
// margin.
void ParamXRange(const Page& page, const CountView& cv, int32_t j, double* lo, double* hi);

// Where the values' bars lie in a panel's plot area `frame` (its x range
// their span, from ParamXRange): inside a gutter on each side that has an
// overflow bar.
Axes BarsArea(const Axes& frame, const BarCounts& counts);
