// Histograms of draws as they are: equal-width bars over a range chosen
// from the draws themselves, each draw counted in the one bar whose range
// [lo, hi) holds it (the last bar's range closed), or in an overflow below
// or above the bars.
//
// The range: from the smallest to the largest draw, except that draws
// farther out than half the central 99% range beyond it are set apart:
// with q1 and q2 the 0.5% and 99.5% quantiles and c = q2 - q1, the bars
// span from the smallest draw at or above q1 - c/2 to the largest at or
// below q2 + c/2 (every draw when c is 0). So a few far draws
// (fewer than 0.5% on a side) do not squash the bulk into a bar or two,
// while a real second mode of more than 0.5% of the draws stays in view;
// for draws from a normal distribution nothing is set apart below about
// four million draws.
//
// The edges: each a short decimal where the doubles allow, a multiple of
// 10^(e - 3) for the bin width's power of ten 10^e (the bars' widths then
// differ by at most 0.1%), so the edges' texts are exact; else the range
// split evenly in doubles. Where the range holds fewer doubles than bars
// (draws a few units in the last place apart), fewer bars.
//
// Capacity: kBarsMax bars. Nothing here allocates or fails.
#pragma once

#include <cstdint>

constexpr int32_t kBarsMax = 499;  // as the programs' bin counts at most

// The bars of one histogram.
struct Bars {
  int32_t count = 0;                // bars: 1..kBarsMax
  double edge[kBarsMax + 1] = {};   // edge[0] < edge[1] < ... < edge[count]
  bool decimal = false;             // every edge a short decimal
};

// The draws counted in bars.
struct BarCounts {
  int32_t bar[kBarsMax] = {};  // bar b (from 0) holds edge[b] <= x < edge[b + 1]; the last x <= edge[count]
  int32_t below = 0;           // x < edge[0]
  int32_t above = 0;           // x > edge[count]
};

// The decimal grid of 10^p, |p| <= 22, that the edges lie on:
// - the double nearest to m x 10^p, |m| < 2^53 (one correctly rounded
//   multiplication or division of exact operands);
// - the multiple m of 10^p at or below `value` (way < 0), at or above it
//   (way > 0) or nearest to it (way 0); false where the grid's multiples
//   around `value` would not be exact integers in a double;
// - dropping edges that do not exceed the one before: fewer, wider bars.
double Decimal(int64_t m, int p);
bool DecimalMultiple(double value, int p, int way, int64_t* m);
void DropEqualEdges(Bars* b);

// The bars' range [*lo, *hi] of the n >= 2 draws sorted[0..n), by the rule
// above; *lo == *hi only when every draw is the same.
void BarRange(const double* sorted, int64_t n, double* lo, double* hi);

// `count` (1..kBarsMax) bars over [lo, hi], lo < hi, both finite.
Bars MakeBars(double lo, double hi, int32_t count);

// Counts x[0..n) into the bars of `bars`.
void CountBars(const double* x, int64_t n, const Bars& bars, BarCounts* counts);

// The same counts for draws already in ascending order, found by searching
// for each edge: O(bars log n) in place of one step per draw.
void CountSortedBars(const double* sorted, int64_t n, const Bars& bars, BarCounts* counts);
