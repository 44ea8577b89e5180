// The page's section of the sweeps by component count: a bar chart of the
// counts 1..min(kmax, kMaxComps), each bar linked to its count's section
// and, with the sample file's numbers, whiskers of two Monte Carlo
// standard errors of its share, and the same numbers in a table.
#include "drawing/pagecounts.h"

#include <algorithm>
#include <cmath>

#include "drawing/axes.h"
#include "drawing/frame.h"
#include "numbers/pagetext.h"

namespace {

// The chart's size in pixels. The axes below are inset from it: left 72, top 44, right 704, bottom
// 252.
constexpr int kChartW = 720, kChartH = 300;

// The Monte Carlo standard error of count k's share in percentage points,
// or NaN where there is none.
double McseOf(const Page& page, int32_t k) {
  // Without the sample file's stats this is NaN. The bar then leaves out its whiskers and the
  // tooltip's error clause.
  return page.stats != nullptr ? page.stats->series.sharemcse[k] : std::nan("");
}

// The bar of count k, `pitch` pixels of the axis per count.
void WriteCountBar(Markup* m, const Page& page, const Axes& a, int32_t k, double pitch, int64_t total) {
  const int64_t sweeps = page.numsweeps[k];
  // The x axis runs from 0.5 to n + 0.5, so count k's slot is centred on k. With n = 4 and pitch
  // 158, count 1 centres 79 px right of a.left.
  const double center = a.left + pitch * (static_cast<double>(k) - 0.5);
  // Each bar takes 64% of its slot, which leaves a gap between neighbours.
  const double width = pitch * 0.64;
  const double top = MapY(a, static_cast<double>(sweeps));
  // The bar and its title are wrapped in a link only when count k has histograms. The closing tag
  // at the end depends on the same flag.
  const bool linked = HasHistograms(page, k);
  if (linked) {
    Tag(m, "a");
    AttrCountHref(m, k);
    Put(m, ">\n");
  }
  Put(m, "<g><title>k = ");
  PutInt(m, k);
  Put(m, ": ");
  PutGrouped(m, sweeps);
  Put(m, sweeps == 1 ? " sweep, " : " sweeps, ");
  PutShare(m, sweeps, total);
  Put(m, " of ");
  PutGrouped(m, total);
  const double mcse = McseOf(page, k);
  if (!std::isnan(mcse)) {
    Put(m, ", Monte Carlo standard error ");
    PutPointsError(m, mcse);
    Put(m, " points");
  }
  Put(m, linked ? "; its histograms below" : "; no histograms");
  Put(m, "</title>\n");
  Tag(m, "rect");
  Attr(m, "class", "bar");
  AttrPx(m, "x", center - width / 2);
  AttrPx(m, "y", top);
  AttrPx(m, "width", width);
  AttrPx(m, "height", a.bottom - top);
  EndEmpty(m);
  double labels = top;  // the labels' foot: above the bar and its whisker
  if (!std::isnan(mcse)) {  // two standard errors each way, in sweeps
    // The MCSE is in percentage points of the share, so it is scaled to sweeps. An MCSE of 1.5
    // with 2000 sweeps in total gives 2 × 1.5 / 100 × 2000 = 60 sweeps each way.
    const double spread = 2 * mcse / 100 * static_cast<double>(total);
    // The lower end never goes below zero sweeps, which is the x axis.
    const double y0 = MapY(a, std::max(0.0, static_cast<double>(sweeps) - spread));
    // The tallest bar reaches a.top, so its upper whisker can overshoot. It is cut 12 px above the
    // plot, inside the 44 px top margin.
    const double y1 = std::max(MapY(a, static_cast<double>(sweeps) + spread), a.top - 12);
    DrawLine(m, "whisker", center, y0, center, y1);
    DrawLine(m, "whisker", center - 5, y1, center + 5, y1);
    DrawLine(m, "whisker", center - 5, y0, center + 5, y0);
    labels = std::min(labels, y1);
  }
  char text[kNumberTextCap];
  TextGrouped(sweeps, text);
  // The sweep count sits 18 px above the bar or whisker top, and the share 5 px above it.
  DrawText(m, nullptr, "middle", center, labels - 18, text);
  TextShare(sweeps, total, text);
  DrawText(m, "sub", "middle", center, labels - 5, text);
  TextInt(k, text);
  // The count k is printed under the axis line as its tick label.
  DrawText(m, nullptr, "middle", center, a.bottom + 17, text);
  Put(m, "</g>\n");
  if (linked) Put(m, "</a>\n");
}

void WriteCountsChart(Markup* m, const Page& page) {
  const int32_t n = ChartCounts(page);
  const int64_t total = TotalSweeps(page);
  // The maximum starts at 1, so the y range stays 0 to at least 1 even when no count has any
  // sweeps.
  int64_t most = 1;
  for (int32_t k = 1; k <= n; ++k)
    if (page.numsweeps[k] > most) most = page.numsweeps[k];
  const Axes a{72, 44, kChartW - 16, kChartH - 48, 0.5, static_cast<double>(n) + 0.5, 0,
               static_cast<double>(most)};
  OpenSvg(m, "chart", kChartW, kChartH);
  Put(m, ">\n<title>Sweeps by component count</title>\n");
  DrawYAxis(m, a, true);
  // Each count gets an equal share of the axis width.
  const double pitch = (a.right - a.left) / static_cast<double>(n);
  for (int32_t k = 1; k <= n; ++k) WriteCountBar(m, page, a, k, pitch, total);
  DrawLine(m, "tick", a.left, a.bottom, a.right, a.bottom);
  DrawText(m, nullptr, "middle", (a.left + a.right) / 2, kChartH - 8, "component count k");
  DrawYTitle(m, a, nullptr, 16, "sweeps");
  CloseLine(m, "svg");
}

void WriteCountsTable(Markup* m, const Page& page) {
  const int64_t total = TotalSweeps(page);
  Put(m, "<table class=\"share\">\n<tr><th scope=\"col\">k</th><th scope=\"col\">sweeps</th>"
         "<th scope=\"col\">share</th><th scope=\"col\" title=\"Monte Carlo standard error of the share, "
         "in percentage points\">MCSE</th><th scope=\"col\">histograms</th></tr>\n");
  // The rows cover the same counts as the chart's bars.
  for (int32_t k = 1; k <= ChartCounts(page); ++k) {
    Put(m, "<tr><td>");
    PutInt(m, k);
    Put(m, "</td><td>");
    PutGrouped(m, page.numsweeps[k]);
    Put(m, "</td><td>");
    PutShare(m, page.numsweeps[k], total);
    Put(m, "</td><td>");
    // Without stats, McseOf yields NaN for every row; PutPointsError receives it as is.
    PutPointsError(m, McseOf(page, k));
    Put(m, "</td><td>");
    if (HasHistograms(page, k)) PutCountLink(m, k);
    else Put(m, "none");
    Put(m, "</td></tr>\n");
  }
  Put(m, "<tr><td>all</td><td>");
  PutGrouped(m, total);
  Put(m, "</td><td>");
  // With no sweeps at all, the total's share is shown as a dash rather than 100.0%.
  Put(m, total > 0 ? "100.0%" : "\u2013");
  Put(m, "</td><td></td><td></td></tr>\n</table>\n");
}

}  // namespace

