// Effective sample size: autocovariances by direct sums or by a radix-2
// fast Fourier transform (each chain's power spectrum transformed once
// more), then Geyer's initial monotone sequence over their mean, as
// posterior computes it.
#include "stats/ess.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include "common/extended.h"
#include "stats/elementary.h"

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
    double s = 0.0, c = 0.0;
    SinCosOf(angle, &s, &c);  // angle <= pi/4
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
// zero-padded chain, `size` times the sums. The spectrum is real and even,
// so the forward transform gives the inverse's values times the size; it is
// squared point by point, so its order does not matter between the two
// transforms.
void Autocovariances(const Transform& t) {
  ForwardToBitReversed(t);
  for (int64_t i = 0; i < t.size; ++i) t.data[i] = {t.data[i].re * t.data[i].re + t.data[i].im * t.data[i].im, 0.0};
  ForwardFromBitReversed(t);
}

/* === Draws of each kind: one draw, a chain's sum, a lag's products === */

template <typename T>
double DrawOf(const ChainsOf<T>& c, int32_t k, int64_t i) {
  return static_cast<double>(c.draw[k][i]);
}

double DrawOf(const BitChains& c, int32_t k, int64_t i) {
  const int64_t b = c.start[k] + i;
  return static_cast<double>((c.bits[b / 64] >> (b % 64)) & 1);
}

