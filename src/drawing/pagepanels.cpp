// The page's section of one component count k: its summary table, what
// looks like label switching, one overlay panel per parameter slot (every
// component on the slot's common axis, one colour each, a legend above
// them), then for each component a row of three panels (one per slot) and
// a row of its pair plots.
//
// A panel shows either the bars of the parameter's values as they are
// (stats/bins.h: equal-width bars over its own range, far values in an
// overflow bar on their side, every bar's range and sweeps in its tooltip)
// or, with --plot-bins or without the sample file, the plot file's own
// histogram where the plot file puts it (its bar 1 also holding the values
// left of it); beneath either, with the sample file, the values' trace. A
// constant parameter's panel says so in place of a histogram. The panels of
// a column share one vertical scale.
#include "drawing/pagepanels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "drawing/axes.h"
#include "drawing/barlines.h"
#include "drawing/constant.h"
#include "drawing/countnotes.h"
#include "drawing/frame.h"
#include "drawing/pagepairs.h"
#include "drawing/pagestats.h"
#include "drawing/panelview.h"
#include "numbers/pagetext.h"

namespace {

/* === Pieces of a panel === */

const char* YTitle(const CountView& cv) {
  if (cv.values) return "sweeps per bar";
  return cv.counted ? "sweeps per bin" : "height in the plot file";
}

// The titles of both axes: the slot's name under, the values' meaning left.
void DrawAxisTitles(Markup* m, const Axes& a, const char* xtitle, const char* ytitle) {
  DrawText(m, "axis", "middle", (a.left + a.right) / 2, kXTitleY, xtitle);
  DrawYTitle(m, a, "axis", 13, ytitle);
}

// "(42.1% of the tallest)": a bar's share of its column's tallest drawn bar.
void PutShareOfTallest(Markup* m, double value, double tallest) {
  if (!(tallest > 0)) return;
  char text[kNumberTextCap];
  TextFixed(value / tallest * 100, 1, text);
  Put(m, " (");
  Put(m, text);
  Put(m, "% of the tallest)");
}

// An invisible rectangle over the plot's height from x0 to x1 (at least 2
// pixels wide, to point at), holding a tooltip the caller writes and closes;
// within the group of a drawing's tooltips (class "h", which gives their
// height and look).
void StartTipRect(Markup* m, double x0, double x1) {
  if (x1 - x0 < 2) {
    x0 = (x0 + x1) / 2 - 1;
    x1 = x0 + 2;
  }
  Tag(m, "rect");
  AttrPx(m, "x", x0);
  AttrPx(m, "width", x1 - x0);
  Put(m, "><title>");
}

void EndTipRect(Markup* m) { Put(m, "</title></rect>\n"); }

// The panel's heading: component and slot, and j at the right.
void DrawPanelTitle(Markup* m, const Axes& a, int32_t j) {
  StartPanelTitle(m, a, j);
  Put(m, "j = ");
  PutInt(m, j);
  CloseLine(m, "text");
}

/* === The values' bars === */

// The tooltip of bar b: its range, [lo, hi) or the last [lo, hi], its
// sweeps and its share of the column's tallest bar: about 55 bytes.
void WriteBarTip(Markup* m, const Axes& a, const Bars& bars, const BarCounts& counts, int32_t b, double tallest) {
  StartTipRect(m, MapX(a, bars.edge[b]), MapX(a, bars.edge[b + 1]));
  Put(m, "[");
  PutExact(m, bars.edge[b]);
  Put(m, ", ");
  PutExact(m, bars.edge[b + 1]);
  Put(m, b + 1 == bars.count ? "]: " : "): ");
  PutSweeps(m, counts.bar[b]);
  PutShareOfTallest(m, counts.bar[b], tallest);
  EndTipRect(m);
}

// The overflow bar of the `count` values beyond one end of the bars, from
// the values' extreme to the bars' edge, [min, edge) below or (edge, max]
// above, drawn in the gutter between x0 and x1 and labelled with its count.
void DrawOverflow(Markup* m, const Axes& a, double x0, double x1, int32_t count, bool below, double lo, double hi) {
  if (count == 0) return;
  // The gutter tinted over the plot's height, so that even one sweep's bar
  // (at least 2 pixels high) is seen.
  Tag(m, "rect");
  Attr(m, "class", "gutter");
  AttrPx(m, "x", x0 - 2);
  AttrPx(m, "y", a.top);
  AttrPx(m, "width", x1 - x0 + 4);
  AttrPx(m, "height", a.bottom - a.top);
  EndEmpty(m);
  const double top = std::min(std::max(MapY(a, count), a.top), a.bottom - 2);
  Tag(m, "rect");
  Attr(m, "class", "over");
  AttrPx(m, "x", x0);
  AttrPx(m, "y", top);
  AttrPx(m, "width", x1 - x0);
  AttrPx(m, "height", a.bottom - top);
  Put(m, "><title>");
  PutSweeps(m, count);
  Put(m, below ? " below the bars: [" : " above the bars: (");
  PutExact(m, lo);
  Put(m, ", ");
  PutExact(m, hi);
  Put(m, below ? ")</title></rect>\n" : "]</title></rect>\n");
  char text[kNumberTextCap];
  TextGrouped(count, text);
  DrawText(m, "overlabel", "middle", (x0 + x1) / 2, top - 3, text);
}

// The bars of one parameter's values, with their overflow bars in gutters
// beside them, the axes, and a tooltip on every bar.
void DrawValueBars(Markup* m, const Page& page, const CountView& cv, int32_t j, const Axes& frame) {
  const ParamStats& p = cv.stats->param[j];
  const Axes a = BarsArea(frame, p.counts);
  DrawYAxis(m, frame, true);
  Put(m, "<polyline class=\"hist\" points=\"");
  PutBarPoints(m, a, p.bars, p.counts, 1);
  Put(m, "\"");
  EndEmpty(m);
  DrawOverflow(m, frame, frame.left + 2, a.left - 4, p.counts.below, true, p.summary.min, a.xlo);
  DrawOverflow(m, frame, a.right + 4, frame.right - 2, p.counts.above, false, a.xhi, p.summary.max);
  DrawXAxis(m, a, kPanelW, kTickLabelY);
  DrawAxisTitles(m, frame, page.slotnames[SlotOf(j) - 1], YTitle(cv));
  Put(m, "<g class=\"h\">\n");
  for (int32_t b = 0; b < p.bars.count; ++b) WriteBarTip(m, a, p.bars, p.counts, b, cv.columntop[SlotOf(j)]);
  Put(m, "</g>\n");
}

/* === The plot file's bars === */

void PutRecordPoints(Markup* m, const Axes& a, const CountView& cv, const RecordView& v, int32_t j) {
  int32_t from = 0, to = 0;
  DrawnPoints(v, &from, &to);
  for (int32_t i = from; i <= to; ++i) {
    if (i > from) Put(m, " ");
    PutPx(m, MapX(a, v.points[i].x));
    Put(m, ",");
    PutPx(m, MapY(a, PointValue(cv, v, j, i)));
  }
}

// ` data-points="from to"`: which of the record's points are drawn; and
// with sweeps per bin, ` data-counts="c1 c2 ..."`.
void AttrRecord(Markup* m, const CountView& cv, const RecordView& v, int32_t j) {
  int32_t from = 0, to = 0;
  DrawnPoints(v, &from, &to);
  Put(m, " data-points=\"");
  PutInt(m, from);
  Put(m, " ");
  PutInt(m, to);
  Put(m, "\"");
  if (!cv.counted) return;
  Put(m, " data-counts=\"");
  for (int32_t b = 1; b <= v.bins; ++b) {
    if (b > 1) Put(m, " ");
    PutInt(m, cv.stats->param[j].plotbins[b]);
  }
  Put(m, "\"");
}

// The tooltip of the plot file's bar b: its x range in the file, its sweeps
// where counted, its height, its share of the column's tallest drawn bar;
// bar 1 also holds the values from the parameter's minimum up to it.
void WritePlotBarTip(Markup* m, const Axes& a, const CountView& cv, const RecordView& v, int32_t j, int32_t b) {
  const PlotPoint& from = v.points[2 * b - 1];
  StartTipRect(m, MapX(a, from.x), MapX(a, v.points[2 * b].x));
  Put(m, "bar ");
  PutInt(m, b);
  Put(m, ": x ");
  PutNumber(m, from.x);
  Put(m, " to ");
  PutNumber(m, v.points[2 * b].x);
  if (b == 1) Put(m, " and the values left of it");
  if (cv.counted) {
    Put(m, ", ");
    PutSweeps(m, cv.stats->param[j].plotbins[b]);
  }
  Put(m, ", height ");
  PutNumber(m, from.y);
  PutShareOfTallest(m, PlotBarValue(cv, v, j, b), cv.columntop[SlotOf(j)]);
  EndTipRect(m);
}

void DrawPlotBars(Markup* m, const Page& page, const CountView& cv, int32_t j, const Axes& a) {
  const RecordView v = RecordOf(page, cv.k, j);
  DrawYAxis(m, a, cv.counted);
  Put(m, "<polyline class=\"hist\"");
  AttrRecord(m, cv, v, j);
  Put(m, " points=\"");
  PutRecordPoints(m, a, cv, v, j);
  Put(m, "\"");
  EndEmpty(m);
  DrawXAxis(m, a, kPanelW, kTickLabelY);
  DrawAxisTitles(m, a, page.slotnames[SlotOf(j) - 1], YTitle(cv));
  const int32_t first = v.first == 0 ? 1 : v.first, last = v.first == 0 ? v.bins : v.last;
  Put(m, "<g class=\"h\">\n");
  for (int32_t b = first; b <= last; ++b) WritePlotBarTip(m, a, cv, v, j, b);
  Put(m, "</g>\n");
}

/* === Panels === */

// The panel of parameter j of count k. Its data attributes give the mapping
// from data to pixels of its bars: data-plot (left top right bottom),
// data-x, data-y; and the bars themselves; a constant parameter's gives
// data-constant, its value.
void WritePanel(Markup* m, const Page& page, const CountView& cv, int32_t j) {
  const ParamStats* p = ParamOf(page, cv.k, j);
  Axes a = kPanelArea;
  a.yhi = ColumnHigh(cv.columntop[SlotOf(j)], CountsSweeps(cv));
  ParamXRange(page, cv, j, &a.xlo, &a.xhi);
  a.xlog = !IsConstant(p) && LogAxis(page, cv, SlotOf(j));
  Put(m, "<figure>\n");
  OpenSvg(m, "panel", kPanelW, p != nullptr ? kTracedH : kHistH);
  AttrInt(m, "data-k", cv.k);
  AttrInt(m, "data-j", j);
  if (IsConstant(p)) {
    char value[kNumberTextCap];
    ConstantText(p->summary, value);
    Attr(m, "data-constant", value);
  } else {
    const Axes bars = cv.values ? BarsArea(a, p->counts) : a;  // as the bars are mapped
    AttrArea(m, "data-plot", bars);
    AttrRange(m, "data-x", a.xlo, a.xhi);
    AttrLogX(m, a);
    AttrRange(m, "data-y", a.ylo, a.yhi);
    if (cv.values) {
      AttrEdges(m, p->bars);
      AttrCounts(m, p->bars, p->counts);
    }
  }
  Put(m, ">\n<title>k = ");
  PutInt(m, cv.k);
  Put(m, ", component ");
  PutInt(m, (j - 1) / 3 + 1);
  Put(m, ", ");
  PutText(m, page.slotnames[SlotOf(j) - 1]);
  Put(m, " (parameter j = ");
  PutInt(m, j);
  Put(m, ")</title>\n");
  DrawPanelTitle(m, a, j);
  if (IsConstant(p)) DrawConstantPanel(m, a, p->summary);
  else if (cv.values) DrawValueBars(m, page, cv, j, a);
  else DrawPlotBars(m, page, cv, j, a);
  if (p != nullptr) DrawParamTrace(m, page, cv.k, j, kTraceArea);
  Put(m, "</svg>\n</figure>\n");
}

void WriteConstantLine(Markup* m, const Axes& a, const char* cls, int32_t j, const Summary& s) {
  const double x = MapX(a, s.min);
  Tag(m, "line");
  Attr(m, "class", cls);
  Attr(m, "stroke-dasharray", "4 3");
  AttrInt(m, "data-j", j);
  AttrPx(m, "x1", x);
  AttrPx(m, "y1", a.top);
  AttrPx(m, "x2", x);
  AttrPx(m, "y2", a.bottom);
  EndTag(m);
  Put(m, "<title>component ");
  PutInt(m, (j - 1) / 3 + 1);
  Put(m, ": ");
  Put(m, ConstantWord(s));
  Put(m, " ");
  char text[kNumberTextCap];
  ConstantText(s, text);
  Put(m, text);
  Close(m, "title");
  CloseLine(m, "line");
}

// Component c's line in the values' overlay of its slot, with its sweeps
// beyond the slot's common range in its tooltip.
void WriteOverlayBars(Markup* m, const Axes& a, const SlotOverlay& o, int32_t j, const char* cls) {
  const int32_t c = (j - 1) / 3 + 1;
  StartBarLine(m, a, o.bars, o.counts[c], 1, cls, "data-j", j);
  Put(m, "component ");
  PutInt(m, c);
  if (o.counts[c].below + o.counts[c].above > 0) {
    Put(m, ": ");
    PutSweeps(m, o.counts[c].below + o.counts[c].above);
    Put(m, " beyond the bars");
  }
  Close(m, "title");
  CloseLine(m, "polyline");
}

void WriteOverlayRecord(Markup* m, const Page& page, const Axes& a, const CountView& cv, int32_t j, const char* cls) {
  const RecordView v = RecordOf(page, cv.k, j);
  Tag(m, "polyline");
  Attr(m, "class", cls);
  AttrInt(m, "data-j", j);
  AttrRecord(m, cv, v, j);
  Put(m, " points=\"");
  PutRecordPoints(m, a, cv, v, j);
  Put(m, "\"><title>component ");
  PutInt(m, (j - 1) / 3 + 1);
  Close(m, "title");
  CloseLine(m, "polyline");
}

// The x range of slot s's overlay: the slot's common bars in the values'
// mode; else every record's drawn points and every constant's value.
void OverlayRange(const Page& page, const CountView& cv, int32_t s, Axes* a) {
  if (cv.values) {
    const Bars& bars = cv.stats->overlay[s].bars;
    a->xlo = bars.count > 0 ? bars.edge[0] : cv.stats->param[s].summary.min;
    a->xhi = bars.count > 0 ? bars.edge[bars.count] : a->xlo;
    if (bars.count == 0) Pad(0, &a->xlo, &a->xhi);
    return;
  }
  a->xlo = DBL_MAX;
  a->xhi = -DBL_MAX;
  for (int32_t j = s; j <= 3 * cv.k; j += 3) {
    double lo = 0, hi = 0;
    ParamXRange(page, cv, j, &lo, &hi);
    a->xlo = std::min(a->xlo, lo);
    a->xhi = std::max(a->xhi, hi);
  }
  if (a->xlo == a->xhi) Pad(0, &a->xlo, &a->xhi);
}

// The overlay panel of slot s: every component's step line on one x axis,
// a constant component as a dashed line at its value. Data attributes as a
// panel's, data-s for the slot; each line has data-j. Its own vertical
// scale: the tallest bar of any component.
void WriteOverlay(Markup* m, const Page& page, const CountView& cv, int32_t s) {
  Axes a = kPanelArea;
  OverlayRange(page, cv, s, &a);
  a.xlog = LogAxis(page, cv, s) && cv.stats->overlay[s].bars.count > 0;
  double top = cv.columntop[s];
  if (cv.values)
    for (int32_t c = 1; c <= cv.k; ++c)
      for (int32_t b = 0; b < cv.stats->overlay[s].bars.count; ++b)
        top = std::max<double>(top, cv.stats->overlay[s].counts[c].bar[b]);
  a.yhi = ColumnHigh(top, CountsSweeps(cv));
  Put(m, "<figure>\n");
  OpenSvg(m, "overlay", kPanelW, kHistH);
  AttrInt(m, "data-k", cv.k);
  AttrInt(m, "data-s", s);
  AttrArea(m, "data-plot", a);
  AttrRange(m, "data-x", a.xlo, a.xhi);
  AttrLogX(m, a);
  AttrRange(m, "data-y", a.ylo, a.yhi);
  if (cv.values && cv.stats->overlay[s].bars.count > 0) AttrEdges(m, cv.stats->overlay[s].bars);
  Put(m, ">\n<title>k = ");
  PutInt(m, cv.k);
  Put(m, ": every component's ");
  PutText(m, page.slotnames[s - 1]);
  Put(m, "</title>\n");
  StartText(m, "title", nullptr, a.left, a.top - 10);
  Put(m, "all components \u00b7 slot ");
  PutInt(m, s);
  CloseLine(m, "text");
  DrawYAxis(m, a, CountsSweeps(cv));
  for (int32_t c = 1; c <= cv.k; ++c) {
    const int32_t j = 3 * (c - 1) + s;
    char cls[kLineClassCap];
    LineClass(c, cls);
    const ParamStats* p = ParamOf(page, cv.k, j);
    if (IsConstant(p)) WriteConstantLine(m, a, cls, j, p->summary);
    else if (cv.values) WriteOverlayBars(m, a, cv.stats->overlay[s], j, cls);
    else WriteOverlayRecord(m, page, a, cv, j, cls);
  }
  DrawXAxis(m, a, kPanelW, kTickLabelY);
  DrawAxisTitles(m, a, page.slotnames[s - 1], YTitle(cv));
  Put(m, "</svg>\n</figure>\n");
}

}  // namespace

