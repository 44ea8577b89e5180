// The comparison page of several chains: heading and verdict, the shares of
// k chain by chain, the traces of k, and a section per count k with its
// pooled summary and the chains' histograms of each parameter, drawn with
// the single page's style and pieces (pageparts.h).
#include "drawing/pagechains.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/axes.h"
#include "drawing/barlines.h"
#include "drawing/constant.h"
#include "drawing/frame.h"
#include "drawing/pagepanels.h"
#include "drawing/pagestats.h"
#include "drawing/summarycells.h"
#include "numbers/markup.h"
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
    ".summary td.means{white-space:normal;font-size:11px;color:#4a5563;min-width:7em}\n";
// kChainsStyle gives line colours for chains 13 to 16 and fills for 1 to 16; any change to
// kMaxChains stops the build here until the style has a colour for each chain.
static_assert(kMaxChains == 16, "every chain has its colour");

// The texts below write "1.01", "400" and "three standard errors" as literals, so these constants
// are pinned to them.
static_assert(kEssEnough == 400 && kRhatAgree == 1.01 && kApartErrors == 3, "the page's texts name the thresholds");

constexpr int kSharesW = 1000, kSharesH = 320;
constexpr int kTraceW = 1000, kTraceH = 96;
constexpr int kPanelW = 400, kPanelH = 214;
// The panel's plot area runs from 62 to 390 across and 28 to 170 down (kPanelH - 44);
// WriteChainPanel sets the x and y ranges from each parameter's bars.
constexpr Axes kPanelArea{62, 28, kPanelW - 10, kPanelH - 44, 0, 1, 0, 1};

/* === Words for the chains and the quantities === */

// "chain 2 (runs/b)"
void PutChain(Markup* m, const ChainsPage& page, int32_t c) {
  Put(m, "chain ");
  // `c` is 0-based and shown from 1; the folder is escaped.
  PutInt(m, c + 1);
  Put(m, " (");
  PutText(m, page.folder[c]);
  Put(m, ")");
}

// "the share of k = 3" or "k = 4, component 2, slot 3 (variance)".
void PutQuantity(Markup* m, const ChainsPage& page, const Worst& w) {
  // j == 0 names the share of k itself. Otherwise j is the parameter's 1-based index within count
  // k, three per component, so j = 5 is component (5 - 1) / 3 + 1 = 2.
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

// Rounds half up to a whole number before grouping: 399.5 reads "400", 399.4 reads "399".
void PutEss(Markup* m, double ess) { PutGrouped(m, static_cast<int64_t>(std::floor(ess + 0.5))); }

// The number of parameters of counts with sweeps that have no R-hat.
int32_t WithoutRhat(const ChainsStats& s) {
  // Counts without sweeps are skipped through the inner loop's condition; in the others, each of
  // the 3k parameters with a NaN R-hat adds one.
  int32_t n = 0;
  for (int32_t k = 1; k <= s.numcounts; ++k)
    for (int32_t j = 1; j <= 3 * k && s.count[k].total > 0; ++j) n += std::isnan(s.count[k].param[j].rhat) ? 1 : 0;
  return n;
}

// orderdiffers is indexed by slot 1 to 3; one difference in any count is enough.
bool LabellingsDiffer(const ChainsStats& s) {
  for (int32_t k = 1; k <= s.numcounts; ++k)
    for (int32_t slot = 1; slot <= 3; ++slot)
      if (s.count[k].orderdiffers[slot]) return true;
  return false;
}

/* === Heading and verdict === */

void WriteFacts(Markup* m, const ChainsPage& page) {
  // Writes one row per chain with its folder and length, then kmax, the bars and the labelling;
  // the --order-by slot is 1-based, hence slotnames[orderby - 1].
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
    Put(m, "</td></tr>\n");
  }
  Put(m, "<tr><th scope=\"row\">kmax</th><td>");
  PutInt(m, page.kmax);
  Put(m, " (each chain&#8217;s Init.d)</td></tr>\n<tr><th scope=\"row\">Histograms</th><td>");
  PutInt(m, s.options.numbars);
  Put(m, " bars per parameter over all the chains&#8217; values</td></tr>\n<tr><th scope=\"row\">Components</th><td>");
  if (s.options.orderby == 0) {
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
  // rhatok needs at least one R-hat and the largest one below kRhatAgree; essok needs a least ESS
  // to have been found (k > 0) that LowEss does not flag.
  const bool rhatok = s.rhats > 0 && s.worstrhat.value < kRhatAgree;
  const bool essok = s.leastess.k > 0 && !LowEss(s.leastess.value);
  Put(m, "<p id=\"verdict\" class=\"verdict ");
  // The class picks the box's colour: "agree", then "few" where every R-hat passes but the chains
  // do not agree, otherwise "differ". data-agree gives the same agreement as true or false.
  Put(m, s.agree ? "agree" : rhatok ? "few" : "differ");
  Put(m, s.agree ? "\" data-agree=\"true\">" : "\" data-agree=\"false\">");
  // Having no R-hat at all is tested before agreement, so its text wins whatever the other flags
  // say.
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
    // The ESS sentence is added only when a least ESS exists and is itself too low, for example
    // R-hat 1.03 together with bulk ESS 250.
    if (!essok && s.leastess.k > 0) {
      Put(m, " The smallest bulk ESS, ");
      PutEss(m, s.leastess.value);
      Put(m, ", of ");
      PutQuantity(m, page, s.leastess);
      Put(m, ", is not above 400 either.");
    }
  }
  // These sentences follow whichever verdict was written, the no-verdict text included.
  if (LabellingsDiffer(s))
    Put(m, " Some chains order the components differently: they may have settled on different labellings "
           "(see the notes below).");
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
  // Counts with no sweeps in any chain get no section in ChainsPageWrite, so they get no link
  // either.
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    if (s.count[k].total == 0) continue;
    Put(m, " \u00b7 ");
    PutCountLink(m, k);
  }
  Put(m, "</p>\n");
}

