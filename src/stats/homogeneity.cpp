// The chi-square test of homogeneity on effective counts and the
// chi-square distribution's upper tail.
#include "stats/homogeneity.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "stats/elementary.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxTerms = 1000;  // of the series or the fraction: a = df / 2 is at most a few hundred
constexpr double kEpsilon = 1e-16;

// log Gamma(a) for a = df / 2: from Gamma(1) = 1 or Gamma(1/2) = sqrt(pi)
// by Gamma(a + 1) = a Gamma(a).
double LogGammaHalf(int32_t df) {
  double value = df % 2 == 0 ? 0.0 : 0.5 * LogOf(3.14159265358979323846);
  for (int32_t twice = df % 2 == 0 ? 2 : 1; twice + 2 <= df; twice += 2) value += LogOf(twice / 2.0);
  return value;
}

// P(a, x) by its series, for x < a + 1.
double LowerBySeries(double a, double x, double logfront) {
  double term = 1.0 / a, sum = term;
  for (int n = 1; n < kMaxTerms && std::fabs(term) > std::fabs(sum) * kEpsilon; ++n) {
    term *= x / (a + n);
    sum += term;
  }
  return sum * ExpOf(logfront);
}

// Q(a, x) by its continued fraction (modified Lentz), for x >= a + 1.
double UpperByFraction(double a, double x, double logfront) {
  constexpr double kTiny = DBL_MIN / kEpsilon;
  double b = x + 1 - a, c = 1 / kTiny, d = 1 / b, h = d;
  for (int i = 1; i < kMaxTerms; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < kEpsilon) break;
  }
  return ExpOf(logfront) * h;
}

}  // namespace

double ChiSquareUpper(double x, int32_t df) {
  if (df < 1 || std::isnan(x)) return kNone;
  if (x <= 0) return 1.0;
  if (std::isinf(x)) return 0.0;
  const double a = df / 2.0, half = x / 2;
  const double logfront = -half + a * LogOf(half) - LogGammaHalf(df);
  if (half < a + 1) return 1.0 - LowerBySeries(a, half, logfront);
  return UpperByFraction(a, half, logfront);
}

double EffectiveDraws(const double* ess, int32_t n, double draws) {
  double least = kNone;
  for (int32_t i = 0; i < n; ++i)
    if (ess[i] > 0 && (std::isnan(least) || ess[i] < least)) least = ess[i];
  return std::isnan(least) ? draws : least;
}

Homogeneity HomogeneityOf(const double* counts, int32_t rows, int32_t cols) {
  // Totals of the rows and columns; those that are 0 take no part.
  double total = 0;
  int32_t liverows = 0, livecols = 0;
  for (int32_t r = 0; r < rows; ++r) {
    double row = 0;
    for (int32_t c = 0; c < cols; ++c) row += counts[r * cols + c];
    liverows += row > 0 ? 1 : 0;
    total += row;
  }
  for (int32_t c = 0; c < cols; ++c) {
    double col = 0;
    for (int32_t r = 0; r < rows; ++r) col += counts[r * cols + c];
    livecols += col > 0 ? 1 : 0;
  }
  Homogeneity h;
  h.df = (liverows - 1) * (livecols - 1);
  if (liverows < 2 || livecols < 2) {
    h = Homogeneity{kNone, 0, kNone};
    return h;
  }
  double statistic = 0;
  for (int32_t r = 0; r < rows; ++r) {
    double row = 0;
    for (int32_t c = 0; c < cols; ++c) row += counts[r * cols + c];
    for (int32_t c = 0; c < cols && row > 0; ++c) {
      double col = 0;
      for (int32_t q = 0; q < rows; ++q) col += counts[q * cols + c];
      if (col == 0) continue;
      const double expected = row * col / total;
      const double apart = counts[r * cols + c] - expected;
      statistic += apart * apart / expected;
    }
  }
  h.statistic = statistic;
  h.p = ChiSquareUpper(statistic, h.df);
  return h;
}
