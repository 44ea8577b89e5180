// A constant parameter (or one sweep) as the page says it: in place of a
// histogram in its panel, in the summary tables and beside its trace.
#pragma once

#include "drawing/axes.h"
#include "numbers/markup.h"
#include "stats/summary.h"

// How constant draws `s` are called: "one sweep", "constant", or
// "constant to rounding" where their values differ by less than
// kConstantRange (stats/summary.h).
const char* ConstantWord(const Summary& s);

// The text of the one value of constant draws `s` (a constant, or one
// sweep): its shortest text, or where its values lie a rounding apart
// (stats/summary.h), their mean to fifteen significant digits.
void ConstantText(const Summary& s, char* out);

// A constant parameter's panel body (or one sweep's) in the plot area `a`:
// "constant: v" and its sweeps, or "constant to rounding: v" and its
// values' range, in a tinted frame.
void DrawConstantPanel(Markup* m, const Axes& a, const Summary& s);
