// The comparison page of several chains: heading and verdict, the shares of
// k chain by chain, the traces of k, and a section per count k with its
// pooled summary and the chains' histograms of each parameter, drawn with
// the single page's style and pieces (drawing/frame.h). A count's section
// is comparison/chainscount.cpp's.
#include "comparison/chainspage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "comparison/chainpieces.h"
#include "comparison/chainscount.h"
#include "comparison/chainsk.h"
#include "drawing/axes.h"
#include "drawing/barlines.h"
#include "drawing/frame.h"
#include "drawing/pagestats.h"
#include "drawing/summarycells.h"
#include "numbers/markup.h"
#include "numbers/mixturejson.h"
#include "numbers/pagetext.h"
#include "stats/labels.h"

namespace {

// The comparison's own style, after the single page's: the colours of
// chains 13 to 16 (the components' 1 to 12 serve chains 1 to 12), each
// chain's colour as a fill, and the verdict.
const char kChainsStyle[] =
    ".c13{stroke:#ffbb78}.c14{stroke:#98df8a}.c15{stroke:#ff9896}.c16{stroke:#c5b0d5}\n"
    ".fill.c1{fill:#1f77b4}.fill.c2{fill:#ff7f0e}.fill.c3{fill:#2ca02c}.fill.c4{fill:#d62728}"
    ".fill.c5{fill:#9467bd}.fill.c6{fill:#8c564b}.fill.c7{fill:#e377c2}.fill.c8{fill:#7f7f7f}"
    ".fill.c9{fill:#bcbd22}.fill.c10{fill:#17becf}.fill.c11{fill:#000000}.fill.c12{fill:#aec7e8}"
    ".fill.c13{fill:#ffbb78}.fill.c14{fill:#98df8a}.fill.c15{fill:#ff9896}.fill.c16{fill:#c5b0d5}"
    ".fill.pooled{fill:#4a5563}\n"
    ".verdict{font-size:17px;padding:10px 14px;margin:12px 0;border-left:6px solid}"
    ".verdict.agree{background:#e3f4e1;border-color:#2e8b57}.verdict.differ{background:#fde2e0;border-color:#c0392b}"
    ".verdict.few{background:#fff4d6;border-color:#d99a00}"
    ".summary td,.summary th{padding:3px 3px;font-size:13px}"
    ".summary td.means{white-space:normal;font-size:11px;color:#4a5563;min-width:7em}\n"
    "@media print{.summary td,.summary th{padding:2px 2px;font-size:7.5pt}.summary td.means{font-size:7pt}}\n";
// The style gives stroke colours for c13 to c16 and fill colours for c1 to c16. More chains would
// need more classes, so the build stops if kMaxChains changes.
static_assert(kMaxChains == 16, "every chain has its colour");

// The verdict texts write 1.01, 400 and "three standard errors" as literals; this check keeps them
// tied to the constants.
static_assert(kEssEnough == 400 && kRhatAgree == 1.01 && kApartErrors == 3, "the page's texts name the thresholds");

// Sizes in px of the shares chart and of each chain's trace strip.
constexpr int kSharesW = 1000, kSharesH = 320;
constexpr int kTraceW = 1000, kTraceH = 96;

/* === Words for the chains and the quantities === */

// "the share of k = 3" or "k = 4, component 2, slot 3 (variance)".
void PutQuantity(Markup* m, const ChainsPage& page, const Worst& w) {
  // A Worst with j == 0 names the share of k itself. Any other j names parameter j of count k, as
  // component and slot.
  if (w.j == 0) {
    Put(m, "the share of k = ");
    PutInt(m, w.k);
    return;
  }
  Put(m, "k = ");
  PutInt(m, w.k);
  Put(m, ", component ");
  PutInt(m, (w.j - 1) / 3 + 1);
  Put(m, ", slot ");
  PutInt(m, SlotOf(w.j));
  Put(m, " (");
  PutText(m, page.slotnames[SlotOf(w.j) - 1]);
  Put(m, ")");
}

// An ESS is shown rounded to the nearest whole number and grouped: 399.6 shows as "400".
void PutEss(Markup* m, double ess) { PutGrouped(m, static_cast<int64_t>(std::floor(ess + 0.5))); }

// The number of parameters of counts with sweeps that have no R-hat.
int32_t WithoutRhat(const ChainsStats& s) {
  int32_t n = 0;
  // The total > 0 test in the inner loop's condition skips counts that no chain visited. Their
  // parameters are not counted as lacking an R-hat.
  for (int32_t k = 1; k <= s.numcounts; ++k)
    for (int32_t j = 1; j <= 3 * k && s.count[k].total > 0; ++j) n += std::isnan(s.count[k].param[j].rhat) ? 1 : 0;
  return n;
}

// This is true as soon as any count has any slot whose component order differs between chains.
bool LabellingsDiffer(const ChainsStats& s) {
  for (int32_t k = 1; k <= s.numcounts; ++k)
    for (int32_t slot = 1; slot <= 3; ++slot)
      if (s.count[k].orderdiffers[slot]) return true;
  return false;
}

// With --relabel: the method, and for each k its passes and the share of
// the chains' sweeps permuted, against one reference for every chain.
void WriteChainsRelabel(Markup* m, const ChainsStats& s) {
  PutRelabelOpening(m, ", against one reference for every chain,");
  // Starts at k = 2: with one component there is nothing to permute. Counts without sweeps are
  // skipped.
  for (int32_t k = 2; k <= s.numcounts; ++k)
    if (s.count[k].total > 0) PutRelabelCount(m, k, s.count[k].relabel, s.count[k].total);
}

/* === Heading and verdict === */

void WriteFacts(Markup* m, const ChainsPage& page) {
  const ChainsStats& s = *page.stats;
  Put(m, "<table class=\"facts\">\n");
  for (int32_t c = 0; c < s.numchains; ++c) {
    Put(m, "<tr><th scope=\"row\">Chain ");
    PutInt(m, c + 1);
    Put(m, "</th><td>");
    PutText(m, page.folder[c]);
    Put(m, ": ");
    PutGrouped(m, s.length[c]);
    Put(m, s.length[c] == 1 ? " sweep" : " sweeps");
    // With s.cut set, each chain's row adds what was left out, computed from its own burn-in and
    // record count and the common thinning.
    if (s.cut) {
      Put(m, " kept; left out: ");
      PutCut(m, s.burnin[c], s.records[c], s.thin);
    }
    Put(m, "</td></tr>\n");
  }
  Put(m, "<tr><th scope=\"row\">kmax</th><td>");
  PutInt(m, page.kmax);
  Put(m, " (each chain&#8217;s Init.d)</td></tr>\n<tr><th scope=\"row\">Histograms</th><td>");
  PutInt(m, s.options.numbars);
  Put(m, " bars per parameter over all the chains&#8217; values</td></tr>\n<tr><th scope=\"row\">Components</th><td>");
  // There are three ways the components can be labelled: relabelled by --relabel, left as in the
  // files, or ordered by a slot with --order-by.
  if (s.options.relabel) {
    WriteChainsRelabel(m, s);
  } else if (s.options.orderby == 0) {
    Put(m, "labelled as in each sample file");
  } else {
    Put(m, "<b class=\"ordered\">relabelled in every sweep of every chain in ascending order of slot ");
    PutInt(m, s.options.orderby);
    Put(m, " (");
    PutText(m, page.slotnames[s.options.orderby - 1]);
    Put(m, ")</b>, by --order-by, for this page only");
  }
  Put(m, "</td></tr>\n</table>\n");
}

void WriteVerdict(Markup* m, const ChainsPage& page) {
  const ChainsStats& s = *page.stats;
  // rhatok needs at least one R-hat, with the worst below kRhatAgree. essok needs a quantity for
  // the least ESS (k > 0) whose value is not low.
  const bool rhatok = s.rhats > 0 && s.worstrhat.value < kRhatAgree;
  const bool essok = s.leastess.k > 0 && !LowEss(s.leastess.value);
  Put(m, "<p id=\"verdict\" class=\"verdict ");
  // The box's class: "agree" from s.agree. Otherwise "few" where the R-hats pass and the chains
  // agree on k, else "differ". With no R-hats at all, rhatok is false, so the class is "differ".
  Put(m, s.agree ? "agree" : rhatok && !s.kagree.differ ? "few" : "differ");
  Put(m, s.agree ? "\" data-agree=\"true\">" : "\" data-agree=\"false\">");
  // The branches go from no R-hat at all, through full agreement, to R-hats passing with k
  // differing or ESS low, and finally an R-hat failing.
  if (s.rhats == 0) {
    Put(m, "<b>No verdict:</b> no quantity has an R-hat, as the chains are too short or every parameter&#8217;s "
           "count lacks sweeps in some chain.");
  } else if (s.agree) {
    Put(m, "<b>The chains agree:</b> every R-hat is below 1.01 and every bulk ESS above 400, for all ");
    PutInt(m, s.rhats);
    Put(m, " quantities with an R-hat. The largest R-hat, ");
    PutDecimals(m, s.worstrhat.value, 4);  // four: 1.0096 must not read 1.010
    Put(m, ", is of ");
    PutQuantity(m, page, s.worstrhat);
    Put(m, "; the smallest bulk ESS, ");
    PutEss(m, s.leastess.value);
    Put(m, ", of ");
    PutQuantity(m, page, s.leastess);
    Put(m, ".");
  } else if (rhatok && essok) {
    Put(m, "<b>The chains do not agree on k:</b> every R-hat is below 1.01 and every bulk ESS above 400, but "
           "their distributions of k differ.");
  } else if (rhatok) {
    Put(m, "<b>The chains agree, but on too few effective draws:</b> every R-hat is below 1.01 (the largest, ");
    PutDecimals(m, s.worstrhat.value, 4);  // four: 1.0096 must not read 1.010
    Put(m, ", of ");
    PutQuantity(m, page, s.worstrhat);
    Put(m, "), but the bulk ESS of ");
    PutQuantity(m, page, s.leastess);
    Put(m, " is ");
    PutEss(m, s.leastess.value);
    Put(m, ", not above 400: run the chains longer.");
  } else {
    Put(m, "<b>The chains do not agree:</b> the R-hat of ");
    PutQuantity(m, page, s.worstrhat);
    Put(m, " is ");
    PutDecimals(m, s.worstrhat.value, 4);  // four: 1.0096 must not read 1.010
    Put(m, ", the largest of ");
    PutInt(m, s.rhats);
    Put(m, " quantities; every R-hat should be below 1.01.");
    // The ESS sentence is added only when a least-ESS quantity exists and its ESS is also low.
    if (!essok && s.leastess.k > 0) {
      Put(m, " The smallest bulk ESS, ");
      PutEss(m, s.leastess.value);
      Put(m, ", of ");
      PutQuantity(m, page, s.leastess);
      Put(m, ", is not above 400 either.");
    }
  }
  // These sentences follow every branch: the chi-square on k, then the labelling and missing R-hat
  // warnings only where they apply.
  WriteKAgreementSentence(m, s);
  if (LabellingsDiffer(s))
    Put(m, " Some chains order the components differently: they may have settled on different labellings "
           "(see the notes below).");
  // The count is kept in the if's own scope. Singular and plural agree with it: 1 parameter has, 2
  // parameters have.
  if (const int32_t without = WithoutRhat(s); without > 0) {
    Put(m, " ");
    PutInt(m, without);
    Put(m, without == 1 ? " parameter has" : " parameters have");
    Put(m, " no R-hat (constant, or a chain with too few sweeps of its k).");
  }
  Put(m, " Thresholds of Vehtari, Gelman, Simpson, Carpenter and B&#252;rkner (2021).</p>\n");
}

void WriteNav(Markup* m, const ChainsStats& s) {
  Put(m, "<p class=\"nav\">Sections: <a href=\"#shares\">shares of k</a> \u00b7 <a href=\"#traces\">traces of "
         "k</a>");
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    // The same total == 0 test as the section loop in ChainsPageWriteWith, so every link has a
    // section to land on.
    if (s.count[k].total == 0) continue;
    Put(m, " \u00b7 ");
    PutCountLink(m, k);
  }
  Put(m, "</p>\n");
}

