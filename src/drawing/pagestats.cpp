// The page's numbers from the sample file: the run's own checks of the
// series of k (its line trace, the running share of each k, its effective
// sample size, the two halves compared) and a summary table per component
// count (every component and slot: sweeps, mean, standard deviation,
// median, 2.5% and 97.5% quantiles, extremes, bulk and tail ESS and the
// MCSE of the mean: the columns of figures/columns.h), with its values as
// CSV (numbers/csv.h). Every cell of a summary table
// carries its exact value as the shortest text that reads back as the
// double (data-v), for a reader of the page. A count's table heads its
// section of histograms, or a section of its own when it has none.
//
// Size: the trace takes at most kKTraceColumns path steps and the running
// shares 12 x 1,000 points, some 250 KB at most; a summary row about 600
// bytes and its CSV line about 250, 78 rows for the counts 1..12.
#include "drawing/pagestats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/axes.h"
#include "drawing/constant.h"
#include "drawing/frame.h"
#include "drawing/summarycells.h"
#include "numbers/csv.h"
#include "numbers/pagetext.h"
#include "stats/diagnostics.h"

namespace {

constexpr int kCheckW = 608, kCheckH = 230;
// The plot area of both series drawings; the data ranges are set per drawing.
constexpr Axes kCheckArea{64, 34, kCheckW - 16, kCheckH - 44, 0, 1, 0, 100};

// One colour per component count 1..12, told apart in print as on screen.
constexpr const char* kCountColour[kMaxComps + 1] = {
    "",        "#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948",
    "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac", "#17becf", "#bcbd22"};

// Whether count k has a sweep in the series.
bool InSeries(const SweepStats& s, int32_t k) { return s.count[k].numsweeps > 0; }

/* === Shared pieces of the two series drawings === */

// The drawing's start, title, frame and vertical axis, and its axis titles.
void StartSeriesDrawing(Markup* m, const char* cls, const Axes& a, const char* title, const char* ytitle) {
  OpenSvg(m, cls, kCheckW, kCheckH);
  AttrArea(m, "data-plot", a);
  AttrRange(m, "data-x", a.xlo, a.xhi);
  Put(m, ">\n");
  Element(m, "title", nullptr, title);
  DrawYAxis(m, a, true);
  DrawXAxis(m, a, kCheckW, a.bottom + 16);
  DrawText(m, nullptr, "middle", (a.left + a.right) / 2, kCheckH - 8, "sweep, in file order");
  DrawYTitle(m, a, nullptr, 16, ytitle);
}

// A key above the plot area: "k:", then a swatch and the number of each
// count in the series; twelve fit in the plot area's width.
void WriteCountKey(Markup* m, const SweepStats& s, const Axes& a) {
  DrawText(m, nullptr, nullptr, a.left, 20, "k:");
  double x = a.left + 18;
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    if (!InSeries(s, k)) continue;
    Tag(m, "rect");
    AttrPx(m, "x", x);
    AttrPx(m, "y", 10);
    AttrPx(m, "width", 12);
    AttrPx(m, "height", 12);
    Attr(m, "fill", kCountColour[k]);
    EndEmpty(m);
    char text[kNumberTextCap];
    TextInt(k, text);
    DrawText(m, nullptr, nullptr, x + 15, 20, text);
    x += 38;
  }
}
static_assert(18 + 38 * kMaxComps <= kCheckW - 16 - 64, "the key of twelve counts fits over the plot area");

/* === Trace === */

// The burn-in's stretch of the trace, shaded and labelled: the sweeps that
// --burn-in left out of every other number on the page. Its colours are its
// own attributes, so that the style of a page without it stays as it was.
void DrawBurnIn(Markup* m, const Axes& a, int32_t burnin) {
  Tag(m, "rect");
  Attr(m, "class", "burnin");
  Attr(m, "fill", "#e4e4e4");
  AttrPx(m, "x", a.left);
  AttrPx(m, "y", a.top);
  AttrPx(m, "width", MapX(a, burnin) - a.left);
  AttrPx(m, "height", a.bottom - a.top);
  AttrInt(m, "data-sweeps", burnin);
  EndEmpty(m);
  DrawText(m, "burnin", nullptr, a.left + 4, a.top + 12, "burn-in, left out");
}

