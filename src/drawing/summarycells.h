// The cells of a summary table, on the single page and on the comparison:
// a parameter's row start, its values and the columns' headings, from the
// one table of columns (figures/columns.h); each cell with its exact value
// in data-v for a reader of the page.
#pragma once

#include <cstdint>

#include "figures/columns.h"
#include "numbers/markup.h"

// A summary table's cell holding `value`: to read, as `shown` says; the
// exact value in data-v, `stat` in data-s. A missing value (NaN) reads as
// a dash; `mark` adds an asterisk and a tint.
void PutValueCell(Markup* m, const char* stat, double value, Shown shown = Shown::Seven, bool mark = false);

// The start of a summary table's row of parameter j of count k: the row
// with data-k and data-j, and its component and slot name cells.
void StartParamRow(Markup* m, const char* const* slotnames, int32_t k, int32_t j);

// A summary row's cells of `values`, one per column of the summary tables
// (figures/columns.h) that the table shows: the comparison's (`chains`)
// all, else those of every summary; each formatted and marked as its
// column says.
void PutColumnCells(Markup* m, const SummaryValues& values, bool chains);

// The headings of the same columns: <th scope="col">heading</th> each, with
// its column's tooltip.
void PutColumnHeadings(Markup* m, bool chains);