/* === Shares of k === */

// One bar of the shares chart, `share` in points, centred at x, of class
// `cls`; the caller writes its tooltip and ends it with EndShareBar.
void WriteShareBar(Markup* m, const Axes& a, double x, double width, double share, const char* cls) {
  // MapY turns a share in percent into a pixel row. The bar runs from there down to a.bottom, the
  // y = 0 line.
  const double top = MapY(a, share);
  Tag(m, "rect");
  Attr(m, "class", cls);
  AttrPx(m, "x", x - width / 2);
  AttrPx(m, "y", top);
  AttrPx(m, "width", width);
  AttrPx(m, "height", a.bottom - top);
  Put(m, "><title>");
}

// The end of a bar's tooltip, and its whisker of two MCSE each way.
void EndShareBar(Markup* m, const Axes& a, double x, double share, double mcse) {
  Put(m, "</title></rect>\n");
  // A NaN MCSE gets no whisker, only the bar.
  if (std::isnan(mcse)) return;
  // The whisker spans two MCSE each way, clipped to the chart's 0 to yhi range: a share of 1.0
  // with MCSE 0.8 runs from 0 to 2.6.
  const double y0 = MapY(a, std::max(0.0, share - 2 * mcse)), y1 = MapY(a, std::min(a.yhi, share + 2 * mcse));
  DrawLine(m, "whisker", x, y0, x, y1);
}