/* === Shares of k === */

// The legend of the chains' colours: a swatch and the folder of each, and
// the pooled one's where `pooled`.
void WriteChainLegend(Markup* m, const ChainsPage& page, bool pooled) {
  // Each chain's swatch is a short line in its LineClass colour, the same class its panel lines
  // carry; the pooled swatch is a filled rectangle, as the pooled bars are.
  Put(m, "<ul class=\"legend\">\n");
  for (int32_t c = 0; c < page.stats->numchains; ++c) {
    char cls[kLineClassCap];
    LineClass(c + 1, cls);
    Put(m, "<li>");
    OpenSvg(m, "key", 22, 10);
    Put(m, ">");
    DrawLine(m, cls, 1, 5, 21, 5);
    Put(m, "</svg>");
    PutChain(m, page, c);
    Put(m, "</li>\n");
  }
  if (pooled) Put(m, "<li><svg xmlns=\"http://www.w3.org/2000/svg\" class=\"key\" width=\"22\" height=\"10\" "
                     "viewBox=\"0 0 22 10\"><rect class=\"fill pooled\" x=\"1\" y=\"0\" width=\"20\" height=\"10\"/>"
                     "</svg>all chains pooled</li>\n");
  Put(m, "</ul>\n");
}

// One bar of the shares chart, `share` in points, centred at x, of class
// `cls`; the caller writes its tooltip and ends it with EndShareBar.
void WriteShareBar(Markup* m, const Axes& a, double x, double width, double share, const char* cls) {
  // MapY turns the share in points into a y, and the bar reaches down to a.bottom. The <rect> is
  // left open inside its <title> so the caller can write the tooltip.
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
  // A NaN MCSE draws no whisker. Otherwise the span is clipped to 0 and the axis top, so share 40
  // with MCSE 3 runs from 34 to 46.
  if (std::isnan(mcse)) return;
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
  // There is one bar per chain plus the pooled one in each count's group.
  const int32_t bars = s.numchains + 1;
  int64_t all = 0;
  for (int32_t c = 0; c < s.numchains; ++c) all += s.length[c];
  // The y range covers every chain's share plus two MCSE, from at least 1, with 5% room, rounded
  // up: a 62% share with MCSE 4 gives top 70 and an axis to ceil(73.5) = 74. A NaN MCSE counts as
  // 0, since std::max(0.0, NaN) returns 0.0.
  double top = 1;
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    for (int32_t c = 0; c < s.numchains; ++c)
      top = std::max(top, 100.0 * s.count[k].sweeps[c] / s.length[c] + 2 * std::max(0.0, s.series[c].sharemcse[k]));
  }
  const Axes a{64, 20, kSharesW - 16, kSharesH - 48, 0.5, s.numcounts + 0.5, 0, std::ceil(top * 1.05)};
  OpenSvg(m, "shares", kSharesW, kSharesH);
  AttrArea(m, "data-plot", a);
  Put(m, ">\n<title>Share of each k, chain by chain and pooled</title>\n");
  DrawYAxis(m, a, false);
  // Each count gets a slot `pitch` wide, 80% of it split among the bars and 10% left each side.
  // For example, 920 px for 5 counts gives a pitch of 184, and 3 chains plus pooled make bars 36.8
  // apart, each drawn 90% as wide.
  const double pitch = (a.right - a.left) / s.numcounts, width = pitch * 0.8 / bars;
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    const ChainCount& cc = s.count[k];
    // The centre of the group's first bar is the slot's left edge, plus its 10% margin, plus half
    // a bar.
    const double left = a.left + pitch * (k - 1) + pitch * 0.1 + width / 2;
    for (int32_t c = 0; c < s.numchains; ++c) {
      char fill[kLineClassCap];
      LineClass(c + 1, fill);
      std::memcpy(fill, "fill", 4);  // "line cN" to "fill cN": the chain's colour as a fill
      const double share = 100.0 * cc.sweeps[c] / s.length[c], mcse = s.series[c].sharemcse[k];
      const double x = left + width * c;
      WriteShareBar(m, a, x, width * 0.9, share, fill);
      Put(m, "chain ");
      PutInt(m, c + 1);
      Put(m, ", ");
      PutShareTip(m, k, cc.sweeps[c], s.length[c], mcse);
      EndShareBar(m, a, x, share, mcse);
    }
    // The pooled bar takes the place after the chains', and its share is of all the chains' sweeps
    // together.
    const double x = left + width * s.numchains, share = 100.0 * static_cast<double>(cc.total) / static_cast<double>(all);
    WriteShareBar(m, a, x, width * 0.9, share, "fill pooled");
    Put(m, "pooled, ");
    PutShareTip(m, k, cc.total, all, cc.sharemcse);
    EndShareBar(m, a, x, share, cc.sharemcse);
    char text[kNumberTextCap];
    TextInt(k, text);
    // The count's number is centred under its whole group, at pitch·(k − 0.5) from the left edge.
    DrawText(m, nullptr, "middle", a.left + pitch * (k - 0.5), a.bottom + 17, text);
  }
  DrawLine(m, "tick", a.left, a.bottom, a.right, a.bottom);
  DrawText(m, nullptr, "middle", (a.left + a.right) / 2, kSharesH - 8, "component count k");
  DrawYTitle(m, a, nullptr, 16, "share of the chain's sweeps (%)");
  CloseLine(m, "svg");
}

