// The page's pictures of a parameter's values sweep by sweep: the trace
// under each panel, and each component's pair plots, the 2D histograms of
// its slots two by two, in which components that trade places show as two
// clusters, and relabelling by a slot (--order-by) as one.
//
// A trace spans the bars' range of its parameter, as the histogram above
// it does; the few far values beyond it are drawn at its edge and marked
// and counted there. Over many sweeps it is a light band of each bucket's
// lowest to highest value under a line through every m-th sweep, which
// shows a stuck stretch as flat where the band would be solid. A pair plot
// shades its cells on a log scale of their sweeps, in four shades of even
// lightness steps, with a key of the sweeps each shade stands for.
//
// Size: a trace is at most kTraceColumns short path steps and kThinPoints
// line steps, each a few bytes from the last (about 3.5 KB); a pair plot at
// most one stroke per run of equal cells of a row, at most kPairCells^2,
// about 10 bytes each, and its key, about 400 bytes.
#include "drawing/pagepairs.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "drawing/constant.h"
#include "drawing/frame.h"
#include "numbers/pagetext.h"

namespace {

constexpr int kPairW = 400, kPairH = 214;
constexpr int kCell = 10;  // pixels per cell side
constexpr double kPairLeft = 170, kPairTop = 14;
constexpr int kShades = 4;
constexpr int kShortCap = 16;
static_assert(kPairLeft + kCell * kPairCells <= kPairW - 10, "a pair plot fits its figure");

const int32_t kPairSlots[3][2] = {{1, 2}, {1, 3}, {2, 3}};

// A short label of `value`: four significant digits ("-2.722e-31").
void ShortNumber(double value, char* out) {
  if (value == 0.0) value = 0.0;
  auto [end, ec] = std::to_chars(out, out + kShortCap - 1, value, std::chars_format::general, 4);
  (void)ec;
  *end = '\0';
}

void DrawShort(Markup* m, const char* anchor, double x, double y, double value) {
  char text[kShortCap];
  ShortNumber(value, text);
  DrawText(m, "tiny", anchor, x, y, text);
}

/* === Traces === */

// A path's pen, in tenths of a pixel: each step is written from the last
// point as rounded, so that the path stays short (most steps take a few
// bytes) and no rounding adds up along it.
struct Pen {
  int64_t x = 0, y = 0;
};

// Writes `tenths` tenths of a pixel, "12.3", "-4" or ".5"; a space first
// where `spaced` and the number does not start with its sign.
void PutTenths(Markup* m, int64_t tenths, bool spaced) {
  char text[kNumberTextCap + 2];  // + 2: the space and the sign
  char* at = text;
  if (tenths < 0) *at++ = '-';
  else if (spaced) *at++ = ' ';
  const int64_t whole = tenths < 0 ? -tenths / 10 : tenths / 10, tenth = (tenths < 0 ? -tenths : tenths) % 10;
  if (whole > 0 || tenth == 0) at += TextInt(whole, at);
  if (tenth != 0) {
    *at++ = '.';
    *at++ = static_cast<char>('0' + tenth);
  }
  *at = '\0';
  Put(m, text);
}

// Moves the pen to (x, y), after `command` ("M" from the origin, "m" or
// "l"; nullptr: the last command repeated).
void PenTo(Markup* m, Pen* pen, const char* command, double x, double y) {
  const int64_t tx = std::llround(x * 10), ty = std::llround(y * 10);
  if (command != nullptr) Put(m, command);
  PutTenths(m, tx - pen->x, command == nullptr);
  PutTenths(m, ty - pen->y, true);
  pen->x = tx;
  pen->y = ty;
}

// The vertical range of a parameter's trace: its bars' range, as its
// histogram has it (stats/bins.h), so that a few far values do not flatten
// the rest into a line; without bars the values' own, with room around a
// single value. Finite.
void TraceRange(const ParamStats& p, double* lo, double* hi) {
  const bool bars = p.bars.count > 0 && !p.summary.constant;  // one value, to rounding: a flat line in the middle
  *lo = bars ? p.bars.edge[0] : p.summary.min;
  *hi = bars ? p.bars.edge[p.bars.count] : p.summary.constant ? p.summary.min : p.summary.max;
  if (*lo < *hi) return;
  const double pad = std::fabs(*lo) > 1e15 ? std::fabs(*lo) / 100 : 1.0;  // 1 would be lost in a large value
  *lo = std::max(*lo - pad, -DBL_MAX);
  *hi = std::min(*hi + pad, DBL_MAX);
}

// The pixel row of a value of the trace, one beyond the range at its edge.
double TraceY(const Axes& a, double value) { return MapY(a, std::clamp(value, a.ylo, a.yhi)); }

// Each bucket of sweeps as a short vertical step from its lowest to its
// highest value, at least a pixel long so that a bucket of equal values
// shows. Its ends in whole pixels: the band is drawn wide and light, under
// the line, and a byte or two less a step keeps the page small.
void DrawBuckets(Markup* m, const Axes& a, const TraceOf<double, kTraceColumns>& t) {
  Tag(m, "path");
  Attr(m, "class", "vtrace");
  Put(m, " d=\"");
  Pen pen;
  for (int32_t c = 0; c < t.columns; ++c) {
    double y0 = std::round(TraceY(a, t.low[c])), y1 = std::round(TraceY(a, t.high[c]));
    if (y0 == y1) {
      y0 += 0.5;
      y1 -= 0.5;
    }
    PenTo(m, &pen, c == 0 ? "M" : "m", MapX(a, (t.from[c] + t.from[c + 1]) / 2.0), y0);
    const int64_t top = std::llround(y1 * 10);
    Put(m, "v");
    PutTenths(m, top - pen.y, false);
    pen.y = top;
  }
  Put(m, "\"");
  EndEmpty(m);
}

// The line through every m-th sweep, of class `cls`.
void DrawSweepLine(Markup* m, const Axes& a, const ThinLine& line, const char* cls) {
  Tag(m, "path");
  Attr(m, "class", cls);
  Put(m, " d=\"");
  Pen pen;
  for (int32_t i = 0; i < line.count; ++i)
    PenTo(m, &pen, i == 0 ? "M" : i == 1 ? "l" : nullptr, MapX(a, int64_t{i} * line.every + 0.5),
          TraceY(a, line.value[i]));
  Put(m, "\"");
  EndEmpty(m);
}

// The sweeps beyond the bars' range: a small orange mark at the edge over
// every bucket that has one, their count in the tooltip and beneath the
// trace at its right.
void DrawFarMarks(Markup* m, const Axes& a, const ParamStats& p) {
  const int32_t below = p.counts.below, above = p.counts.above;
  if (p.bars.count == 0 || below + above == 0) return;
  const TraceOf<double, kTraceColumns>& t = p.trace;
  Tag(m, "path");
  Attr(m, "class", "far");
  Put(m, " d=\"");
  for (int32_t c = 0; c < t.columns; ++c) {
    const double x = MapX(a, (t.from[c] + t.from[c + 1]) / 2.0);
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? !(t.low[c] < a.ylo) : !(t.high[c] > a.yhi)) continue;
      Put(m, "M");
      PutFixed(m, x, 1);
      Put(m, " ");
      PutFixed(m, side == 0 ? a.bottom : a.top, 1);
      Put(m, side == 0 ? "l-4-6h8z" : "l-4 6h8z");  // a triangle pointing out of the strip
    }
  }
  Put(m, "\"><title>");
  PutGrouped(m, below + above);
  Put(m, below + above == 1 ? " sweep" : " sweeps");
  Put(m, " beyond the bars, drawn at the edge: ");
  PutGrouped(m, below);
  Put(m, " below, ");
  PutGrouped(m, above);
  Put(m, " above</title></path>\n");
  StartText(m, "tiny far", "end", a.right, a.bottom + 12);
  PutGrouped(m, below + above);
  Put(m, below + above == 1 ? " sweep beyond the bars, marked" : " sweeps beyond the bars, marked");
  CloseLine(m, "text");
}

