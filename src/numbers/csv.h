// The CSV of a count's summary: the values of its table in full, one row
// per parameter, written into the page as the address of a link (a data:
// address, percent-encoded) that a browser saves as ParHistos-kK.csv. The
// numbers read as the JSON's (TextData), so both read back exactly; its
// columns are the summary tables' (figures/columns.h) for every summary.
#pragma once

#include <cstdint>

#include "figures/page.h"
#include "numbers/markup.h"

// Writes the link to count k's summary as CSV: <a class="csv"
// download="ParHistos-kK.csv" href="data:text/csv;...">, the table's text
// and </a>.
void WriteCsvLink(Markup* m, const Page& page, const CountStats& c, int32_t k);
