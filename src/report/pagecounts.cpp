// The page's section of the sweeps by component count: a bar chart of the
// counts 1..min(kmax, kMaxComps), each bar linked to its count's section,
// and the same numbers in a table.
#include "report/axes.h"
#include "report/pageparts.h"
#include "report/pagetext.h"

namespace {

// The plot area sits inside these sizes with margins for the y labels on the left and the bar
// labels above and below (72, 44, 704, 252).
constexpr int kChartW = 720, kChartH = 300;

// The bar of count k, `pitch` pixels of the axis per count.
void WriteCountBar(Markup* m, const Page& page, const Axes& a, int32_t k, double pitch, int64_t total) {
  const int64_t sweeps = page.numsweeps[k];
  // Bar k is centred in the k-th of the n equal slots: with n = 12 and 632 px of axis, pitch is
  // about 52.7, so bar 1 is centred near 98.3 px and is about 33.7 px wide.
  const double center = a.left + pitch * (static_cast<double>(k) - 0.5);
  const double width = pitch * 0.64;
  const double top = MapY(a, static_cast<double>(sweeps));
  // Only counts with records get a link, so the closing anchor at the end must follow the same
  // test.
  const bool linked = HasRecords(page, k);
  if (linked) {
    Tag(m, "a");
    AttrCountHref(m, k);
    Put(m, ">\n");
  }
  // The title as the group's first child makes the tooltip cover the bar and its three labels.
  Put(m, "<g><title>k = ");
  PutInt(m, k);
  Put(m, ": ");
  PutGrouped(m, sweeps);
  Put(m, sweeps == 1 ? " sweep, " : " sweeps, ");
  PutShare(m, sweeps, total);
  Put(m, " of ");
  PutGrouped(m, total);
  Put(m, linked ? "; its histograms below" : "; no histograms");
  Put(m, "</title>\n");
  Tag(m, "rect");
  Attr(m, "class", "bar");
  AttrPx(m, "x", center - width / 2);
  AttrPx(m, "y", top);
  AttrPx(m, "width", width);
  AttrPx(m, "height", a.bottom - top);
  EndEmpty(m);
  char text[kNumberTextCap];
  TextGrouped(sweeps, text);
  // The count is drawn 18 px and its share 5 px above the bar's top; the count k is drawn under
  // the axis.
  DrawText(m, nullptr, "middle", center, top - 18, text);
  TextShare(sweeps, total, text);
  DrawText(m, "sub", "middle", center, top - 5, text);
  TextInt(k, text);
  DrawText(m, nullptr, "middle", center, a.bottom + 17, text);
  Put(m, "</g>\n");
  if (linked) Put(m, "</a>\n");
}

void WriteCountsChart(Markup* m, const Page& page) {
  const int32_t n = ChartCounts(page);
  const int64_t total = TotalSweeps(page);
  // Starting at 1 keeps the y range 0..1 when every count is zero, so the axis never has zero
  // height.
  int64_t most = 1;
  for (int32_t k = 1; k <= n; ++k)
    if (page.numsweeps[k] > most) most = page.numsweeps[k];
  // The x range 0.5..n+0.5 gives each count one unit, which is the pitch computed below.
  const Axes a{72, 44, kChartW - 16, kChartH - 48, 0.5, static_cast<double>(n) + 0.5, 0,
               static_cast<double>(most)};
  OpenSvg(m, "chart", kChartW, kChartH);
  Put(m, ">\n<title>Sweeps by component count</title>\n");
  DrawYAxis(m, a, true);
  // n is at least 1 here, because WriteCounts returns before drawing the chart when there are no
  // counts.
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
         "<th scope=\"col\">share</th><th scope=\"col\">histograms</th></tr>\n");
  for (int32_t k = 1; k <= ChartCounts(page); ++k) {
    Put(m, "<tr><td>");
    PutInt(m, k);
    Put(m, "</td><td>");
    PutGrouped(m, page.numsweeps[k]);
    Put(m, "</td><td>");
    PutShare(m, page.numsweeps[k], total);
    Put(m, "</td><td>");
    if (HasRecords(page, k)) PutCountLink(m, k);
    else Put(m, "none");
    Put(m, "</td></tr>\n");
  }
  Put(m, "<tr><td>all</td><td>");
  PutGrouped(m, total);
  Put(m, "</td><td>");
  // With no sweeps at all, the total's share shows a dash rather than 100%.
  Put(m, total > 0 ? "100.0%" : "\u2013");
  Put(m, "</td><td></td></tr>\n</table>\n");
}

}  // namespace

void WriteCounts(Markup* m, const Page& page) {
  Put(m, "<section id=\"counts\">\n<h2>Sweeps by component count</h2>\n");
  // A kmax below 1 leaves nothing to chart, so the section is closed early with only this
  // sentence.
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
  // Counts above kMaxComps are not charted, and the text says why the chart stops there.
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
  Put(m, " A bar leads to its count&#8217;s histograms.</p>\n<div class=\"counts\">\n");
  WriteCountsChart(m, page);
  WriteCountsTable(m, page);
  Put(m, "</div>\n</section>\n");
}