void PutShareTip(Markup* m, int32_t k, int64_t sweeps, int64_t of, double mcse) {
  Put(m, "k = ");
  PutInt(m, k);
  Put(m, ": ");
  PutGrouped(m, sweeps);
  Put(m, " of ");
  PutGrouped(m, of);
  Put(m, " sweeps, ");
  PutShare(m, sweeps, of);
  Put(m, " ");
  PutPointsError(m, mcse);
}

void WriteSharesChart(Markup* m, const ChainsPage& page) {
  const ChainsStats& s = *page.stats;
  // Each k gets one bar per chain plus one pooled bar.
  const int32_t bars = s.numchains + 1;
  int64_t all = 0;
  for (int32_t c = 0; c < s.numchains; ++c) all += s.length[c];
  // The y top is the largest chain share plus two MCSE, and at least 1. std::max(0.0, NaN) returns
  // 0, so a NaN MCSE adds nothing.
  double top = 1;
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    for (int32_t c = 0; c < s.numchains; ++c)
      top = std::max(top, 100.0 * s.count[k].sweeps[c] / s.length[c] + 2 * std::max(0.0, s.series[c].sharemcse[k]));
  }
  // x runs from 0.5 to numcounts + 0.5, so each k sits at a whole number. yhi is rounded up after
  // 5% headroom: a top of 37.2 gives 39.06, rounded up to 40.
  const Axes a{64, 20, kSharesW - 16, kSharesH - 48, 0.5, s.numcounts + 0.5, 0, std::ceil(top * 1.05)};
  OpenSvg(m, "shares", kSharesW, kSharesH);
  AttrArea(m, "data-plot", a);
  Put(m, ">\n<title>Share of each k, chain by chain and pooled</title>\n");
  DrawYAxis(m, a, false);
  // Each k gets a slot of width pitch. 80% of it is split among its bars, leaving 10% empty on
  // each side. With 5 counts and 2 chains, pitch = 920 / 5 = 184 and width = 184 × 0.8 / 3 ≈ 49.
  const double pitch = (a.right - a.left) / s.numcounts, width = pitch * 0.8 / bars;
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    const ChainCount& cc = s.count[k];
    // left is the centre of the k's first bar: its slot's start, plus the 10% margin, plus half a
    // bar.
    const double left = a.left + pitch * (k - 1) + pitch * 0.1 + width / 2;
    for (int32_t c = 0; c < s.numchains; ++c) {
      char fill[kLineClassCap];
      LineClass(c + 1, fill);
      std::memcpy(fill, "fill", 4);  // "line cN" to "fill cN": the chain's colour as a fill
      // Each chain's share is a percent of that chain's own kept sweeps, so chains of different
      // lengths compare.
      const double share = 100.0 * cc.sweeps[c] / s.length[c], mcse = s.series[c].sharemcse[k];
      const double x = left + width * c;
      WriteShareBar(m, a, x, width * 0.9, share, fill);
      Put(m, "chain ");
      PutInt(m, c + 1);
      Put(m, ", ");
      PutShareTip(m, k, cc.sweeps[c], s.length[c], mcse);
      EndShareBar(m, a, x, share, mcse);
    }
    // The pooled share sets the summed total of k against all the chains' sweeps together.
    const double x = left + width * s.numchains, share = 100.0 * static_cast<double>(cc.total) / static_cast<double>(all);
    WriteShareBar(m, a, x, width * 0.9, share, "fill pooled");
    Put(m, "pooled, ");
    PutShareTip(m, k, cc.total, all, cc.sharemcse);
    EndShareBar(m, a, x, share, cc.sharemcse);
    char text[kNumberTextCap];
    TextInt(k, text);
    // The k label sits at the middle of its slot, pitch × (k − 0.5) from the left, below the axis
    // line.
    DrawText(m, nullptr, "middle", a.left + pitch * (k - 0.5), a.bottom + 17, text);
  }
  DrawLine(m, "tick", a.left, a.bottom, a.right, a.bottom);
  DrawText(m, nullptr, "middle", (a.left + a.right) / 2, kSharesH - 8, "component count k");
  DrawYTitle(m, a, nullptr, 16, "share of the chain's sweeps (%)");
  CloseLine(m, "svg");
}