// The sum of chain k's draws, in four running sums of doubles; *differ
// gets whether any differs from `first`.
template <typename T>
double SumOf(const ChainsOf<T>& c, int32_t k, T first, bool* differ) {
  const T* x = c.draw[k];
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  int32_t other = 0;
  int64_t i = 0;
  for (; i + 4 <= c.length; i += 4)
    for (int r = 0; r < 4; ++r) {
      sums[r] += static_cast<double>(x[i + r]);
      other |= x[i + r] != first;
    }
  for (; i < c.length; ++i) {
    sums[0] += static_cast<double>(x[i]);
    other |= x[i] != first;
  }
  *differ = other != 0;
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// The ones among the 64 bits from bit b on: the array's spare word lets the
// last draws' word be read whole.
uint64_t WordAt(const uint64_t* bits, int64_t b) {
  const int64_t w = b / 64;
  const int shift = static_cast<int>(b % 64);
  return shift == 0 ? bits[w] : (bits[w] >> shift) | (bits[w + 1] << (64 - shift));
}

// The bits set in w, by sums of neighbouring fields: processors without a
// population count instruction (the builds' baseline) take no call.
int64_t OnesIn(uint64_t w) {
  w = w - ((w >> 1) & 0x5555555555555555u);
  w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
  w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<int64_t>((w * 0x0101010101010101u) >> 56);
}

// The ones among draws [from, from + n) of chain k.
int64_t OnesOf(const BitChains& c, int32_t k, int64_t from, int64_t n) {
  const int64_t b = c.start[k] + from;
  int64_t ones = 0;
  for (int64_t i = 0; i < n; i += 64) {
    uint64_t w = WordAt(c.bits, b + i);
    if (n - i < 64) w &= (uint64_t{1} << (n - i)) - 1;
    ones += OnesIn(w);
  }
  return ones;
}

// The draws i < n of chain k that are ones with draw i + lag.
int64_t BothOf(const BitChains& c, int32_t k, int64_t n, int64_t lag) {
  const int64_t b = c.start[k];
  int64_t both = 0;
  for (int64_t i = 0; i < n; i += 64) {
    uint64_t w = WordAt(c.bits, b + i) & WordAt(c.bits, b + i + lag);
    if (n - i < 64) w &= (uint64_t{1} << (n - i)) - 1;
    both += OnesIn(w);
  }
  return both;
}

double SumOf(const BitChains& c, int32_t k, bool first, bool* differ) {
  const int64_t ones = OnesOf(c, k, 0, c.length);
  *differ = ones != (first ? c.length : 0);
  return static_cast<double>(ones);
}

// sum_{i < n - t} (x_i - mean)(x_{i+t} - mean), in four running sums so
// that the additions overlap.
double LagSum(const Chains& c, int32_t k, double mean, double /*sum*/, int64_t t) {
  const double* x = c.draw[k];
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  const int64_t count = c.length - t;
  int64_t i = 0;
  for (; i + 4 <= count; i += 4)
    for (int r = 0; r < 4; ++r) s[r] += (x[i + r] - mean) * (x[i + r + t] - mean);
  for (; i < count; ++i) s[0] += (x[i] - mean) * (x[i + t] - mean);
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// The same for small integers from exact integer sums:
// sum x_i x_{i+t} - mean (sum x_i + sum x_{i+t}) + (n - t) mean^2, each
// step rounded to a 64-bit significand (the sums are below 2^53, exact).
double LagSumOfSums(int64_t products, int64_t first, int64_t second, int64_t count, double mean) {
  const Ext m(mean);
  return static_cast<double>(Ext(static_cast<double>(products)) - m * Ext(static_cast<double>(first + second)) +
                             Ext(static_cast<double>(count)) * m * m);
}

// Bytes: the products summed in blocks that their 32-bit sums hold.
double LagSum(const ByteChains& c, int32_t k, double mean, double /*sum*/, int64_t t) {
  const uint8_t* x = c.draw[k];
  const int64_t count = c.length - t;
  int64_t products = 0, first = 0, second = 0;
  constexpr int64_t kBlock = 1 << 15;  // 2^15 products of at most 255^2 fit 32 bits
  for (int64_t start = 0; start < count; start += kBlock) {
    const int64_t end = start + kBlock < count ? start + kBlock : count;
    uint32_t block = 0, a = 0, b = 0;
    for (int64_t i = start; i < end; ++i) {
      block += static_cast<uint32_t>(x[i]) * x[i + t];
      a += x[i];
      b += x[i + t];
    }
    products += block;
    first += a;
    second += b;
  }
  return LagSumOfSums(products, first, second, count, mean);
}

// Bits: the same sums, 64 draws a step; `sum` is the chain's ones.
double LagSum(const BitChains& c, int32_t k, double mean, double sum, int64_t t) {
  const int64_t count = c.length - t, ones = static_cast<int64_t>(sum);
  const int64_t first = ones - OnesOf(c, k, count, t), second = ones - OnesOf(c, k, 0, t);
  return LagSumOfSums(BothOf(c, k, count, t), first, second, count, mean);
}

/* === The chains' means and autocovariances === */

template <typename C>
struct Lags {
  const C* chains;
  double sum[kEssMaxChains];   // of each chain's draws
  double mean[kEssMaxChains];  // of each chain
  int64_t directlags;          // lags from here on need the transform
  double* bylag = nullptr;     // A(t) for every lag, from the transform; nullptr: direct sums
};

// A(t), the chains' mean autocovariance at lag t, into *value; false when
// the direct sums stop short of t and the transform has not run.
template <typename C>
bool MeanAutocovariance(const Lags<C>& l, int64_t t, double* value) {
  if (l.bylag != nullptr) {
    *value = l.bylag[t];
    return true;
  }
  if (t >= l.directlags) return false;
  const C& c = *l.chains;
  double total = 0.0;
  for (int32_t k = 0; k < c.count; ++k) total += LagSum(c, k, l.mean[k], l.sum[k], t) / static_cast<double>(c.length);
  *value = total / c.count;
  return true;
}

// Every lag's A(t) by one transform per chain into l->bylag. False, with
// nothing allocated, when memory runs out.
template <typename C>
bool TransformLags(Lags<C>* l) {
  const C& c = *l->chains;
  Transform t;
  for (t.size = 8; t.size < 2 * c.length; t.size *= 2) {
  }
  t.data = static_cast<Complex*>(std::malloc(static_cast<size_t>(t.size) * sizeof(Complex)));
  t.twiddle = static_cast<Complex*>(std::malloc(static_cast<size_t>(t.size / 2) * sizeof(Complex)));
  l->bylag = static_cast<double*>(std::calloc(static_cast<size_t>(c.length), sizeof(double)));
  const bool ok = t.data != nullptr && t.twiddle != nullptr && l->bylag != nullptr;
  if (ok) {
    FillTwiddles(&t);
    // S(t) / n of each chain, over the chains: data[t].re is size S(t).
    const double scale = static_cast<double>(t.size) * static_cast<double>(c.length) * c.count;
    for (int32_t k = 0; k < c.count; ++k) {
      for (int64_t i = 0; i < t.size; ++i) t.data[i] = {i < c.length ? DrawOf(c, k, i) - l->mean[k] : 0.0, 0.0};
      Autocovariances(t);
      for (int64_t lag = 0; lag < c.length; ++lag) l->bylag[lag] += t.data[lag].re / scale;
    }
  } else {
    std::free(l->bylag);
    l->bylag = nullptr;
  }
  std::free(t.data);
  std::free(t.twiddle);
  return ok;
}

/* === The estimator === */

// The estimate from the chains' autocovariances, as posterior's .ess makes
// it. Returns false, leaving `e` as it was, when a lag is not there.
template <typename C>
bool Estimate(const Lags<C>& l, double varmeans, Ess* e) {
  const int64_t n = l.chains->length;
  const double nd = static_cast<double>(n);
  double a = 0.0;
  if (!MeanAutocovariance(l, 0, &a)) return false;
  const double meanvar = a * nd / (nd - 1);
  double varplus = meanvar * (nd - 1) / nd;
  if (l.chains->count > 1) varplus += varmeans;
  // rho(t) = 1 - (W - A(t)) / V+, into *value; false when A(t) is not there.
  auto rho = [&](int64_t t, double* value) {
    if (!MeanAutocovariance(l, t, value)) return false;
    *value = 1.0 - (meanvar - *value) / varplus;
    return true;
  };
  double even = 1.0, odd = 0.0;
  if (!rho(1, &odd)) return false;
  double pair = even + odd, total = 0.0, previous = HUGE_VAL;
  int64_t t = 0;
  while (t < n - 5 && pair > 0.0) {  // a NaN pair also ends the sequence
    const double held = pair < previous ? pair : previous;  // initial monotone
    total += held;
    previous = held;
    t += 2;
    if (!rho(t, &even) || !rho(t + 1, &odd)) return false;
    pair = even + odd;
  }
  // The even term after the last pair: as the pair stored it (a pair whose
  // sum is not negative is stored), and kept where it is positive.
  double last = t == 0 || pair >= 0.0 ? even : 0.0;
  if (even > 0.0) last = even;
  if (t == 0) total = 1.0;  // posterior sums rho(0) when no pair is summed
  const double draws = nd * l.chains->count;
  const double log10draws = LogOf(draws) / LogOf(10.0);
  const double bound = log10draws > 1.0 ? 1.0 / log10draws : 1.0;
  e->state = EssState::Ok;
  e->lags = t;
  e->tau = -1.0 + 2.0 * total + last;
  e->capped = !(e->tau >= bound);
  if (e->capped) e->tau = bound;
  e->ess = draws / e->tau;
  return true;
}

// The first draw of the chains, whose type SumOf compares with.
template <typename T>
T FirstOf(const ChainsOf<T>& c) {
  return c.draw[0][0];
}
bool FirstOf(const BitChains& c) { return DrawOf(c, 0, 0) != 0.0; }

// Whether the chains fit the estimator's capacity and length.
template <typename C>
bool Fits(const C& chains) {
  return chains.count >= 1 && chains.count <= kEssMaxChains && chains.length >= 3 && chains.length <= kEssMaxLength;
}

// Each chain's sum and mean into l; false where every draw is the same.
template <typename C>
bool ChainMeans(const C& chains, Lags<C>* l, double* meanofmeans) {
  bool constant = true;
  *meanofmeans = 0.0;
  const auto first = FirstOf(chains);
  for (int32_t k = 0; k < chains.count; ++k) {
    // The mean centres the draws only: a sum in double.
    bool differ = false;
    l->sum[k] = SumOf(chains, k, first, &differ);
    l->mean[k] = l->sum[k] / static_cast<double>(chains.length);
    constant = constant && !differ;
    *meanofmeans += l->mean[k];
  }
  return !constant;
}

template <typename C>
Ess EssOf(const C& chains, int64_t directlags) {
  Ess e;
  e.draws = chains.length * chains.count;
  if (!Fits(chains)) return e;  // TooShort
  Lags<C> l{&chains, {}, {}, directlags, nullptr};
  double meanofmeans = 0.0;
  if (!ChainMeans(chains, &l, &meanofmeans)) {
    e.state = EssState::Constant;
    return e;
  }
  // The variance of the chains' means, with the m - 1 denominator.
  const double grand = static_cast<double>(meanofmeans / chains.count);
  double varmeans = 0.0;
  for (int32_t k = 0; k < chains.count; ++k) varmeans += (l.mean[k] - grand) * (l.mean[k] - grand);
  if (chains.count > 1) varmeans /= chains.count - 1;
  if (Estimate(l, varmeans, &e)) return e;
  if (!TransformLags(&l)) {
    e.state = EssState::NoMemory;
    return e;
  }
  Estimate(l, varmeans, &e);
  std::free(l.bylag);
  return e;
}

// Whether every byte of x[0..n) is 0 or 1: eight at a time, their OR.
bool ZeroOrOne(const uint8_t* x, int64_t n) {
  uint64_t any = 0;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, x + i, 8);
    any |= eight;
  }
  for (; i < n; ++i) any |= x[i];
  return (any & ~uint64_t{0x0101010101010101}) == 0;
}

