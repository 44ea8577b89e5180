// The predictive density's section: the run's drawing, the drawing of each
// k, and the method in words.
#include "mixture/predictivepage.h"

#include <cstdio>

#include "comparison/chainpieces.h"
#include "drawing/axes.h"
#include "drawing/barlines.h"
#include "drawing/frame.h"
#include "numbers/pagetext.h"

namespace {

constexpr int kWideW = 900, kWideH = 300;   // the whole run's drawing
constexpr int kSmallW = 296, kSmallH = 170; // each k's, three to a row
// Each drawing copies one of these areas and then sets its x range from the grid's two ends and
// its y top from the highest band, so the ranges written here are overwritten before any drawing
// uses them.
constexpr Axes kWideArea{72, 16, kWideW - 16, kWideH - 44, 0, 1, 0, 1};
constexpr Axes kSmallArea{52, 22, kSmallW - 10, kSmallH - 34, 0, 1, 0, 1};

// A path through the grid's points (x[i], y[i]), from its first point.
void PutCurve(Markup* m, const Axes& a, const double* x, const double* y, bool first) {
  // With `first` false every point is an L, so the curve continues a path already begun instead of
  // starting a new one.
  for (int32_t i = 0; i < kGridPoints; ++i) {
    Put(m, first && i == 0 ? "M" : "L");
    PutPx(m, MapX(a, x[i]));
    Put(m, " ");
    PutPx(m, MapY(a, y[i]));
  }
}

// The band as one filled shape (upper edge forward, lower back) and the
// density as a line over it.
void DrawDensity(Markup* m, const Axes& a, const double* x, const DensityBand& d, const char* colour) {
  Tag(m, "path");
  Attr(m, "fill", "#cfe0f3");
  Attr(m, "stroke", "none");
  Put(m, " d=\"");
  PutCurve(m, a, x, d.hi, true);
  // The lower edge is walked backwards from the last grid point, and Z closes it back to the first
  // upper point. With a grid of three points the shape reads M hi0 L hi1 L hi2 L lo2 L lo1 L lo0
  // Z, one polygon filling the space between the band's edges.
  for (int32_t i = kGridPoints - 1; i >= 0; --i) {
    Put(m, "L");
    PutPx(m, MapX(a, x[i]));
    Put(m, " ");
    PutPx(m, MapY(a, d.lo[i]));
  }
  Put(m, "Z\"");
  EndEmpty(m);
  // The density line comes after the band in the markup, so it is painted over the fill.
  Tag(m, "path");
  Attr(m, "fill", "none");
  Attr(m, "stroke", colour);
  Attr(m, "stroke-width", "1.8");
  Attr(m, "class", "density");
  Put(m, " d=\"");
  PutCurve(m, a, x, d.density, true);
  Put(m, "\"");
  EndEmpty(m);
}

// Opens a drawing of class `cls` (of count k, or 0 for all) with its axes,
// frame and titles; data-k names a saved drawing's file after its count.
void OpenDensityDrawing(Markup* m, const char* cls, int32_t k, int width, int height, const Axes& a,
                        const char* title, const char* xtitle) {
  OpenSvg(m, cls, width, height);
  // Only the per-k drawings get data-k; the whole run's drawing (k 0) has none.
  if (k > 0) AttrInt(m, "data-k", k);
  AttrArea(m, "data-plot", a);
  AttrRange(m, "data-x", a.xlo, a.xhi);
  AttrRange(m, "data-y", a.ylo, a.yhi);
  Put(m, ">\n");
  Element(m, "title", nullptr, title);
  DrawYAxis(m, a, false);
  DrawXAxis(m, a, width, a.bottom + 16);
  DrawText(m, nullptr, "middle", (a.left + a.right) / 2, height - 6, xtitle);
}

// The highest upper band of every density drawn: one scale for all.
double Highest(const Predictive& p) {
  // Starting at 0 and comparing with > skips NaN and negative values. If no upper band is
  // positive, the scale falls back to 1.
  double top = 0;
  for (int32_t i = 0; i < kGridPoints; ++i) {
    top = p.all.hi[i] > top ? p.all.hi[i] : top;
    // Counts with no sweeps are left out, just as the section's loop draws no figure for them, so
    // the scale covers only what is drawn. A highest band of 0.4 gives a top of 0.42 (5%
    // headroom).
    for (int32_t k = 1; k <= kMaxComps; ++k)
      if (p.byk[k].sweeps > 0 && p.byk[k].hi[i] > top) top = p.byk[k].hi[i];
  }
  return top > 0 ? top * 1.05 : 1;
}

// `chains` only switches the wording. The per-k cap on band sweeps (kBandSweeps) is mentioned only
// for a single run.
void WriteMethod(Markup* m, const MixtureRoles& roles, const double* x, const DensityBand& all, bool chains) {
  Put(m, "<p class=\"method\">The posterior predictive density: the mean over ");
  PutGrouped(m, all.sweeps);
  Put(m, " sweeps of each sweep&#8217;s normal mixture, the sum over its components j of (w<sub>j</sub> / "
         "&#931; w) N(x; mean<sub>j</sub>, ");
  Put(m, roles.sd ? "sd<sub>j</sub><sup>2</sup>" : "variance<sub>j</sub>");
  Put(m, chains ? "), of all the chains pooled and of each chain; it needs no labels, so label switching cannot "
                  "spoil it. The band runs from the 2.5% to the 97.5% quantile, point by point, of the densities of "
                : "), over every k and for each k; it needs no labels, so label switching cannot spoil it. The band "
                  "runs from the 2.5% to the 97.5% quantile, point by point, of the densities of ");
  PutGrouped(m, all.bandsweeps);
  Put(m, chains ? " sweeps spread evenly over the chains, an equal number from each"
                : " sweeps spread evenly over the run (of each k, of at most ");
  if (!chains) {
    PutGrouped(m, kBandSweeps);
    Put(m, " spread evenly over its sweeps)");
  }
  Put(m, ", so that the memory stays bounded; the mean uses every sweep. The grid: ");
  PutInt(m, kGridPoints);
  // One buffer serves both ends of the grid. Each number is put before the next TextNumber
  // overwrites it, so this order must stay.
  char text[32];  // seven significant digits, as the summaries; the JSON has the grid in full
  TextNumber(x[0], text);
  Put(m, " points from ");
  Put(m, text);
  TextNumber(x[kGridPoints - 1], text);
  Put(m, " to ");
  Put(m, text);
  Put(m, ", where 99.9% of the mixtures&#8217; weight lies within 4 sd of the components&#8217; means.</p>\n");
}

}  // namespace

