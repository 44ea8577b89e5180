// The page's pictures of a parameter's values sweep by sweep: the trace
// under each panel, and each component's pair plots, the 2D histograms of
// its slots two by two, in which components that trade places show as two
// clusters, and relabelling by a slot (--order-by) as one.
//
// Size: a trace is at most kTraceColumns short path steps, about 2.5 KB; a
// pair plot at most one rectangle per run of equal cells of a row, at most
// kPairCells^2, about 20 bytes each.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "report/pageparts.h"
#include "report/pagetext.h"

namespace {

constexpr int kPairW = 400, kPairH = 214;
constexpr int kCell = 10;  // pixels per cell side
constexpr double kPairLeft = 170, kPairTop = 14;
constexpr int kShades = 5;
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

// One short vertical step of the trace at x from y0 to y1, at least a
// pixel long so that a bucket of equal values shows; to a tenth of a pixel.
void PutTraceStep(Markup* m, double x, double y0, double y1) {
  if (y0 - y1 < 1) {
    const double mid = (y0 + y1) / 2;
    y0 = mid + 0.5;
    y1 = mid - 0.5;
  }
  Put(m, "M");
  PutFixed(m, x, 1);
  Put(m, " ");
  PutFixed(m, y0, 1);
  Put(m, "V");
  PutFixed(m, y1, 1);
}

// The square of kCell pixels of cell (row, column), from row runs: the
// `run` cells from `column` on.
void PutCells(Markup* m, int32_t row, int32_t column, int32_t run) {
  Put(m, "M");
  PutInt(m, static_cast<int64_t>(kPairLeft) + kCell * column);
  Put(m, " ");
  PutInt(m, static_cast<int64_t>(kPairTop) + kCell * (kPairCells - 1 - row));
  Put(m, "h");
  PutInt(m, kCell * run);
  Put(m, "v");
  PutInt(m, kCell);
  Put(m, "h-");
  PutInt(m, kCell * run);
  Put(m, "z");
}

// The shade 1..kShades of a cell of `count` sweeps where the fullest has
// `fullest`, by the square root so that thin clusters show; 0 when empty.
int Shade(int32_t count, int32_t fullest) {
  if (count == 0) return 0;
  const int shade = static_cast<int>(std::ceil(kShades * std::sqrt(static_cast<double>(count) / fullest)));
  return std::clamp(shade, 1, kShades);
}

// One path per shade over the cells of that shade, row by row in runs.
void DrawCells(Markup* m, const PairPlot& pp) {
  for (int shade = 1; shade <= kShades; ++shade) {
    const char cls[] = {'p', 'l', static_cast<char>('0' + shade), '\0'};
    bool any = false;
    for (int32_t row = 0; row < kPairCells; ++row) {
      for (int32_t column = 0; column < kPairCells;) {
        if (Shade(pp.cells[row][column], pp.fullest) != shade) {
          ++column;
          continue;
        }
        int32_t run = 1;
        while (column + run < kPairCells && Shade(pp.cells[row][column + run], pp.fullest) == shade) ++run;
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
  DrawCells(m, pp);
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
  const TraceOf<double, kTraceColumns>& t = p.trace;
  Axes a = strip;
  a.xhi = static_cast<double>(p.summary.n);
  a.ylo = p.summary.min;
  a.yhi = p.summary.max;
  if (p.summary.constant || !(a.ylo < a.yhi)) {  // one value (to rounding): a flat line in the middle
    a.ylo = a.yhi = p.summary.min;
    a.ylo -= 1;
    a.yhi += 1;
  }
  DrawFrame(m, a, "frame");
  const bool line = t.columns == p.summary.n;  // a sweep a bucket: the line through them
  Tag(m, "path");
  Attr(m, "class", line ? "vline" : "vtrace");  // else a band of buckets side by side
  Put(m, " d=\"");
  if (line) {
    for (int32_t c = 0; c < t.columns; ++c) {
      Put(m, c == 0 ? "M" : "L");
      PutFixed(m, MapX(a, c + 0.5), 1);
      Put(m, " ");
      PutFixed(m, MapY(a, t.first[c]), 1);
    }
  } else {
    for (int32_t c = 0; c < t.columns; ++c)
      PutTraceStep(m, MapX(a, (t.from[c] + t.from[c + 1]) / 2.0), MapY(a, t.low[c]), MapY(a, t.high[c]));
  }
  Put(m, "\"");
  EndEmpty(m);
  DrawShort(m, "end", a.left - 4, a.top + 8, p.summary.max);
  DrawShort(m, "end", a.left - 4, a.bottom, p.summary.min);
  StartText(m, "tiny", nullptr, a.left, a.bottom + 12);
  Put(m, "trace, sweeps 1 to ");
  PutGrouped(m, p.summary.n);
  CloseLine(m, "text");
}

void WritePairPlots(Markup* m, const Page& page, int32_t k, int32_t c) {
  for (int q = 0; q < 3; ++q) WritePairPlot(m, page, page.stats->count[k], k, c, q);
}