void WriteSharesTable(Markup* m, const ChainsPage& page) {
  const ChainsStats& s = *page.stats;
  int64_t all = 0;
  for (int32_t c = 0; c < s.numchains; ++c) all += s.length[c];
  Put(m, "<table class=\"share\">\n<tr><th scope=\"col\">k</th>");
  for (int32_t c = 0; c < s.numchains; ++c) {
    Put(m, "<th scope=\"col\">chain ");
    PutInt(m, c + 1);
    Put(m, "</th>");
  }
  Put(m, "<th scope=\"col\">pooled</th><th scope=\"col\">R-hat</th><th scope=\"col\">bulk ESS</th></tr>\n");
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    const ChainCount& cc = s.count[k];
    Tag(m, "tr");
    AttrInt(m, "data-k", k);
    Put(m, "><td>");
    PutInt(m, k);
    Put(m, "</td>");
    for (int32_t c = 0; c < s.numchains; ++c) {
      Put(m, "<td>");
      PutShare(m, cc.sweeps[c], s.length[c]);
      Put(m, " ");
      PutPointsError(m, s.series[c].sharemcse[k]);
      Put(m, "</td>");
    }
    Put(m, "<td>");
    PutShare(m, cc.total, all);
    Put(m, " ");
    PutPointsError(m, cc.sharemcse);
    Put(m, "</td>");
    PutValueCell(m, "rhat", cc.rhat, Shown::Three, cc.rhat >= kRhatAgree);
    PutValueCell(m, "ess_bulk", cc.essbulk, Shown::Whole, LowEss(cc.essbulk));
    CloseLine(m, "tr");
  }
  Put(m, "</table>\n");
}

