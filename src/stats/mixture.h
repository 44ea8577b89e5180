// The arithmetic of a normal mixture, on plain arrays, for the report's
// posterior predictive density and its relabelling by whole components:
// - one normal component added to a density on a uniform grid, evaluated
//   only within kNormalReach standard deviations of its mean, by a
//   multiplicative recurrence restarted from an exact value every
//   kRecurrenceRun points;
// - the exact assignment of k <= kAssignMax items to k slots of least total
//   cost (the Hungarian method), and the relabelling of a count's sweeps by
//   whole components that repeats it against a reference.
// Nothing here fails or allocates.
#pragma once

#include <cstdint>

constexpr double kNormalReach = 8;     // beyond 8 sd a normal is below 1.3e-14 of its peak
constexpr int32_t kRecurrenceRun = 32; // points between exact restarts: a drift of at most ~64 ulp

// Adds weight N(x_i; mean, sd^2) to f[i] for the grid x_i = x0 + i h,
// i = 0..count-1 (h > 0), at the points within kNormalReach sd of `mean`;
// sd > 0, weight >= 0.
void AddNormal(double* f, int32_t count, double x0, double h, double weight, double mean, double sd);

constexpr int32_t kAssignMax = 12;

// The assignment of least total cost: cost[r * k + c] (k = 1..kAssignMax)
// is the cost of giving row r slot c; slot[r] gets row r's slot, each slot
// used once. Ties go to the lower slot, the same on every platform.
void AssignLeast(const double* cost, int32_t k, int32_t* slot);

constexpr int32_t kRelabelRounds = 50;  // most passes of the relabelling

// What a relabelling by whole components did to one count's sweeps.
struct ComponentRelabel {
  int32_t rounds = 0;     // passes over the sweeps, the last one confirming the reference
  bool settled = false;   // the reference stopped changing within kRelabelRounds
  int64_t permuted = 0;   // sweeps whose components were put in another order
};

// Relabels the k (1..kAssignMax) components of n >= 1 sweeps by whole
// components: param[j] (j = 1..3k, component (j - 1) / 3 + 1, slot
// (j - 1) % 3 + 1) holds the sweeps' values of parameter j, reordered in
// place. The reference starts as the middle sweep's components; each pass
// gives every sweep the permutation of least total squared distance to it,
// each slot divided by its spread (first over all the count's components,
// then about the reference's labels: a constant slot counts nothing), and
// the reference and the spreads become those of each label over the
// permuted sweeps, until they no longer change or kRelabelRounds passes
// were made. The reference's labels are then named as the file's labels
// agree with them most (an assignment on the counts), so that sweeps
// already in order stay as they are.
ComponentRelabel RelabelByComponents(double* const* param, int32_t k, int64_t n);