// The bits of 0/1 bytes x[0..n) into w: eight bytes at a time where
// their first is the word's least significant byte, each byte's bit moved
// by one multiplication to bits 56..63 (no two products meet).
void PackEight(const uint8_t* x, int64_t n, uint64_t* w) {
  int64_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t eight;
      std::memcpy(&eight, x + i, 8);
      w[i / 64] |= ((eight * 0x0102040810204080u) >> 56) << (i % 64);
    }
  }
  for (; i < n; ++i) w[i / 64] |= uint64_t{x[i]} << (i % 64);
}

// Bytes that are all 0 or 1 as bits, each chain from a word of its own, in
// `bits` (allocated here, the caller frees it); false when some byte is
// not 0 or 1 or the bits cannot be allocated.
bool PackBits(const ByteChains& chains, BitChains* packed, uint64_t** bits) {
  *bits = nullptr;
  for (int32_t k = 0; k < chains.count; ++k)
    if (!ZeroOrOne(chains.draw[k], chains.length)) return false;
  const int64_t words = chains.length / 64 + 1;
  *bits = static_cast<uint64_t*>(std::calloc(static_cast<size_t>(words * chains.count + 1), 8));
  if (*bits == nullptr) return false;
  packed->bits = *bits;
  packed->count = chains.count;
  packed->length = chains.length;
  for (int32_t k = 0; k < chains.count; ++k) {
    packed->start[k] = k * words * 64;
    PackEight(chains.draw[k], chains.length, *bits + k * words);
  }
  return true;
}

}  // namespace

