// The chains' agreement on k, their Bayes factors and their rank plots.
#include "comparison/chainsk.h"

#include <algorithm>
#include <cmath>

#include "comparison/chainpieces.h"
#include "drawing/frame.h"
#include "numbers/pagetext.h"
#include "smallcharts/kcharts.h"
#include "smallcharts/sketch.h"
#include "stats/labels.h"

namespace {

// The texts write the significance level as the literal 0.01. This check fails the build if
// kKAgreeP changes without them.
static_assert(kKAgreeP == 0.01, "the texts name the threshold");

// The rank figure's layout: chains are laid out four per row, and each cell has 40 px of bars over
// its "chain N" label.
constexpr int kRankW = 400;          // a parameter's figure, as wide as a panel
constexpr int kRankCols = 4;         // chains per row
constexpr int kRankCellH = 58;       // a chain's histogram and its label
constexpr double kRankBarsH = 40;

void PutSignificant(Markup* m, double value, int digits) {
  char text[kNumberTextCap];
  TextSignificant(value, digits, text);
  Put(m, text);
}

// "chi-square 3.44 on 6 degrees of freedom, p = 0.75" (from 1,000 on the
// statistic in whole numbers: "1,281").
void PutTest(Markup* m, const Homogeneity& h) {
  Put(m, "chi-square ");
  // From 1,000 up, the statistic is rounded to the nearest whole number and grouped: 1280.6 gives
  // floor(1281.1) = 1281, shown as "1,281". Below that it gets three significant digits.
  if (h.statistic >= 1000) PutGrouped(m, static_cast<int64_t>(std::floor(h.statistic + 0.5)));
  else PutSignificant(m, h.statistic, 3);
  Put(m, " on ");
  PutInt(m, h.df);
  // Singular for one degree of freedom; the p-value always gets two significant digits.
  Put(m, h.df == 1 ? " degree of freedom, p = " : " degrees of freedom, p = ");
  PutSignificant(m, h.p, 2);
}

}  // namespace

void WriteKAgreementSentence(Markup* m, const ChainsStats& s) {
  const KAgreement& a = s.kagree;
  // Zero degrees of freedom means there is nothing to test: every chain visits the same single
  // count.
  if (a.test.df == 0) {
    Put(m, " The chains&#8217; distributions of k cannot be compared: they visit one count only.");
    return;
  }
  Put(m, a.differ ? " <b>The chains&#8217; distributions of k differ:</b> " : " The chains&#8217; distributions "
                                                                              "of k agree: ");
  PutTest(m, a.test);
  Put(m, a.differ ? ", below 0.01, on effective counts (see the shares of k)." : ", not below 0.01, on effective "
                                                                                 "counts.");
}

void WriteChainsK(Markup* m, const ChainsPage& page) {
  const ChainsStats& s = *page.stats;
  Put(m, "<h3 id=\"k-agreement\">Do the chains agree on k?</h3>\n<p data-chi-square=\"");
  char text[kNumberTextCap];
  // data-chi-square carries the statistic's shortest round-trip text, at full precision for
  // anything reading the page. The sentence below shows the rounded one.
  TextShortest(s.kagree.test.statistic, text);
  Put(m, text);
  Put(m, "\">Each chain&#8217;s shares of k count as many draws as its effective draws: the smallest effective "
         "sample size of its indicators of k (as each share&#8217;s MCSE uses it), or its sweeps where no indicator "
         "varies. On these effective counts, Pearson&#8217;s chi-square test of homogeneity asks whether the chains "
         "draw k from one distribution; taking each chain&#8217;s smallest ESS makes it cautious. ");
  if (s.kagree.test.df == 0) {
    Put(m, "Here there is nothing to compare: the chains visit one count only.");
  } else {
    Put(m, "Here: ");
    PutTest(m, s.kagree.test);
    Put(m, s.kagree.differ ? ": below 0.01, the chains differ on k." : ": not below 0.01.");
  }
  Put(m, " Effective draws:");
  for (int32_t c = 0; c < s.numchains; ++c) {
    Put(m, c > 0 ? ", " : " ");
    PutChain(m, page, c);
    Put(m, " ");
    // The effective draws are fractional ESS values, rounded to the nearest whole number for
    // display: 812.5 shows as 813.
    PutGrouped(m, static_cast<int64_t>(std::floor(s.kagree.effective[c] + 0.5)));
  }
  Put(m, ".</p>\n");
  // Everything after this point needs a prior on k. Without pooled.given the section ends after
  // the chi-square paragraph.
  if (!s.pooled.given) return;
  Put(m, "<h3 id=\"prior-k\">The posterior of k against its prior</h3>\n<p>The chains&#8217; first ");
  PutGrouped(m, s.shortest);
  Put(m, " sweeps each, pooled:</p>\n");
  WriteKEvidence(m, s.pooled);
  Put(m, "<p>Each chain&#8217;s own Bayes factors, against its own best-supported count:</p>\n"
         "<table class=\"share\">\n<tr><th scope=\"col\">k</th>");
  for (int32_t c = 0; c < s.numchains; ++c) {
    Put(m, "<th scope=\"col\">chain ");
    PutInt(m, c + 1);
    Put(m, "</th>");
  }
  Put(m, "</tr>\n");
  // One row per count k and one column per chain. Each cell is that chain's Bayes factor for k
  // against its own best-supported count, with its MCSE.
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    Put(m, "<tr><td>");
    PutInt(m, k);
    Put(m, "</td>");
    for (int32_t c = 0; c < s.numchains; ++c) {
      const KEvidence& e = s.series[c].evidence;
      Put(m, "<td>");
      PutBayesFactor(m, e.bf[k], e.bfmcse[k]);
      Put(m, "</td>");
    }
    Put(m, "</tr>\n");
  }
  Put(m, "</table>\n");
}

