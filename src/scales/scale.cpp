// Tick choice and tick labels. Powers of ten come from the common
// correctly rounded NearestPow10, tick values from one multiplication or
// division of exact integers by them: the same doubles on every platform.
#include "scales/scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/pow10.h"
#include "figures/logbars.h"

namespace {

// mantissa x 10^exponent as the nearest double, computed the same way
// everywhere: one exact integer times or over one power of ten.
double Scaled(int64_t mantissa, int exponent) {
  const double m = static_cast<double>(mantissa);
  return exponent >= 0 ? m * NearestPow10(exponent) : m / NearestPow10(-exponent);
}

// The label of mantissa x 10^exponent, exact: "0.25", "1500", "2e-07",
// "1.5e+20".
void TickLabel(int64_t mantissa, int exponent, char* out) {
  if (mantissa == 0) {
    std::memcpy(out, "0", 2);
    return;
  }
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, mantissa < 0 ? -mantissa : mantissa);
  (void)ec;
  int len = static_cast<int>(end - digits);
  while (len > 1 && digits[len - 1] == '0') {  // 1500 x 10^-2 is 15 x 10^-1
    --len;
    ++exponent;
  }
  int n = 0;
  if (mantissa < 0) out[n++] = '-';
  const int point = len + exponent;  // digits before the decimal point
  if (exponent >= 0 && point <= 9) {
    std::memcpy(out + n, digits, static_cast<size_t>(len));
    n += len;
    for (int i = 0; i < exponent; ++i) out[n++] = '0';
  } else if (exponent < 0 && point >= -3) {
    if (point <= 0) {
      out[n++] = '0';
      out[n++] = '.';
      for (int i = point; i < 0; ++i) out[n++] = '0';
      std::memcpy(out + n, digits, static_cast<size_t>(len));
      n += len;
    } else {
      std::memcpy(out + n, digits, static_cast<size_t>(point));
      n += point;
      out[n++] = '.';
      std::memcpy(out + n, digits + point, static_cast<size_t>(len - point));
      n += len - point;
    }
  } else {  // d.ddde+XX, the exponent of to_chars' form
    out[n++] = digits[0];
    if (len > 1) {
      out[n++] = '.';
      std::memcpy(out + n, digits + 1, static_cast<size_t>(len - 1));
      n += len - 1;
    }
    const int shown = point - 1;
    out[n++] = 'e';
    out[n++] = shown < 0 ? '-' : '+';
    const int a = shown < 0 ? -shown : shown;
    if (a < 10) out[n++] = '0';
    auto [expend, expec] = std::to_chars(out + n, out + kTickLabelCap, a);
    (void)expec;
    n = static_cast<int>(expend - out);
  }
  out[n] = '\0';
}

// The nice steps from `e`: 1, 2 and 5 times 10^e, then 10^(e+1) and so on.
struct Step {
  int64_t m;  // 1, 2 or 5
  int e;
};
Step NextStep(Step s) {
  if (s.m == 1) return {2, s.e};
  if (s.m == 2) return {5, s.e};
  return {1, s.e + 1};
}

// Fills `ticks` with the multiples of the step within [lo, hi]; false when
// there are more than kMaxTicks or their indices leave the exact integers.
bool Multiples(double lo, double hi, Step s, Ticks* ticks) {
  ticks->count = 0;
  const double step = Scaled(s.m, s.e);
  const double slack = 1e-9;  // a tick a hair outside the range still counts
  const double first = std::ceil(lo / step - slack);
  const double last = std::floor(hi / step + slack);
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (!(std::fabs(first) < kExact / 8 && std::fabs(last) < kExact / 8)) return false;
  if (last - first + 1 > kMaxTicks) return false;
  for (int64_t i = static_cast<int64_t>(first); i <= static_cast<int64_t>(last); ++i) {
    ticks->value[ticks->count] = Scaled(i * s.m, s.e);
    TickLabel(i * s.m, s.e, ticks->label[ticks->count]);
    ++ticks->count;
  }
  return true;
}

// Whether the labels of `ticks`, `spacing` pixels apart, keep apart.
bool LabelsFit(const Ticks& ticks, double spacing, bool horizontal) {
  if (!horizontal) return spacing >= 22.0;
  size_t widest = 0;
  for (int i = 0; i < ticks.count; ++i) {
    const size_t len = std::strlen(ticks.label[i]);
    if (len > widest) widest = len;
  }
  return spacing >= static_cast<double>(widest) * kLabelCharWidth + 12.0 && spacing >= 48.0;
}

void EndTicks(double lo, double hi, Ticks* ticks) {
  ticks->count = 2;
  ticks->value[0] = lo;
  ticks->value[1] = hi;
  TextNumber(lo, ticks->label[0]);
  TextNumber(hi, ticks->label[1]);
}

}  // namespace

