// What the run says about the component count k beyond its shares: with a
// prior on k (--prior-k), each count's prior and Bayes factor against the
// best-supported count with its Monte Carlo error (stats/kprior.h); and,
// for chains, whether their distributions of k agree, by a chi-square on
// effective counts (stats/homogeneity.h). The prior's text is read here
// too, so that its messages have one owner.
//
// Memory: the Bayes factors' indicators, one byte per draw of the series
// they are made from, allocated while they are computed (at most 16
// chains of 2,519,988 sweeps); where that fails, their errors are NaN.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "stats/ess.h"
#include "stats/homogeneity.h"
#include "stats/kprior.h"

// A chain whose p-value of the chi-square is below this disagrees with the
// others on k.
constexpr double kKAgreeP = 0.01;

// The prior and the Bayes factors of k = 1..numcounts; `given` false: no
// prior on k was given, and nothing else is set.
struct KEvidence {
  bool given = false;
  int32_t numcounts = 0;
  int32_t best = 0;  // the best-supported count b; 0: none
  double share[kMaxComps + 1] = {};   // of the draws the factors come from, 0..1
  double prior[kMaxComps + 1] = {};
  double bf[kMaxComps + 1] = {};      // NaN: none (prior 0)
  double bfmcse[kMaxComps + 1] = {};  // NaN: none (a share 0, or no estimate)
};

// The chains' distributions of k compared: the test and each chain's
// effective draws N_c.
struct KAgreement {
  Homogeneity test;
  double effective[kEssMaxChains] = {};
  bool differ = false;  // p below kKAgreeP
};

// Reads --prior-k's text into `spec`: "uniform", "poisson:LAMBDA" (LAMBDA
// a decimal number above 0) or "P1,P2,..." (decimal numbers, at least 0,
// at most kPriorMaxWeights of them). Returns nullptr, or the problem as a
// line to print.
const char* PriorSpecRead(const char* text, PriorSpec* spec);

// Whether `spec` makes a prior for a run of `kmax`: nullptr, or the
// problem (a list of weights that is not kmax long, none positive).
const char* PriorSpecFits(const PriorSpec& spec, int32_t kmax);

// The evidence from the draws of k in `series` (unsplit chains, all of
// them) for counts 1..numcounts under the prior `spec` on 1..kmax, which
// fits it (PriorSpecFits).
void KEvidenceOf(const ByteChains& series, const PriorSpec& spec, int32_t kmax, int32_t numcounts, KEvidence* e);

// The chi-square of `numchains` chains' counts of k: chain c has
// counts[c][k] of its length[c] sweeps at count k = 1..numcounts, and
// shareess[c][k] the effective sample size of the indicator of k (NaN or
// 0: none).
void KAgreementOf(const int32_t (*counts)[kMaxComps + 1], const double (*shareess)[kMaxComps + 1],
                  const int32_t* length, int32_t numchains, int32_t numcounts, KAgreement* a);
