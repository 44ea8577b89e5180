// The posterior predictive density of a normal mixture run: the checks and
// the grid from the kept values, then each count's sweeps added as the
// selection hands them over; see figures/mixture.h.
#include "figures/mixture.h"

#include <algorithm>
#include <charconv>
#include <cmath>  // std::sqrt alone: IEEE requires it correctly rounded
#include <cstdio>
#include <cstring>

#include "stats/mixture.h"
#include "stats/summary.h"

const char* const kRoleNames[4] = {"weight", "mean", "variance", "sd"};

namespace {

/* === The band's sweeps === */

// A sweep of the whole run's band: the count's sweep `sweep` (from 0) gives
// band row `row`. Sorted by count, then sweep; count k's at [from[k], from[k + 1]).
struct Pick {
  int32_t k, sweep, row;
};
Pick picks[kBandSweeps];
int32_t pickfrom[kMaxComps + 2];

// The densities of the band's sweeps, row by row: of the whole run, and of
// the count being added. 2 x 2 MB, static.
double allband[kBandSweeps][kGridPoints];
double countband[kBandSweeps][kGridPoints];
double column[kBandSweeps];  // one grid point's densities, sorted

// The ends of the band's components, for the grid: at most 12 per sweep.
struct End {
  double at, weight;
};
End lowends[kBandSweeps * kMaxComps], highends[kBandSweeps * kMaxComps];

/* === Checks === */

char message[160];  // the failure's message, for the one failure of a run
char token[32];

// One sweep's weight sum, or a bad value: the component (from 1) and what.
struct SweepCheck {
  double sum = 0;
  int32_t component = 0;  // 0: every value good
  const char* what = nullptr;
  double value = 0;
};

SweepCheck CheckSweep(const SampleKept& kept, int32_t s, const MixtureRoles& r) {
  SweepCheck c;
  for (int32_t comp = 1; comp <= kept.numcomps; ++comp) {
    const double w = SampleKeptValue(kept, s, 3 * (comp - 1) + r.weight - 1);
    const double v = SampleKeptValue(kept, s, 3 * (comp - 1) + r.spread - 1);
    if (w < 0) return {0, comp, "a weight below 0", w};
    if (v <= 0) return {0, comp, r.sd ? "an sd at or below 0" : "a variance at or below 0", v};
    c.sum += w;
  }
  if (c.sum == 0) return {0, 0, "weights that sum to 0", 0};
  return c;
}

// The sweep of the run (from 1, in file order) that is count k's sweep s.
int64_t RunSweep(const uint8_t* series, int32_t length, int32_t k, int32_t s) {
  int32_t seen = 0;
  for (int32_t i = 0; i < length; ++i)
    if (series[i] == k && seen++ == s) return int64_t{i} + 1;
  return 0;
}

// Fills `failure` for the bad value `c` of sweep `sweep`.
void BadValue(const char* path, int64_t sweep, int32_t k, const SweepCheck& c, Failure* failure) {
  *failure = FileFailure(path, message, 0);
  if (c.component > 0) {
    std::snprintf(message, sizeof message, "sweep %lld (k = %d), component %d: %s", static_cast<long long>(sweep),
                  static_cast<int>(k), static_cast<int>(c.component), c.what);
    const auto end = std::to_chars(token, token + sizeof token - 1, c.value).ptr;
    FailureSetToken(failure, token, static_cast<size_t>(end - token), false);
  } else {
    std::snprintf(message, sizeof message, "sweep %lld (k = %d): %s", static_cast<long long>(sweep),
                  static_cast<int>(k), c.what);
  }
}

// Checks every kept sweep; the first bad one in file order fails.
bool CheckAll(const char* path, const uint8_t* series, int32_t length, int32_t numcounts, Predictive* p,
              Failure* failure) {
  int64_t badsweep = 0, worstsweep = 0;
  SweepCheck bad;
  int32_t badk = 0;
  double worst = 0;
  for (int32_t k = 1; k <= numcounts; ++k) {
    const SampleKept kept = SampleKeptOf(k);
    for (int32_t s = 0; s < kept.numsweeps; ++s) {
      const SweepCheck c = CheckSweep(kept, s, p->roles);
      if (c.what != nullptr) {
        const int64_t sweep = RunSweep(series, length, k, s);
        if (badsweep == 0 || sweep < badsweep) {
          badsweep = sweep;
          bad = c;
          badk = k;
        }
        break;  // the count's first; a later one of the run may still come first
      }
      const double off = c.sum > 1 ? c.sum - 1 : 1 - c.sum;
      if (!(off > kWeightSumSlack)) continue;
      ++p->offsweeps;
      if (off > worst) {
        worst = off;
        p->worstsum = c.sum;
        worstsweep = int64_t{k} << 32 | s;
      }
    }
  }
  if (badsweep > 0) {
    BadValue(path, badsweep, badk, bad, failure);
    return false;
  }
  if (p->offsweeps > 0)
    p->worstsweep = RunSweep(series, length, static_cast<int32_t>(worstsweep >> 32),
                             static_cast<int32_t>(worstsweep & 0xffffffff));
  return true;
}

/* === The grid === */

// The sweeps of the whole run's band, spread evenly in file order.
void PickBandSweeps(const uint8_t* series, int32_t length) {
  const int32_t m = std::min(length, kBandSweeps);
  int32_t seen[kMaxComps + 1] = {};
  int32_t next = 0;
  for (int32_t i = 0; i < length && next < m; ++i) {
    const int32_t k = series[i];
    if (i == static_cast<int32_t>(int64_t{next} * length / m)) {
      picks[next] = {k, seen[k], next};
      ++next;
    }
    ++seen[k];
  }
  std::stable_sort(picks, picks + m, [](const Pick& a, const Pick& b) { return a.k < b.k; });
  int32_t at = 0;
  for (int32_t k = 1; k <= kMaxComps + 1; ++k) {
    while (at < m && picks[at].k < k) ++at;
    pickfrom[k] = at;
  }
  pickfrom[0] = 0;
}

// The value below which (or, `high`, above which) a share `share` of the
// ends' weight lies.
double WeightedEnd(End* ends, int32_t n, double share, bool high) {
  std::sort(ends, ends + n, [high](const End& a, const End& b) {
    return high ? a.at > b.at || (a.at == b.at && a.weight < b.weight)
                : a.at < b.at || (a.at == b.at && a.weight < b.weight);
  });
  double total = 0, seen = 0;
  for (int32_t i = 0; i < n; ++i) total += ends[i].weight;
  for (int32_t i = 0; i < n; ++i) {
    seen += ends[i].weight;
    if (seen > share * total) return ends[i].at;
  }
  return ends[n - 1].at;
}

// The grid over the band's sweeps' components.
void ChooseGrid(int32_t m, Predictive* p) {
  const MixtureRoles& r = p->roles;
  int32_t n = 0;
  for (int32_t i = 0; i < m; ++i) {
    const SampleKept kept = SampleKeptOf(picks[i].k);
    double sum = 0;
    for (int32_t c = 0; c < kept.numcomps; ++c) sum += SampleKeptValue(kept, picks[i].sweep, 3 * c + r.weight - 1);
    for (int32_t c = 0; c < kept.numcomps; ++c) {
      const double w = SampleKeptValue(kept, picks[i].sweep, 3 * c + r.weight - 1) / sum;
      const double mean = SampleKeptValue(kept, picks[i].sweep, 3 * c + r.mean - 1);
      const double v = SampleKeptValue(kept, picks[i].sweep, 3 * c + r.spread - 1);
      const double sd = r.sd ? v : std::sqrt(v);
      lowends[n] = {mean - 4 * sd, w};
      highends[n] = {mean + 4 * sd, w};
      ++n;
    }
  }
  const double lo = WeightedEnd(lowends, n, 0.001, false);
  double hi = WeightedEnd(highends, n, 0.001, true);
  if (!(lo < hi)) hi = lo + 1;
  p->step = (hi - lo) / (kGridPoints - 1);
  for (int32_t i = 0; i < kGridPoints; ++i) p->x[i] = lo + i * p->step;
}

/* === The densities === */

// Adds sweep i's (from 1) normal mixture to f.
void AddSweep(const SampleRows& rows, int32_t i, const Predictive& p, double* f) {
  const MixtureRoles& r = p.roles;
  const int32_t k = rows.numcomps;
  double sum = 0;
  for (int32_t c = 0; c < k; ++c) sum += rows.row[3 * c + r.weight][i];
  for (int32_t c = 0; c < k; ++c) {
    const double v = rows.row[3 * c + r.spread][i];
    AddNormal(f, kGridPoints, p.x[0], p.step, rows.row[3 * c + r.weight][i] / sum, rows.row[3 * c + r.mean][i],
              r.sd ? v : std::sqrt(v));
  }
}

// Quantile `permille` / 1000 of x[0..n), n >= 1, reordering x: the two
// order statistics that QuantileOfSorted reads are put in their sorted
// places, so it gives what it gives on the sorted values.
double QuantileOf(double* x, int32_t n, int32_t permille) {
  const int32_t below = static_cast<int32_t>(int64_t{n - 1} * permille / 1000);
  std::nth_element(x, x + below, x + n);
  if (below + 1 < n) std::iter_swap(x + below + 1, std::min_element(x + below + 1, x + n));
  return QuantileOfSorted(x, n, permille);
}

// The band of the `m` rows of `band`: each grid point's 2.5% and 97.5%
// quantiles.
void Band(double (*band)[kGridPoints], int32_t m, DensityBand* d) {
  d->bandsweeps = m;
  for (int32_t g = 0; g < kGridPoints; ++g) {
    for (int32_t j = 0; j < m; ++j) column[j] = band[j][g];
    d->lo[g] = QuantileOf(column, m, 25);
    d->hi[g] = QuantileOf(column, m, 975);
  }
}

}  // namespace

