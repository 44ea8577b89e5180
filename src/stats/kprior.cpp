// The prior on k, normalised, and the Bayes factors with their Monte Carlo
// errors: arithmetic on the shares and their MCSEs.
#include "stats/kprior.h"

#include <cmath>
#include <limits>

#include "stats/elementary.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// log(lambda^k / k!) for k >= 1, by the sum of the logarithms.
double PoissonLogTerm(double loglambda, int64_t k, double logfactorial) {
  return static_cast<double>(k) * loglambda - logfactorial;
}

// The truncated Poisson: terms relative to the largest, so that none
// overflows; the sum stops past the mode once a term is below 1e-300 of
// the largest.
bool PoissonPrior(double lambda, int64_t kmax, int32_t shown, double* prior) {
  if (!(lambda > 0) || !std::isfinite(lambda)) return false;
  const double loglambda = LogOf(lambda);
  // The largest term: at floor(lambda) (k >= 1), or at kmax below it.
  const double mode = std::floor(lambda) < 1 ? 1 : std::floor(lambda);
  const int64_t top = mode < static_cast<double>(kmax) ? static_cast<int64_t>(mode) : kmax;
  double logfactorial = 0, toplog = 0;
  for (int64_t k = 1; k <= top; ++k) logfactorial += LogOf(static_cast<double>(k));
  toplog = PoissonLogTerm(loglambda, top, logfactorial);
  double sum = 0;
  logfactorial = 0;
  for (int64_t k = 1; k <= kmax; ++k) {
    logfactorial += LogOf(static_cast<double>(k));
    const double term = ExpOf(PoissonLogTerm(loglambda, k, logfactorial) - toplog);
    if (k <= shown) prior[k] = term;
    sum += term;
    if (k > top && term < 1e-300 && k >= shown) break;
  }
  for (int32_t k = 1; k <= shown; ++k) prior[k] /= sum;
  return true;
}

}  // namespace

bool PriorOfK(const PriorSpec& spec, int64_t kmax, int32_t shown, double* prior) {
  if (kmax < 1 || shown < 0 || shown > kmax) return false;
  switch (spec.kind) {
    case PriorKind::Uniform:
      for (int32_t k = 1; k <= shown; ++k) prior[k] = 1.0 / static_cast<double>(kmax);
      return true;
    case PriorKind::Poisson:
      return PoissonPrior(spec.lambda, kmax, shown, prior);
    case PriorKind::Weights:
      break;
  }
  if (spec.count != kmax) return false;
  double sum = 0;
  for (int32_t i = 0; i < spec.count; ++i) {
    if (!(spec.weight[i] >= 0) || !std::isfinite(spec.weight[i])) return false;
    sum += spec.weight[i];
  }
  if (!(sum > 0) || !std::isfinite(sum)) return false;
  for (int32_t k = 1; k <= shown; ++k) prior[k] = spec.weight[k - 1] / sum;
  return true;
}

int32_t BestSupported(const double* share, const double* prior, int32_t n) {
  int32_t best = 0;
  for (int32_t k = 1; k <= n; ++k) {
    if (!(prior[k] > 0) || !(share[k] > 0)) continue;
    if (best == 0 || share[k] / prior[k] > share[best] / prior[best]) best = k;
  }
  return best;
}

double BayesFactor(const double* share, const double* prior, int32_t k, int32_t b) {
  if (b == 0 || !(prior[k] > 0)) return kNone;
  if (k == b) return 1.0;
  return share[k] / prior[k] / (share[b] / prior[b]);
}

double ShareCovariance(double mcsek, double mcseb, double mcseeither) {
  return (mcseeither * mcseeither - mcsek * mcsek - mcseb * mcseb) / 2;
}

double BayesFactorMcse(double bf, bool best, double sk, double sb, double mcsek, double mcseb,
                       double mcseeither) {
  if (best) return 0.0;
  if (!(sk > 0) || !(sb > 0) || std::isnan(bf)) return kNone;
  const double cov = ShareCovariance(mcsek, mcseb, mcseeither);
  const double relative = mcsek * mcsek / (sk * sk) + mcseb * mcseb / (sb * sb) - 2 * cov / (sk * sb);
  if (std::isnan(relative)) return kNone;
  return bf * std::sqrt(relative > 0 ? relative : 0.0);
}
