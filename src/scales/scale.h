// Scales of the report page: axis ticks at nice values (1, 2 or 5 times a
// power of ten apart; on a log axis the powers of ten and their 2 and 5
// times) and their labels, made with integer arithmetic and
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

// Chooses the ticks of a log axis from `lo` to `hi` (0 < lo < hi, both
// finite), `pixels` long, horizontal: the most of 1, 2 and 5 times each
// power of ten, then the powers of ten alone, then every 2nd, 5th, 10th,
// ... power, whose labels keep apart as AxisTicks' do. Where that gives
// fewer than three ticks (a range of about a decade or less), the linear
// axis's nice ticks, each kept where its label stays apart from the one
// before on the log axis, if they are more. Positions on the axis are
// those of figures/logbars.h's logarithm.
void LogTicks(double lo, double hi, double pixels, Ticks* ticks);