// The cells of a row run, the `run` cells from `column` on: a stroke
// kCell pixels wide along the row's middle (the shades' classes give the
// width), half the bytes of their outline.
void PutCells(Markup* m, int32_t row, int32_t column, int32_t run) {
  Put(m, "M");
  PutInt(m, static_cast<int64_t>(kPairLeft) + kCell * column);
  Put(m, " ");
  PutInt(m, static_cast<int64_t>(kPairTop) + kCell * (kPairCells - 1 - row) + kCell / 2);
  Put(m, "h");
  PutInt(m, kCell * run);
}
static_assert(kCell % 2 == 0, "a row's middle on a whole pixel");

/* === Pair plots === */

// The shades of a pair plot's cells on a log scale of their sweeps, from 1
// to the fullest cell's F: shade s = 1..kShades holds the cells of
// top[s - 1] + 1 to top[s] sweeps, top[s] the largest whole t with
// t^kShades <= F^s (top[0] = 0, top[kShades] = F), so each shade spans an
// equal factor of counts. A shade that holds no whole count is left out
// (top[s] == top[s - 1]). On a log scale the few sweeps of a thin cluster
// show, while the cells of uniform noise, all near F, share one or two
// shades.
struct ShadeScale {
  int32_t top[kShades + 1] = {};
};

