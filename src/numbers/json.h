// ParHistos.json: every number the report page shows, for a program to
// read. One JSON object:
//   {"version", "folder", "kmax", "warnings", "sweeps", "bars", "order_by",
//    "k": [{"k", "sweeps", "share", "share_mcse", "halves",
//           "params": [{"component", "slot", "name", "sweeps", "mean", "sd",
//                       "median", "q2.5", "q97.5", "min", "max", "constant",
//                       "ess_bulk", "ess_tail", "mcse_mean",
//                       "histogram": {"edges", "counts", "below", "above"}}],
//           "overlays": [{"slot", "edges", "counts": [[...] per component],
//                         "below", "above"}],
//           "switched": [{"slot", "components", "swapped"}]}],
//    "k_series": {"sweeps", "ess", "tau", "halves": {"first", "second"}}}
// with a "k" entry for every count 1..min(kmax, 12); "warnings" holds the
// page's notes (missing, mismatched or cut-off inputs) as they read there. Doubles are written as
// "%.17g" does (locale-independent), so they read back exactly; a number
// that does not exist (a constant's ESS, the sd of one sweep) is null.
// Names are JSON strings: quotes, backslashes and control bytes escaped,
// bytes that are not UTF-8 written as U+FFFD. docs/report.md describes the
// keys.
//
// Writing: JsonWrite writes to a stream the caller owns and closes and
// returns the first write error, as PageWrite does; it prints nothing.
// Size: about 40 bytes per bar edge and count: some 1.5 MB for the
// benchmark run.
#pragma once

#include <cstdio>

#include "figures/page.h"

// Writes the numbers of `page` (page.stats set) as JSON to `stream`.
// Returns the first write error's number (0: none).
int JsonWrite(FILE* stream, const Page& page);

// Writes the comparison's numbers as JSON to `stream` (docs/report.md
// describes the keys). Returns the first write error's number (0: none).
int ChainsJsonWrite(FILE* stream, const ChainsPage& page);
