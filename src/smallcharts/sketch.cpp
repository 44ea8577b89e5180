// The autocorrelation sketch and the rank histogram's bars.
#include "smallcharts/sketch.h"

#include <cmath>

#include "numbers/pagetext.h"

namespace {

// <rect x y width height fill="FILL"/>, at least half a pixel tall.
void Rect(Markup* m, double x, double y, double width, double height, const char* fill) {
  Tag(m, "rect");
  AttrPx(m, "x", x);
  AttrPx(m, "y", y);
  AttrPx(m, "width", width);
  AttrPx(m, "height", height > 0.5 ? height : 0.5);
  Attr(m, "fill", fill);
  EndEmpty(m);
}

// <line .../> in `stroke`, dashed with `dashed`.
void Line(Markup* m, double x1, double y1, double x2, double y2, const char* stroke, bool dashed) {
  Tag(m, "line");
  AttrPx(m, "x1", x1);
  AttrPx(m, "y1", y1);
  AttrPx(m, "x2", x2);
  AttrPx(m, "y2", y2);
  Attr(m, "stroke", stroke);
  if (dashed) Attr(m, "stroke-dasharray", "3 2");
  EndEmpty(m);
}

// A small label at (x, y), class "tiny" of the page's style.
void Label(Markup* m, double x, double y, const char* text) {
  Tag(m, "text");
  Attr(m, "class", "tiny");
  AttrPx(m, "x", x);
  AttrPx(m, "y", y);
  EndTag(m);
  PutText(m, text);
  CloseLine(m, "text");
}

}  // namespace

void DrawAcf(Markup* m, const double* acf, int32_t lags, const Box& box) {
  Put(m, "<g class=\"acf\">");
  Tag(m, "rect");
  AttrPx(m, "x", box.left);
  AttrPx(m, "y", box.top);
  AttrPx(m, "width", box.right - box.left);
  AttrPx(m, "height", box.bottom - box.top);
  Attr(m, "class", "frame");
  EndTag(m);
  Put(m, "<title>autocorrelation at lags 1 to ");
  PutInt(m, lags - 1);
  char text[kNumberTextCap];
  if (lags > 1 && !std::isnan(acf[1])) {
    Put(m, "; lag 1: ");
    TextFixed(acf[1], 3, text);
    Put(m, text);
  }
  Put(m, "</title></rect>\n");
  const double zero = (box.top + box.bottom) / 2, half = (box.bottom - box.top) / 2;
  Line(m, box.left, zero, box.right, zero, "#8a94a3", false);
  // One step-shaped path from the zero line, each lag's bar a step of it
  // (a lag without a number at zero): a dozen bytes a lag, as a page has
  // one such sketch per parameter.
  const double pitch = (box.right - box.left) / (lags - 1);
  bool any = false;
  for (int32_t t = 1; t < lags; ++t) any = any || !std::isnan(acf[t]);
  if (any) {
    Put(m, "<path fill=\"#2e8b57\" d=\"M");
    PutPx(m, box.left);
    Put(m, " ");
    PutPx(m, zero);
    for (int32_t t = 1; t < lags; ++t) {
      const double r = std::isnan(acf[t]) ? 0 : acf[t] < -1 ? -1 : acf[t] > 1 ? 1 : acf[t];
      Put(m, "V");
      PutPx(m, zero - r * half);
      Put(m, "h");
      PutPx(m, pitch);
    }
    Put(m, "V");
    PutPx(m, zero);
    Put(m, "z\"/>\n");
  }
  if (!any) Label(m, box.left + 4, zero - 4, "none");
  Label(m, box.left, box.bottom + 12, "ACF, lags 1\u201350");
  Put(m, "</g>\n");
}

void DrawRankBars(Markup* m, const int32_t* counts, int32_t bars, double top, double flat, const Box& box) {
  const double pitch = (box.right - box.left) / bars, height = box.bottom - box.top;
  for (int32_t b = 0; b < bars; ++b) {
    const double h = top > 0 ? counts[b] / top * height : 0;
    Rect(m, box.left + b * pitch + 0.5, box.bottom - h, pitch - 1, h, "#7fa9d6");
  }
  const double y = top > 0 ? box.bottom - flat / top * height : box.bottom;
  Line(m, box.left, y, box.right, y, "#b36b00", true);
  Line(m, box.left, box.bottom, box.right, box.bottom, "#8a94a3", false);
}