// Whether t^kShades > F^s, in integers: F <= the store's sweeps and s <
// kShades keep F^s within 64 bits.
bool PowerAbove(int64_t t, int64_t fullest, int s) {
  int64_t bound = 1;
  for (int i = 0; i < s; ++i) bound *= fullest;
  int64_t power = 1;
  for (int i = 0; i < kShades; ++i) {
    if (power > bound / t) return true;
    power *= t;
  }
  return power > bound;
}
static_assert(kShades == 4 && kStoreCols < 2000000, "F^(kShades - 1) of the store's sweeps fits 64 bits");

ShadeScale ScaleOf(int32_t fullest) {
  ShadeScale sc;
  if (fullest < 1) return sc;  // every sweep beyond the bars: no shade
  for (int s = 1; s < kShades; ++s) {
    int64_t lo = 1, hi = fullest;  // the largest t with !PowerAbove(t): t = 1 always passes
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo + 1) / 2;
      if (PowerAbove(mid, fullest, s)) hi = mid - 1;
      else lo = mid;
    }
    sc.top[s] = static_cast<int32_t>(lo);
  }
  sc.top[kShades] = fullest;
  return sc;
}

// The shade 1..kShades of a cell of `count` sweeps; 0 when empty.
int Shade(int32_t count, const ShadeScale& sc) {
  if (count == 0) return 0;
  int shade = 1;
  while (count > sc.top[shade]) ++shade;
  return shade;
}

// One path per shade over the cells of that shade, row by row in runs.
void DrawCells(Markup* m, const PairPlot& pp, const ShadeScale& sc) {
  for (int shade = 1; shade <= kShades; ++shade) {
    const char cls[] = {'p', 'l', static_cast<char>('0' + shade), '\0'};
    bool any = false;
    for (int32_t row = 0; row < kPairCells; ++row) {
      for (int32_t column = 0; column < kPairCells;) {
        if (Shade(pp.cells[row][column], sc) != shade) {
          ++column;
          continue;
        }
        int32_t run = 1;
        while (column + run < kPairCells && Shade(pp.cells[row][column + run], sc) == shade) ++run;
        if (!any) {
          Tag(m, "path");
          Attr(m, "class", cls);
          Put(m, " d=\"");
          any = true;
        }
        PutCells(m, row, column, run);
        column += run;
      }
    }
    if (any) {
      Put(m, "\"");
      EndEmpty(m);
    }
  }
}

// The key of the shades, left of the plot: a swatch of each shade in use
// and its cells' sweeps, "3–7".
void DrawShadeKey(Markup* m, const ShadeScale& sc) {
  if (sc.top[kShades] == 0) return;
  DrawText(m, "tiny", nullptr, 10, 100, "sweeps per cell:");
  int32_t y = 106;
  for (int shade = 1; shade <= kShades; ++shade) {
    if (sc.top[shade] == sc.top[shade - 1]) continue;
    const char cls[] = {'p', 'l', static_cast<char>('0' + shade), '\0'};
    Tag(m, "path");
    Attr(m, "class", cls);
    Put(m, " d=\"M10 ");
    PutInt(m, static_cast<int64_t>(y) + kCell / 2);
    Put(m, "h10\"");
    EndEmpty(m);
    StartText(m, "tiny", nullptr, 24, y + 8.5);
    PutGrouped(m, sc.top[shade - 1] + 1);
    if (sc.top[shade] > sc.top[shade - 1] + 1) {
      Put(m, "\u2013");
      PutGrouped(m, sc.top[shade]);
    }
    CloseLine(m, "text");
    y += 14;
  }
}

