// Scales of the report page: axis ticks at nice values (1, 2 or 5 times a
// power of ten apart) and their labels, made with integer arithmetic and
// std::to_chars (numbers/pagetext.h), so the page has the same bytes on
// every platform and in every locale.
//
// Capacity: at most kMaxTicks ticks per axis, labels of at most
// kTickLabelCap - 1 characters. Nothing here fails.
#pragma once

#include <cstdint>

#include "numbers/pagetext.h"

constexpr int kMaxTicks = 12;
constexpr int kTickLabelCap = 32;   // a sign, 19 digits, a point, "e-308" and the terminator

// The ticks of one axis: values in increasing order and their labels.
struct Ticks {
  int count = 0;
  double value[kMaxTicks];
  char label[kMaxTicks][kTickLabelCap];
};

// Width of a tick label in pixels, `chars` characters at the page's label
// font (11 px): a generous 7 px per character, so labels never touch.
constexpr double kLabelCharWidth = 7.0;

// Chooses the ticks of an axis from `lo` to `hi` (lo < hi, both finite) that
// is `pixels` long: the most ticks, evenly spaced at a nice step, whose
// labels keep apart: horizontal labels need their width plus 12 px each,
// and at least 48 px, so an axis is not crowded; vertical ones 22 px. With `integral` the step is at least 1. When no nice
// step fits (a range too narrow for its magnitude), the two ends.
void AxisTicks(double lo, double hi, double pixels, bool horizontal, bool integral, Ticks* ticks);