void AxisTicks(double lo, double hi, double pixels, bool horizontal, bool integral, Ticks* ticks) {
  const double range = hi - lo;
  if (!(range > 0.0) || !std::isfinite(range)) return EndTicks(lo, hi, ticks);
  // Start a little below the finest step that leaves kMaxTicks ticks, and
  // widen the step until the ticks fit in number and the labels in space.
  Step s{1, DecimalExponent(range / kMaxTicks) - 1};
  if (integral && s.e < 0) s = {1, 0};
  for (int tries = 0; tries < 40; ++tries, s = NextStep(s)) {
    if (s.e > 308) break;
    if (!Multiples(lo, hi, s, ticks)) continue;
    const double spacing = pixels * (Scaled(s.m, s.e) / range);
    if (ticks->count >= 2 && LabelsFit(*ticks, spacing, horizontal)) return;
    if (ticks->count < 2) break;  // coarser steps only give fewer
  }
  // No two ticks at a nice step keep their labels apart: the range is
  // narrow for its magnitude. One nice tick still tells where the axis is.
  if (ticks->count == 1) return;
  EndTicks(lo, hi, ticks);
}

/* === Log axes === */

namespace {

// The least room between the labels of `ticks`, as LabelsFit asks of a
// linear axis's evenly spaced ones.
double LabelRoom(const Ticks& ticks) {
  size_t widest = 0;
  for (int i = 0; i < ticks.count; ++i) widest = std::max(widest, std::strlen(ticks.label[i]));
  return std::max(static_cast<double>(widest) * kLabelCharWidth + 12.0, 48.0);
}

// The ticks m x 10^e within [lo, hi] for m in `mantissas` and every
// `every`-th e; false when there are more than kMaxTicks.
bool LogCandidates(double lo, double hi, const int64_t* mantissas, int nummantissas, int every, Ticks* ticks) {
  ticks->count = 0;
  const int first = static_cast<int>(std::floor(Log10Of(lo))) - 1, last = static_cast<int>(std::floor(Log10Of(hi))) + 1;
  for (int e = first; e <= last; ++e) {
    if (((e % every) + every) % every != 0) continue;
    for (int i = 0; i < nummantissas; ++i) {
      const double v = Scaled(mantissas[i], e);
      if (v < lo || v > hi) continue;
      if (ticks->count == kMaxTicks) return false;
      ticks->value[ticks->count] = v;
      TickLabel(mantissas[i], e, ticks->label[ticks->count]);
      ++ticks->count;
    }
  }
  return true;
}

// Whether neighbouring ticks keep `room` pixels apart on the log axis.
bool LogFits(const Ticks& ticks, double scale, double room) {
  for (int i = 1; i < ticks.count; ++i)
    if ((Log10Of(ticks.value[i]) - Log10Of(ticks.value[i - 1])) * scale < room) return false;
  return true;
}

// Keeps of `ticks` each one whose label stays apart from the last kept.
void KeepApart(double scale, Ticks* ticks) {
  const double room = LabelRoom(*ticks);
  int kept = 0;
  for (int i = 0; i < ticks->count; ++i) {
    if (kept > 0 && (Log10Of(ticks->value[i]) - Log10Of(ticks->value[kept - 1])) * scale < room) continue;
    ticks->value[kept] = ticks->value[i];
    std::memcpy(ticks->label[kept], ticks->label[i], kTickLabelCap);
    ++kept;
  }
  ticks->count = kept;
}

}  // namespace

void LogTicks(double lo, double hi, double pixels, Ticks* ticks) {
  const double scale = pixels / (Log10Of(hi) - Log10Of(lo));  // pixels per decade
  static const int64_t kOneTwoFive[] = {1, 2, 5};
  static const int kEvery[] = {1, 2, 5, 10, 20, 50, 100, 200};
  ticks->count = 0;
  Ticks tried;
  if (LogCandidates(lo, hi, kOneTwoFive, 3, 1, &tried) && tried.count >= 2 && LogFits(tried, scale, LabelRoom(tried)))
    *ticks = tried;
  for (int i = 0; ticks->count == 0 && i < static_cast<int>(sizeof kEvery / sizeof kEvery[0]); ++i)
    if (LogCandidates(lo, hi, kOneTwoFive, 1, kEvery[i], &tried) && tried.count >= 2 &&
        LogFits(tried, scale, LabelRoom(tried)))
      *ticks = tried;
  if (ticks->count >= 3) return;
  AxisTicks(lo, hi, pixels, true, false, &tried);
  KeepApart(scale, &tried);
  if (tried.count > ticks->count) *ticks = tried;
  if (ticks->count == 0) EndTicks(lo, hi, ticks);
}