// The series of k as a line, sweep by sweep, or where the sweeps outnumber
// the pixel columns, each column's first, lowest, highest and last k.
void WriteTrace(Markup* m, const SweepStats& stats) {
  const SeriesChecks& s = stats.series;
  Axes a = kCheckArea;
  a.xhi = static_cast<double>(s.burnin) + s.length;  // the trace runs over the burn-in's sweeps too
  int32_t top = 1;
  for (int32_t k = 1; k <= stats.numcounts; ++k)
    if (InSeries(stats, k)) top = k;
  a.ylo = 0.5;
  a.yhi = top + 0.5;
  StartSeriesDrawing(m, "trace", a, "Trace of k: the number of components, sweep by sweep", "k");
  if (s.burnin > 0) DrawBurnIn(m, a, s.burnin);
  DrawKTracePath(m, s.trace, a);
  CloseLine(m, "svg");
}

}  // namespace

void DrawKTracePath(Markup* m, const TraceOf<uint8_t, kKTraceColumns>& t, const Axes& a) {
  Tag(m, "path");
  Attr(m, "class", "ktrace");
  Put(m, " d=\"");
  for (int32_t c = 0; c < t.columns; ++c) {
    Put(m, c == 0 ? "M" : "L");
    PutPx(m, MapX(a, (t.from[c] + t.from[c + 1]) / 2.0));
    Put(m, " ");
    PutPx(m, MapY(a, t.first[c]));
    if (t.from[c + 1] - t.from[c] == 1) continue;
    const uint8_t steps[3] = {t.low[c], t.high[c], t.last[c]};
    for (uint8_t k : steps) {
      Put(m, "V");
      PutPx(m, MapY(a, k));
    }
  }
  Put(m, "\"");
  EndEmpty(m);
}