// The pair plot of component c's slots a and b (the q-th pair).
void WritePairPlot(Markup* m, const Page& page, const CountStats& cs, int32_t k, int32_t c, int q) {
  const int32_t a = kPairSlots[q][0], b = kPairSlots[q][1];
  const PairPlot& pp = cs.pairs[c][q];
  const Axes area{kPairLeft, kPairTop, kPairLeft + kCell * kPairCells, kPairTop + kCell * kPairCells, 0, 1, 0, 1};
  Put(m, "<figure>\n");
  OpenSvg(m, "pairs", kPairW, kPairH);
  AttrInt(m, "data-k", k);
  AttrInt(m, "data-c", c);
  Put(m, " data-slots=\"");
  PutInt(m, a);
  Put(m, " ");
  PutInt(m, b);
  Put(m, "\">\n<title>k = ");
  PutInt(m, k);
  Put(m, ", component ");
  PutInt(m, c);
  Put(m, ": ");
  PutText(m, page.slotnames[b - 1]);
  Put(m, " against ");
  PutText(m, page.slotnames[a - 1]);
  Put(m, "</title>\n");
  StartText(m, "title", nullptr, 10, 30);
  Put(m, "component ");
  PutInt(m, c);
  CloseLine(m, "text");
  StartText(m, "sub", nullptr, 10, 47);
  Put(m, "slot ");
  PutInt(m, b);
  Put(m, " against slot ");
  PutInt(m, a);
  CloseLine(m, "text");
  DrawFrame(m, area, pp.drawn ? "frame" : "frame still");
  if (!pp.drawn) {
    // The constant slot named with its value, as its panel names it.
    const int32_t still = cs.param[3 * (c - 1) + a].bars.count > 0 ? b : a;
    const Summary& s = cs.param[3 * (c - 1) + still].summary;
    char text[kNumberTextCap];
    ConstantText(s, text);
    const double middle = (area.left + area.right) / 2;
    StartText(m, "sub", "middle", middle, (area.top + area.bottom) / 2 - 8);
    Put(m, "slot ");
    PutInt(m, still);
    Put(m, " ");
    Put(m, ConstantWord(s));
    CloseLine(m, "text");
    StartText(m, "sub", "middle", middle, (area.top + area.bottom) / 2 + 8);
    Put(m, text);
    Put(m, ": no pairs");
    CloseLine(m, "text");
    Put(m, "</svg>\n</figure>\n");
    return;
  }
  const ShadeScale sc = ScaleOf(pp.fullest);
  DrawCells(m, pp, sc);
  DrawShadeKey(m, sc);
  const Bars& xa = cs.param[3 * (c - 1) + a].bars;
  const Bars& yb = cs.param[3 * (c - 1) + b].bars;
  DrawShort(m, "start", area.left, area.bottom + 12, xa.edge[0]);
  DrawShort(m, "end", area.right, area.bottom + 12, xa.edge[xa.count]);
  DrawShort(m, "end", area.left - 4, area.bottom, yb.edge[0]);
  DrawShort(m, "end", area.left - 4, area.top + 8, yb.edge[yb.count]);
  DrawText(m, "axis", "middle", (area.left + area.right) / 2, kPairH - 8, page.slotnames[a - 1]);
  DrawYTitle(m, area, "axis", area.left - 58, page.slotnames[b - 1]);
  if (pp.outside > 0) {
    StartText(m, "tiny", nullptr, 10, 64);
    PutGrouped(m, pp.outside);
    Put(m, pp.outside == 1 ? " sweep beyond" : " sweeps beyond");
    CloseLine(m, "text");
    DrawText(m, "tiny", nullptr, 10, 76, "the bars, not shown");
  }
  Put(m, "</svg>\n</figure>\n");
}

}  // namespace

void DrawParamTrace(Markup* m, const Page& page, int32_t k, int32_t j, const Axes& strip) {
  const ParamStats& p = page.stats->count[k].param[j];
  Axes a = strip;
  a.xhi = static_cast<double>(p.summary.n);
  TraceRange(p, &a.ylo, &a.yhi);
  const bool bars = p.bars.count > 0 && !p.summary.constant;  // else the values' own range, padded
  a.ylog = bars && SlotOf(j) == page.stats->options.logslot;
  DrawFrame(m, a, "frame");
  // Up to kThinPoints sweeps, the line through every one; else the buckets'
  // band, light, with the line through every m-th sweep over it.
  if (p.line.every > 1) DrawBuckets(m, a, p.trace);
  DrawSweepLine(m, a, p.line, p.line.every > 1 ? "vthin" : "vline");
  DrawFarMarks(m, a, p);
  DrawShort(m, "end", a.left - 4, a.top + 8, bars ? a.yhi : p.summary.max);
  DrawShort(m, "end", a.left - 4, a.bottom, bars ? a.ylo : p.summary.min);
  StartText(m, "tiny", nullptr, a.left, a.bottom + 12);
  Put(m, "trace, sweeps 1 to ");
  PutGrouped(m, p.summary.n);
  if (a.ylog) Put(m, ", on a log scale");
  CloseLine(m, "text");
}

void WritePairPlots(Markup* m, const Page& page, int32_t k, int32_t c) {
  for (int q = 0; q < 3; ++q) WritePairPlot(m, page, page.stats->count[k], k, c, q);
}
