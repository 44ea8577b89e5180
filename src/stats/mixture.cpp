// The arithmetic of a normal mixture: a normal added to a grid by a
// recurrence, and the exact assignment.
#include "stats/mixture.h"

#include <cmath>  // std::sqrt alone: IEEE requires it correctly rounded, the same double everywhere
#include <limits>

#include "stats/elementary.h"

namespace {

/* === The assignment === */

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The values of sweep i: x[c][s] = component c's slot s times inv[s].
void Standardised(double* const* param, int32_t k, int64_t i, const double* inv, double (*x)[3]) {
  for (int32_t c = 0; c < k; ++c)
    for (int32_t s = 0; s < 3; ++s) x[c][s] = param[3 * c + s + 1][i] * inv[s];
}

constexpr double kOnes[3] = {1, 1, 1};

// ref[l][s] times inv[s], into r.
void Scaled(const double (*ref)[3], int32_t k, const double* inv, double (*r)[3]) {
  for (int32_t l = 0; l < k; ++l)
    for (int32_t s = 0; s < 3; ++s) r[l][s] = ref[l][s] * inv[s];
}

// The label of each of a sweep's components x nearest the scaled reference
// r as a whole, each slot s scaled by inv[s]: slot[c] for component c.
void AssignScaled(const double (*x)[3], const double (*r)[3], int32_t k, const double* inv, int32_t* slot) {
  double y[kAssignMax][3];
  Scaled(x, k, inv, y);
  double cost[kAssignMax * kAssignMax];
  for (int32_t c = 0; c < k; ++c)
    for (int32_t l = 0; l < k; ++l) {
      double sum = 0;
      for (int32_t s = 0; s < 3; ++s) {
        const double d = y[c][s] - r[l][s];
        sum += d * d;
      }
      cost[c * k + l] = sum;
    }
  AssignLeast(cost, k, slot);
}

// The standard deviation of each slot over every component of the count,
// inverted (0 for a constant slot, which then counts nothing).
void SlotScales(double* const* param, int32_t k, int64_t n, double* inv) {
  for (int32_t s = 0; s < 3; ++s) {
    long double sum = 0;
    for (int32_t c = 0; c < k; ++c)
      for (int64_t i = 0; i < n; ++i) sum += param[3 * c + s + 1][i];
    const long double count = static_cast<long double>(n) * k;
    const double mean = static_cast<double>(sum / count);
    long double squares = 0;
    for (int32_t c = 0; c < k; ++c)
      for (int64_t i = 0; i < n; ++i) {
        const double d = param[3 * c + s + 1][i] - mean;
        squares += static_cast<long double>(d) * d;
      }
    const double variance = count > 1 ? static_cast<double>(squares / (count - 1)) : 0.0;
    inv[s] = variance > 0 ? 1 / std::sqrt(variance) : 0.0;
  }
}

}  // namespace

void AddNormal(double* f, int32_t count, double x0, double h, double weight, double mean, double sd) {
  constexpr double kInvSqrt2Pi = 0.398942280401432677940;
  // The grid points within reach, as reals first: no conversion of a huge value.
  const double from = (mean - kNormalReach * sd - x0) / h;
  const double to = (mean + kNormalReach * sd - x0) / h;
  if (!(to >= 0) || !(from <= count - 1)) return;
  int32_t first = 0;
  if (from > 0) {
    first = static_cast<int32_t>(from);
    if (first < from) ++first;  // rounded up
  }
  const int32_t last = to >= count - 1 ? count - 1 : static_cast<int32_t>(to);
  const double coef = weight * kInvSqrt2Pi / sd;
  const double d = h / sd;  // grid step in sd
  if (d > 4) {  // at most 5 points: each exactly (the recurrence's factors would reach e^(±32))
    for (int32_t i = first; i <= last; ++i) {
      const double z = (x0 + i * h - mean) / sd;
      f[i] += coef * ExpOf(-0.5 * z * z);
    }
    return;
  }
  // g_i = coef e^(-z_i^2 / 2) with z_{i+1} = z_i + d: g_{i+1} = g_i a_i,
  // a_i = e^(-z_i d - d^2 / 2), a_{i+1} = a_i e^(-d^2). Each run starts
  // from exact values at its first point, so the drift of the products
  // stays below about 1e-13 of the value.
  const double c = ExpOf(-d * d);
  for (int32_t start = first; start <= last; start += kRecurrenceRun) {
    const int32_t end = last + 1 - start < kRecurrenceRun ? last + 1 : start + kRecurrenceRun;
    const double z = (x0 + start * h - mean) / sd;
    double g = coef * ExpOf(-0.5 * z * z);
    double a = ExpOf(-z * d - 0.5 * d * d);
    for (int32_t i = start; i < end; ++i) {
      f[i] += g;
      g *= a;
      a *= c;
    }
  }
}

