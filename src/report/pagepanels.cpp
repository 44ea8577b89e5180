// The page's section of one component count k: 3k histogram panels, one row
// per component, one column per parameter slot, each panel the plot file's
// record as a filled step polyline on its own x range, one vertical scale
// per column, and a tooltip (an SVG <title>) on every bar.
#include <cfloat>
#include <cmath>

#include "report/axes.h"
#include "report/pageparts.h"
#include "report/pagetext.h"

namespace {

constexpr int kPanelW = 400, kPanelH = 200;
// A panel's plot area; its data ranges are set per panel.
constexpr Axes kPanelArea{50, 28, kPanelW - 10, kPanelH - 30, 0, 1, 0, 1};

// The tallest height among the records of slot s (1..3) of count k.
double SlotTop(const PlotData& plot, int32_t k, int32_t s) {
  double top = 0.0;
  for (int32_t c = 1; c <= k; ++c) {
    const PlotPoint* points = plot.points[plot.firstrecord[k] + 3 * (c - 1) + s - 1];
    for (int32_t i = 0; i < plot.numpoints; ++i)
      if (points[i].y > top) top = points[i].y;
  }
  return top;
}

// The x range a record's panel shows: its points' range with 2% to spare
// on each side; a range of one value gets room around it.
void PanelRange(const PlotPoint* points, int32_t numpoints, double* lo, double* hi) {
  double a = points[0].x, b = points[0].x;
  for (int32_t i = 1; i < numpoints; ++i) {
    if (points[i].x < a) a = points[i].x;
    if (points[i].x > b) b = points[i].x;
  }
  double pad = (b / 2 - a / 2) * 0.04;  // 2% of the range, from halves
  if (!(pad > 0.0)) pad = a != 0.0 ? (a < 0 ? -a : a) * 0.01 : 0.5;
  *lo = a - pad;
  *hi = b + pad;
  if (*lo == a) *lo = a - (a < 0 ? -a : a) * 0.01;  // pad lost in a large magnitude
  if (*hi == b) *hi = b + (b < 0 ? -b : b) * 0.01;
  if (!std::isfinite(*lo)) *lo = -DBL_MAX;  // at the ends of the doubles
  if (!std::isfinite(*hi)) *hi = DBL_MAX;
}

// The tooltip of bar b: its x range and height from the plot file, and its
// share of the column's tallest bar.
void PutBarTip(Markup* m, int32_t b, const PlotPoint& from, const PlotPoint& to, double slottop) {
  Put(m, "<title>bar ");
  PutInt(m, b);
  Put(m, ": x ");
  PutNumber(m, from.x);
  Put(m, " to ");
  PutNumber(m, to.x);
  Put(m, ", height ");
  PutNumber(m, from.y);
  if (slottop > 0) {
    char text[kNumberTextCap];
    TextFixed(from.y / slottop * 100, 1, text);
    Put(m, " (");
    Put(m, text);
    Put(m, "% of the tallest)");
  }
  Close(m, "title");
}

// One invisible rectangle per bar over the plot's height, with the bar's
// numbers as its tooltip. `bins` of them: a page of 50 bins per histogram
// spends about 7.5 KB of tooltips per panel.
void WriteBarTips(Markup* m, const Axes& a, const PlotPoint* points, int32_t bins, double slottop) {
  for (int32_t b = 1; b <= bins; ++b) {
    const PlotPoint& from = points[2 * b - 1];
    const PlotPoint& to = points[2 * b];
    double x0 = MapX(a, from.x), x1 = MapX(a, to.x);
    if (x1 - x0 < 2) {  // a bar too narrow to point at gets 2 px
      x0 = (x0 + x1) / 2 - 1;
      x1 = x0 + 2;
    }
    Tag(m, "rect");
    Attr(m, "class", "h");
    AttrPx(m, "x", x0);
    AttrPx(m, "y", a.top);
    AttrPx(m, "width", x1 - x0);
    AttrPx(m, "height", a.bottom - a.top);
    EndTag(m);
    PutBarTip(m, b, from, to, slottop);
    CloseLine(m, "rect");
  }
}

void WritePolyline(Markup* m, const Axes& a, const PlotPoint* points, int32_t numpoints) {
  Put(m, "<polyline class=\"hist\" points=\"");
  for (int32_t i = 0; i < numpoints; ++i) {
    if (i > 0) Put(m, " ");
    PutPx(m, MapX(a, points[i].x));
    Put(m, ",");
    PutPx(m, MapY(a, points[i].y));
  }
  Put(m, "\"");
  EndEmpty(m);
}

// The panel of record j of count k. Its data attributes give the mapping
// from data to pixels: data-plot (left top right bottom), data-x, data-y.
void WritePanel(Markup* m, const PlotData& plot, int32_t k, int32_t j, double slottop) {
  const PlotPoint* points = plot.points[plot.firstrecord[k] + j - 1];
  const int32_t c = (j - 1) / 3 + 1, s = (j - 1) % 3 + 1;
  Axes a = kPanelArea;
  // 5% of room above the tallest bar, where the doubles leave room.
  a.yhi = slottop > 0 ? (slottop * 1.05 < DBL_MAX ? slottop * 1.05 : slottop) : 1.0;
  PanelRange(points, plot.numpoints, &a.xlo, &a.xhi);
  Put(m, "<figure>\n");
  OpenSvg(m, "panel", kPanelW, kPanelH);
  AttrInt(m, "data-k", k);
  AttrInt(m, "data-j", j);
  AttrArea(m, "data-plot", a);
  AttrRange(m, "data-x", a.xlo, a.xhi);
  AttrRange(m, "data-y", a.ylo, a.yhi);
  Put(m, ">\n<title>k = ");
  PutInt(m, k);
  Put(m, ", component ");
  PutInt(m, c);
  Put(m, ", slot ");
  PutInt(m, s);
  Put(m, " (parameter j = ");
  PutInt(m, j);
  Put(m, ")</title>\n");
  StartText(m, "title", nullptr, a.left, a.top - 10);
  Put(m, "component ");
  PutInt(m, c);
  Put(m, " \u00b7 slot ");
  PutInt(m, s);
  CloseLine(m, "text");
  StartText(m, "sub", "end", a.right, a.top - 10);
  Put(m, "j = ");
  PutInt(m, j);
  CloseLine(m, "text");
  DrawYAxis(m, a, false);
  WritePolyline(m, a, points, plot.numpoints);
  DrawXAxis(m, a, kPanelW, kPanelH - 14);
  WriteBarTips(m, a, points, PlotBins(plot), slottop);
  Put(m, "</svg>\n</figure>\n");
}

}  // namespace

