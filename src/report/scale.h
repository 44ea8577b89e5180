// Numbers and scales of the report page: axis ticks at nice values (1, 2 or
// 5 times a power of ten apart) and the texts of numbers. Every text is made
// here with integer arithmetic and std::to_chars, never with printf, so the
// page has the same bytes on every platform and in every locale.
//
// Capacity: at most kMaxTicks ticks per axis, labels of at most
// kTickLabelCap - 1 characters. Nothing here fails.
#pragma once

#include <cstdint>

constexpr int kMaxTicks = 12;
constexpr int kTickLabelCap = 32;   // a sign, 19 digits, a point, "e-308" and the terminator
constexpr int kNumberTextCap = 32;  // any text of a double below, with its terminator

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

// Writes `value` with at most `decimals` decimals (0..3), rounded half away
// from zero, trailing zeros dropped: 12.5, 170, -0.25. For pixel positions:
// a value beyond +-1e9 (or not a number) is written as +-1e9 (or 0). Writes
// a terminator and returns the length.
int TextFixed(double value, int decimals, char* out);

// Writes `value` as "%.7g" would in the C locale: seven significant digits,
// trailing zeros dropped, an exponent outside 1e-5 .. 1e7: 130.5098,
// 2.939394, 1e-05, 1.234568e+20. The plot file's numbers have seven
// significant digits, so this is their value in full.
int TextNumber(double value, char* out);

// Writes the shortest text that reads back as `value` exactly: 0.1, 1e+20.
int TextShortest(double value, char* out);

// Writes an integer in decimal.
int TextInt(int64_t value, char* out);
