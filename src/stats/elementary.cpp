// Logarithm, exponential, sine and cosine by series on a reduced argument.
#include "stats/elementary.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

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

namespace {

// 2^n as a double, for n = -1022..1023: its bits set directly.
double PowerOfTwo(int32_t n) { return std::bit_cast<double>(static_cast<uint64_t>(n + 1023) << 52); }

// 1/i for the series' terms, each rounded once by the compiler.
constexpr double kInverse[7] = {0, 1.0 / 1, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6};

// 2^(j/32) for j = 0..31, each the double nearest the exact value.
constexpr double kTwoToThe[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0,
};

}  // namespace

double ExpOf(double x) {
  if (!(x >= -745.2)) return x == x ? 0.0 : x;  // NaN stays NaN
  if (x > 709.78) return DBL_MAX;
  // x = (32 n + j) ln2 / 32 + r, |r| <= ln2 / 64 (and a rounding); ln2 / 32
  // in two parts, the first with its low 21 bits zero, so that m times it
  // (|m| < 2^16) and x less that are exact. The table of 2^(j/32) leaves a
  // short series: the predictive density takes millions of these.
  constexpr double kThirtyTwoOverLn2 = 0x1.71547652b82fep+5;
  constexpr double kLn2High = 0x1.62e42fee00000p-6, kLn2Low = 0x1.a39ef35793c76p-38;  // ln2 / 32
  const double t = x * kThirtyTwoOverLn2;
  const int32_t m = static_cast<int32_t>(t < 0 ? t - 0.5 : t + 0.5);
  const double r = (x - m * kLn2High) - m * kLn2Low;
  const int32_t n = m >> 5, j = m & 31;  // floor(m / 32) and its remainder, for m < 0 too
  // e^r - 1 = r (1 + r/2 (1 + r/3 (...))) to r^6 / 6!: the first term left
  // out is below 4e-18.
  double q = 1.0;
  for (int i = 6; i >= 2; --i) q = 1.0 + r * kInverse[i] * q;
  q *= r;
  const double p = kTwoToThe[j] + kTwoToThe[j] * q;
  if (n > 1023) return p * PowerOfTwo(1023) * 2.0;
  if (n < -1022) return p * PowerOfTwo(n + 64) * PowerOfTwo(-64);  // one rounding into the subnormals
  return p * PowerOfTwo(n);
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
