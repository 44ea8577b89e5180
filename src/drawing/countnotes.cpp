// The notes above a count's panels; see drawing/countnotes.h.
#include "drawing/countnotes.h"

#include <algorithm>

#include "drawing/barlines.h"
#include "drawing/frame.h"
#include "numbers/pagetext.h"

namespace {

// What the traces under the panels show, whose lines go through every
// `every`-th sweep.
void WriteTraceNote(Markup* m, int32_t every) {
  Put(m, "Under each panel, the trace over the bars&#8217; range: ");
  // A stride of 1 means no sweeps are skipped, so there is no light min-max band to describe.
  if (every == 1) {
    Put(m, "the line through every sweep");
  } else {
    Put(m, "the lowest and highest value of each run of sweeps drawn light, under a line through one sweep in ");
    PutInt(m, every);
    Put(m, ", where a stuck stretch shows flat");
  }
  Put(m, "; a value beyond the bars is drawn at the edge, and its run marked there in orange. ");
}

// What --log changes: which slot is on a log axis, and how its bars and
// pair plot cells are made there.
void WriteLogNote(Markup* m, const Page& page) {
  // logslot 0 means no slot is on a log axis, and the note is left out. Slots count from 1, hence
  // slotnames[s - 1]. page.stats is read without a check, and only the cv.values branch calls
  // this.
  const int32_t s = page.stats->options.logslot;
  if (s == 0) return;
  Put(m, "Slot ");
  PutInt(m, s);
  Put(m, " (");
  PutText(m, page.slotnames[s - 1]);
  Put(m, ") is drawn on a log axis: its bars, and its cells in the pair plots, are of equal width in the "
         "logarithm of the values, the bars&#8217; range chosen by the same rule on the logarithms. ");
}

}  // namespace

// The legend of the overlay panels: each component's colour.
void WriteLegend(Markup* m, const Page& page, int32_t k) {
  Put(m, "<ul class=\"legend\">\n");
  bool constant = false;
  // Components are numbered 1 to k, each with its own coloured key line.
  for (int32_t c = 1; c <= k; ++c) {
    char cls[kLineClassCap];
    LineClass(c, cls);
    Put(m, "<li>");
    OpenSvg(m, "key", 22, 10);
    Put(m, ">");
    DrawLine(m, cls, 1, 5, 21, 5);
    Put(m, "</svg>component ");
    PutInt(m, c);
    Put(m, "</li>\n");
    // Component c's three slots are parameters 3(c - 1) + 1 to 3(c - 1) + 3, so c = 2 covers 4, 5
    // and 6. Any constant among them, in any component, adds the single dashed entry after the
    // loop.
    for (int32_t s = 1; s <= 3; ++s) constant = constant || IsConstant(ParamOf(page, k, 3 * (c - 1) + s));
  }
  if (constant) Put(m, "<li>dashed: a constant value</li>\n");
  Put(m, "</ul>\n");
}

// What the panels show, in one paragraph above them.
void WriteScaleNote(Markup* m, const Page& page, const CountView& cv) {
  Put(m, "<p class=\"scale\">");
  // cv.values: bars made from the sample values. Otherwise the plot file's histogram, with three
  // cases for the vertical axes: counted and matching, a sample file whose counts do not match, or
  // no sample file.
  if (cv.values) {
    Put(m, "Each panel: ");
    PutInt(m, page.stats->options.numbars);
    Put(m, " bars of equal width over the parameter&#8217;s own values, each holding the sweeps whose "
           "value lies in its range [lo, hi) (the last bar&#8217;s closed), from the smallest to the "
           "largest value; values farther than half the central 99% range (0.5% to 99.5% quantiles) "
           "beyond it are counted in an orange overflow bar on their side, labelled with its sweeps. "
           "The overlays count every component in bars over the slot&#8217;s common range. ");
    WriteLogNote(m, page);
  } else {
    Put(m, "Each panel: the plot file&#8217;s histogram, drawn where the plot file puts it: its bars "
           "are w wide and w/0.99 apart, and its bar 1 also holds the values from the parameter&#8217;s "
           "minimum up to it. ");
    if (cv.counted) {
      Put(m, "Vertical axes: the sweeps in each bin, counted from the sample file with the programs&#8217; "
             "bins; the plot file&#8217;s heights agree with them. ");
    } else if (page.stats != nullptr) {
      Put(m, "Vertical axes: the plot file&#8217;s heights, as the sweeps counted from the sample file do "
             "not match them (see the note at the top). ");
    } else {
      Put(m, "Vertical axes: the plot file&#8217;s heights (without the sample file, no sweeps are counted). ");
    }
  }
  // Only param[1]'s line stride is used for the trace note that covers every panel.
  if (cv.stats != nullptr) WriteTraceNote(m, cv.stats->param[1].line.every);
  Put(m, "The panels of a column share one vertical scale.</p>\n");
}

// What looks like label switching in count k, one line per pair.
void WriteSwitched(Markup* m, const Page& page, const CountStats& c) {
  // No suspected pairs: nothing is written.
  if (c.numswitched == 0) return;
  Put(m, "<div class=\"note switched\"><p><b>Label switching:</b> these components swap places from sweep "
         "to sweep while a clear gap apart, so each one&#8217;s panels and summary mix two components:</p>\n<ul>\n");
  // At most kMaxSwitched pairs are listed; with two more pairs than that, a last item reads "and 2
  // more pairs".
  const int32_t listed = std::min(c.numswitched, kMaxSwitched);
  for (int32_t i = 0; i < listed; ++i) {
    const Switched& w = c.switched[i];
    Put(m, "<li>components ");
    PutInt(m, w.first);
    Put(m, " and ");
    PutInt(m, w.second);
    Put(m, " in slot ");
    PutInt(m, w.slot);
    Put(m, " (");
    PutText(m, page.slotnames[w.slot - 1]);
    Put(m, "): in the other order in ");
    // swapped is a fraction of the sweeps, so 0.125 is written as 12.5%.
    PutFixed(m, w.swapped * 100, 1);
    Put(m, "% of the sweeps</li>\n");
  }
  if (c.numswitched > listed) {
    Put(m, "<li>and ");
    PutInt(m, c.numswitched - listed);
    Put(m, " more pairs</li>\n");
  }
  Put(m, "</ul>\n<p>");
  // A positive orderby means the components were already relabelled by that slot, so the advice
  // names another slot; otherwise it points to the option. page.stats is read without a check
  // here.
  if (page.stats->options.orderby > 0) {
    Put(m, "The components are already ordered by slot ");
    PutInt(m, page.stats->options.orderby);
    Put(m, "; ordering them by another slot may separate them.");
  } else {
    Put(m, "<code>--order-by SLOT</code> relabels the components of every sweep in ascending order of "
           "that slot, for the page only; the pair plots below show which slot keeps them apart.");
  }
  Put(m, "</p></div>\n");
}