namespace {

/* === Running shares === */

void WriteRunningShares(Markup* m, const SweepStats& stats) {
  const SeriesChecks& s = stats.series;
  Axes a = kCheckArea;
  a.xhi = static_cast<double>(s.length);
  StartSeriesDrawing(m, "running", a, "Running share of each k as the sweeps accumulate", "share of sweeps (%)");
  for (int32_t k = 1; k <= stats.numcounts; ++k) {
    if (!InSeries(stats, k)) continue;
    Tag(m, "polyline");
    Attr(m, "fill", "none");
    Attr(m, "stroke", kCountColour[k]);
    Attr(m, "stroke-width", "1.5");
    AttrInt(m, "data-k", k);
    Put(m, " points=\"");
    for (int32_t p = 0; p < s.runningpoints; ++p) {
      const double share = 100.0 * s.runningcount[p][k] / static_cast<double>(s.runningat[p]);
      if (p > 0) Put(m, " ");
      PutPx(m, MapX(a, static_cast<double>(s.runningat[p])));
      Put(m, ",");
      PutPx(m, MapY(a, share));
    }
    Put(m, "\"");
    EndEmpty(m);
  }
  WriteCountKey(m, stats, a);
  CloseLine(m, "svg");
}

/* === Effective sample size and halves === */

void WriteEss(Markup* m, const SweepStats& stats) {
  const Ess& e = stats.series.ess;
  Tag(m, "p");
  if (e.state == EssState::Ok) {
    char text[kNumberTextCap];
    TextShortest(e.ess, text);
    Attr(m, "data-ess", text);
  }
  Put(m, "><b>Effective sample size of k:</b> ");
  switch (e.state) {
    case EssState::Ok:
      Put(m, e.capped ? "at least " : "");
      PutGrouped(m, static_cast<int64_t>(std::floor(e.ess)));
      Put(m, " of ");
      PutGrouped(m, stats.series.length);
      Put(m, " sweeps");
      if (e.capped) {
        Put(m, " (successive sweeps alternate so strongly that the estimate is held at n log10 n)");
      } else {
        char tau[kNumberTextCap];
        TextFixed(e.tau, 2, tau);
        Put(m, " (integrated autocorrelation time ");
        Put(m, tau);
        Put(m, std::strcmp(tau, "1") == 0 ? " sweep" : " sweeps");
        Put(m, ")");
      }
      Put(m, ". It is the number of independent draws that would estimate the mean of k as "
             "closely as these sweeps do: near the number of sweeps when successive sweeps are "
             "nearly independent, far below it when k changes slowly. Estimated as R&#8217;s posterior "
             "package does (Vehtari, Gelman, Simpson, Carpenter and B&#252;rkner, 2021): the run split "
             "in halves, Geyer&#8217;s initial monotone sequence over their autocorrelations.");
      break;
    case EssState::Constant:
      Put(m, "none: k is the same in every sweep, so the series has no autocorrelations to "
             "estimate it from.");
      break;
    case EssState::TooShort:
      Put(m, "none: the run has fewer than 6 sweeps (3 in each half).");
      break;
    case EssState::NoMemory:
      Put(m, "not computed: not enough memory for its transform.");
      break;
  }
  Put(m, "</p>\n");
}

// The share of k in half h, as the page writes shares.
void PutHalfShare(Markup* m, const SeriesChecks& s, int h, int32_t k) {
  PutShare(m, s.halfcount[h][k], s.halflength[h]);
}

// The second half's share of k less the first's, in percentage points,
// with its standard error, both to the error's second digit: "-2.0 ±6.3",
// "+12 ±15"; without an error, to a tenth of a point.
void PutHalvesApart(Markup* m, const SeriesChecks& s, int32_t k) {
  const double apart = 100 * (HalfShare(s, 1, k) - HalfShare(s, 0, k));
  char text[kNumberTextCap];
  if (std::isnan(s.halfse[k])) TextFixed(apart, 1, text);
  else TextToError(apart, s.halfse[k], text);
  const bool zero = std::strspn(text, "-0.") == std::strlen(text);
  Put(m, apart > 0 && !zero ? "+" : "");
  Put(m, zero && text[0] == '-' ? text + 1 : text);  // no "-0"
  Put(m, " ");
  PutPointsError(m, s.halfse[k]);
}

void WriteHalves(Markup* m, const SweepStats& stats) {
  const SeriesChecks& s = stats.series;
  if (s.halflength[0] == 0) {
    Put(m, "<p>One sweep has no halves to compare.</p>\n");
    return;
  }
  Put(m, "<table class=\"share halves\">\n<caption>Shares of each k in the two halves of the run</caption>\n"
         "<tr><th scope=\"col\">k</th><th scope=\"col\">first half: sweeps 1 to ");
  PutGrouped(m, s.halflength[0]);
  Put(m, "</th><th scope=\"col\">second half: sweeps ");
  PutGrouped(m, s.halflength[0] + 1);
  Put(m, " to ");
  PutGrouped(m, s.length);
  Put(m, "</th><th scope=\"col\">second less first, points</th></tr>\n");
  for (int32_t k = 1; k <= stats.numcounts; ++k) {
    if (!InSeries(stats, k)) continue;
    Put(m, "<tr><td>");
    PutInt(m, k);
    Put(m, "</td><td>");
    PutHalfShare(m, s, 0, k);
    Put(m, "</td><td>");
    PutHalfShare(m, s, 1, k);
    Put(m, "</td><td>");
    PutHalvesApart(m, s, k);
    Put(m, "</td></tr>\n");
  }
  Put(m, "</table>\n");
  Put(m, s.halvesdiffer ? "<p class=\"note\">The share of some k differs between the halves by more than "
                        : "<p>No share of k differs between the halves by more than ");
  PutInt(m, static_cast<int64_t>(kHalvesErrors));
  Put(m, " standard errors of the difference");
  Put(m, s.halvesdiffer ? ": the run may not have settled, and its histograms may change with more sweeps."
                        : ".");
  Put(m, " Each standard error comes from the effective sample size of the indicator of that k in each "
         "half on its own, as successive sweeps are not independent.</p>\n");
}

/* === Summary tables === */

static_assert(kEssEnough == 400, "the summary's text names the threshold");

}  // namespace