void WriteShares(Markup* m, const ChainsPage& page) {
  const ChainsStats& s = *page.stats;
  Put(m, "<section id=\"shares\">\n<h2>Shares of k, chain by chain</h2>\n<p>The share of each chain&#8217;s "
         "sweeps that have k components, and of all the chains&#8217; sweeps pooled, with two Monte Carlo standard "
         "errors each way (the whiskers; each from the effective sample size of the indicator of k). Chains that "
         "agree have bars of one height within their whiskers. R-hat and bulk ESS of each k: of the indicator of "
         "that k over the first ");
  PutGrouped(m, s.shortest);
  Put(m, " sweeps of each chain (the shortest chain&#8217;s length");
  bool differ = false;
  // The note on longer chains appears when any chain's length differs from chain 0's.
  for (int32_t c = 1; c < s.numchains; ++c) differ = differ || s.length[c] != s.length[0];
  Put(m, differ ? "; the longer chains&#8217; later sweeps count in their shares only)" : ")");
  Put(m, "; the pooled share&#8217;s MCSE also from those sweeps. * R-hat of 1.01 or more, or bulk ESS of 400 or "
         "less.</p>\n");
  // The legend includes the pooled swatch, because the chart below has pooled bars.
  WriteChainLegend(m, page, true);
  Put(m, "<div class=\"counts\">\n");
  WriteSharesChart(m, page);
  WriteSharesTable(m, page);
  Put(m, "</div>\n");
  WriteChainsK(m, page);
  Put(m, "</section>\n");
}

