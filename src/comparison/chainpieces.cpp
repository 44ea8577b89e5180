// How the comparison page names and keys its chains; see
// comparison/chainpieces.h.
#include "comparison/chainpieces.h"

#include "drawing/axes.h"
#include "drawing/barlines.h"

// Chains are counted from 0 in the page's arrays but shown from 1, so c = 1 reads "chain 2". The
// folder goes through PutText, which the header says escapes it.
void PutChain(Markup* m, const ChainsPage& page, int32_t c) {
  Put(m, "chain ");
  PutInt(m, c + 1);
  Put(m, " (");
  PutText(m, page.folder[c]);
  Put(m, ")");
}

// Each swatch draws a line of the class LineClass gives chain c + 1, the same class the panels and
// traces use, so a chain keeps one colour. The pooled swatch is a rect of class "fill pooled",
// like the pooled bar in the shares chart.
void WriteChainLegend(Markup* m, const ChainsPage& page, bool pooled) {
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
