// What a count's panels show; see drawing/panelview.h.
#include "drawing/panelview.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Parameter j's numbers of count k, or nullptr without the sample file's.
const ParamStats* ParamOf(const Page& page, int32_t k, int32_t j) {
  return page.stats != nullptr && HasSummary(page, k) ? &page.stats->count[k].param[j] : nullptr;
}

// Whether the parameter `p` is drawn as a constant (also one sweep).
bool IsConstant(const ParamStats* p) { return p != nullptr && (p->summary.constant || p->summary.n == 1); }

RecordView RecordOf(const Page& page, int32_t k, int32_t j) {
  RecordView v{page.plot->points[page.plot->firstrecord[k] + j - 1], PlotBins(*page.plot), 0, 0};
  for (int32_t b = 1; b <= v.bins; ++b) {
    if (!(v.points[2 * b - 1].y > 0)) continue;
    if (v.first == 0) v.first = b;
    v.last = b;
  }
  return v;
}

// The value drawn for bar b of a plot file record: its sweeps by the
// programs' rule where they match the plot file, else its height.
double PlotBarValue(const CountView& cv, const RecordView& v, int32_t j, int32_t b) {
  return cv.counted ? cv.stats->param[j].plotbins[b] : v.points[2 * b - 1].y;
}

// The tallest bar of parameter j as drawn: its bars and overflow bars, or
// the plot file's bars.
double TallestOf(const Page& page, const CountView& cv, int32_t j) {
  double top = 0;
  if (cv.values) {
    const ParamStats& p = cv.stats->param[j];
    for (int32_t b = 0; b < p.bars.count; ++b) top = std::max<double>(top, p.counts.bar[b]);
    return std::max<double>(top, std::max(p.counts.below, p.counts.above));
  }
  const RecordView v = RecordOf(page, cv.k, j);
  for (int32_t b = 1; b <= v.bins; ++b) top = std::max(top, PlotBarValue(cv, v, j, b));
  return top;
}

// What count k's panels show and how tall each slot's column draws.
CountView ViewOfCount(const Page& page, int32_t k) {
  CountView cv{k, ValueBars(page), HasSummary(page, k) ? &page.stats->count[k] : nullptr, false, {}};
  cv.counted = !cv.values && cv.stats != nullptr && page.plotmatches[k];
  for (int32_t j = 1; j <= 3 * k; ++j)
    if (!IsConstant(ParamOf(page, k, j)))  // a constant's bar is not drawn
      cv.columntop[SlotOf(j)] = std::max(cv.columntop[SlotOf(j)], TallestOf(page, cv, j));
  return cv;
}

bool LogAxis(const Page& page, const CountView& cv, int32_t s) {
  return cv.values && page.stats != nullptr && page.stats->options.logslot == s;
}

// Whether the panels' heights are sweeps (else plot file heights).
bool CountsSweeps(const CountView& cv) { return cv.values || cv.counted; }

/* === Ranges === */

// Widens [lo, hi] by `pad` on each side; a range of one value gets room
// around it; the ends stay finite.
void Pad(double pad, double* lo, double* hi) {
  const double a = *lo, b = *hi;
  if (!(pad > 0.0)) pad = a != 0.0 ? std::fabs(a) * 0.01 : 0.5;
  *lo = a - pad;
  *hi = b + pad;
  if (*lo == a) *lo = a - std::fabs(a) * 0.01;  // pad lost in a large magnitude
  if (*hi == b) *hi = b + std::fabs(b) * 0.01;
  if (!std::isfinite(*lo)) *lo = -DBL_MAX;  // at the ends of the doubles
  if (!std::isfinite(*hi)) *hi = DBL_MAX;
}

// The vertical range of a column whose tallest value is `top`: 5% of room
// above it, where the doubles leave room; 0 to 1 for an empty column.
double ColumnHigh(double top, bool counts) {
  if (!(top > 0)) return 1.0;
  if (counts) return std::ceil(top * 1.05);
  return top * 1.05 < DBL_MAX ? top * 1.05 : top;
}

// The points of the plot file's record that a panel draws: those of the
// non-empty bars and the baseline points around them, or all without any.
void DrawnPoints(const RecordView& v, int32_t* from, int32_t* to) {
  *from = v.first == 0 ? 0 : 2 * v.first - 2;
  *to = v.first == 0 ? 2 * v.bins + 1 : 2 * v.last + 1;
}

// The value drawn for point i of the record: its bar's, or 0 for the first
// and last points, which lie on the baseline.
double PointValue(const CountView& cv, const RecordView& v, int32_t j, int32_t i) {
  if (i == 0 || i == 2 * v.bins + 1) return 0.0;
  return PlotBarValue(cv, v, j, (i + 1) / 2);
}

// The margin on each side of an x range that spans `bars` bars: half a
// bar, and at least 2% of the range. Halves first, so the widest range of
// the doubles stays finite.
double Margin(double lo, double hi, int32_t bars) {
  const double span = hi / 2 - lo / 2;
  const double half = span / bars;
  return half > span * 0.04 ? half : span * 0.04;
}

// The x range of the drawn points of `v`, with its margin.
void RecordXRange(const RecordView& v, double* lo, double* hi) {
  int32_t from = 0, to = 0;
  DrawnPoints(v, &from, &to);
  *lo = DBL_MAX;
  *hi = -DBL_MAX;
  for (int32_t i = from; i <= to; ++i) {
    *lo = std::min(*lo, v.points[i].x);
    *hi = std::max(*hi, v.points[i].x);
  }
  Pad(Margin(*lo, *hi, v.first == 0 ? v.bins : v.last - v.first + 1), lo, hi);
}

// The x range of parameter j's data, decided here alone for its panel and
// for its slot's overlay: a constant's one value; else the span of its
// values' bars, or the drawn points of its plot file record with their
// margin.
void ParamXRange(const Page& page, const CountView& cv, int32_t j, double* lo, double* hi) {
  const ParamStats* p = ParamOf(page, cv.k, j);
  if (IsConstant(p)) {
    *lo = *hi = p->summary.min;
  } else if (cv.values) {
    *lo = p->bars.edge[0];
    *hi = p->bars.edge[p->bars.count];
  } else {
    RecordXRange(RecordOf(page, cv.k, j), lo, hi);
  }
}

// Where the values' bars lie in a panel's plot area `frame` (its x range
// their span, from ParamXRange): inside a gutter on each side that has an
// overflow bar.
Axes BarsArea(const Axes& frame, const BarCounts& counts) {
  Axes a = frame;
  if (counts.below > 0) a.left += kGutter;
  if (counts.above > 0) a.right -= kGutter;
  return a;
}