/* === Traces of k === */

void WriteTraces(Markup* m, const ChainsPage& page) {
  const ChainsStats& s = *page.stats;
  // All strips share the longest chain's sweep axis, so the traces line up sweep by sweep. top is
  // the highest k any chain visited, at least 1.
  const int32_t longest = *std::max_element(s.length, s.length + s.numchains);
  int32_t top = 1;
  for (int32_t k = 1; k <= s.numcounts; ++k)
    if (s.count[k].total > 0) top = k;
  Put(m, "<section id=\"traces\">\n<h2>Traces of k</h2>\n<p>k against the sweep, one chain above the other on one "
         "sweep axis: chains that agree wander over the same values of k throughout.</p>\n");
  for (int32_t c = 0; c < s.numchains; ++c) {
    // The y range reaches half a step past 1 and top, so the lowest and highest k levels sit
    // inside the strip.
    const Axes a{64, 8, kTraceW - 16, kTraceH - 26, 0, static_cast<double>(longest), 0.5, top + 0.5};
    OpenSvg(m, "ktraces", kTraceW, kTraceH);
    AttrInt(m, "data-chain", c + 1);
    AttrArea(m, "data-plot", a);
    AttrRange(m, "data-x", a.xlo, a.xhi);
    Put(m, ">\n<title>");
    Put(m, "Trace of k of ");
    PutChain(m, page, c);
    Put(m, "</title>\n");
    DrawYAxis(m, a, true);
    DrawKTracePath(m, s.series[c].trace, a);
    DrawXAxis(m, a, kTraceW, a.bottom + 14);
    StartText(m, "sub", nullptr, 4, a.top + 12);
    Put(m, "chain ");
    PutInt(m, c + 1);
    CloseLine(m, "text");
    CloseLine(m, "svg");
  }
  Put(m, "</section>\n");
}

}  // namespace

// The plain page is the same writer with no extra section.
int ChainsPageWrite(FILE* stream, const ChainsPage& page) { return ChainsPageWriteWith(stream, page, nullptr); }

int ChainsPageWriteWith(FILE* stream, const ChainsPage& page, ChainsPageSection extra) {
  // Everything below writes through this Markup, and MarkupEnd's result is what the function
  // returns.
  Markup markup{stream, 0, 0, {}};
  Markup* m = &markup;
  const ChainsStats& s = *page.stats;
  char title[64];
  // snprintf truncates the title to 63 characters if it is longer, rather than writing past the
  // buffer.
  std::snprintf(title, sizeof title, "ParHistos comparison of %d chains", static_cast<int>(s.numchains));
  WritePageHead(m, "", title, kChainsStyle);
  Put(m, "<header id=\"top\">\n<h1>");
  Put(m, title);
  Put(m, "</h1>\n");
  WriteVerdict(m, page);
  WriteFacts(m, page);
  WriteNotes(m, page.notes);
  WriteNav(m, s);
  Put(m, "</header>\n");
  WriteShares(m, page);
  WriteTraces(m, page);
  // The optional extra section comes after the traces and before the count sections, and writes to
  // the same Markup.
  if (extra != nullptr) extra(m, page);
  // Sections are written only for counts with sweeps, matching the links WriteNav made.
  for (int32_t k = 1; k <= s.numcounts; ++k)
    if (s.count[k].total > 0) WriteChainsCount(m, page, k);
  WritePageFoot(m, page.version);
  return MarkupEnd(&markup);
}
