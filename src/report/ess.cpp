// Effective sample size: autocovariances by a radix-2 fast Fourier
// transform (the series' power spectrum transformed once more), then the
// initial monotone sequence estimator over them.
#include "report/ess.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

struct Complex {
  double re, im;
};

// The transform's buffers: `data` of `size` points and the twiddle factors
// exp(-2 pi i t / size) for t < size / 2.
struct Transform {
  Complex* data = nullptr;
  Complex* twiddle = nullptr;
  int64_t size = 0;
};

// The twiddle factors from one eighth of the circle, by its symmetries, so
// the sines and cosines are computed size / 8 + 1 times, each exactly once.
void FillTwiddles(Transform* t) {
  const int64_t n = t->size, eighth = n / 8, quarter = n / 4;
  for (int64_t k = 0; k <= eighth; ++k) {
    const double angle = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
    const double c = std::cos(angle), s = std::sin(angle);
    t->twiddle[k] = {c, -s};
    t->twiddle[quarter - k] = {s, -c};
    if (quarter + k < n / 2) t->twiddle[quarter + k] = {-s, -c};
    if (k > 0) t->twiddle[n / 2 - k] = {-c, -s};
  }
}

// The butterflies of one stage of `len` points: twiddle factor k of the
// stage is twiddle[k * step].
struct Stage {
  int64_t len, half, step;
};

// The discrete Fourier transform of t.data in place, by decimation in
// frequency: natural order in, bit-reversed order out.
void ForwardToBitReversed(const Transform& t) {
  Complex* a = t.data;
  for (int64_t len = t.size; len >= 2; len >>= 1) {
    const Stage g{len, len / 2, t.size / len};
    for (int64_t start = 0; start < t.size; start += g.len) {
      for (int64_t k = 0; k < g.half; ++k) {
        const Complex w = t.twiddle[k * g.step];
        Complex& u = a[start + k];
        Complex& v = a[start + k + g.half];
        const Complex d = {u.re - v.re, u.im - v.im};
        u = {u.re + v.re, u.im + v.im};
        v = {d.re * w.re - d.im * w.im, d.re * w.im + d.im * w.re};
      }
    }
  }
}

// The same transform by decimation in time: bit-reversed order in, natural
// order out. The two together need no reordering pass.
void ForwardFromBitReversed(const Transform& t) {
  Complex* a = t.data;
  for (int64_t len = 2; len <= t.size; len <<= 1) {
    const Stage g{len, len / 2, t.size / len};
    for (int64_t start = 0; start < t.size; start += g.len) {
      for (int64_t k = 0; k < g.half; ++k) {
        const Complex w = t.twiddle[k * g.step];
        Complex& u = a[start + k];
        Complex& v = a[start + k + g.half];
        const Complex vw = {v.re * w.re - v.im * w.im, v.re * w.im + v.im * w.re};
        v = {u.re - vw.re, u.im - vw.im};
        u = {u.re + vw.re, u.im + vw.im};
      }
    }
  }
}

// Sum over lags t of x's autocovariance products, unscaled, into
// t->data[t].re for t < n: the transform of the power spectrum of the
// zero-padded series. The spectrum is real and even, so the forward
// transform gives the inverse's values times the size; it is squared point
// by point, so its order does not matter between the two transforms.
void Autocovariances(const Transform& t) {
  ForwardToBitReversed(t);
  for (int64_t i = 0; i < t.size; ++i) t.data[i] = {t.data[i].re * t.data[i].re + t.data[i].im * t.data[i].im, 0.0};
  ForwardFromBitReversed(t);
}

