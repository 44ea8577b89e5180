// The prior on k read and applied, the Bayes factors with their errors,
// and the chains' agreement on k.
#include "models/kevidence.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "fast_float.h"
#include "stats/diagnostics.h"

namespace {

// Marks a Monte Carlo error that has no estimate; it is passed on to BayesFactorMcse and left in
// bfmcse.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A decimal number that is the whole of [text, end), finite, into *value.
bool ReadDecimal(const char* text, const char* end, double* value) {
  // An empty range and a leading plus are refused here, before parsing.
  if (text == end || *text == '+') return false;
  const auto [ptr, ec] = fast_float::from_chars(text, end, *value);
  // The parse must use up the whole range and give a finite value, so "2x" and "inf" both fail.
  return ec == std::errc() && ptr == end && std::isfinite(*value);
}

const char kPriorUsage[] =
    "--prior-k takes uniform, poisson:LAMBDA with LAMBDA above 0, or weights P1,...,Pkmax of at least 0";

}  // namespace

// Resetting first means "uniform" returns a spec left at its defaults.
const char* PriorSpecRead(const char* text, PriorSpec* spec) {
  *spec = PriorSpec{};
  if (std::strcmp(text, "uniform") == 0) return nullptr;
  const char* end = text + std::strlen(text);
  if (std::strncmp(text, "poisson:", 8) == 0) {
    spec->kind = PriorKind::Poisson;
    // A lambda of 0 or below fails, so "poisson:0" is refused.
    if (!ReadDecimal(text + 8, end, &spec->lambda) || !(spec->lambda > 0)) return kPriorUsage;
    return nullptr;
  }
  spec->kind = PriorKind::Weights;
  // Each pass reads one weight up to the next comma or the end. For example, "1,,2" and "1," fail
  // on their empty piece, and "0.5,1,0" ends with count 3.
  for (const char* at = text;; ++spec->count) {
    const char* comma = std::strchr(at, ',');
    const char* stop = comma != nullptr ? comma : end;
    // The limit is checked before the write, so the 4097th weight fails rather than indexing past
    // weight[].
    if (spec->count == kPriorMaxWeights) return "--prior-k takes at most 4096 weights";
    if (!ReadDecimal(at, stop, &spec->weight[spec->count]) || spec->weight[spec->count] < 0) return kPriorUsage;
    if (comma == nullptr) {
      ++spec->count;
      return nullptr;
    }
    at = comma + 1;
  }
}
// Keeps the 4096 written in the message in step with the constant.
static_assert(kPriorMaxWeights == 4096, "the message states the limit");

const char* PriorSpecFits(const PriorSpec& spec, int32_t kmax) {
  if (spec.kind != PriorKind::Weights) return nullptr;
  // The message lives in a static buffer that the next mismatch overwrites.
  static char problem[160];
  if (spec.count != kmax) {
    std::snprintf(problem, sizeof problem, "--prior-k has %d weight%s; the run's kmax is %d: give one for each k",
                  static_cast<int>(spec.count), spec.count == 1 ? "" : "s", static_cast<int>(kmax));
    return problem;
  }
  for (int32_t i = 0; i < spec.count; ++i)
    if (spec.weight[i] > 0) return nullptr;
  return "--prior-k's weights are all 0: give at least one above 0";
}

void KEvidenceOf(const ByteChains& series, const PriorSpec& spec, int32_t kmax, int32_t numcounts, KEvidence* e) {
  *e = KEvidence{};
  e->numcounts = numcounts;
  e->given = PriorOfK(spec, kmax, numcounts, e->prior);
  if (!e->given) return;
  const int64_t draws = series.count * series.length;
  int64_t counts[kMaxComps + 1] = {};
  for (int32_t c = 0; c < series.count; ++c)
    for (int64_t i = 0; i < series.length; ++i) ++counts[series.draw[c][i] <= kMaxComps ? series.draw[c][i] : 0];
  for (int32_t k = 1; k <= numcounts; ++k)
    e->share[k] = draws > 0 ? static_cast<double>(counts[k]) / static_cast<double>(draws) : 0.0;
  e->best = BestSupported(e->share, e->prior, numcounts);
  // One byte per draw, plus one so the size is never zero. If the allocation fails, the errors
  // that need it stay NaN.
  auto* indicator = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(draws) + 1));
  const int32_t b = e->best;
  // The best count's own error is computed once and reused for every k.
  const double mcseb = b > 0 && indicator != nullptr ? EitherMcse(series, static_cast<uint8_t>(b), static_cast<uint8_t>(b), indicator) : kNone;
  for (int32_t k = 1; k <= numcounts; ++k) {
    e->bf[k] = BayesFactor(e->share, e->prior, k, b);
    e->bfmcse[k] = kNone;
    if (std::isnan(e->bf[k]) || b == 0) continue;
    // The best count itself, a zero share, or a missing buffer gets an error made without the
    // three separate estimates.
    if (k == b || !(e->share[k] > 0) || indicator == nullptr) {
      e->bfmcse[k] = BayesFactorMcse(e->bf[k], k == b, e->share[k], e->share[b], kNone, kNone, kNone);
      continue;
    }
    const auto kk = static_cast<uint8_t>(k), bb = static_cast<uint8_t>(b);
    const double mcsek = EitherMcse(series, kk, kk, indicator);
    const double either = EitherMcse(series, kk, bb, indicator);
    e->bfmcse[k] = BayesFactorMcse(e->bf[k], false, e->share[k], e->share[b], mcsek, mcseb, either);
  }
  std::free(indicator);
}

void KAgreementOf(const int32_t (*counts)[kMaxComps + 1], const double (*shareess)[kMaxComps + 1],
                  const int32_t* length, int32_t numchains, int32_t numcounts, KAgreement* a) {
  double table[kEssMaxChains * kMaxComps] = {};
  for (int32_t c = 0; c < numchains; ++c) {
    // The +1 skips entry 0, so k = 1..numcounts line up.
    a->effective[c] = EffectiveDraws(shareess[c] + 1, numcounts, static_cast<double>(length[c]));
    for (int32_t k = 1; k <= numcounts; ++k)
      table[c * numcounts + k - 1] = a->effective[c] * counts[c][k] / static_cast<double>(length[c]);
  }
  a->test = HomogeneityOf(table, numchains, numcounts);
  // A comparison with a NaN p is false.
  a->differ = a->test.p < kKAgreeP;  // never with a NaN
}