BitChains SplitBitChains(const uint64_t* bits, int32_t count, int64_t length) {
  BitChains split;
  split.bits = bits;
  split.length = length / 2;
  for (int32_t c = 0; c < count; ++c) {
    split.start[split.count++] = c * length;
    split.start[split.count++] = c * length + (length - length / 2);  // past the middle draw
  }
  return split;
}

Ess EssOfChains(const Chains& chains, int64_t directlags) { return EssOf(chains, directlags); }

void AutocorrelationOf(const Chains& chains, int64_t lags, double* acf) {
  for (int64_t t = 0; t < lags; ++t) acf[t] = std::numeric_limits<double>::quiet_NaN();
  if (!Fits(chains)) return;
  Lags<Chains> l{&chains, {}, {}, kEssDirectLags, nullptr};
  double meanofmeans = 0.0, zero = 0.0;
  if (!ChainMeans(chains, &l, &meanofmeans)) return;
  const int64_t upto = lags < chains.length ? lags : chains.length;
  if (upto > kEssDirectLags && !TransformLags(&l)) return;
  MeanAutocovariance(l, 0, &zero);
  for (int64_t t = 0; t < upto; ++t) {
    double a = 0.0;
    MeanAutocovariance(l, t, &a);
    acf[t] = a / zero;
  }
  std::free(l.bylag);
}
Ess EssOfChains(const BitChains& chains, int64_t directlags) { return EssOf(chains, directlags); }

Ess EssOfChains(const ByteChains& chains, int64_t directlags) {
  if (chains.count < 1 || chains.count > kEssMaxChains || chains.length < 3 || chains.length > kEssMaxLength)
    return EssOf(chains, directlags);  // TooShort
  BitChains packed;
  uint64_t* bits = nullptr;
  if (!PackBits(chains, &packed, &bits)) return EssOf(chains, directlags);
  const Ess e = EssOf(packed, directlags);
  std::free(bits);
  return e;
}