void AssignLeast(const double* cost, int32_t k, int32_t* slot) {
  // The Hungarian method with potentials u (rows) and v (slots), rows and
  // slots from 1, slot 0 a free start: owner[j] is the row holding slot j.
  double u[kAssignMax + 1] = {}, v[kAssignMax + 1] = {};
  int32_t owner[kAssignMax + 1] = {}, way[kAssignMax + 1] = {};
  for (int32_t row = 1; row <= k; ++row) {
    owner[0] = row;
    int32_t j0 = 0;
    double least[kAssignMax + 1];
    bool used[kAssignMax + 1];
    for (int32_t j = 0; j <= k; ++j) {
      least[j] = kInfinity;
      used[j] = false;
    }
    do {  // grow the tree of alternating paths until it reaches a free slot
      used[j0] = true;
      const int32_t i0 = owner[j0];
      int32_t j1 = 0;
      double delta = kInfinity;
      for (int32_t j = 1; j <= k; ++j) {
        if (used[j]) continue;
        if (j1 == 0) j1 = j;  // a free slot even where no cost is finite: the loop always ends
        const double reduced = cost[(i0 - 1) * k + (j - 1)] - u[i0] - v[j];
        if (reduced < least[j]) {
          least[j] = reduced;
          way[j] = j0;
        }
        if (least[j] < delta) {
          delta = least[j];
          j1 = j;
        }
      }
      for (int32_t j = 0; j <= k; ++j) {
        if (used[j]) {
          u[owner[j]] += delta;
          v[j] -= delta;
        } else {
          least[j] -= delta;
        }
      }
      j0 = j1;
    } while (owner[j0] != 0);
    do {  // flip the path back to the start
      const int32_t j1 = way[j0];
      owner[j0] = owner[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  for (int32_t j = 1; j <= k; ++j) slot[owner[j] - 1] = j - 1;
}

ComponentRelabel RelabelByComponents(double* const* param, int32_t k, int64_t n) {
  ComponentRelabel out;
  if (k < 2) {
    out.settled = true;
    return out;
  }
  double inv[3], floor[3];
  SlotScales(param, k, n, inv);
  for (int32_t s = 0; s < 3; ++s) floor[s] = inv[s] > 0 ? 1e-12 / (inv[s] * inv[s]) : 0.0;
  double ref[kAssignMax][3], x[kAssignMax][3], r[kAssignMax][3];
  Standardised(param, k, n / 2, kOnes, ref);  // the middle sweep, as it is
  int32_t slot[kAssignMax];
  while (out.rounds < kRelabelRounds) {
    ++out.rounds;
    double sum[kAssignMax][3] = {}, squares[3] = {};
    Scaled(ref, k, inv, r);
    for (int64_t i = 0; i < n; ++i) {
      Standardised(param, k, i, kOnes, x);
      AssignScaled(x, r, k, inv, slot);
      for (int32_t c = 0; c < k; ++c)
        for (int32_t s = 0; s < 3; ++s) {
          const double d = x[c][s] - ref[slot[c]][s];
          sum[slot[c]][s] += x[c][s];
          squares[s] += d * d;
        }
    }
    bool same = true;
    for (int32_t l = 0; l < k; ++l)
      for (int32_t s = 0; s < 3; ++s) {
        const double mean = sum[l][s] / static_cast<double>(n);
        same = same && mean == ref[l][s];
        ref[l][s] = mean;
      }
    // Each slot's scale: its spread about the labels' reference, so that a
    // slot whose components lie far apart (the means) is not flattened by
    // that very distance; never below 1e-6 of its spread over the count.
    for (int32_t s = 0; s < 3; ++s) {
      const double spread = squares[s] / (static_cast<double>(n) * k);
      const double scale = inv[s] > 0 ? 1 / std::sqrt(spread > floor[s] ? spread : floor[s]) : 0.0;
      same = same && scale == inv[s];
      inv[s] = scale;
    }
    if (same) {
      out.settled = true;
      break;
    }
  }
  // The reference's labels named as the file's agree most: label l becomes
  // name[l], the assignment that keeps the most components where they are.
  Scaled(ref, k, inv, r);
  double kept[kAssignMax * kAssignMax] = {};  // minus the sweeps with component c at label l
  for (int64_t i = 0; i < n; ++i) {
    Standardised(param, k, i, kOnes, x);
    AssignScaled(x, r, k, inv, slot);
    for (int32_t c = 0; c < k; ++c) kept[slot[c] * k + c] -= 1;
  }
  int32_t name[kAssignMax];
  AssignLeast(kept, k, name);
  // Each sweep in the order of the reference: label name[l] gets the
  // component assigned to l.
  for (int64_t i = 0; i < n; ++i) {
    Standardised(param, k, i, kOnes, x);
    AssignScaled(x, r, k, inv, slot);
    bool moved = false;
    double value[kAssignMax][3];
    for (int32_t c = 0; c < k; ++c) {
      const int32_t l = name[slot[c]];
      moved = moved || l != c;
      for (int32_t s = 0; s < 3; ++s) value[l][s] = x[c][s];
    }
    if (!moved) continue;
    ++out.permuted;
    for (int32_t l = 0; l < k; ++l)
      for (int32_t s = 0; s < 3; ++s) param[3 * l + s + 1][i] = value[l][s];
  }
  return out;
}
