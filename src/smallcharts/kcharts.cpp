// The posterior of k beside its prior, and the table of Bayes factors.
#include "smallcharts/kcharts.h"

#include <cmath>

#include "numbers/pagetext.h"

namespace {

// The chart is 560 by 220 pixels; the same numbers appear again as literals in the svg tag that
// WriteChart writes, so both places must change together.
constexpr int kChartW = 560, kChartH = 220;
// The plot area spans x 56 to 544 and y 30 to 180, which leaves 150 pixels of height for the bars
// and room below for the k labels and the axis title.
constexpr double kLeft = 56, kTop = 30, kRight = kChartW - 16, kBottom = kChartH - 40;

void PutSignificant(Markup* m, double value, int digits) {
  char text[kNumberTextCap];
  TextSignificant(value, digits, text);
  Put(m, text);
}

// The top of the chart's scale: the largest share or prior rounded up to
// a tenth, at least 0.1.
double ScaleTop(const KEvidence& e) {
  // Starting at 0.1 keeps the top above zero even when every share and prior is 0, so Bar never
  // divides by zero.
  double most = 0.1;
  for (int32_t k = 1; k <= e.numcounts; ++k) {
    if (e.share[k] > most) most = e.share[k];
    if (e.prior[k] > most) most = e.prior[k];
  }
  // Rounds up to a tenth: a largest value of 0.43 gives ceil(4.3) = 5, a top of 0.5. The 1e-9
  // keeps a value a hair above a tenth from rounding error, such as 0.30000000000000004, at 0.3
  // instead of 0.4.
  return std::ceil(most * 10 - 1e-9) / 10;
}

void Bar(Markup* m, double x, double width, double value, double top, const char* fill, const char* stroke) {
  // The height is the value's fraction of the top times the 150-pixel plot height; SVG's y grows
  // downward, so the rect starts h above kBottom. A value equal to top reaches kTop, and a value
  // of 0 gives a rect of no height.
  const double h = value / top * (kBottom - kTop);
  Tag(m, "rect");
  AttrPx(m, "x", x);
  AttrPx(m, "y", kBottom - h);
  AttrPx(m, "width", width);
  AttrPx(m, "height", h);
  Attr(m, "fill", fill);
  Attr(m, "stroke", stroke);
  EndEmpty(m);
}

void Text(Markup* m, double x, double y, const char* anchor, const char* text) {
  Tag(m, "text");
  AttrPx(m, "x", x);
  AttrPx(m, "y", y);
  // With a null anchor no text-anchor attribute is written, so the legend labels use SVG's default
  // start anchor.
  if (anchor != nullptr) Attr(m, "text-anchor", anchor);
  EndTag(m);
  PutText(m, text);
  CloseLine(m, "text");
}

// The vertical scale: lines and labels at 0, top / 2 and top.
void Scale(Markup* m, double top) {
  for (int i = 0; i <= 2; ++i) {
    // i = 0, 1, 2 give y = 180, 105 and 30: the baseline, the middle and the top of the scale. The
    // baseline alone gets the darker stroke.
    const double y = kBottom - i * (kBottom - kTop) / 2;
    Tag(m, "line");
    AttrPx(m, "x1", kLeft);
    AttrPx(m, "y1", y);
    AttrPx(m, "x2", kRight);
    AttrPx(m, "y2", y);
    Attr(m, "stroke", i == 0 ? "#8a94a3" : "#e6e9ee");
    EndEmpty(m);
    char text[kNumberTextCap];
    TextFixed(top * i / 2, 2, text);
    // The label is right-aligned 6 pixels left of the plot area and 4 pixels below its line, so it
    // sits roughly centred on the line.
    Text(m, kLeft - 6, y + 4, "end", text);
  }
}

void WriteChart(Markup* m, const KEvidence& e) {
  // Each count gets an equal slot of width pitch; each of its two bars is 36% of that. With 4
  // counts, pitch is 488 / 4 = 122 and each bar 43.92 pixels wide.
  const double top = ScaleTop(e), pitch = (kRight - kLeft) / e.numcounts, width = pitch * 0.36;
  Put(m, "<svg class=\"chart\" width=\"560\" height=\"220\" viewBox=\"0 0 560 220\" role=\"img\">\n"
         "<title>Posterior share and prior of each component count</title>\n");
  Scale(m, top);
  for (int32_t k = 1; k <= e.numcounts; ++k) {
    // The middle of slot k: the share bar ends there and the prior bar starts there, so the two
    // bars touch.
    const double mid = kLeft + (k - 0.5) * pitch;
    Bar(m, mid - width, width, e.share[k], top, "#7fa9d6", "#2d5f93");
    Bar(m, mid, width, e.prior[k], top, "#f5e8c8", "#b36b00");
    char text[kNumberTextCap];
    TextInt(k, text);
    Text(m, mid, kBottom + 14, "middle", text);
  }
  Text(m, (kLeft + kRight) / 2, kChartH - 8, "middle", "component count k");
  // The legend's colours repeat as literals the ones passed to Bar above, so a change to either
  // must be made in both places.
  Put(m, "<rect x=\"60\" y=\"8\" width=\"10\" height=\"10\" fill=\"#7fa9d6\" stroke=\"#2d5f93\"/>");
  Text(m, 76, 17, nullptr, "posterior share");
  Put(m, "<rect x=\"180\" y=\"8\" width=\"10\" height=\"10\" fill=\"#f5e8c8\" stroke=\"#b36b00\"/>");
  Text(m, 196, 17, nullptr, "prior");
  CloseLine(m, "svg");
}

}  // namespace