// The initial monotone sequence estimate from `sum(t)`, the autocovariance
// at lag t times any common factor. Returns false, leaving `e` as it was,
// when `sum` has no value for a lag the estimator asks (NaN).
template <typename Sum>
bool Estimate(int64_t n, Sum sum, Ess* e) {
  const double gamma0 = sum(0);
  double total = 0.0, previous = HUGE_VAL;
  int64_t m = 0;
  for (; 2 * m + 1 < n; ++m) {
    const double even = sum(2 * m), odd = sum(2 * m + 1);
    if (std::isnan(even) || std::isnan(odd)) return false;
    double pair = (even + odd) / gamma0;
    if (!(pair > 0.0)) break;  // the initial positive sequence ends
    if (pair > previous) pair = previous;  // kept monotone
    total += pair;
    previous = pair;
  }
  e->state = EssState::Ok;
  e->lags = 2 * m;
  e->tau = -1.0 + 2.0 * total;
  const double most = static_cast<double>(n) * std::log10(static_cast<double>(n));
  e->capped = !(e->tau * most > static_cast<double>(n));  // n / tau would exceed n log10(n)
  e->ess = e->capped ? most : static_cast<double>(n) / e->tau;
  return true;
}

// sum_{i < n - t} c[i] c[i + t], in four running sums so that the
// additions overlap.
double LagSum(const double* c, int64_t n, int64_t t) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  const int64_t count = n - t;
  int64_t i = 0;
  for (; i + 4 <= count; i += 4)
    for (int r = 0; r < 4; ++r) s[r] += c[i + r] * c[i + r + t];
  for (; i < count; ++i) s[0] += c[i] * c[i + t];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// The estimate by direct sums over the centred series, while the estimator
// needs no lag from `directlags` on.
template <typename T>
bool EstimateDirect(const T* x, int64_t n, double mean, int64_t directlags, Ess* e) {
  if (directlags < 2) return false;
  double* c = static_cast<double*>(std::malloc(static_cast<size_t>(n) * sizeof(double)));
  if (c == nullptr) return false;
  for (int64_t i = 0; i < n; ++i) c[i] = static_cast<double>(x[i]) - mean;
  const bool done = Estimate(n, [&](int64_t t) { return t < directlags ? LagSum(c, n, t) : NAN; }, e);
  std::free(c);
  return done;
}

// The estimate from every autocovariance at once, by the transform.
template <typename T>
void EstimateByTransform(const T* x, int64_t n, double mean, Ess* e) {
  Transform t;
  for (t.size = 8; t.size < 2 * n; t.size *= 2) {
  }
  t.data = static_cast<Complex*>(std::malloc(static_cast<size_t>(t.size) * sizeof(Complex)));
  t.twiddle = static_cast<Complex*>(std::malloc(static_cast<size_t>(t.size / 2) * sizeof(Complex)));
  if (t.data != nullptr && t.twiddle != nullptr) {
    for (int64_t i = 0; i < t.size; ++i) t.data[i] = {i < n ? static_cast<double>(x[i]) - mean : 0.0, 0.0};
    FillTwiddles(&t);
    Autocovariances(t);
    Estimate(n, [&](int64_t lag) { return t.data[lag].re; }, e);
  } else {
    e->state = EssState::NoMemory;
  }
  std::free(t.data);
  std::free(t.twiddle);
}

template <typename T>
Ess SeriesEssOf(const T* x, int64_t n, int64_t directlags) {
  Ess e;
  e.length = n;
  if (n < 4 || n > kEssMaxLength) return e;  // TooShort
  long double total = 0.0L;
  bool constant = true;
  for (int64_t i = 0; i < n; ++i) {
    total += static_cast<long double>(x[i]);
    constant = constant && x[i] == x[0];
  }
  if (constant) {
    e.state = EssState::Constant;
    return e;
  }
  const double mean = static_cast<double>(total / static_cast<long double>(n));
  if (!EstimateDirect(x, n, mean, directlags, &e)) EstimateByTransform(x, n, mean, &e);
  return e;
}

}  // namespace

Ess SeriesEss(const double* x, int64_t n, int64_t directlags) { return SeriesEssOf(x, n, directlags); }
Ess SeriesEss(const uint8_t* x, int64_t n, int64_t directlags) { return SeriesEssOf(x, n, directlags); }
