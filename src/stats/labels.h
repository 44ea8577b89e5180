// Component labels across sweeps. In a mixture run the labels 1..k of a
// sweep's components carry no meaning of their own: a sampler may swap two
// components between sweeps (label switching), and then each label's
// draws mix two components. Two checks on plain arrays of one slot's draws
// of two components, sweep by sweep, and a relabelling:
// - how often the two swap their order, and whether they are a clear gap
//   apart while they do: in a sweep the difference d = a - b; the pair
//   looks switched when at least kSwitchedShare of the sweeps with d != 0
//   have d of the less common sign while fewer than kCloseShare of all
//   sweeps have |d| below half the median |d| (two components that merely
//   overlap, such as two weights drawn alike, are that close in about a
//   quarter of the sweeps; components that keep their order and overlap
//   only in their tails swap in well under 1% of the sweeps). The closeness
//   is judged first, on at most kPairSample sweeps evenly spread over the
//   run; only a pair that is apart has its order counted over every sweep;
// - relabelling every sweep's components in ascending order of one slot;
// - across chains, whether the chains order the components of a slot by
//   their means differently beyond Monte Carlo error: two means are apart
//   where they differ by more than kApartErrors standard errors of their
//   difference (each chain's own MCSE of each mean, taken as independent).
//   Means that overlap (two weights drawn alike) may come in any order in
//   any chain, and say nothing of the labelling.
//
// Memory: the caller's scratch of kPairSample doubles for the median.
// Nothing fails.
#pragma once

#include <cstdint>

constexpr double kSwitchedShare = 0.01;
constexpr double kCloseShare = 0.10;
constexpr int64_t kPairSample = 4096;
constexpr int64_t kPairMinSweeps = 20;  // fewer sweeps tell no order from chance
constexpr double kApartErrors = 3;

struct PairOrder {
  double swapped = 0;      // share of the sweeps with d != 0 in the less common order (if separated)
  bool separated = false;  // |d| below half its median in fewer than kCloseShare of the sweeps
  bool switched = false;   // both: the two look switched
};

// The order of a[0..n) against b[0..n), sweep by sweep; `scratch` has room
// for kPairSample doubles. The order is counted only for a separated pair
// of at least kPairMinSweeps sweeps: others cannot look switched.
PairOrder ComparePair(const double* a, const double* b, int64_t n, double* scratch);

// Relabels the k components of every sweep in ascending order of slot
// `slot` (1..3): param[j] (j = 1..3k, component (j - 1) / 3 + 1, slot
// (j - 1) % 3 + 1) holds the n sweeps' values of parameter j; each sweep's
// triples are reordered in place. Ties keep their order.
void RelabelBySlot(double* const* param, int32_t k, int64_t n, int32_t slot);

// Whether means a and b, with standard errors ea and eb, are apart: they
// differ by more than kApartErrors sqrt(ea^2 + eb^2). Never where an error
// is unknown (NaN).
bool MeansApart(double a, double ea, double b, double eb);

// How `chains` chains order k components by their means in one slot.
struct ChainOrders {
  bool differ = false;     // components a, b apart with a below b in one chain and above it in another
  bool separates = false;  // every two components apart in every chain
};

// The orders of k components' means in `chains` chains: mean[c k + i] and
// error[c k + i] are component i's mean in chain c and its standard error.
// A chain whose means are NaN (no sweeps of the count) takes no part.
ChainOrders CompareChainOrders(const double* mean, const double* error, int32_t chains, int32_t k);
