// Drawings of the report page: an SVG drawing's plot area with the data
// ranges it shows (Axes), the mapping of data to pixels, and the pieces every
// chart draws (frame, grid, ticks, labels). All of it is written through a
// Markup; nothing here fails or allocates.
#pragma once

#include "numbers/markup.h"

// A plot area inside an SVG drawing, in pixels, and the data ranges it
// shows. One value holds a drawing's geometry: the drawing and its data
// attributes both read it.
struct Axes {
  double left, top, right, bottom;
  double xlo, xhi;  // data at left and right
  double ylo, yhi;  // data at bottom and top
  bool xlog = false;  // x on a log axis (0 < xlo): positions by the logarithm (figures/logbars.h)
  bool ylog = false;  // y likewise (0 < ylo)
};

// The pixel position of data x, and of data y (lo < hi, both finite); on a
// log axis a value at or below 0 lies at the low end.
double MapX(const Axes& a, double x);

// ` data-xlog="1"` for a log axis: a reader of the page maps by log10.
void AttrLogX(Markup* m, const Axes& a);
double MapY(const Axes& a, double y);

// Starts <svg class="cls" width height viewBox>; the caller adds attributes
// and ends the start tag.
void OpenSvg(Markup* m, const char* cls, int width, int height);

// ` name="left top right bottom"`: the plot area's pixels, for a reader of
// the page that maps points back to data.
void AttrArea(Markup* m, const char* name, const Axes& a);

// ` name="lo hi"`: a data range, each end in its shortest exact text.
void AttrRange(Markup* m, const char* name, double lo, double hi);

// A line of class `cls` from (x1, y1) to (x2, y2).
void DrawLine(Markup* m, const char* cls, double x1, double y1, double x2, double y2);

// Starts a <text> element at (x, y) as DrawText does; the caller writes
// its content and closes it.
void StartText(Markup* m, const char* cls, const char* anchor, double x, double y);

// A text at (x, y) with class `cls` and anchored "middle" or "end" by
// `anchor`, either left out when nullptr; the text is escaped.
void DrawText(Markup* m, const char* cls, const char* anchor, double x, double y, const char* text);

// The vertical axis's title, turned to read upwards, centred on the plot
// area's height with its baseline at x = `x`; class `cls` left out when
// nullptr; the title is escaped.
void DrawYTitle(Markup* m, const Axes& a, const char* cls, double x, const char* title);

// The rectangle of the plot area, of class `cls`.
void DrawFrame(Markup* m, const Axes& a, const char* cls);

// The frame, the horizontal grid lines and the labels of the vertical axis;
// with `integral` the ticks are whole numbers.
void DrawYAxis(Markup* m, const Axes& a, bool integral);

// Tick marks and labels under the plot area, a log axis's from LogTicks
// (scales/scale.h); a label that would leave the
// drawing (`width` wide) is left out, its mark stays.
void DrawXAxis(Markup* m, const Axes& a, double width, double labely);
