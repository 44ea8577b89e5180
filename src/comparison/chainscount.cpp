// The comparison page's section of one count k: the chains' shares of it
// compared, what looks like chains settled on different labellings, the
// pooled summary of every parameter with its R-hat, and one panel per
// parameter with each chain's histogram over the pooled bars.
#include "comparison/chainscount.h"

#include <algorithm>
#include <cmath>

#include "comparison/chainpieces.h"
#include "drawing/axes.h"
#include "drawing/barlines.h"
#include "drawing/constant.h"
#include "drawing/frame.h"
#include "drawing/pagepanels.h"
#include "drawing/summarycells.h"
#include "numbers/markup.h"
#include "numbers/pagetext.h"
#include "stats/labels.h"

namespace {

// The texts below spell out 1.01, 400 and "three standard errors" as literals. This check stops
// the build if a threshold changes while the wording stays the same.
static_assert(kEssEnough == 400 && kRhatAgree == 1.01 && kApartErrors == 3, "the section's texts name the thresholds");

// One chain panel's size in px. kPanelArea keeps 62 px on the left for the y labels and 44 px at
// the bottom for the x axis and its name. Its 0 to 1 ranges stay only in a panel without bars,
// which is drawn as constant.
constexpr int kPanelW = 400, kPanelH = 214;
constexpr Axes kPanelArea{62, 28, kPanelW - 10, kPanelH - 44, 0, 1, 0, 1};

/* === One count === */

void WriteCompared(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k) {
  const ChainsStats& s = *page.stats;
  Put(m, "<p class=\"method\">The summary pools all the chains&#8217; sweeps of k = ");
  PutInt(m, k);
  Put(m, ", as the single page&#8217;s does; the bars too. ");
  // NoRhat::None means every chain has enough sweeps of k. The R-hat is then taken over the first
  // cc.compared sweeps of each chain.
  if (cc.norhat == NoRhat::None) {
    Put(m, "R-hat (rank-normalised split R-hat, the larger of the bulk&#8217;s and the folded values&#8217;), bulk "
           "and tail ESS and the MCSE of the mean are across the chains, on the first ");
    PutGrouped(m, cc.compared);
    Put(m, " sweeps of k = ");
    PutInt(m, k);
    Put(m, " of each chain");
    // The "(they differ)" note appears when any chain's count of sweeps of k differs from chain
    // 0's. For example, 500, 500, 480 sets differ on its second pass.
    bool differ = false;
    for (int32_t c = 1; c < s.numchains; ++c) differ = differ || cc.sweeps[c] != cc.sweeps[0];
    if (differ) Put(m, ", the smallest of the chains&#8217; counts of it (they differ)");
    Put(m, ", as R&#8217;s posterior package computes them.");
  } else {
    Put(m, "<b>No R-hat:</b> ");
    PutChain(m, page, cc.lacking);
    // Two cases reach here. NoSweeps means cc.lacking never visited k. Any other value means
    // cc.lacking visited k fewer than kChainMinSweeps times.
    if (cc.norhat == NoRhat::NoSweeps) {
      Put(m, " has no sweeps of k = ");
      PutInt(m, k);
      Put(m, ", so the chains cannot be compared on its parameters; the summary pools the others&#8217;.");
    } else {
      Put(m, " has only ");
      PutGrouped(m, cc.sweeps[cc.lacking]);
      Put(m, " sweeps of k = ");
      PutInt(m, k);
      Put(m, ", fewer than the ");
      PutInt(m, kChainMinSweeps);
      Put(m, " in each chain that an R-hat of its parameters needs.");
    }
  }
  // This explains the asterisk that the table's cells put on an R-hat at or above kRhatAgree or a
  // low bulk ESS.
  Put(m, " * R-hat of 1.01 or more, or bulk ESS of 400 or less.</p>\n");
}

// What relabelling would do: --order-by on a slot that keeps the
// components apart in every chain (`first`, where it does), and none where
// no slot does, as ordering by overlapping values only shuffles labels.
void WriteOrderBy(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t first) {
  // Slot choice: keep `first` (the lowest slot whose order differs) if it separates the
  // components. Otherwise take the lowest of slots 1 to 3 that does. For example, first = 2 with
  // separates[2] false and separates[3] true gives slot 3.
  int32_t slot = cc.separates[first] ? first : 0;
  for (int32_t t = 1; t <= 3 && slot == 0; ++t)
    if (cc.separates[t]) slot = t;
  // A slot of 0 is left only when none of slots 1 to 3 separates the components in every chain.
  if (slot == 0) {
    Put(m, "No slot keeps the components apart in every chain (their means within three standard errors in some "
           "chain), so ordering the components by one (<code>--order-by</code>) would not give the chains one "
           "labelling.");
    return;
  }
  // If --order-by already names the chosen slot, the note says so instead of suggesting the option
  // again.
  if (page.stats->options.orderby == slot) {
    Put(m, "The components are already ordered by slot ");
    PutInt(m, slot);
    Put(m, ", which keeps them apart in every chain.");
    return;
  }
  Put(m, "<code>--order-by ");
  PutInt(m, slot);
  Put(m, "</code> relabels the components of every sweep of every chain in ascending order of slot ");
  PutInt(m, slot);
  Put(m, " (");
  PutText(m, page.slotnames[slot - 1]);
  Put(m, "), which keeps them apart in every chain, for the page only.");
}

void WriteLabellings(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k) {
  const ChainsStats& s = *page.stats;
  // The loop runs from 3 down to 1, so `first` ends as the lowest slot whose order differs between
  // chains. It stays 0 when none does, and then no note is written.
  int32_t first = 0;
  for (int32_t slot = 3; slot >= 1; --slot)
    if (cc.orderdiffers[slot]) first = slot;
  if (first == 0) return;
  Put(m, "<div class=\"note switched\"><p><b>Different labellings:</b> the chains order the components of k = ");
  PutInt(m, k);
  Put(m, " differently by their mean of slot");
  // The separator starts as a space and becomes ", " after the first slot, giving text such as
  // "slot 1 (mean), 3 (variance)".
  const char* sep = " ";
  for (int32_t slot = first; slot <= 3; ++slot) {
    if (!cc.orderdiffers[slot]) continue;
    Put(m, sep);
    PutInt(m, slot);
    Put(m, " (");
    PutText(m, page.slotnames[slot - 1]);
    Put(m, ")");
    sep = ", ";
  }
  Put(m, "; by slot ");
  PutInt(m, first);
  Put(m, ", from the lowest:</p>\n<ul>\n");
  for (int32_t c = 0; c < s.numchains; ++c) {
    Put(m, "<li>");
    PutChain(m, page, c);
    Put(m, ": ");
    // order[first][c].order lists chain c's k component numbers from the lowest mean of slot
    // `first` to the highest, joined by "<".
    for (int32_t i = 0; i < k; ++i) {
      if (i > 0) Put(m, " &lt; ");
      PutInt(m, cc.order[first][c].order[i]);
    }
    Put(m, "</li>\n");
  }
  Put(m, "</ul>\n<p>Chains that agree on the shares of k but settled on different labellings disagree on the "
         "components&#8217; parameters: their R-hat is large although each chain may be fine. ");
  WriteOrderBy(m, page, cc, first);
  Put(m, "</p></div>\n");
}

// One row per parameter j: the pooled sweep count, the pooled summary cells, then every chain's
// own mean in one cell.
void WriteParamRow(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k, int32_t j) {
  const ChainParam& p = cc.param[j];
  const Summary& s = p.pooled;
  StartParamRow(m, page.slotnames, k, j);
  Put(m, "<td>");
  PutGrouped(m, s.n);
  Put(m, "</td>");
  PutColumnCells(m, ValuesOf(p), true);
  Put(m, "<td class=\"means\">");
  for (int32_t c = 0; c < page.stats->numchains; ++c) {
    if (c > 0) Put(m, " ");
    char text[kNumberTextCap];
    TextToError(p.chainmean[c], p.chainmcse[c], text);  // the digits its own MCSE gives it
    // A chain with no sweeps of k has no mean to show, so it gets an en dash and keeps its place
    // in the order of chains.
    Put(m, cc.sweeps[c] == 0 ? "\u2013" : text);
  }
  Put(m, "</td>");
  CloseLine(m, "tr");
}

void WriteCountTable(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k) {
  Put(m, "<table class=\"share summary\">\n<tr><th scope=\"col\">component</th><th scope=\"col\">slot</th>"
         "<th scope=\"col\">sweeps</th>");
  PutColumnHeadings(m, true);
  Put(m, "<th scope=\"col\">mean of each chain</th></tr>\n");
  // Parameters run from j = 1 to 3k, three slots per component. Component (j - 1) / 3 + 1 of j = 5
  // is component 2.
  for (int32_t j = 1; j <= 3 * k; ++j) WriteParamRow(m, page, cc, k, j);
  Put(m, "</table>\n");
}

// The panel of parameter j: each chain's share of its sweeps of k in each
// of the pooled bars, one line per chain.
void WriteChainPanel(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k, int32_t j) {
  const ChainsStats& s = *page.stats;
  const ChainParam& p = cc.param[j];
  Axes a = kPanelArea;
  Put(m, "<figure>\n");
  OpenSvg(m, "chainpanel", kPanelW, kPanelH);
  AttrInt(m, "data-k", k);
  AttrInt(m, "data-j", j);
  // A panel with bars takes its x range from the pooled bars' outer edges. edge holds count + 1
  // entries, so edge[count] is the right end.
  if (p.bars.count > 0) {
    a.xlo = p.bars.edge[0];
    a.xhi = p.bars.edge[p.bars.count];
    // The x axis is logarithmic only when this parameter's slot is the one the options draw on a
    // log scale.
    a.xlog = SlotOf(j) == s.options.logslot;
    // The y top is the largest share, in percent, that any chain has in any bar. Chains without
    // sweeps of k are skipped, since they would divide by zero. For example, 30 of 200 sweeps
    // gives 15%, and a top of 15 gives yhi = 15.75. An all-zero panel gets yhi = 1.
    double top = 0;
    for (int32_t c = 0; c < s.numchains; ++c)
      for (int32_t b = 0; b < p.bars.count && cc.sweeps[c] > 0; ++b)
        top = std::max(top, 100.0 * p.counts[c].bar[b] / cc.sweeps[c]);
    a.yhi = top > 0 ? top * 1.05 : 1;
    AttrArea(m, "data-plot", a);
    AttrRange(m, "data-x", a.xlo, a.xhi);
    AttrLogX(m, a);
    AttrRange(m, "data-y", a.ylo, a.yhi);
    AttrEdges(m, p.bars);
  }
  Put(m, ">\n<title>k = ");
  PutInt(m, k);
  Put(m, ", component ");
  PutInt(m, (j - 1) / 3 + 1);
  Put(m, ", ");
  PutText(m, page.slotnames[SlotOf(j) - 1]);
  Put(m, ": each chain's values</title>\n");
  StartPanelTitle(m, a, j);
  Put(m, "R-hat ");
  if (std::isnan(p.rhat)) Put(m, "\u2013");
  else PutDecimals(m, p.rhat, 3);
  CloseLine(m, "text");
  // A parameter with no bars gets the constant panel. This branch closes svg and figure itself,
  // because the normal end below is not reached.
  if (p.bars.count == 0) {
    DrawConstantPanel(m, a, p.pooled);
    Put(m, "</svg>\n</figure>\n");
    return;
  }
  DrawYAxis(m, a, false);
  for (int32_t c = 0; c < s.numchains; ++c) {
    if (cc.sweeps[c] == 0) continue;
    char cls[kLineClassCap];
    LineClass(c + 1, cls);
    // The factor 100 / sweeps turns counts into percent of the chain's own sweeps; 200 sweeps
    // gives 0.5 per count. The text that follows becomes the line's tooltip until Close(m,
    // "title").
    StartBarLine(m, a, p.bars, p.counts[c], 100.0 / cc.sweeps[c], cls, "data-chain", c + 1);
    PutChain(m, page, c);
    Put(m, ": ");
    PutGrouped(m, cc.sweeps[c]);
    Put(m, " sweeps");
    // below + above counts the chain's values that fall outside the pooled bars; the header text
    // says these are the far tails left out.
    if (p.counts[c].below + p.counts[c].above > 0) {
      Put(m, ", ");
      PutGrouped(m, p.counts[c].below + p.counts[c].above);
      Put(m, " beyond the bars");
    }
    Close(m, "title");
    CloseLine(m, "polyline");
  }
  DrawXAxis(m, a, kPanelW, a.bottom + 16);
  DrawText(m, "axis", "middle", (a.left + a.right) / 2, kPanelH - 6, page.slotnames[SlotOf(j) - 1]);
  DrawYTitle(m, a, "axis", 13, "% of the chain's sweeps");
  Put(m, "</svg>\n</figure>\n");
}

}  // namespace

