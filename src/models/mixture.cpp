// The posterior predictive density of a normal mixture run: the checks and
// the grid from the kept values, then each count's sweeps added as the
// selection hands them over; see models/mixture.h.
#include "models/mixture.h"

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
// The sweeps whose weights do not sum to 1, and the worst of them.
struct OffSums {
  int64_t sweeps = 0;
  double worstsum = 0;
  int64_t worstsweep = 0;
};

bool CheckAll(const char* path, const uint8_t* series, int32_t length, int32_t numcounts, const MixtureRoles& roles,
              OffSums* p, Failure* failure) {
  int64_t badsweep = 0, worstsweep = 0;
  SweepCheck bad;
  int32_t badk = 0;
  double worst = 0;
  for (int32_t k = 1; k <= numcounts; ++k) {
    const SampleKept kept = SampleKeptOf(k);
    for (int32_t s = 0; s < kept.numsweeps; ++s) {
      const SweepCheck c = CheckSweep(kept, s, roles);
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
      ++p->sweeps;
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
  if (p->sweeps > 0)
    p->worstsweep = RunSweep(series, length, static_cast<int32_t>(worstsweep >> 32),
                             static_cast<int32_t>(worstsweep & 0xffffffff));
  return true;
}

/* === The grid === */

// m sweeps of a run's band, spread evenly over its sweeps in file order,
// into picks[first..first + m) with rows first.., sorted by count, their
// places in pickfrom.
void PickBandSweeps(const uint8_t* series, int32_t length, int32_t m, int32_t first) {
  int32_t seen[kMaxComps + 1] = {};
  int32_t next = 0;
  for (int32_t i = 0; i < length && next < m; ++i) {
    const int32_t k = series[i];
    if (i == static_cast<int32_t>(int64_t{next} * length / m)) {
      picks[first + next] = {k, seen[k], first + next};
      ++next;
    }
    ++seen[k];
  }
  Pick* const p = picks + first;
  std::stable_sort(p, p + m, [](const Pick& a, const Pick& b) { return a.k < b.k; });
  int32_t at = 0;
  for (int32_t k = 1; k <= kMaxComps + 1; ++k) {
    while (at < m && p[at].k < k) ++at;
    pickfrom[k] = first + at;
  }
  pickfrom[0] = first;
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

int32_t numends = 0;

// Takes the ends of the components of picks[first..first + m), each
// weighted by its share of its sweep's weights times `each`.
void TakeEnds(const MixtureRoles& r, int32_t first, int32_t m, double each) {
  int32_t& n = numends;
  for (int32_t i = first; i < first + m; ++i) {
    const SampleKept kept = SampleKeptOf(picks[i].k);
    double sum = 0;
    for (int32_t c = 0; c < kept.numcomps; ++c) sum += SampleKeptValue(kept, picks[i].sweep, 3 * c + r.weight - 1);
    for (int32_t c = 0; c < kept.numcomps; ++c) {
      const double w = SampleKeptValue(kept, picks[i].sweep, 3 * c + r.weight - 1) / sum;
      const double mean = SampleKeptValue(kept, picks[i].sweep, 3 * c + r.mean - 1);
      const double v = SampleKeptValue(kept, picks[i].sweep, 3 * c + r.spread - 1);
      const double sd = r.sd ? v : std::sqrt(v);
      lowends[n] = {mean - 4 * sd, w * each};
      highends[n] = {mean + 4 * sd, w * each};
      ++n;
    }
  }
}

// The grid over the ends taken: x[i] = x[0] + i step.
void ChooseGrid(double* x, double* step) {
  const double lo = WeightedEnd(lowends, numends, 0.001, false);
  double hi = WeightedEnd(highends, numends, 0.001, true);
  if (!(lo < hi)) hi = lo + 1;
  *step = (hi - lo) / (kGridPoints - 1);
  for (int32_t i = 0; i < kGridPoints; ++i) x[i] = lo + i * *step;
}

/* === The densities === */

// Adds sweep i's normal mixture (k components, parameter j at v[j][i]) to f
// on the grid from x0 by step.
void AddSweep(double* const* v, int32_t k, int32_t i, const MixtureRoles& r, double x0, double step, double* f) {
  double sum = 0;
  for (int32_t c = 0; c < k; ++c) sum += v[3 * c + r.weight][i];
  for (int32_t c = 0; c < k; ++c) {
    const double spread = v[3 * c + r.spread][i];
    AddNormal(f, kGridPoints, x0, step, v[3 * c + r.weight][i] / sum, v[3 * c + r.mean][i],
              r.sd ? spread : std::sqrt(spread));
  }
}

// Adds n sweeps of count k (v as AddSweep's) to `sum`: the count's own band
// sweeps (`own` of them spread evenly, their densities into ownband, none
// for 0) and the run's (picks[pickfrom[k]..pickfrom[k + 1]), into allband).
void AddSweeps(double* const* v, int32_t k, int32_t n, int32_t own, const MixtureRoles& r, double x0, double step,
               double* sum) {
  int32_t nextown = 0, nextall = pickfrom[k];
  double f[kGridPoints];
  for (int32_t s = 0; s < n; ++s) {
    const bool mine = nextown < own && s == static_cast<int32_t>(int64_t{nextown} * n / own);
    const bool all = nextall < pickfrom[k + 1] && picks[nextall].sweep == s;
    if (!mine && !all) {  // most sweeps: straight into the sum
      AddSweep(v, k, s, r, x0, step, sum);
      continue;
    }
    std::fill(f, f + kGridPoints, 0.0);
    AddSweep(v, k, s, r, x0, step, f);
    for (int32_t g = 0; g < kGridPoints; ++g) sum[g] += f[g];
    if (mine) std::copy(f, f + kGridPoints, countband[nextown++]);
    if (all) std::copy(f, f + kGridPoints, allband[picks[nextall++].row]);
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

const char* MixtureOptionsProblem(bool mixture, bool relabel, bool names, bool orderby, bool plotbins) {
  if (mixture && names) return "--mixture and --names exclude each other: the roles name the slots";
  if (relabel && orderby) return "--relabel and --order-by exclude each other: each relabels the components";
  if ((mixture || relabel) && plotbins)
    return "--mixture and --relabel exclude --plot-bins: the plot file keeps the sample file's labels and values";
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
  OffSums off;
  if (!CheckAll(path, series, length, numcounts, roles, &off, failure)) return false;
  p->offsweeps = off.sweeps;
  p->worstsum = off.worstsum;
  p->worstsweep = off.worstsweep;
  if (length == 0) return true;
  const int32_t m = std::min(length, kBandSweeps);
  PickBandSweeps(series, length, m, 0);
  numends = 0;
  TakeEnds(roles, 0, m, 1.0);
  ChooseGrid(p->x, &p->step);
  p->made = true;
  return true;
}

void PredictiveAdd(const SampleRows& rows, Predictive* p) {
  if (!p->made) return;
  const int32_t k = rows.numcomps, n = rows.numsweeps;
  DensityBand& d = p->byk[k];
  d.sweeps = n;
  const int32_t m = std::min(n, kBandSweeps);
  double* v[kStoreRows] = {};
  for (int32_t j = 1; j <= 3 * k; ++j) v[j] = rows.row[j] + 1;  // entry 0 unused
  AddSweeps(v, k, n, m, p->roles, p->x[0], p->step, d.density);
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

/* === Chains === */

namespace {

// Each chain's band sweeps: picks[chainfirst[c]..chainfirst[c + 1]), sorted
// by count, with their places by count.
int32_t chainfirst[kPredictiveChains + 1];
int32_t chainpickfrom[kPredictiveChains][kMaxComps + 2];

}  // namespace

bool PredictiveChainBegin(const char* path, const uint8_t* series, int32_t length, int32_t numcounts, int32_t c,
                          int32_t chains, const MixtureRoles& roles, ChainsPredictive* p, Failure* failure) {
  if (c == 0) {
    *p = ChainsPredictive{};
    p->roles = roles;
    numends = 0;
    chainfirst[0] = 0;
  }
  OffSums off;
  if (!CheckAll(path, series, length, numcounts, roles, &off, failure)) return false;
  p->offsweeps[c] = off.sweeps;
  p->worstsum[c] = off.worstsum;
  p->worstsweep[c] = off.worstsweep;
  p->sweeps[c] = length;
  const int32_t m = std::min(length, kBandSweeps / chains);
  PickBandSweeps(series, length, m, chainfirst[c]);
  std::copy(pickfrom, pickfrom + kMaxComps + 2, chainpickfrom[c]);
  TakeEnds(roles, chainfirst[c], m, m > 0 ? static_cast<double>(length) / m : 0.0);
  chainfirst[c + 1] = chainfirst[c] + m;
  return true;
}

void PredictiveChainsGrid(ChainsPredictive* p) {
  if (numends == 0) return;
  ChooseGrid(p->x, &p->step);
  p->made = true;
}

void PredictiveChainAdd(int32_t c, int32_t k, double* const* v, int32_t n, ChainsPredictive* p) {
  if (!p->made) return;
  std::copy(chainpickfrom[c], chainpickfrom[c] + kMaxComps + 2, pickfrom);
  AddSweeps(v, k, n, 0, p->roles, p->x[0], p->step, p->density[c]);
}

void PredictiveChainsEnd(int32_t chains, ChainsPredictive* p) {
  if (!p->made) return;
  DensityBand& d = p->pooled;
  for (int32_t c = 0; c < chains; ++c) {
    d.sweeps += p->sweeps[c];
    for (int32_t g = 0; g < kGridPoints; ++g) d.density[g] += p->density[c][g];
    for (int32_t g = 0; g < kGridPoints; ++g) p->density[c][g] /= static_cast<double>(p->sweeps[c]);
  }
  for (int32_t g = 0; g < kGridPoints; ++g) d.density[g] /= static_cast<double>(d.sweeps);
  Band(allband, chainfirst[chains], &d);
}
