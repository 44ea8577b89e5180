// Plot areas and their axes, drawn through the markup writer.
#include "drawing/axes.h"

#include <cstring>

#include "figures/logbars.h"
#include "numbers/pagetext.h"
#include "scales/scale.h"

// Halves first, so that a range as wide as the doubles reach stays finite.
double MapX(const Axes& a, double x) {
  // On a log axis the position is proportional to log10 of x between log10 of xlo and log10 of
  // xhi: with xlo 1 and xhi 100, x = 10 lies halfway between left and right.
  if (a.xlog) {
    // The test is written as !(x > 0) so that NaN, as well as zero and negatives, lands at the
    // left edge instead of producing NaN pixels.
    if (!(x > 0)) return a.left;
    const double from = Log10Of(a.xlo);
    return a.left + (Log10Of(x) - from) / (Log10Of(a.xhi) - from) * (a.right - a.left);
  }
  // Linear case: the halves cancel in the ratio, so the result is unchanged. With xlo 0, xhi 10,
  // left 50 and right 250, x = 5 maps to 50 + 0.5 * 200 = 150.
  return a.left + (x / 2 - a.xlo / 2) / (a.xhi / 2 - a.xlo / 2) * (a.right - a.left);
}

double MapY(const Axes& a, double y) {
  if (a.ylog) {
    // NaN, zero and negatives go to the bottom edge on a log axis.
    if (!(y > 0)) return a.bottom;
    const double from = Log10Of(a.ylo);
    return a.bottom - (Log10Of(y) - from) / (Log10Of(a.yhi) - from) * (a.bottom - a.top);
  }
  // With ylo 0, yhi 4, top 20 and bottom 220, y = 1 maps to 220 - 0.25 * 200 = 170.
  return a.bottom - (y / 2 - a.ylo / 2) / (a.yhi / 2 - a.ylo / 2) * (a.bottom - a.top);
}

void OpenSvg(Markup* m, const char* cls, int width, int height) {
  Tag(m, "svg");
  Attr(m, "xmlns", "http://www.w3.org/2000/svg");
  Attr(m, "class", cls);
  AttrInt(m, "width", width);
  AttrInt(m, "height", height);
  // viewBox equals the width and height, so one user unit is one pixel and every coordinate
  // written elsewhere is in pixels; the start tag is left open for the caller.
  Put(m, " viewBox=\"0 0 ");
  PutInt(m, width);
  Put(m, " ");
  PutInt(m, height);
  Put(m, "\"");
}

void AttrLogX(Markup* m, const Axes& a) {
  if (a.xlog) Attr(m, "data-xlog", "1");
}

void AttrArea(Markup* m, const char* name, const Axes& a) {
  // The order left, top, right, bottom is the order a page reader splits the attribute by spaces.
  const double sides[4] = {a.left, a.top, a.right, a.bottom};
  Put(m, " ");
  Put(m, name);
  Put(m, "=\"");
  for (int i = 0; i < 4; ++i) {
    if (i > 0) Put(m, " ");
    PutPx(m, sides[i]);
  }
  Put(m, "\"");
}

void AttrRange(Markup* m, const char* name, double lo, double hi) {
  // One buffer of kNumberTextCap serves both ends: each end is written out before the next
  // TextShortest overwrites it.
  char text[kNumberTextCap];
  Put(m, " ");
  Put(m, name);
  Put(m, "=\"");
  TextShortest(lo, text);
  Put(m, text);
  Put(m, " ");
  TextShortest(hi, text);
  Put(m, text);
  Put(m, "\"");
}

void DrawLine(Markup* m, const char* cls, double x1, double y1, double x2, double y2) {
  Tag(m, "line");
  Attr(m, "class", cls);
  AttrPx(m, "x1", x1);
  AttrPx(m, "y1", y1);
  AttrPx(m, "x2", x2);
  AttrPx(m, "y2", y2);
  EndEmpty(m);
}

void StartText(Markup* m, const char* cls, const char* anchor, double x, double y) {
  Tag(m, "text");
  if (cls != nullptr) Attr(m, "class", cls);
  AttrPx(m, "x", x);
  AttrPx(m, "y", y);
  if (anchor != nullptr) Attr(m, "text-anchor", anchor);
  EndTag(m);
}