// This is called only for counts with sweeps in some chain, since ChainsPageWriteWith checks total
// > 0. The order of the parts below is the order they appear on the page.
void WriteChainsCount(Markup* m, const ChainsPage& page, int32_t k) {
  const ChainsStats& s = *page.stats;
  const ChainCount& cc = s.count[k];
  StartCountHeading(m, "k", k, "");
  Put(m, ": ");
  PutGrouped(m, cc.total);
  Put(m, " sweeps of all the chains; R-hat of its share ");
  // A NaN R-hat, where the share could not be compared, is shown as an en dash, not as "nan".
  if (std::isnan(cc.rhat)) Put(m, "\u2013");
  else PutDecimals(m, cc.rhat, 3);
  EndCountHeading(m);
  WriteCompared(m, page, cc, k);
  WriteLabellings(m, page, cc, k);
  WriteCountTable(m, page, cc, k);
  Put(m, "<p class=\"scale\">Each panel: ");
  PutInt(m, s.options.numbars);
  Put(m, " bars of equal width over all the chains&#8217; values of the parameter (values farther than half "
         "the central 99% range beyond it left out, as on the single page), and in each bar the share of each "
         "chain&#8217;s own sweeps of k = ");
  PutInt(m, k);
  Put(m, ", one line per chain: chains that agree draw one shape.");
  if (s.options.logslot > 0) {
    Put(m, " Slot ");
    PutInt(m, s.options.logslot);
    Put(m, " (");
    PutText(m, page.slotnames[s.options.logslot - 1]);
    Put(m, ") is drawn on a log axis, its bars of equal width in the logarithm of the values.");
  }
  Put(m, "</p>\n");
  // The legend here has no pooled swatch, because these panels draw one line per chain and no
  // pooled one.
  WriteChainLegend(m, page, false);
  Put(m, "<div class=\"slots\">\n");
  // Three column heads, one per slot. Then come the 3k panels in j order, which puts each
  // component's three slots side by side.
  for (int32_t slot = 1; slot <= 3; ++slot) {
    Put(m, "<div class=\"head\">slot ");
    PutInt(m, slot);
    Put(m, ": ");
    PutText(m, page.slotnames[slot - 1]);
    Put(m, "</div>");
  }
  Put(m, "\n");
  for (int32_t j = 1; j <= 3 * k; ++j) WriteChainPanel(m, page, cc, k, j);
  Put(m, "</div>\n</section>\n");
}
