// The page's numbers from the sample file: the run's checks of the series
// of k (a trace as shares of each k in buckets of sweeps, the running share
// of each k, the effective sample size, the two halves side by side) and a
// summary table per component count (every component and slot: sweeps,
// mean, standard deviation, median, 2.5% and 97.5% quantiles, extremes).
// Every cell of a summary table carries its exact value as the shortest text
// that reads back as the double (data-v), for a reader of the page. A count's
// table heads its section of histograms, or a section of its own when the
// plot file has no records of the count.
//
// Size: the trace and the running shares take at most about 12 x 1,000
// path steps and points each, some 400 KB at most; a summary row about
// 450 bytes, 78 rows for the counts 1..12.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "report/axes.h"
#include "report/pageparts.h"
#include "report/pagetext.h"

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

// The drawing's start, title, frame and share axis, and its axis titles.
void StartSeriesDrawing(Markup* m, const char* cls, const Axes& a, const char* title) {
  OpenSvg(m, cls, kCheckW, kCheckH);
  AttrArea(m, "data-plot", a);
  AttrRange(m, "data-x", a.xlo, a.xhi);
  Put(m, ">\n");
  Element(m, "title", nullptr, title);
  DrawYAxis(m, a, true);
  DrawXAxis(m, a, kCheckW, a.bottom + 16);
  DrawText(m, nullptr, "middle", (a.left + a.right) / 2, kCheckH - 8, "sweep, in file order");
  DrawYTitle(m, a, nullptr, 16, "share of sweeps (%)");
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

// The share (in %) of counts 1..k among the sweeps of bucket c.
double ShareUpTo(const SeriesChecks& s, int32_t c, int32_t k) {
  int64_t up = 0;
  for (int32_t q = 1; q <= k; ++q) up += s.tracecount[c][q];
  return 100.0 * static_cast<double>(up) / static_cast<double>(s.tracefrom[c + 1] - s.tracefrom[c]);
}

// The buckets as stacked shares: for each count k, from the largest down,
// the area under the share of counts 1..k, drawn over the one before, so
// band k shows between the shares of 1..k-1 and 1..k.
void WriteTrace(Markup* m, const SweepStats& stats) {
  const SeriesChecks& s = stats.series;
  Axes a = kCheckArea;
  a.xhi = static_cast<double>(s.length);
  StartSeriesDrawing(m, "trace", a, "Trace of k: the share of each k in consecutive buckets of sweeps");
  for (int32_t k = stats.numcounts; k >= 1; --k) {
    if (!InSeries(stats, k)) continue;
    Tag(m, "path");
    Attr(m, "fill", kCountColour[k]);
    AttrInt(m, "data-k", k);
    Put(m, " d=\"M");
    PutPx(m, a.left);
    Put(m, " ");
    PutPx(m, a.bottom);
    for (int32_t c = 0; c < s.tracecolumns; ++c) {
      Put(m, "V");
      PutPx(m, MapY(a, ShareUpTo(s, c, k)));
      Put(m, "H");
      PutPx(m, MapX(a, static_cast<double>(s.tracefrom[c + 1])));
    }
    Put(m, "V");
    PutPx(m, a.bottom);
    Put(m, "Z\"");
    EndEmpty(m);
  }
  WriteCountKey(m, stats, a);
  CloseLine(m, "svg");
}

/* === Running shares === */

void WriteRunningShares(Markup* m, const SweepStats& stats) {
  const SeriesChecks& s = stats.series;
  Axes a = kCheckArea;
  a.xhi = static_cast<double>(s.length);
  StartSeriesDrawing(m, "running", a, "Running share of each k as the sweeps accumulate");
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
      PutGrouped(m, e.length);
      Put(m, " sweeps");
      if (e.capped) {
        Put(m, " (successive sweeps alternate so strongly that the estimate is held at n log10 n)");
      } else {
        char tau[kNumberTextCap];
        TextFixed(e.tau, 2, tau);
        Put(m, " (integrated autocorrelation time ");
        Put(m, tau);
        Put(m, std::strcmp(tau, "1") == 0 ? " sweep" : " sweeps");
        Put(m, "; autocorrelations of lags 0 to ");
        PutInt(m, e.lags - 1);
        Put(m, ")");
      }
      Put(m, ". It is the number of independent draws that would estimate the mean of k as "
             "closely as these sweeps do: near the number of sweeps when successive sweeps are "
             "nearly independent, far below it when k changes slowly. Initial monotone sequence "
             "estimator on the autocorrelations of k.");
      break;
    case EssState::Constant:
      Put(m, "none: k is the same in every sweep, so the series has no autocorrelations to "
             "estimate it from.");
      break;
    case EssState::TooShort:
      Put(m, "none: the run has fewer than 4 sweeps.");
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

// The standard error, in percentage points, of the difference between the
// halves' shares of the commonest k if the sweeps were independent draws:
// sqrt(p (1 - p) (1/n0 + 1/n1)) for its share p of the whole run.
double ChanceDifference(const SweepStats& stats) {
  const SeriesChecks& s = stats.series;
  int32_t most = 0;
  for (int32_t k = 1; k <= stats.numcounts; ++k) most = std::max(most, s.halfcount[0][k] + s.halfcount[1][k]);
  const double p = static_cast<double>(most) / s.length;
  return 100.0 * std::sqrt(p * (1 - p) * (1.0 / s.halflength[0] + 1.0 / s.halflength[1]));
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
  Put(m, "</th></tr>\n");
  for (int32_t k = 1; k <= stats.numcounts; ++k) {
    if (!InSeries(stats, k)) continue;
    Put(m, "<tr><td>");
    PutInt(m, k);
    Put(m, "</td><td>");
    PutHalfShare(m, s, 0, k);
    Put(m, "</td><td>");
    PutHalfShare(m, s, 1, k);
    Put(m, "</td></tr>\n");
  }
  Put(m, "</table>\n");
  Put(m, s.halvesdiffer ? "<p class=\"note\">" : "<p>");
  Put(m, s.halvesdiffer ? "The share of some k differs by more than " : "No share of k differs by more than ");
  PutInt(m, kHalvesPoints);
  Put(m, s.halvesdiffer ? " percentage points between the halves: the run may not have settled, and "
                          "its histograms may change with more sweeps."
                        : " percentage points between the halves.");
  Put(m, " By chance alone, independent sweeps would make the halves differ by about ");
  PutFixed(m, ChanceDifference(stats), 1);
  Put(m, " points (one standard error, for the commonest k), more when successive sweeps are alike.</p>\n");
}

/* === Summary tables === */

// A cell holding `value`: seven significant digits to read, the exact value
// in data-v. A missing value (NaN) reads as a dash.
void PutValueCell(Markup* m, const char* stat, double value) {
  char text[kNumberTextCap];
  Tag(m, "td");
  Attr(m, "data-s", stat);
  TextShortest(value, text);
  Attr(m, "data-v", text);
  EndTag(m);
  if (std::isnan(value)) {
    Put(m, "\u2013");
  } else {
    TextNumber(value, text);
    Put(m, text);
  }
  Close(m, "td");
}

void WriteSummaryRow(Markup* m, const Page& page, int32_t k, int32_t j, const ParamStats& p) {
  Tag(m, "tr");
  AttrInt(m, "data-k", k);
  AttrInt(m, "data-j", j);
  Put(m, "><td>");
  PutInt(m, (j - 1) / 3 + 1);
  Put(m, "</td><td>");
  PutText(m, page.slotnames[SlotOf(j) - 1]);
  Put(m, "</td>");
  Tag(m, "td");
  Attr(m, "data-s", "n");
  AttrInt(m, "data-v", p.n);
  EndTag(m);
  PutGrouped(m, p.n);
  Close(m, "td");
  PutValueCell(m, "mean", p.mean);
  PutValueCell(m, "sd", p.sd);
  PutValueCell(m, "median", p.median);
  PutValueCell(m, "q025", p.q025);
  PutValueCell(m, "q975", p.q975);
  PutValueCell(m, "min", p.min);
  PutValueCell(m, "max", p.max);
  Put(m, p.constant ? "<td>constant</td>" : "<td></td>");
  CloseLine(m, "tr");
}

void WriteSummaryTable(Markup* m, const Page& page, const CountStats& c, int32_t k) {
  Put(m, "<table class=\"share summary\">\n<tr><th scope=\"col\">component</th><th scope=\"col\">slot</th>"
         "<th scope=\"col\">sweeps</th><th scope=\"col\">mean</th><th scope=\"col\">sd</th>"
         "<th scope=\"col\">median</th><th scope=\"col\">2.5%</th><th scope=\"col\">97.5%</th>"
         "<th scope=\"col\">min</th><th scope=\"col\">max</th><th scope=\"col\"></th></tr>\n");
  for (int32_t j = 1; j <= 3 * k; ++j) WriteSummaryRow(m, page, k, j, c.param[j]);
  Put(m, "</table>\n<p class=\"method\">From the sample file&#8217;s values, not from the histograms. "
         "sd: standard deviation with the n&#8201;&#8722;&#8201;1 denominator. Median and 2.5% and 97.5% "
         "quantiles: linear interpolation between the order statistics x(1) &#8804; &#8230; &#8804; "
         "x(n) at position 1&#8201;+&#8201;(n&#8201;&#8722;&#8201;1)p, the default of R (type 7) and "
         "numpy. Shown to seven significant digits.</p>\n");
}

}  // namespace

bool HasSummary(const Page& page, int32_t k) {
  return page.stats != nullptr && k >= 1 && k <= page.stats->numcounts && page.stats->count[k].numsweeps > 0;
}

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
         "the bands of the trace stay level and the running shares settle.</p>\n");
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
  Put(m, "<section id=\"summary-k");
  PutInt(m, k);
  Put(m, "\">\n<h2>k = ");
  PutInt(m, k);
  Put(m, k == 1 ? " component: " : " components: ");
  PutGrouped(m, c.numsweeps);
  Put(m, c.numsweeps == 1 ? " sweep, " : " sweeps, ");
  PutShare(m, c.numsweeps, TotalSweeps(page));
  Put(m, " of the run; no histograms in the plot file<a class=\"up\" href=\"#top\">\u2191 top</a></h2>\n");
  WriteSummaryTable(m, page, c, k);
  Put(m, "</section>\n");
}