void WriteRankPlots(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k) {
  // When cc.compared is zero, no sweeps were ranked for this count, so no rank figure is written.
  if (cc.compared == 0) return;
  const ChainsStats& s = *page.stats;
  Put(m, "<p class=\"scale\">Rank plots (Vehtari, Gelman, Simpson, Carpenter and B&#252;rkner 2021): each "
         "parameter&#8217;s values of the chains&#8217; first ");
  PutGrouped(m, cc.compared);
  Put(m, " sweeps of k = ");
  PutInt(m, k);
  Put(m, " ranked together, and each chain&#8217;s ranks counted in ");
  PutInt(m, kRankBars);
  Put(m, " bars from the lowest to the highest; the dashed line is the height of every bar when the chains "
         "mix. A chain whose bars slope or bulge has drawn from another part of the distribution.</p>\n"
         "<div class=\"slots\">\n");
  // The number of rows is found by rounding up: 5 chains at four per row need 2 rows, so the svg
  // is 22 + 2 × 58 = 138 px high.
  const int32_t rows = (s.numchains + kRankCols - 1) / kRankCols;
  // Each chain's cell is (400 − 20) / 4 = 95 px wide. Its bars use 8 px less so that neighbouring
  // cells stay apart.
  const double pitch = static_cast<double>(kRankW - 20) / kRankCols;
  for (int32_t j = 1; j <= 3 * k; ++j) {
    const ChainParam& p = cc.param[j];
    int32_t top = 1;
    // Every chain's histogram of this parameter is drawn with this one largest bar count. It is at
    // least 1, so heights compare across chains.
    for (int32_t c = 0; c < s.numchains; ++c) top = std::max(top, *std::max_element(p.ranks[c], p.ranks[c] + kRankBars));
    Put(m, "<figure>\n");
    Tag(m, "svg");
    Attr(m, "class", "ranks");
    AttrInt(m, "width", kRankW);
    AttrInt(m, "height", 22 + rows * kRankCellH);
    AttrInt(m, "data-k", k);
    AttrInt(m, "data-j", j);
    Put(m, "><title>Rank plots of k = ");
    PutInt(m, k);
    Put(m, ", component ");
    PutInt(m, (j - 1) / 3 + 1);
    Put(m, ", ");
    PutText(m, page.slotnames[SlotOf(j) - 1]);
    Put(m, "</title>\n<text class=\"title\" x=\"10\" y=\"15\">component ");
    PutInt(m, (j - 1) / 3 + 1);
    Put(m, " \u00b7 ");
    PutText(m, page.slotnames[SlotOf(j) - 1]);
    Put(m, "</text>\n");
    for (int32_t c = 0; c < s.numchains; ++c) {
      // Chain c sits at column c % 4 and row c / 4, so c = 5 lands in row 1, column 1.
      const double left = 10 + (c % kRankCols) * pitch, top0 = 22 + (c / kRankCols) * kRankCellH;
      // compared / kRankBars is each bar's count if the ranks are spread evenly, which is the
      // dashed line the text describes.
      DrawRankBars(m, p.ranks[c], kRankBars, top, static_cast<double>(cc.compared) / kRankBars,
                   Box{left, top0 + 2, left + pitch - 8, top0 + 2 + kRankBarsH});
      Put(m, "<text class=\"tiny\" x=\"");
      PutPx(m, left);
      Put(m, "\" y=\"");
      PutPx(m, top0 + kRankBarsH + 13);
      Put(m, "\">chain ");
      PutInt(m, c + 1);
      Put(m, "</text>\n");
    }
    Put(m, "</svg>\n</figure>\n");
  }
  Put(m, "</div>\n");
}
