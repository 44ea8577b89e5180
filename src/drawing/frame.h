// How it is drawn (src/drawing), the report's room above figures and
// numbers: the single page (drawing/page.h) and its sections, and the
// pieces that the comparison's drawing (src/comparison) also uses. It
// takes finished figures and number texts; it never reads a file or
// computes a statistic.
//
// The pieces every page shares, the single page's and the comparison's:
// the head with the common style and the foot, the notes, the links to and
// headings of a count's section, and numbers as the page shows them. Each
// writes through a Markup (numbers/markup.h) and nothing else.
#pragma once

#include <cstdint>

#include "figures/page.h"
#include "numbers/markup.h"
#include "stats/mixture.h"

// The start of a page, through its <main>: the head with its title (`name`
// escaped, then `title` as it is) and the style every page shares, then
// the page's own `style`.
void WritePageHead(Markup* m, const char* name, const char* title, const char* style);

// The end of a page: its foot, naming the program's `version`.
void WritePageFoot(Markup* m, const char* version);

// The notes at the top of a page, one paragraph each; nothing for nullptr.
void WriteNotes(Markup* m, const PageNotes* notes);

// Writes "1 component" or "1 to 5 components": the counts 1..n.
void PutCountRange(Markup* m, int32_t n);

// Writes an integer with its thousands marked: 12,345.
void PutGrouped(Markup* m, int64_t value);

// Writes the share of `part` in `whole` (numbers/pagetext.h), escaped.
void PutShare(Markup* m, int64_t part, int64_t whole);

// The relabelling by whole components (--relabel) in a heading's row: its
// opening, with `scope` after the option (", against one reference for
// every chain," or ","), the method and its bound of passes; then each
// count's passes and the share of its `sweeps` sweeps permuted.
void PutRelabelOpening(Markup* m, const char* scope);
void PutRelabelCount(Markup* m, int32_t k, const ComponentRelabel& relabel, int64_t sweeps);

// Writes `value` with `decimals` decimals (TextDecimals), an infinite one
// as "&#8734;".
void PutDecimals(Markup* m, double value, int decimals);

// Writes a Monte Carlo standard error in percentage points, "±6.3", two
// significant digits; an en dash for NaN (none).
void PutPointsError(Markup* m, double points);

// ` href="#kK"`: the address of the section of count k.
void AttrCountHref(Markup* m, int32_t k);

// Writes the link to the section of count k: <a href="#kK">k = K</a>.
void PutCountLink(Markup* m, int32_t k);

// Opens a count's section and its heading: <section id="IDK"ATTRIBUTES>,
// then <h2>k = K component(s). EndCountHeading ends the heading with the
// link to the top of the page.
void StartCountHeading(Markup* m, const char* id, int32_t k, const char* attributes);
void EndCountHeading(Markup* m);

// Writes a number in full, its shortest exact text (TextShortest).
void PutExact(Markup* m, double value);

// Writes a count of sweeps: "1 sweep", "12,345 sweeps".
void PutSweeps(Markup* m, int64_t sweeps);

// Writes what --burn-in and --thin left out of a run of `records` sweeps:
// "the first 2,000 sweeps of 12,000 (--burn-in), then all but every 3rd of
// the rest (--thin)", or with no burn-in "all but every 3rd of 12,000
// sweeps (--thin)".
void PutCut(Markup* m, int64_t burnin, int64_t records, int64_t thin);