void WriteCountSection(Markup* m, const Page& page, int32_t k) {
  const PlotData& plot = *page.plot;
  Put(m, "<section id=\"k");
  PutInt(m, k);
  Put(m, "\">\n<h2>k = ");
  PutInt(m, k);
  Put(m, k == 1 ? " component" : " components");
  if (page.counted && k <= ChartCounts(page)) {
    Put(m, ": ");
    PutGrouped(m, page.numsweeps[k]);
    Put(m, page.numsweeps[k] == 1 ? " sweep, " : " sweeps, ");
    PutShare(m, page.numsweeps[k], TotalSweeps(page));
    Put(m, " of the run");
  }
  Put(m, "<a class=\"up\" href=\"#top\">\u2191 top</a></h2>\n");
  WriteCountSummary(m, page, k);
  Put(m, "<div class=\"slots\">\n");
  Put(m, "<div class=\"head\">slot 1: first value</div><div class=\"head\">slot 2: second value</div>"
         "<div class=\"head\">slot 3: third value</div>\n");
  const double tops[3] = {SlotTop(plot, k, 1), SlotTop(plot, k, 2), SlotTop(plot, k, 3)};
  for (int32_t j = 1; j <= 3 * k; ++j) WritePanel(m, plot, k, j, tops[(j - 1) % 3]);
  Put(m, "</div>\n</section>\n");
}
