// The cells of a summary table, on the single page and on the comparison:
// a parameter's row start and its values, each cell with its exact value
// in data-v for a reader of the page.
#pragma once

#include <cstdint>

#include "numbers/markup.h"
#include "stats/summary.h"

// How a summary cell shows its number: seven significant digits, a whole
// number (an ESS), two significant digits (an MCSE) or three decimals (an
// R-hat; "&#8734;" for an infinite one).
enum class Shown { Seven, Whole, Two, Three };

// A summary table's cell holding `value` (pagestats.cpp): to read, as
// `shown` says; the exact value in data-v, `stat` in data-s. A missing
// value (NaN) reads as a dash; `mark` adds an asterisk and a tint.
void PutValueCell(Markup* m, const char* stat, double value, Shown shown = Shown::Seven, bool mark = false);

// The start of a summary table's row of parameter j of count k: the row
// with data-k and data-j, and its component and slot name cells.
void StartParamRow(Markup* m, const char* const* slotnames, int32_t k, int32_t j);

// A summary row's cells of `s` with its median and quantiles: mean, sd,
// median, 2.5%, 97.5%, min, max.
void PutSummaryCells(Markup* m, const Summary& s, double median, double q025, double q975);
