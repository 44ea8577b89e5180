// A constant parameter's words and its panel's body; see drawing/constant.h.
#include "drawing/constant.h"

#include "drawing/frame.h"
#include "numbers/pagetext.h"

const char* ConstantWord(const Summary& s) {
  // n == 1 is tested first, so a single sweep reads "one sweep" even though its min equals its
  // max.
  return s.n == 1 ? "one sweep" : s.min == s.max ? "constant" : "constant to rounding";
}

void ConstantText(const Summary& s, char* out) {
  // Fifteen digits drop a rounding's noise: 0.9999999999999999 reads 1.
  if (s.min == s.max) TextShortest(s.min, out);
  else TextSignificant(s.mean, 15, out);
}

void DrawConstantPanel(Markup* m, const Axes& a, const Summary& s) {
  DrawFrame(m, a, "frame still");
  // The value's line is centred in the plot area; the second line sits 18 px lower.
  StartText(m, "constant", "middle", (a.left + a.right) / 2, (a.top + a.bottom) / 2);
  Put(m, ConstantWord(s));
  Put(m, ": ");
  char text[kNumberTextCap];
  ConstantText(s, text);
  Put(m, text);
  CloseLine(m, "text");
  // One sweep has no range or sweep count to add, so only the first line is drawn.
  if (s.n == 1) return;
  StartText(m, "sub", "middle", (a.left + a.right) / 2, (a.top + a.bottom) / 2 + 18);
  // Equal values give "in all" and the sweeps; differing values show their exact min and max
  // first.
  if (s.min == s.max) {
    Put(m, "in all ");
  } else {
    Put(m, "from ");
    PutExact(m, s.min);
    Put(m, " to ");
    PutExact(m, s.max);
    Put(m, " in ");
  }
  PutSweeps(m, s.n);
  CloseLine(m, "text");
}
