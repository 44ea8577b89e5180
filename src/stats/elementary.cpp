// Logarithm, exponential, sine and cosine by series on a reduced argument.
#include "stats/elementary.h"

#include <cfloat>
#include <cmath>

double LogOf(double x) {
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)): frexp and the scaling are exact.
  int e = 0;
  double m = std::frexp(x, &e);  // m in [1/2, 1)
  if (m < 0.70710678118654752) {
    m *= 2;
    --e;
  }
  // log m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.1716: each term of
  // the series is below 0.0295 times the one before, so 12 terms leave
  // less than 1e-18 of it.
  const double s = (m - 1) / (m + 1), s2 = s * s;
  double series = 1.0 / 23;
  for (int k = 21; k >= 1; k -= 2) series = series * s2 + 1.0 / k;
  // ln 2 in two parts, the first with its low bits zero, so that e times it
  // is exact.
  constexpr double kLn2High = 6.93147180369123816490e-01, kLn2Low = 1.90821492927058770002e-10;
  return e * kLn2High + (e * kLn2Low + 2 * s * series);
}

double ExpOf(double x) {
  if (x < -745.2) return 0.0;
  if (x > 709.78) return DBL_MAX;
  // x = e ln 2 + r with |r| <= ln 2 / 2, e ln 2 subtracted in two parts as
  // LogOf adds them; exp r by its series to the 20th power (the first term
  // left out is below 1e-26 of the result), then scaled by 2^e exactly.
  constexpr double kLn2High = 6.93147180369123816490e-01, kLn2Low = 1.90821492927058770002e-10;
  const double e = std::nearbyint(x * 1.44269504088896340736);
  const double r = (x - e * kLn2High) - e * kLn2Low;
  double series = 1.0;
  for (int k = 20; k >= 1; --k) series = 1.0 + r / k * series;
  return std::ldexp(series, static_cast<int>(e));
}

void SinCosOf(double angle, double* sine, double* cosine) {
  // sin a = a (1 - a^2/(2 3) (1 - a^2/(4 5) (1 - ...))) and
  // cos a = 1 - a^2/(1 2) (1 - a^2/(3 4) (1 - ...)), to the 19th and 18th
  // power: for angles up to pi/4 the first term left out is below 1e-19 of
  // the result.
  const double a2 = angle * angle;
  double sn = 1.0, cs = 1.0;
  for (int k = 18; k >= 2; k -= 2) {
    sn = 1.0 - a2 / (k * (k + 1.0)) * sn;
    cs = 1.0 - a2 / ((k - 1.0) * k) * cs;
  }
  *sine = angle * sn;
  *cosine = cs;
}