void WritePredictiveSection(Markup* m, const Page& page) {
  // Without statistics, or without a predictive density, the page gets no section at all, not even
  // its heading.
  if (page.stats == nullptr || !page.stats->predictive.made) return;
  const Predictive& p = page.stats->predictive;
  Put(m, "<section id=\"predictive\">\n<h2>The mixture: posterior predictive density ");
  EndCountHeading(m);
  WriteMethod(m, p.roles, p.x, p.all, false);
  // The small drawings below copy this x range and this y top, so every count shares one scale
  // with the whole run and heights can be compared across drawings.
  Axes a = kWideArea;
  a.xlo = p.x[0];
  a.xhi = p.x[kGridPoints - 1];
  a.yhi = Highest(p);
  OpenDensityDrawing(m, "predictive", 0, kWideW, kWideH, a, "Posterior predictive density of the whole run, with its "
                     "95% band", "x (the data's scale, as the components' means)");
  DrawYTitle(m, a, nullptr, 16, "density");
  DrawDensity(m, a, p.x, p.all, "#1f4e8c");
  CloseLine(m, "svg");
  Put(m, "<div class=\"counts\">\n");
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    const DensityBand& d = p.byk[k];
    // A count that was never visited gets no figure.
    if (d.sweeps == 0) continue;
    Axes s = kSmallArea;
    s.xlo = a.xlo;
    s.xhi = a.xhi;
    s.yhi = a.yhi;
    Put(m, "<figure>");
    OpenDensityDrawing(m, "predictive", k, kSmallW, kSmallH, s, "Posterior predictive density given k", "x");
    char sweeps[32];  // grouped by thousands, as the page's other counts
    TextGrouped(d.sweeps, sweeps);
    char heading[64];
    std::snprintf(heading, sizeof heading, "k = %d: %s sweeps", static_cast<int>(k), sweeps);
    DrawText(m, "title", nullptr, s.left, 14, heading);
    DrawDensity(m, s, p.x, d, "#1f4e8c");
    CloseLine(m, "svg");
    Put(m, "</figure>\n");
  }
  Put(m, "</div>\n</section>\n");
}

void WriteChainsPredictiveSection(Markup* m, const ChainsPage& page) {
  if (page.stats == nullptr || !page.stats->predictive.made) return;
  const ChainsPredictive& p = page.stats->predictive;
  Put(m, "<section id=\"predictive\">\n<h2>The mixture: posterior predictive density ");
  EndCountHeading(m);
  WriteMethod(m, p.roles, p.x, p.pooled, true);
  WriteChainLegend(m, page, true);
  Axes a = kWideArea;
  a.xlo = p.x[0];
  a.xhi = p.x[kGridPoints - 1];
  // Chains carry no per-k bands, so the scale covers the pooled upper band and each chain's
  // density line. It uses the same 5% headroom and the same fallback to 1 as Highest.
  double top = 0;
  for (int32_t i = 0; i < kGridPoints; ++i) {
    top = p.pooled.hi[i] > top ? p.pooled.hi[i] : top;
    for (int32_t c = 0; c < page.stats->numchains; ++c) top = p.density[c][i] > top ? p.density[c][i] : top;
  }
  a.yhi = top > 0 ? top * 1.05 : 1;
  OpenDensityDrawing(m, "predictive", 0, kWideW, kWideH, a, "Posterior predictive density of the chains pooled, "
                     "with its 95% band, and of each chain", "x (the data's scale, as the components' means)");
  DrawYTitle(m, a, nullptr, 16, "density");
  // The pooled band and line are drawn first, so each chain's line is painted over them.
  DrawDensity(m, a, p.x, p.pooled, "#4a5563");
  for (int32_t c = 0; c < page.stats->numchains; ++c) {
    // Each chain's path has no stroke attributes here; it carries the class from LineClass and a
    // data-chain, both counted from 1 while c counts from 0.
    char cls[kLineClassCap];
    LineClass(c + 1, cls);
    Tag(m, "path");
    Attr(m, "class", cls);
    AttrInt(m, "data-chain", c + 1);
    Put(m, " d=\"");
    PutCurve(m, a, p.x, p.density[c], true);
    Put(m, "\"");
    EndEmpty(m);
  }
  CloseLine(m, "svg");
  Put(m, "</section>\n");
}
