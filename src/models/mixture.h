// The mixture itself: where a run's component triples are a normal
// mixture's weight, mean and variance (or sd), the posterior predictive
// density of the data over the kept sweeps, averaged over every k and for
// each k, with a pointwise 95% band, on one grid.
//
// One sweep's density is sum over j of (w_j / sum w) N(x; mean_j, var_j).
// The density drawn is its mean over every sweep (of each k, and of all);
// the band runs from the 2.5% to the 97.5% quantile (linear interpolation,
// as the summaries') of the densities of at most kBandSweeps sweeps spread
// evenly over the sweeps (of each k, and over the whole run in file order),
// so that memory stays bounded: 2 kBandSweeps x kGridPoints doubles (4 MB),
// static, besides kBandSweeps sweeps' triples (288 KB).
//
// The grid: kGridPoints points, evenly spaced, from the weighted 0.1%
// quantile of mean - 4 sd to the weighted 99.9% quantile of mean + 4 sd
// over the components of the band's sweeps of the whole run, each weighted
// by its share of its sweep's weights: where the density is not
// negligible, a far component of a few sweeps leaves it alone.
//
// Checks, before anything is computed: a weight below 0, a variance or sd
// at or below 0, or a sweep whose weights sum to 0 is a failure naming the
// file, the sweep (from 1, in file order, among the sweeps of counts
// 1..12) and the component; weights that sum to other than 1 by more than
// kWeightSumSlack are counted, with the worst, for one note.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "common/failure.h"
#include "input/samplefile.h"

constexpr int32_t kGridPoints = 256;
constexpr int32_t kBandSweeps = 1000;
constexpr double kWeightSumSlack = 1e-6;

// Which slot (1..3) holds what; weight 0: no --mixture.
struct MixtureRoles {
  int32_t weight = 0, mean = 0, spread = 0;
  bool sd = false;  // the spread slot holds the sd, else the variance
};

// The roles' names as --mixture takes them, [0] the weight's.
extern const char* const kRoleNames[4];  // weight, mean, variance, sd

// Reads ROLES, "weight,mean,variance" or any order of three of weight,
// mean, and one of variance and sd. False for anything else.
bool ReadMixtureRoles(const char* text, MixtureRoles* roles);

// The line for a bad ROLES.
extern const char kMixtureUsage[];

// What keeps --mixture (`mixture`) and --relabel (`relabel`) from the other
// options given, or nullptr: --names (the roles name the slots),
// --order-by (one relabelling at a time), --plot-bins (the plot file keeps
// its labels and has no triples).
const char* MixtureOptionsProblem(bool mixture, bool relabel, bool names, bool orderby, bool plotbins);

// The name of slot s (1..3) under `roles`.
const char* RoleName(const MixtureRoles& roles, int32_t s);

// A mean density with its band, on the grid.
struct DensityBand {
  int64_t sweeps = 0;      // sweeps averaged
  int32_t bandsweeps = 0;  // sweeps whose quantiles make the band
  double density[kGridPoints] = {}, lo[kGridPoints] = {}, hi[kGridPoints] = {};
};

struct Predictive {
  bool made = false;
  MixtureRoles roles;
  double x[kGridPoints] = {};  // x[i] = x[0] + i step, as the densities were evaluated
  double step = 0;
  DensityBand all;
  DensityBand byk[kMaxComps + 1];  // count k at [k]; sweeps 0: none
  int64_t offsweeps = 0;           // sweeps whose weights sum to other than 1 beyond the slack
  double worstsum = 0;             // the sum farthest from 1 of those
  int64_t worstsweep = 0;          // its sweep, from 1 in file order
};

// Chains compared (figures/chains.h): each chain's density, and the pooled
// one with its band, on one grid chosen from every chain's band sweeps:
// each chain gives kBandSweeps / chains of them, spread evenly over it,
// each standing for its share of the chain's sweeps.
constexpr int32_t kPredictiveChains = 16;
struct ChainsPredictive {
  bool made = false;
  MixtureRoles roles;
  double x[kGridPoints] = {};
  double step = 0;
  DensityBand pooled;
  int64_t sweeps[kPredictiveChains] = {};
  double density[kPredictiveChains][kGridPoints] = {};  // each chain's
  int64_t offsweeps[kPredictiveChains] = {};  // as Predictive's, per chain
  double worstsum[kPredictiveChains] = {};
  int64_t worstsweep[kPredictiveChains] = {};
};

// After a successful read of chain c of `chains`, before its selections:
// checks its kept sweeps and takes its band sweeps' ends for the grid.
bool PredictiveChainBegin(const char* path, const uint8_t* series, int32_t length, int32_t numcounts, int32_t c,
                          int32_t chains, const MixtureRoles& roles, ChainsPredictive* p, Failure* failure);

// Once every chain is read: the grid from every chain's band sweeps.
void PredictiveChainsGrid(ChainsPredictive* p);

// Adds chain c's n sweeps of count k: value of parameter j (1..3k) of
// sweep i (from 0, the chain's own order) at v[j][i].
void PredictiveChainAdd(int32_t c, int32_t k, double* const* v, int32_t n, ChainsPredictive* p);

// Each chain's density, the pooled one and its band, once all are added.
void PredictiveChainsEnd(int32_t chains, ChainsPredictive* p);

// After a successful read, before any selection: checks every kept sweep of
// counts 1..numcounts, whose counts in file order are series[0..length),
// and chooses the grid. False with `failure` naming `path` on a bad value.
bool PredictiveBegin(const char* path, const uint8_t* series, int32_t length, int32_t numcounts,
                     const MixtureRoles& roles, Predictive* p, Failure* failure);

// Adds count k's selected rows (any labelling) to the densities.
void PredictiveAdd(const SampleRows& rows, Predictive* p);

// The run's mean density and band, once every count was added.
void PredictiveEnd(Predictive* p);