bool ReadMixtureRoles(const char* text, MixtureRoles* roles) {
  MixtureRoles r;
  int32_t seen[4] = {};
  const char* at = text;
  for (int32_t s = 1; s <= 3; ++s) {
    const char* end = std::strchr(at, ',');
    if (end == nullptr) end = at + std::strlen(at);
    if ((s < 3) != (*end == ',')) return false;  // two commas, no third
    const size_t len = static_cast<size_t>(end - at);
    int32_t role = -1;
    for (int32_t q = 0; q < 4; ++q)
      if (std::strlen(kRoleNames[q]) == len && std::strncmp(at, kRoleNames[q], len) == 0) role = q;
    if (role < 0) return false;
    ++seen[role];
    if (role == 0) r.weight = s;
    else if (role == 1) r.mean = s;
    else r.spread = s;
    if (role == 3) r.sd = true;
    at = end + 1;
  }
  if (seen[0] != 1 || seen[1] != 1 || seen[2] + seen[3] != 1) return false;
  *roles = r;
  return true;
}

const char kMixtureUsage[] =
    "--mixture takes the three slots' roles separated by commas: weight, mean, and variance or sd, each once, "
    "as in --mixture weight,mean,variance";

const char* MixtureOptionsProblem(bool mixture, bool relabel, bool names, bool orderby, bool plotbins,
                                  int32_t folders) {
  if (mixture && names) return "--mixture and --names exclude each other: the roles name the slots";
  if (relabel && orderby) return "--relabel and --order-by exclude each other: each relabels the components";
  if ((mixture || relabel) && plotbins)
    return "--mixture and --relabel exclude --plot-bins: the plot file keeps the sample file's labels and values";
  if (mixture && folders > 1) return "--mixture takes one data folder";
  return nullptr;
}

