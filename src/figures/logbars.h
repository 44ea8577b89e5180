// The bars of a slot drawn on a log axis (--log): equal width in the
// logarithm of the values, and the check that every value of that slot is
// positive.
//
// The bars are stats/bins.h's Bars (edges as values, ascending), so the
// counting, the overflow bars and the numbers out stay those of every
// slot. Their range is the linear rule of stats/bins.h applied to the
// logarithms: with q1 and q2 the 0.5% and 99.5% quantiles and r = q2 / q1,
// the bars span from the smallest value at or above q1 / sqrt(r) to the
// largest at or below q2 sqrt(r). The edges: 10^(L0 + i w), w the
// logarithm's range over the bars, each rounded to a short decimal (a
// multiple of a thousandth of its own bar width's power of ten, so the
// widths in the logarithm differ by at most about 0.1%), the first down
// and the last up so that they hold the range. Powers of ten and
// logarithms here come from plain arithmetic (stats/elementary.h), so the
// edges are the same doubles on every platform.
//
// A value at or below 0 in the slot is a failure of its own kind
// (IsNonPositiveFailure), which the program reports as a bad command line
// for that data. Capacity: kBarsMax bars. Nothing else fails or allocates.
#pragma once

#include <cstdint>

#include "common/failure.h"
#include "stats/bins.h"

// Why --log cannot take the slot `slot` (1..3; 0: the text named no slot)
// with --plot-bins given or not: the usage line's problem, or nullptr.
const char* LogOptionProblem(int32_t slot, bool plotbins);

// 10^y for a finite y whose result is a positive double, to within a few
// units in the last place (normal results); the same double on every
// platform.
double TenTo(double y);

// The base-10 logarithm of x > 0, the same double on every platform.
double Log10Of(double x);

// The range [*lo, *hi] of the bars of n >= 2 positive draws sorted[0..n)
// on a log axis, by the rule above; *lo == *hi only when every draw is the
// same.
void LogBarRange(const double* sorted, int64_t n, double* lo, double* hi);

// `count` (1..kBarsMax) bars of equal width in the logarithm over
// [lo, hi], 0 < lo < hi, both finite.
Bars MakeLogBars(double lo, double hi, int32_t count);

// The bars' range and the bars of a slot, linear or (`log`) logarithmic:
// one call for the pages' two kinds of slot.
void SlotBarRange(const double* sorted, int64_t n, bool log, double* lo, double* hi);
Bars MakeSlotBars(double lo, double hi, int32_t count, bool log);

// Counts x[0..n) into bars with any ascending edges (a log slot's), by a
// binary search of the edges for each draw; the same counts as
// stats/bins.h's CountBars gives for even edges.
void CountAnyBars(const double* x, int64_t n, const Bars& bars, BarCounts* counts);

// The first value at or below 0 that a log slot meets, in file order.
struct NonPositive {
  int64_t sweep = 0;     // from 1, among the sweeps of the counts read, in file order; 0: none found
  int32_t k = 0, component = 0;
  double value = 0;
};

// Looks for a value at or below 0 in slot `slot` of the n sweeps of count
// k, rows v[1..3k][0..n) in file order; `series[0..length)` is the count
// of every sweep in file order. Keeps in *found the earliest in the file of
// it and what *found held. Returns whether one was found here.
bool FindNonPositive(double* const* v, int32_t k, int32_t n, int32_t slot, const uint8_t* series, int32_t length,
                     NonPositive* found);

// The failure of the sample file at `path` for `found` in slot `slot`:
// "path: sweep S (k = K, component C): slot N is at or below 0, which a
// log axis cannot show (--log) near 'VALUE'". The message lives in a static
// buffer until the next call.
Failure NonPositiveFailure(const char* path, const NonPositive& found, int32_t slot);

// Whether `f` is a failure made by NonPositiveFailure.
bool IsNonPositiveFailure(const Failure& f);
