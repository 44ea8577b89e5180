// Bars as step lines and their data attributes; see drawing/barlines.h.
#include "drawing/barlines.h"

#include <cstring>

#include "drawing/frame.h"
#include "numbers/pagetext.h"

void PutBarPoints(Markup* m, const Axes& a, const Bars& bars, const BarCounts& counts, double scale) {
  // Needs bars.count + 1 edges. Each bar adds two points at its left and right edges, at the
  // height of its count times scale, so neighbouring bars join by vertical steps. Two bars give 1
  // + 4 + 1 = 6 points.
  PutPx(m, MapX(a, bars.edge[0]));
  Put(m, ",");
  PutPx(m, MapY(a, 0));
  for (int32_t b = 0; b < bars.count; ++b) {
    for (int side = 0; side < 2; ++side) {
      Put(m, " ");
      PutPx(m, MapX(a, bars.edge[b + side]));
      Put(m, ",");
      PutPx(m, MapY(a, counts.bar[b] * scale));
    }
  }
  Put(m, " ");
  PutPx(m, MapX(a, bars.edge[bars.count]));
  Put(m, ",");
  PutPx(m, MapY(a, 0));
}

void AttrEdges(Markup* m, const Bars& bars) {
  Put(m, " data-edges=\"");
  // The loop is inclusive, so it writes bars.count + 1 edges.
  for (int32_t b = 0; b <= bars.count; ++b) {
    if (b > 0) Put(m, " ");
    PutExact(m, bars.edge[b]);
  }
  Put(m, "\"");
}

void AttrCounts(Markup* m, const Bars& bars, const BarCounts& counts) {
  Put(m, " data-counts=\"");
  for (int32_t b = 0; b < bars.count; ++b) {
    if (b > 0) Put(m, " ");
    PutInt(m, counts.bar[b]);
  }
  Put(m, "\"");
  AttrInt(m, "data-below", counts.below);
  AttrInt(m, "data-above", counts.above);
}

void StartBarLine(Markup* m, const Axes& a, const Bars& bars, const BarCounts& counts, double scale,
                  const char* cls, const char* key, int32_t value) {
  Tag(m, "polyline");
  Attr(m, "class", cls);
  AttrInt(m, key, value);
  AttrCounts(m, bars, counts);
  Put(m, " points=\"");
  PutBarPoints(m, a, bars, counts, scale);
  // The <title> is left open: the caller writes the tooltip and closes both title and polyline.
  Put(m, "\"><title>");
}

void LineClass(int32_t c, char* cls) {
  // Copies the six characters "line c" without a terminator; TextInt writes c's digits after them,
  // so c = 3 gives "line c3".
  std::memcpy(cls, "line c", 6);
  TextInt(c, cls + 6);
}