const char* RoleName(const MixtureRoles& roles, int32_t s) {
  if (s == roles.weight) return kRoleNames[0];
  if (s == roles.mean) return kRoleNames[1];
  return kRoleNames[roles.sd ? 3 : 2];
}

bool PredictiveBegin(const char* path, const uint8_t* series, int32_t length, int32_t numcounts,
                     const MixtureRoles& roles, Predictive* p, Failure* failure) {
  *p = Predictive{};
  p->roles = roles;
  if (!CheckAll(path, series, length, numcounts, p, failure)) return false;
  if (length == 0) return true;
  PickBandSweeps(series, length);
  ChooseGrid(std::min(length, kBandSweeps), p);
  p->made = true;
  return true;
}

void PredictiveAdd(const SampleRows& rows, Predictive* p) {
  if (!p->made) return;
  const int32_t k = rows.numcomps, n = rows.numsweeps;
  DensityBand& d = p->byk[k];
  d.sweeps = n;
  const int32_t m = std::min(n, kBandSweeps);
  int32_t nextown = 0, nextall = pickfrom[k];
  double f[kGridPoints];
  for (int32_t s = 0; s < n; ++s) {
    const bool own = nextown < m && s == static_cast<int32_t>(int64_t{nextown} * n / m);
    const bool all = nextall < pickfrom[k + 1] && picks[nextall].sweep == s;
    if (!own && !all) {  // most sweeps: straight into the sum
      AddSweep(rows, s + 1, *p, d.density);
      continue;
    }
    std::fill(f, f + kGridPoints, 0.0);
    AddSweep(rows, s + 1, *p, f);
    for (int32_t g = 0; g < kGridPoints; ++g) d.density[g] += f[g];
    if (own) std::copy(f, f + kGridPoints, countband[nextown++]);
    if (all) std::copy(f, f + kGridPoints, allband[picks[nextall++].row]);
  }
  for (int32_t g = 0; g < kGridPoints; ++g) {
    p->all.density[g] += d.density[g];  // the run's sum, divided at the end
    d.density[g] /= n;
  }
  p->all.sweeps += n;
  Band(countband, m, &d);
}

void PredictiveEnd(Predictive* p) {
  if (!p->made) return;
  for (int32_t g = 0; g < kGridPoints; ++g) p->all.density[g] /= static_cast<double>(p->all.sweeps);
  Band(allband, static_cast<int32_t>(std::min<int64_t>(p->all.sweeps, kBandSweeps)), &p->all);
}
