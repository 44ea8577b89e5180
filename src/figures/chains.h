// The numbers of several runs of one model compared (chains): each run's
// sample file read by the programs' reader, the series of k of each, and
// for every count k each parameter's values of all the chains: the pooled
// summary and bars, each chain's own summary and its values counted in the
// pooled bars, and R-hat, bulk and tail ESS and the MCSE of the mean across
// the chains (stats/diagnostics.h), on each chain's first m sweeps of that
// k, m the smallest count of them, where every chain has at least
// kChainMinSweeps; the indicator of each k across the chains' first n
// sweeps, n the shortest chain's length; the chains' distributions of k
// compared by a chi-square on effective counts, and with a prior on k the
// Bayes factors of each chain and of the chains' first n sweeps pooled
// (models/kevidence.h). The verdict: whether every R-hat is below
// kRhatAgree, no bulk ESS low (stats/diagnostics.h; Vehtari et al. 2021)
// and the chi-square's p-value not below kKAgreeP.
//
// Memory: one chain's kept values at a time as the reader holds them
// (input/samplefile.h); the values of the chains read before wait in a
// scratch file of the system's (std::tmpfile, removed when closed or when
// the program ends) and are read back one count at a time, so the peak
// holds one chain's values, or all the chains' values of one count, and
// work space of 56 bytes per value of the largest count. Where no scratch
// file can be made the values wait in memory. Each chain's series of k:
// one byte per sweep.
//
// Capacity: kMaxChains chains.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "common/failure.h"
#include "figures/sweepstats.h"
#include "input/samplefile.h"
#include "stats/bins.h"
#include "stats/diagnostics.h"
#include "stats/ess.h"
#include "stats/summary.h"

constexpr int32_t kMaxChains = kEssMaxChains / 2;  // each chain is split in halves
constexpr int32_t kChainMinSweeps = 20;            // per chain, for an R-hat of a parameter
constexpr double kRhatAgree = 1.01;
constexpr int32_t kRankBars = 20;                  // bars of a rank histogram

// Why a count's parameters have no R-hat.
enum class NoRhat {
  None,       // they have one
  NoSweeps,   // a chain has no sweep of that count
  TooFew,     // a chain has fewer than kChainMinSweeps
};

// One parameter of one count in every chain.
struct ChainParam {
  Summary pooled;  // of all the chains' values
  double median = 0, q025 = 0, q975 = 0;
  Bars bars;       // over the pooled values (stats/bins.h); count 0 when constant or one value
  BarCounts pooledcounts;
  double essbulk = 0, esstail = 0, mcsemean = 0, rhat = 0;  // across the chains' first m; NaN: none
  double chainmean[kMaxChains] = {};  // each chain's own mean (of its sweeps of k, where it has any)
  double chainmcse[kMaxChains] = {};  // its MCSE (stats/diagnostics.h MeanError); NaN: none
  BarCounts counts[kMaxChains];       // each chain's values in `bars`
  // Each chain's ranks among the chains' first m values in kRankBars bars
  // (stats/ranks.h, RankHistograms); all 0 where there is no R-hat.
  int32_t ranks[kMaxChains][kRankBars] = {};
};

// How a chain orders the components of a count by their mean in a slot:
// order[0] is the component with the lowest mean.
struct ComponentOrder {
  uint8_t order[kMaxComps] = {};
};

struct ChainCount {
  int32_t sweeps[kMaxChains] = {};
  int64_t total = 0;                 // of all the chains
  double sharemcse = 0;              // pooled share's MCSE, in points, over the first n sweeps
  double rhat = 0, essbulk = 0;      // of the indicator of k over the first n sweeps; NaN: none
  int32_t compared = 0;              // m: sweeps of k compared per chain; 0: no R-hat
  NoRhat norhat = NoRhat::None;
  int32_t lacking = 0;               // with norhat: the first chain lacking sweeps (set by the read)
  ChainParam param[kStoreRows];      // j = 1..3k
  ComponentOrder order[4][kMaxChains];  // slot 1..3, chain
  bool orderdiffers[4] = {};         // slot 1..3: two chains order two components the other way
                                     // round, each beyond Monte Carlo error (stats/labels.h), and
                                     // some component's R-hat in that slot is kRhatAgree or more
  bool separates[4] = {};            // slot 1..3: keeps every two components apart in every chain
  ComponentRelabel relabel;          // with options.relabel: one reference for every chain
};

// The worst quantity of the verdict: a share of k (j 0) or a parameter.
struct Worst {
  int32_t k = 0, j = 0;
  double value = 0;
};

struct ChainsStats {
  int32_t numchains = 0;
  int32_t numcounts = 0;   // min(kmax, 12)
  StatsOptions options{0, 0, 0};  // the read's (zero before, as every member: no bytes in the program)
  int32_t length[kMaxChains] = {};
  // What --burn-in and --thin left out: of chain c's records[c] sweeps the
  // first burnin[c], then all but every thin-th (1 without them, 0 before a read).
  bool cut = false;
  int64_t records[kMaxChains] = {}, burnin[kMaxChains] = {};
  int64_t thin = 0;
  int32_t shortest = 0;    // n: the shortest chain's sweeps
  SeriesChecks series[kMaxChains];  // each chain's own checks of its series of k
  ChainCount count[kMaxComps + 1];
  KEvidence pooled;        // with a prior on k: the Bayes factors of the chains' first n sweeps
  KAgreement kagree;       // the chains' distributions of k compared (models/kevidence.h)
  // The verdict.
  int32_t rhats = 0;       // quantities with an R-hat
  bool agree = false;      // every R-hat below kRhatAgree, no bulk ESS low (LowEss), and
                           // the chains' distributions of k not apart (kagree)
  Worst worstrhat, leastess;
  ChainsPredictive predictive;  // with options.mixture
};
static_assert(kPredictiveChains == kMaxChains, "a predictive density for every chain");

// Reads the sample file of each of the `numchains` runs (paths[c], each of
// `kmax` >= 1) and fills `stats`: `numbars` bars per parameter, relabelled
// as `options` says. A cut-off last record of chain c is noted in
// shortrecord[c]. Returns false with `failure` filled where a run's sample
// file would fail the programs' run, where a chain has no sweep, where two
// chains hold the same sweeps (the same run given twice; `failure`'s path
// names the second), or where memory runs out. With `cut`, each chain
// keeps only the sweeps that the cut keeps of it (its burn-in resolved
// against its own sweeps); a chain of which it keeps none fails with the
// message in `cutproblem` (kCutTextCap bytes) too.
bool ChainsRead(const char* const* paths, int32_t numchains, int32_t kmax, const StatsOptions& options,
                ChainsStats* stats, ShortRecord* shortrecord, Failure* failure, const SampleCut* cut = nullptr,
                char* cutproblem = nullptr);