namespace {

void WriteSummaryRow(Markup* m, const Page& page, int32_t k, int32_t j, const ParamStats& p) {
  const Summary& s = p.summary;
  StartParamRow(m, page.slotnames, k, j);
  Tag(m, "td");
  Attr(m, "data-s", "n");
  AttrInt(m, "data-v", s.n);
  EndTag(m);
  PutGrouped(m, s.n);
  Close(m, "td");
  PutColumnCells(m, ValuesOf(p), false);
  Put(m, "<td>");
  Put(m, s.constant || s.n == 1 ? ConstantWord(s) : "");
  Put(m, "</td>");
  CloseLine(m, "tr");
}

void WriteSummaryTable(Markup* m, const Page& page, const CountStats& c, int32_t k) {
  Put(m, "<table class=\"share summary\">\n<tr><th scope=\"col\">component</th><th scope=\"col\">slot</th>"
         "<th scope=\"col\">sweeps</th>");
  PutColumnHeadings(m, false);
  Put(m, "<th scope=\"col\"></th></tr>\n");
  for (int32_t j = 1; j <= 3 * k; ++j) WriteSummaryRow(m, page, k, j, c.param[j]);
  Put(m, "</table>\n<p class=\"method\">");
  WriteCsvLink(m, page, c, k);
  Put(m, ". From the sample file&#8217;s values, not from the histograms, over the sweeps of k = ");
  PutInt(m, k);
  Put(m, " in file order, shown to seven significant digits. sd: standard deviation with the "
         "n&#8201;&#8722;&#8201;1 denominator. Median and 2.5% and 97.5% quantiles: linear interpolation "
         "between the order statistics x(1) &#8804; &#8230; &#8804; x(n) at position "
         "1&#8201;+&#8201;(n&#8201;&#8722;&#8201;1)p (R&#8217;s type 7, numpy&#8217;s default). Bulk and "
         "tail ESS: effective sample sizes of the rank-normalised values and of their 5% and 95% tails; "
         "MCSE: the Monte Carlo standard error of the mean, sd over the square root of the values&#8217; "
         "effective sample size; all as R&#8217;s posterior package computes them (Vehtari, Gelman, "
         "Simpson, Carpenter and B&#252;rkner, 2021), the sweeps split in halves. * bulk ESS of 400 or "
         "less, too few to trust the quantiles. A dash: no such number (values constant, or a rounding "
         "apart: a range below 2.2e&#8722;16, as posterior&#8217;s test; or fewer than 6 sweeps).</p>\n");
}

}  // namespace

void PutSummaryLink(Markup* m, int32_t k) {
  Put(m, "<a href=\"#summary-k");
  PutInt(m, k);
  Put(m, "\">k = ");
  PutInt(m, k);
  Put(m, "</a>");
}

void WriteRunChecks(Markup* m, const Page& page) {
  const SweepStats& stats = *page.stats;
  Put(m, "<section id=\"checks\">\n<h2>The run&#8217;s own checks</h2>\n");
  if (stats.series.length == 0) {
    Put(m, "<p>The run has no sweeps of 1 to ");
    PutInt(m, stats.numcounts);
    Put(m, " components: there is nothing to check.</p>\n</section>\n");
    return;
  }
  Put(m, "<p>How k, the number of components, moved over the ");
  PutGrouped(m, stats.series.length);
  Put(m, stats.series.length == 1 ? " sweep" : " sweeps");
  Put(m, " in file order. A run that has mixed shows the same shares of k throughout: "
         "the trace of k wanders over the same values from start to end and the running shares "
         "settle.");
  if (stats.series.burnin > 0) {
    Put(m, " The trace begins with the ");
    PutGrouped(m, stats.series.burnin);
    Put(m, " sweeps that the burn-in left out, shaded");
    Put(m, stats.thin > 1 ? "; after them it shows the sweeps kept, one in each thinning step." : ".");
  }
  Put(m, "</p>\n");
  Put(m, "<div class=\"checks\">\n");
  WriteTrace(m, stats);
  WriteRunningShares(m, stats);
  Put(m, "</div>\n<div class=\"checks\">\n<div class=\"ess\">\n");
  WriteEss(m, stats);
  Put(m, "</div>\n<div>\n");
  WriteHalves(m, stats);
  Put(m, "</div>\n</div>\n</section>\n");
}

void WriteCountSummary(Markup* m, const Page& page, int32_t k) {
  if (!HasSummary(page, k)) return;
  WriteSummaryTable(m, page, page.stats->count[k], k);
}

void WriteSummarySection(Markup* m, const Page& page, int32_t k) {
  const CountStats& c = page.stats->count[k];
  StartCountHeading(m, "summary-k", k, "");
  Put(m, ": ");
  PutGrouped(m, c.numsweeps);
  Put(m, c.numsweeps == 1 ? " sweep, " : " sweeps, ");
  PutShare(m, c.numsweeps, TotalSweeps(page));
  Put(m, " of the run; no histograms in the plot file");
  EndCountHeading(m);
  WriteSummaryTable(m, page, c, k);
  Put(m, "</section>\n");
}