// bf is a count's factor against the best-supported one, so only the best reaches 1. A NaN means
// there is no prior and 0 means the count has no share; any other value is judged by 1 / bf, with
// each bound inclusive: bf = 0.04 gives 25, so "strong".
const char* KassRafteryWords(double bf) {
  if (std::isnan(bf)) return "no prior";
  if (bf == 0) return "not visited";
  if (bf >= 1) return "best";
  const double against = 1 / bf;
  if (against <= 3) return "bare mention";
  if (against <= 20) return "positive";
  if (against <= 150) return "strong";
  return "very strong";
}

// A NaN factor prints an en dash with no error; a NaN error prints the factor alone, at 3
// significant digits, while the error gets 2.
void PutBayesFactor(Markup* m, double bf, double mcse) {
  if (std::isnan(bf)) {
    Put(m, "\u2013");
    return;
  }
  PutSignificant(m, bf, 3);
  if (std::isnan(mcse)) return;
  Put(m, " \u00b1 ");
  PutSignificant(m, mcse, 2);
}

void WriteBayesMethod(Markup* m) {
  // This text states the same bounds, 3, 20 and 150, that KassRafteryWords uses; the two must
  // agree.
  Put(m, "<p>The Bayes factor of k is (share of k / prior of k) / (share of b / prior of b) for b the "
         "best-supported count, so b has 1; its Monte Carlo error (\u00b1) is the delta method&#8217;s on "
         "the two shares, whose variances and covariance come from the effective sample sizes of the "
         "indicators of k, of b and of &#8220;k or b&#8221;. The last column reads 1 / factor, the "
         "evidence for b over k, on the scale of Kass and Raftery: 1 to 3 not worth more than a bare "
         "mention, 3 to 20 positive, 20 to 150 strong, above 150 very strong (R. E. Kass and A. E. "
         "Raftery, &#8220;Bayes factors&#8221;, <i>Journal of the American Statistical Association</i> "
         "90(430), 773\u2013795, 1995).</p>\n");
}

void WriteKEvidence(Markup* m, const KEvidence& e) {
  WriteChart(m, e);
  Put(m, "<table class=\"share\">\n<tr><th scope=\"col\">k</th><th scope=\"col\">prior</th>"
         "<th scope=\"col\">posterior share</th><th scope=\"col\">Bayes factor against k = ");
  PutInt(m, e.best);
  Put(m, "</th><th scope=\"col\">evidence for k = ");
  PutInt(m, e.best);
  Put(m, "</th></tr>\n");
  for (int32_t k = 1; k <= e.numcounts; ++k) {
    Tag(m, "tr");
    // Tag leaves the tr start tag open, so the data-k attribute must come before the ">" that the
    // next Put writes.
    AttrInt(m, "data-k", k);
    Put(m, "><td>");
    PutInt(m, k);
    Put(m, "</td><td>");
    PutSignificant(m, e.prior[k], 3);
    Put(m, "</td><td>");
    PutSignificant(m, e.share[k], 3);
    Put(m, "</td><td>");
    PutBayesFactor(m, e.bf[k], e.bfmcse[k]);
    Put(m, "</td><td>");
    Put(m, KassRafteryWords(e.bf[k]));
    Put(m, "</td></tr>\n");
  }
  Put(m, "</table>\n");
  WriteBayesMethod(m);
}
