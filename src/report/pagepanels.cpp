// The page's section of one component count k: above, one overlay panel per
// parameter slot with every component's step line on the slot's common x
// axis (one colour per component, a legend above them); below, 3k panels,
// one row per component, one column per slot. Each panel shows its own
// data, from the first to the last non-empty bar, and a tooltip (an SVG
// <title>) on every bar; a constant parameter's panel says so in place of a
// histogram.
//
// The vertical axis counts sweeps per bin when the sample file's counts are
// there and match the plot file (report/plotmatch.h); otherwise it shows
// the plot file's heights and says so. Either way one vertical scale serves
// a slot's column.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "report/axes.h"
#include "report/pageparts.h"
#include "report/pagetext.h"
#include "report/plotmatch.h"

namespace {

constexpr int kPanelW = 400, kPanelH = 214;
// A panel's plot area; its data ranges are set per panel. Room on the left
// for the tick labels and the axis title, below for both as well.
constexpr Axes kPanelArea{62, 28, kPanelW - 10, kPanelH - 44, 0, 1, 0, 1};
constexpr double kTickLabelY = kPanelArea.bottom + 16;  // baseline of the x tick labels
constexpr double kXTitleY = kPanelH - 6;                // baseline of the x axis title

/* === What a panel shows === */

// One record of count k as the page draws it: its points, its non-empty
// bars, and where there are counts, its sweeps per bin.
struct RecordView {
  const PlotPoint* points;
  int32_t bins;
  int32_t first, last;      // the first and last non-empty bars; 0 when none is
  const ParamStats* param;  // the sample file's numbers, or nullptr
};

// What the panels of count k draw on their vertical axes.
struct CountView {
  int32_t k;
  const PlotData* plot;
  const CountStats* stats;  // counts that match the plot file, or nullptr: heights
  double columntop[4];      // slot 1..3: the tallest value drawn in the column
  double heighttop[4];      // slot 1..3: the tallest height of the plot file
};

RecordView ViewOf(const CountView& cv, int32_t j) {
  RecordView v{cv.plot->points[cv.plot->firstrecord[cv.k] + j - 1], PlotBins(*cv.plot), 0, 0, nullptr};
  if (cv.stats != nullptr) v.param = &cv.stats->param[j];
  for (int32_t b = 1; b <= v.bins; ++b) {
    if (!(v.points[2 * b - 1].y > 0)) continue;
    if (v.first == 0) v.first = b;
    v.last = b;
  }
  return v;
}

bool IsConstant(const RecordView& v) { return v.param != nullptr && v.param->constant; }

// The value drawn for point i of the record: the count of its bar (the
// first and last points lie on the baseline), or the plot file's height.
double PointValue(const RecordView& v, int32_t i) {
  if (v.param == nullptr) return v.points[i].y;
  if (i == 0 || i == 2 * v.bins + 1) return 0.0;
  return v.param->bins[(i + 1) / 2];
}

// The points drawn: those of the non-empty bars and the baseline points
// around them (heights 0, as their bars are empty), or all without any.
void DrawnPoints(const RecordView& v, int32_t* from, int32_t* to) {
  *from = v.first == 0 ? 0 : 2 * v.first - 2;
  *to = v.first == 0 ? 2 * v.bins + 1 : 2 * v.last + 1;
}

CountView ViewOfCount(const Page& page, int32_t k) {
  CountView cv{k, page.plot, nullptr, {}, {}};
  if (page.stats != nullptr && CountMatches(*page.plot, *page.stats, k)) cv.stats = &page.stats->count[k];
  for (int32_t j = 1; j <= 3 * k; ++j) {
    const RecordView v = ViewOf(cv, j);
    const int s = SlotOf(j);
    for (int32_t i = 0; i <= 2 * v.bins + 1; ++i) {
      if (v.points[i].y > cv.heighttop[s]) cv.heighttop[s] = v.points[i].y;
      if (!IsConstant(v) && PointValue(v, i) > cv.columntop[s]) cv.columntop[s] = PointValue(v, i);
    }
  }
  return cv;
}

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

// Adds the x extent of the drawn points of `v` to [*lo, *hi] (empty when
// *lo > *hi); returns the number of bars they span.
int32_t AddXRange(const RecordView& v, double* lo, double* hi) {
  int32_t from = 0, to = 0;
  DrawnPoints(v, &from, &to);
  for (int32_t i = from; i <= to; ++i) {
    if (v.points[i].x < *lo) *lo = v.points[i].x;
    if (v.points[i].x > *hi) *hi = v.points[i].x;
  }
  return v.first == 0 ? v.bins : v.last - v.first + 1;
}

// The margin on each side of an x range that spans `bars` bars: half a
// bar, and at least 2% of the range. Halves first, so the widest range of
// the doubles stays finite.
double Margin(double lo, double hi, int32_t bars) {
  const double span = hi / 2 - lo / 2;
  const double half = span / bars;
  return half > span * 0.04 ? half : span * 0.04;
}

// The vertical range of a column whose tallest value is `top`: 5% of room
// above it, where the doubles leave room; 0 to 1 for an empty column.
double ColumnHigh(double top, bool counts) {
  if (!(top > 0)) return 1.0;
  if (counts) return std::ceil(top * 1.05);
  return top * 1.05 < DBL_MAX ? top * 1.05 : top;
}

/* === Pieces of a panel === */

const char* YTitle(const CountView& cv) { return cv.stats != nullptr ? "sweeps per bin" : "height in the plot file"; }

// The titles of both axes: the slot's name under, the values' meaning left.
void DrawAxisTitles(Markup* m, const Axes& a, const char* xtitle, const char* ytitle) {
  DrawText(m, "axis", "middle", (a.left + a.right) / 2, kXTitleY, xtitle);
  DrawYTitle(m, a, "axis", 13, ytitle);
}

// The drawn points of `v` as an SVG points list.
void PutPoints(Markup* m, const Axes& a, const RecordView& v) {
  int32_t from = 0, to = 0;
  DrawnPoints(v, &from, &to);
  for (int32_t i = from; i <= to; ++i) {
    if (i > from) Put(m, " ");
    PutPx(m, MapX(a, v.points[i].x));
    Put(m, ",");
    PutPx(m, MapY(a, PointValue(v, i)));
  }
}

// The tooltip of bar b: its x range from the plot file, its sweeps where
// counted, its height and its share of the column's tallest bar.
void PutBarTip(Markup* m, const RecordView& v, int32_t b, double heighttop) {
  const PlotPoint& from = v.points[2 * b - 1];
  Put(m, "<title>bar ");
  PutInt(m, b);
  Put(m, ": x ");
  PutNumber(m, from.x);
  Put(m, " to ");
  PutNumber(m, v.points[2 * b].x);
  if (v.param != nullptr) {
    Put(m, ", ");
    PutGrouped(m, v.param->bins[b]);
    Put(m, v.param->bins[b] == 1 ? " sweep" : " sweeps");
  }
  Put(m, ", height ");
  PutNumber(m, from.y);
  if (heighttop > 0) {
    char text[kNumberTextCap];
    TextFixed(from.y / heighttop * 100, 1, text);
    Put(m, " (");
    Put(m, text);
    Put(m, "% of the tallest)");
  }
  Close(m, "title");
}

// One invisible rectangle per drawn bar over the plot's height, with the
// bar's numbers as its tooltip: about 150 bytes a bar.
void WriteBarTips(Markup* m, const Axes& a, const RecordView& v, double heighttop) {
  const int32_t first = v.first == 0 ? 1 : v.first, last = v.first == 0 ? v.bins : v.last;
  for (int32_t b = first; b <= last; ++b) {
    double x0 = MapX(a, v.points[2 * b - 1].x), x1 = MapX(a, v.points[2 * b].x);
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
    PutBarTip(m, v, b, heighttop);
    CloseLine(m, "rect");
  }
}

// ` data-points="from to"`: which of the record's points the panel draws;
// and with counts, ` data-counts="c1 c2 ..."`: the sweeps of every bar.
void AttrDrawn(Markup* m, const RecordView& v) {
  int32_t from = 0, to = 0;
  DrawnPoints(v, &from, &to);
  Put(m, " data-points=\"");
  PutInt(m, from);
  Put(m, " ");
  PutInt(m, to);
  Put(m, "\"");
  if (v.param == nullptr) return;
  Put(m, " data-counts=\"");
  for (int32_t b = 1; b <= v.bins; ++b) {
    if (b > 1) Put(m, " ");
    PutInt(m, v.param->bins[b]);
  }
  Put(m, "\"");
}

// A constant parameter's panel body: its value in words, in the frame.
void DrawConstant(Markup* m, const Axes& a, const ParamStats& p) {
  DrawFrame(m, a, "frame still");
  char value[kNumberTextCap];
  TextShortest(p.min, value);
  StartText(m, "constant", "middle", (a.left + a.right) / 2, (a.top + a.bottom) / 2);
  Put(m, "constant: ");
  Put(m, value);
  CloseLine(m, "text");
  StartText(m, "sub", "middle", (a.left + a.right) / 2, (a.top + a.bottom) / 2 + 18);
  Put(m, "in all ");
  PutGrouped(m, p.n);
  Put(m, p.n == 1 ? " sweep" : " sweeps");
  CloseLine(m, "text");
}

/* === Panels === */

// The panel of parameter j of count k. Its data attributes give the mapping
// from data to pixels: data-plot (left top right bottom), data-x, data-y;
// a constant parameter's gives data-constant, its value.
void WritePanel(Markup* m, const Page& page, const CountView& cv, int32_t j) {
  const RecordView v = ViewOf(cv, j);
  const int32_t c = (j - 1) / 3 + 1, s = SlotOf(j);
  Axes a = kPanelArea;
  a.yhi = ColumnHigh(cv.columntop[s], cv.stats != nullptr);
  a.xlo = DBL_MAX;
  a.xhi = -DBL_MAX;
  const int32_t bars = AddXRange(v, &a.xlo, &a.xhi);
  Pad(Margin(a.xlo, a.xhi, bars), &a.xlo, &a.xhi);
  Put(m, "<figure>\n");
  OpenSvg(m, "panel", kPanelW, kPanelH);
  AttrInt(m, "data-k", cv.k);
  AttrInt(m, "data-j", j);
  if (IsConstant(v)) {
    char value[kNumberTextCap];
    TextShortest(v.param->min, value);
    Attr(m, "data-constant", value);
  } else {
    AttrArea(m, "data-plot", a);
    AttrRange(m, "data-x", a.xlo, a.xhi);
    AttrRange(m, "data-y", a.ylo, a.yhi);
    AttrDrawn(m, v);
  }
  Put(m, ">\n<title>k = ");
  PutInt(m, cv.k);
  Put(m, ", component ");
  PutInt(m, c);
  Put(m, ", ");
  PutText(m, page.slotnames[s - 1]);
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
  if (IsConstant(v)) {
    DrawConstant(m, a, *v.param);
  } else {
    DrawYAxis(m, a, cv.stats != nullptr);
    Put(m, "<polyline class=\"hist\" points=\"");
    PutPoints(m, a, v);
    Put(m, "\"");
    EndEmpty(m);
    DrawXAxis(m, a, kPanelW, kTickLabelY);
    DrawAxisTitles(m, a, page.slotnames[s - 1], YTitle(cv));
    WriteBarTips(m, a, v, cv.heighttop[s]);
  }
  Put(m, "</svg>\n</figure>\n");
}

// The class of component c's line in the overlays and their legend,
// "line c<c>": the page's style gives each component its colour.
constexpr int kLineClassCap = 24;
void LineClass(int32_t c, char* cls) {
  std::memcpy(cls, "line c", 6);
  TextInt(c, cls + 6);
}

// The overlay panel of slot s: every component's step line on one x axis
// spanning all their data, and a constant component as a dashed line at
// its value. Data attributes as a panel's, data-s for the slot; each line
// has data-j.
void WriteOverlay(Markup* m, const Page& page, const CountView& cv, int32_t s) {
  Axes a = kPanelArea;
  a.yhi = ColumnHigh(cv.columntop[s], cv.stats != nullptr);
  a.xlo = DBL_MAX;
  a.xhi = -DBL_MAX;
  for (int32_t c = 1; c <= cv.k; ++c) {
    const RecordView v = ViewOf(cv, 3 * (c - 1) + s);
    if (!IsConstant(v)) {
      AddXRange(v, &a.xlo, &a.xhi);
      continue;
    }
    if (v.param->min < a.xlo) a.xlo = v.param->min;
    if (v.param->min > a.xhi) a.xhi = v.param->min;
  }
  Pad((a.xhi / 2 - a.xlo / 2) * 0.04, &a.xlo, &a.xhi);  // 2% each side, from halves
  Put(m, "<figure>\n");
  OpenSvg(m, "overlay", kPanelW, kPanelH);
  AttrInt(m, "data-k", cv.k);
  AttrInt(m, "data-s", s);
  AttrArea(m, "data-plot", a);
  AttrRange(m, "data-x", a.xlo, a.xhi);
  AttrRange(m, "data-y", a.ylo, a.yhi);
  Put(m, ">\n<title>k = ");
  PutInt(m, cv.k);
  Put(m, ": every component's ");
  PutText(m, page.slotnames[s - 1]);
  Put(m, "</title>\n");
  StartText(m, "title", nullptr, a.left, a.top - 10);
  Put(m, "all components \u00b7 slot ");
  PutInt(m, s);
  CloseLine(m, "text");
  DrawYAxis(m, a, cv.stats != nullptr);
  for (int32_t c = 1; c <= cv.k; ++c) {
    const int32_t j = 3 * (c - 1) + s;
    const RecordView v = ViewOf(cv, j);
    char cls[kLineClassCap];
    LineClass(c, cls);
    if (IsConstant(v)) {
      const double x = MapX(a, v.param->min);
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
      PutInt(m, c);
      Put(m, ": constant ");
      char value[kNumberTextCap];
      TextShortest(v.param->min, value);
      Put(m, value);
      Close(m, "title");
      CloseLine(m, "line");
      continue;
    }
    Tag(m, "polyline");
    Attr(m, "class", cls);
    AttrInt(m, "data-j", j);
    AttrDrawn(m, v);
    Put(m, " points=\"");
    PutPoints(m, a, v);
    Put(m, "\">");
    Put(m, "<title>component ");
    PutInt(m, c);
    Close(m, "title");
    CloseLine(m, "polyline");
  }
  DrawXAxis(m, a, kPanelW, kTickLabelY);
  DrawAxisTitles(m, a, page.slotnames[s - 1], YTitle(cv));
  Put(m, "</svg>\n</figure>\n");
}

// Whether a parameter of count k is constant: drawn dashed in an overlay.
bool HasConstant(const CountView& cv) {
  for (int32_t j = 1; j <= 3 * cv.k; ++j)
    if (IsConstant(ViewOf(cv, j))) return true;
  return false;
}

// The legend of the overlay panels: each component's colour.
void WriteLegend(Markup* m, const CountView& cv) {
  const int32_t k = cv.k;
  Put(m, "<ul class=\"legend\">\n");
  for (int32_t c = 1; c <= k; ++c) {
    char cls[kLineClassCap];
    LineClass(c, cls);
    Put(m, "<li>");
    OpenSvg(m, "key", 22, 10);
    Put(m, ">");
    DrawLine(m, cls, 1, 5, 21, 5);
    Put(m, "</svg>component ");
    PutInt(m, c);
    Put(m, "</li>\n");
  }
  if (HasConstant(cv)) Put(m, "<li>dashed: a constant value</li>\n");
  Put(m, "</ul>\n");
}

// What the vertical axes show, in one sentence above the panels.
void WriteScaleNote(Markup* m, const Page& page, const CountView& cv) {
  Put(m, "<p class=\"scale\">");
  if (cv.stats != nullptr) {
    Put(m, "Vertical axes: the sweeps in each bin, counted from the sample file with the programs&#8217; "
           "bins; the plot file&#8217;s heights agree with them. ");
  } else if (page.stats != nullptr) {
    Put(m, "Vertical axes: the plot file&#8217;s heights, as the sweeps counted from the sample file do "
           "not match them (see the note at the top). ");
  } else {
    Put(m, "Vertical axes: the plot file&#8217;s heights (without the sample file, no sweeps are counted). ");
  }
  Put(m, "A panel spans its parameter&#8217;s non-empty bars; the panels of a column share one vertical "
         "scale.</p>\n");
}

}  // namespace

void WriteCountSection(Markup* m, const Page& page, int32_t k) {
  const CountView cv = ViewOfCount(page, k);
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
  WriteScaleNote(m, page, cv);
  if (k > 1) WriteLegend(m, cv);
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
  for (int32_t j = 1; j <= 3 * k; ++j) WritePanel(m, page, cv, j);
  Put(m, "</div>\n</section>\n");
}