void StartPanelTitle(Markup* m, const Axes& a, int32_t j) {
  StartText(m, "title", nullptr, a.left, a.top - 10);
  Put(m, "component ");
  PutInt(m, (j - 1) / 3 + 1);
  Put(m, " \u00b7 slot ");
  PutInt(m, SlotOf(j));
  CloseLine(m, "text");
  StartText(m, "sub", "end", a.right, a.top - 10);
}

void WriteCountSection(Markup* m, const Page& page, int32_t k) {
  const CountView cv = ViewOfCount(page, k);
  StartCountHeading(m, "k", k, cv.values ? " data-bars=\"values\"" : " data-bars=\"plot\"");
  if (page.counted && k <= ChartCounts(page)) {
    Put(m, ": ");
    PutSweeps(m, page.numsweeps[k]);
    Put(m, ", ");
    PutShare(m, page.numsweeps[k], TotalSweeps(page));
    Put(m, " of the run");
  }
  EndCountHeading(m);
  WriteCountSummary(m, page, k);
  if (cv.stats != nullptr) WriteSwitched(m, page, *cv.stats);
  WriteScaleNote(m, page, cv);
  if (k > 1) WriteLegend(m, page, k);
  Put(m, "<div class=\"slots\">\n");
  for (int32_t s = 1; s <= 3; ++s) {
    Put(m, "<div class=\"head\">slot ");
    PutInt(m, s);
    Put(m, ": ");
    PutText(m, page.slotnames[s - 1]);
    Put(m, "</div>");
  }
  Put(m, "\n");
  if (k > 1)
    for (int32_t s = 1; s <= 3; ++s) WriteOverlay(m, page, cv, s);
  for (int32_t c = 1; c <= k; ++c) {
    for (int32_t s = 1; s <= 3; ++s) WritePanel(m, page, cv, 3 * (c - 1) + s);
    if (cv.values) WritePairPlots(m, page, k, c);
  }
  Put(m, "</div>\n</section>\n");
}
