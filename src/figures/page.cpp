// The page's content: its notes, and the facts about a Page that the
// drawing and the JSON both read.
#include "figures/page.h"

#include <cstring>

void PageNote(PageNotes* notes, const char* text) {
  // When the notes are full, this note is dropped and count stays at kPageNotes, so it never
  // indexes past the array.
  if (notes->count == kPageNotes) return;
  char* note = notes->text[notes->count++];
  std::strncpy(note, text, kPageNoteCap - 1);
  // strncpy leaves no terminator when text has kPageNoteCap - 1 bytes or more; this line ends the
  // note there, cutting it.
  note[kPageNoteCap - 1] = '\0';
}

bool HasRecords(const Page& page, int32_t k) {
  // A firstrecord of -1 means count k has no records; the range check keeps k inside the array.
  return page.plot != nullptr && k >= 1 && k <= kMaxComps && page.plot->firstrecord[k] >= 0;
}

bool ValueBars(const Page& page) { return page.stats != nullptr && !page.plotbins; }

bool HasHistograms(const Page& page, int32_t k) { return ValueBars(page) ? HasSummary(page, k) : HasRecords(page, k); }

// A kmax above kMaxComps is capped at kMaxComps.
int32_t ChartCounts(const Page& page) { return page.kmax < kMaxComps ? page.kmax : kMaxComps; }

// Without Init.d, haskmax is false, so an unread kmax of 0 is not taken as a run without counts.
bool NoCounts(const Page& page) { return page.haskmax && page.kmax < 1; }

int64_t TotalSweeps(const Page& page) {
  int64_t total = 0;
  for (int32_t k = 1; k <= ChartCounts(page); ++k) total += page.numsweeps[k];
  return total;
}

bool HasSummary(const Page& page, int32_t k) {
  return page.stats != nullptr && k >= 1 && k <= page.stats->numcounts && page.stats->count[k].numsweeps > 0;
}
