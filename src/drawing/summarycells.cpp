// A summary table's cells, the single page's and the comparison's; see
// drawing/summarycells.h.
#include "drawing/summarycells.h"

#include <cmath>

#include "drawing/frame.h"
#include "numbers/pagetext.h"

void StartParamRow(Markup* m, const char* const* slotnames, int32_t k, int32_t j) {
  Tag(m, "tr");
  AttrInt(m, "data-k", k);
  AttrInt(m, "data-j", j);
  Put(m, "><td>");
  // Parameters come in threes per component, so j = 1..3 is component 1 and j = 4 is component 2.
  // The row is left open for the caller's cells.
  PutInt(m, (j - 1) / 3 + 1);
  Put(m, "</td><td>");
  PutText(m, slotnames[SlotOf(j) - 1]);
  Put(m, "</td>");
}

void PutColumnCells(Markup* m, const SummaryValues& values, bool chains) {
  for (const Column& c : kColumns) {
    // Comparison-only columns are skipped exactly as in PutColumnHeadings, so each cell stays
    // under its heading.
    if (c.where == Where::Comparison && !chains) continue;
    // Each column names its field of SummaryValues as a pointer to member.
    const double value = values.*c.value;
    PutValueCell(m, c.key, value, c.shown, ColumnMarks(c, value));
  }
}

void PutColumnHeadings(Markup* m, bool chains) {
  for (const Column& c : kColumns) {
    if (c.where == Where::Comparison && !chains) continue;
    Put(m, "<th scope=\"col\"");
    if (c.title != nullptr) Attr(m, "title", c.title);
    Put(m, ">");
    Put(m, c.heading);
    Put(m, "</th>");
  }
}

void PutValueCell(Markup* m, const char* stat, double value, Shown shown, bool mark) {
  char text[kNumberTextCap];
  Tag(m, "td");
  Attr(m, "data-s", stat);
  // data-v gets the exact shortest text before the displayed form is chosen, so even a dash or
  // infinity cell keeps its value.
  TextShortest(value, text);
  Attr(m, "data-v", text);
  if (mark) Attr(m, "class", "low");
  EndTag(m);
  if (std::isnan(value)) {
    Put(m, "\u2013");
  } else if (std::isinf(value)) {
    Put(m, value < 0 ? "&#8722;&#8734;" : "&#8734;");
  } else if (shown == Shown::Three) {
    PutDecimals(m, value, 3);
  } else if (shown == Shown::Whole) {
    // Rounds halves upward: 2.5 gives 3, -2.5 gives -2.
    PutGrouped(m, static_cast<int64_t>(std::floor(value + 0.5)));
  } else {
    if (shown == Shown::Two) TextTwoDigits(value, text);
    else TextNumber(value, text);
    Put(m, text);
  }
  if (mark) Put(m, "*");
  Close(m, "td");
}