void WriteCounts(Markup* m, const Page& page) {
  Put(m, "<section id=\"counts\">\n<h2>Sweeps by component count</h2>\n");
  // With no count to chart, the section stops at this note. Returning here also keeps
  // WriteCountsChart from dividing the axis width by a zero count.
  if (ChartCounts(page) < 1) {
    Put(m, "<p>kmax is ");
    PutInt(m, page.kmax);
    Put(m, " in Init.d: the run has no component count, so there are no sweeps to count and no "
           "histograms to draw.</p>\n</section>\n");
    return;
  }
  Put(m, "<p>The number of sweeps with k components, and their share of the ");
  PutGrouped(m, TotalSweeps(page));
  Put(m, " sweeps of ");
  PutCountRange(m, ChartCounts(page));
  Put(m, " in the sample file.");
  // Only the text's explanation is added here. ChartCounts has already capped the charted counts
  // at kMaxComps.
  if (page.kmax > kMaxComps) {
    Put(m, " kmax is ");
    PutInt(m, page.kmax);
    Put(m, ", but no count above ");
    PutInt(m, kMaxComps);
    Put(m, " can have sweeps (a run keeps at most ");
    PutInt(m, kMaxComps);
    Put(m, " components), so the chart shows 1 to ");
    PutInt(m, kMaxComps);
    Put(m, ".");
  }
  Put(m, " A bar leads to its count&#8217;s histograms.");
  // The MCSE explanation appears only when stats exist, just as the whiskers and the tooltip
  // clause do.
  if (page.stats != nullptr)
    Put(m, " Each share carries its Monte Carlo standard error (MCSE, in percentage points): the "
           "standard deviation of the indicator of that k over the square root of its effective sample "
           "size, as successive sweeps are not independent; the whiskers span two standard errors each "
           "way.");
  Put(m, "</p>\n<div class=\"counts\">\n");
  // The chart and the table share one div, so both come from the same ChartCounts and TotalSweeps.
  WriteCountsChart(m, page);
  WriteCountsTable(m, page);
  Put(m, "</div>\n</section>\n");
}