// The cells carry the same shares and MCSE as the chart's tooltips. PutValueCell's last argument
// marks an R-hat of kRhatAgree or more and an ESS that LowEss flags, the marking that the
// section's text explains.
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
  // Any chain whose length differs from the first chain's sets `differ`; one is enough.
  for (int32_t c = 1; c < s.numchains; ++c) differ = differ || s.length[c] != s.length[0];
  Put(m, differ ? "; the longer chains&#8217; later sweeps count in their shares only)" : ")");
  Put(m, "; the pooled share&#8217;s MCSE also from those sweeps. * R-hat of 1.01 or more, or bulk ESS of 400 or "
         "less.</p>\n");
  WriteChainLegend(m, page, true);
  Put(m, "<div class=\"counts\">\n");
  WriteSharesChart(m, page);
  WriteSharesTable(m, page);
  Put(m, "</div>\n</section>\n");
}

/* === Traces of k === */

void WriteTraces(Markup* m, const ChainsPage& page) {
  const ChainsStats& s = *page.stats;
  // Every chain's trace shares the x range from 0 to the longest length, so a given sweep lies at
  // the same x in each. The y range ends at the highest k with sweeps in any chain: with sweeps
  // only for k up to 4, it runs from 0.5 to 4.5.
  const int32_t longest = *std::max_element(s.length, s.length + s.numchains);
  int32_t top = 1;
  for (int32_t k = 1; k <= s.numcounts; ++k)
    if (s.count[k].total > 0) top = k;
  Put(m, "<section id=\"traces\">\n<h2>Traces of k</h2>\n<p>k against the sweep, one chain above the other on one "
         "sweep axis: chains that agree wander over the same values of k throughout.</p>\n");
  for (int32_t c = 0; c < s.numchains; ++c) {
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

/* === One count === */

void WriteCompared(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k) {
  // With NoRhat::None the text gives the number of sweeps of k taken from each chain (cc.compared)
  // and says whether the chains' counts differ. Any other NoRhat names the lacking chain: NoSweeps
  // for having none, the rest for having fewer than kChainMinSweeps.
  const ChainsStats& s = *page.stats;
  Put(m, "<p class=\"method\">The summary pools all the chains&#8217; sweeps of k = ");
  PutInt(m, k);
  Put(m, ", as the single page&#8217;s does; the bars too. ");
  if (cc.norhat == NoRhat::None) {
    Put(m, "R-hat (rank-normalised split R-hat, the larger of the bulk&#8217;s and the folded values&#8217;), bulk "
           "and tail ESS and the MCSE of the mean are across the chains, on the first ");
    PutGrouped(m, cc.compared);
    Put(m, " sweeps of k = ");
    PutInt(m, k);
    Put(m, " of each chain");
    bool differ = false;
    for (int32_t c = 1; c < s.numchains; ++c) differ = differ || cc.sweeps[c] != cc.sweeps[0];
    if (differ) Put(m, ", the smallest of the chains&#8217; counts of it (they differ)");
    Put(m, ", as R&#8217;s posterior package computes them.");
  } else {
    Put(m, "<b>No R-hat:</b> ");
    PutChain(m, page, cc.lacking);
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
  Put(m, " * R-hat of 1.01 or more, or bulk ESS of 400 or less.</p>\n");
}

// What relabelling would do: --order-by on a slot that keeps the
// components apart in every chain (`first`, where it does), and none where
// no slot does, as ordering by overlapping values only shuffles labels.
void WriteOrderBy(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t first) {
  // The slot that showed the differing order is tried first, then slots 1 to 3 in turn. If `first`
  // is 2 and does not separate but slot 3 does, the advice is slot 3.
  int32_t slot = cc.separates[first] ? first : 0;
  for (int32_t t = 1; t <= 3 && slot == 0; ++t)
    if (cc.separates[t]) slot = t;
  if (slot == 0) {
    Put(m, "No slot keeps the components apart in every chain (their means within three standard errors in some "
           "chain), so ordering the components by one (<code>--order-by</code>) would not give the chains one "
           "labelling.");
    return;
  }
  // Gives no advice to order by a slot the page is already ordered by.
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
  int32_t first = 0;
  // Counting down leaves `first` at the lowest slot whose order differs, so differences in slots 2
  // and 3 give 2; none leaves 0 and writes no note.
  for (int32_t slot = 3; slot >= 1; --slot)
    if (cc.orderdiffers[slot]) first = slot;
  if (first == 0) return;
  Put(m, "<div class=\"note switched\"><p><b>Different labellings:</b> the chains order the components of k = ");
  PutInt(m, k);
  Put(m, " differently by their mean of slot");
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
    for (int32_t i = 0; i < k; ++i) {
      // The "<" is escaped because the page must stay well-formed XML; a chain whose components
      // run 2, 1, 3 reads "2 < 1 < 3".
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

void WriteParamRow(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k, int32_t j) {
  // The cells follow WriteCountTable's header column by column: component and slot from
  // StartParamRow, then sweeps, the pooled summary, R-hat, both ESS, the MCSE and each chain's
  // mean.
  const ChainParam& p = cc.param[j];
  const Summary& s = p.pooled;
  StartParamRow(m, page.slotnames, k, j);
  Put(m, "<td>");
  PutGrouped(m, s.n);
  Put(m, "</td>");
  PutSummaryCells(m, s, p.median, p.q025, p.q975);
  PutValueCell(m, "rhat", p.rhat, Shown::Three, p.rhat >= kRhatAgree);
  PutValueCell(m, "ess_bulk", p.essbulk, Shown::Whole, LowEss(p.essbulk));
  PutValueCell(m, "ess_tail", p.esstail, Shown::Whole);
  PutValueCell(m, "mcse_mean", p.mcsemean, Shown::Two);
  Put(m, "<td class=\"means\">");
  for (int32_t c = 0; c < page.stats->numchains; ++c) {
    if (c > 0) Put(m, " ");
    char text[kNumberTextCap];
    TextToError(p.chainmean[c], p.chainmcse[c], text);  // the digits its own MCSE gives it
    // A chain with no sweeps of k shows an en dash in place of its mean; the means are separated
    // by single spaces within one cell.
    Put(m, cc.sweeps[c] == 0 ? "\u2013" : text);
  }
  Put(m, "</td>");
  CloseLine(m, "tr");
}

void WriteCountTable(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k) {
  Put(m, "<table class=\"share summary\">\n<tr><th scope=\"col\">component</th><th scope=\"col\">slot</th>"
         "<th scope=\"col\">sweeps</th><th scope=\"col\">mean</th><th scope=\"col\">sd</th>"
         "<th scope=\"col\">median</th><th scope=\"col\">2.5%</th><th scope=\"col\">97.5%</th>"
         "<th scope=\"col\">min</th><th scope=\"col\">max</th><th scope=\"col\">R-hat</th><th scope=\"col\">bulk "
         "ESS</th><th scope=\"col\">tail ESS</th><th scope=\"col\" title=\"Monte Carlo standard error of the "
         "mean\">MCSE</th><th scope=\"col\">mean of each chain</th></tr>\n");
  // There are three rows per component, 3k in all, in j order.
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
  // With no bars (bars.count 0) the SVG carries no plot attributes, and the panel is drawn by
  // DrawConstantPanel from the pooled summary below.
  if (p.bars.count > 0) {
    a.xlo = p.bars.edge[0];
    a.xhi = p.bars.edge[p.bars.count];
    double top = 0;
    // The y top is the largest share any chain has in any bar. Chains without sweeps of k are
    // skipped, which keeps the division off a zero count, and an all-zero top falls back to 1.
    for (int32_t c = 0; c < s.numchains; ++c)
      for (int32_t b = 0; b < p.bars.count && cc.sweeps[c] > 0; ++b)
        top = std::max(top, 100.0 * p.counts[c].bar[b] / cc.sweeps[c]);
    a.yhi = top > 0 ? top * 1.05 : 1;
    AttrArea(m, "data-plot", a);
    AttrRange(m, "data-x", a.xlo, a.xhi);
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
  // The panel title ends with the R-hat to three decimals, or an en dash for NaN.
  StartPanelTitle(m, a, j);
  Put(m, "R-hat ");
  if (std::isnan(p.rhat)) Put(m, "\u2013");
  else PutDecimals(m, p.rhat, 3);
  CloseLine(m, "text");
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
    // The scale 100 / sweeps turns a chain's counts into percent of its own sweeps of k, so chains
    // of different lengths draw comparable lines: 30 of 200 sweeps is 15%. StartBarLine leaves the
    // polyline's <title> open for the tooltip below.
    StartBarLine(m, a, p.bars, p.counts[c], 100.0 / cc.sweeps[c], cls, "data-chain", c + 1);
    PutChain(m, page, c);
    Put(m, ": ");
    PutGrouped(m, cc.sweeps[c]);
    Put(m, " sweeps");
    // Values outside the pooled bars' range are counted as below and above, and named only when
    // there are some.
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

void WriteCount(Markup* m, const ChainsPage& page, int32_t k) {
  const ChainsStats& s = *page.stats;
  const ChainCount& cc = s.count[k];
  // The id is "k" plus the count, so the "#kK" from PutCountLink in the navigation lands here; the
  // heading carries the pooled sweeps and the share's R-hat before EndCountHeading.
  StartCountHeading(m, "k", k, "");
  Put(m, ": ");
  PutGrouped(m, cc.total);
  Put(m, " sweeps of all the chains; R-hat of its share ");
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
  Put(m, ", one line per chain: chains that agree draw one shape.</p>\n");
  WriteChainLegend(m, page, false);
  Put(m, "<div class=\"slots\">\n");
  // Three column heads fill the first row of the three-column .slots grid; the 3k panels that
  // follow then fill one row per component, slots 1 to 3 from left to right.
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

}  // namespace

int ChainsPageWrite(FILE* stream, const ChainsPage& page) {
  Markup markup{stream, 0, 0, {}};
  Markup* m = &markup;
  const ChainsStats& s = *page.stats;
  char title[64];
  // The title is built once and used for both <title> and <h1>; it holds only letters, spaces and
  // digits, so writing it raw with Put is valid markup.
  std::snprintf(title, sizeof title, "ParHistos comparison of %d chains", static_cast<int>(s.numchains));
  // The empty name leaves the <title> as just this title, and kChainsStyle comes after the shared
  // style.
  WritePageHead(m, "", title, kChainsStyle);
  Put(m, "<header id=\"top\">\n<h1>");
  Put(m, title);
  Put(m, "</h1>\n");
  // The verdict opens the header, above the facts, followed by the notes and the navigation.
  WriteVerdict(m, page);
  WriteFacts(m, page);
  WriteNotes(m, page.notes);
  WriteNav(m, s);
  Put(m, "</header>\n");
  WriteShares(m, page);
  WriteTraces(m, page);
  // Counts with no sweeps in any chain get no section, matching the navigation.
  for (int32_t k = 1; k <= s.numcounts; ++k)
    if (s.count[k].total > 0) WriteCount(m, page, k);
  WritePageFoot(m, page.version);
  // MarkupEnd returns the first write error of the whole page, or 0 for none.
  return MarkupEnd(&markup);
}