void DrawText(Markup* m, const char* cls, const char* anchor, double x, double y, const char* text) {
  StartText(m, cls, anchor, x, y);
  PutText(m, text);
  CloseLine(m, "text");
}

void DrawYTitle(Markup* m, const Axes& a, const char* cls, double x, const char* title) {
  Tag(m, "text");
  if (cls != nullptr) Attr(m, "class", cls);
  Attr(m, "transform", "rotate(-90)");  // turned: its own x is the page's -y
  // After rotate(-90) the text's own x axis points up the page, so its x is minus the plot area's
  // vertical centre, and its y is the page's x.
  AttrPx(m, "x", -(a.top + a.bottom) / 2);
  AttrPx(m, "y", x);
  Attr(m, "text-anchor", "middle");
  EndTag(m);
  PutText(m, title);
  CloseLine(m, "text");
}

void DrawFrame(Markup* m, const Axes& a, const char* cls) {
  Tag(m, "rect");
  Attr(m, "class", cls);
  AttrPx(m, "x", a.left);
  AttrPx(m, "y", a.top);
  AttrPx(m, "width", a.right - a.left);
  AttrPx(m, "height", a.bottom - a.top);
  EndEmpty(m);
}

// A path of class `cls` from `count` segments, segment i from (x0[i],
// y0[i]) to x1 across (`across`) or to y1 down: one element for all of an
// axis's grid lines or tick marks.
void DrawSegments(Markup* m, const char* cls, int count, const double* x0, const double* y0, double end,
                  bool across) {
  // With no segments no path element is written at all.
  if (count == 0) return;
  Tag(m, "path");
  Attr(m, "class", cls);
  Put(m, " d=\"");
  // Each segment is an absolute "Mx yHend" or "Mx yVend", so segments do not depend on each other;
  // all share the same end coordinate.
  for (int i = 0; i < count; ++i) {
    Put(m, "M");
    PutPx(m, x0[i]);
    Put(m, " ");
    PutPx(m, y0[i]);
    Put(m, across ? "H" : "V");
    PutPx(m, end);
  }
  Put(m, "\"");
  EndEmpty(m);
}

void DrawYAxis(Markup* m, const Axes& a, bool integral) {
  DrawFrame(m, a, "frame");
  Ticks ticks;
  AxisTicks(a.ylo, a.yhi, a.bottom - a.top, false, integral, &ticks);
  double x[kMaxTicks], y[kMaxTicks];
  int lines = 0;
  for (int i = 0; i < ticks.count; ++i) {
    // Ticks at or below ylo get no grid line, since the frame's bottom edge is already there;
    // their labels are still drawn below.
    if (!(ticks.value[i] > a.ylo)) continue;
    // Grid lines run from half a pixel inside the left edge to half a pixel inside the right.
    x[lines] = a.left + 0.5;
    y[lines++] = MapY(a, ticks.value[i]);
  }
  DrawSegments(m, "grid", lines, x, y, a.right - 0.5, true);
  // Labels are right-anchored 6 px left of the plot area, with the baseline 4 px below the tick's
  // position.
  for (int i = 0; i < ticks.count; ++i) DrawText(m, nullptr, "end", a.left - 6, MapY(a, ticks.value[i]) + 4, ticks.label[i]);
}

void DrawXAxis(Markup* m, const Axes& a, double width, double labely) {
  Ticks ticks;
  if (a.xlog) LogTicks(a.xlo, a.xhi, a.right - a.left, &ticks);
  else AxisTicks(a.xlo, a.xhi, a.right - a.left, true, false, &ticks);
  double x[kMaxTicks], y[kMaxTicks];
  for (int i = 0; i < ticks.count; ++i) {
    x[i] = MapX(a, ticks.value[i]);
    // Every mark starts on the area's bottom edge and runs 4 px down (across is false, so V).
    y[i] = a.bottom;
  }
  DrawSegments(m, "tick", ticks.count, x, y, a.bottom + 4, false);
  for (int i = 0; i < ticks.count; ++i) {
    // A label's width is estimated as its character count times kLabelCharWidth; it is drawn only
    // if both its ends stay at least 1 px inside the drawing's width.
    const double half = static_cast<double>(std::strlen(ticks.label[i])) * kLabelCharWidth / 2;
    if (x[i] - half >= 1 && x[i] + half <= width - 1) DrawText(m, nullptr, "middle", x[i], labely, ticks.label[i]);
  }
}
