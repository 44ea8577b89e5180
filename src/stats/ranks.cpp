// Draws in order: radix sort, ranks and normal scores.
#include "stats/ranks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stats/elementary.h"

namespace {

// The radix sort of the keys' upper halves: three digits of 11, 11 and 10
// bits cover their 32 bits.
constexpr int kDigitBits = 11;
constexpr int kDigits = 3;
constexpr int kBuckets = 1 << kDigitBits;
constexpr int64_t kShortRun = 16;  // runs this short are sorted by insertion

uint32_t Upper(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
int Digit(uint64_t key, int d) { return static_cast<int>((Upper(key) >> (d * kDigitBits)) & (kBuckets - 1)); }

// Sorts draw[0..n) stably by their keys' upper halves, least significant
// digit first, through `work`, from the digits' counts in `bucket`; a
// digit that every draw shares is passed over.
void RadixByUpper(SortedDraw* draw, int64_t n, SortedDraw* work, int32_t (*bucket)[kBuckets]) {
  SortedDraw* from = draw;
  SortedDraw* to = work;
  for (int d = 0; d < kDigits; ++d) {
    if (n == 0 || bucket[d][Digit(from[0].key, d)] == n) continue;
    int32_t start = 0;
    for (int b = 0; b < kBuckets; ++b) {
      const int32_t size = bucket[d][b];
      bucket[d][b] = start;
      start += size;
    }
    for (int64_t i = 0; i < n; ++i) to[bucket[d][Digit(from[i].key, d)]++] = from[i];
    std::swap(from, to);
  }
  if (from != draw) std::memcpy(draw, from, static_cast<size_t>(n) * sizeof *draw);
}

// Sorts run[0..n), n <= kShortRun, stably by key.
void InsertionSort(SortedDraw* run, int64_t n) {
  for (int64_t i = 1; i < n; ++i) {
    const SortedDraw d = run[i];
    int64_t j = i;
    for (; j > 0 && run[j - 1].key > d.key; --j) run[j] = run[j - 1];
    run[j] = d;
  }
}

// Sorts run[0..n) stably by key through `work`: insertion sorts of short
// blocks, then merges of doubling width (a tie takes the left one first).
void MergeSort(SortedDraw* run, int64_t n, SortedDraw* work) {
  for (int64_t b = 0; b < n; b += kShortRun) InsertionSort(run + b, std::min(kShortRun, n - b));
  SortedDraw* from = run;
  SortedDraw* to = work;
  for (int64_t width = kShortRun; width < n; width *= 2) {
    for (int64_t lo = 0; lo < n; lo += 2 * width) {
      const int64_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      int64_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) to[out++] = from[b].key < from[a].key ? from[b++] : from[a++];
      while (a < mid) to[out++] = from[a++];
      while (b < hi) to[out++] = from[b++];
    }
    std::swap(from, to);
  }
  if (from != run) std::memcpy(run, from, static_cast<size_t>(n) * sizeof *run);
}

// c0 + c1 r + ... + c7 r^7.
double Poly(const double* c, double r) {
  double v = c[7];
  for (int i = 6; i >= 0; --i) v = v * r + c[i];
  return v;
}

// The coefficients of AS 241 (PPND16): for |p - 1/2| <= 0.425, q times
// a(r) / b(r) with r = 0.180625 - q^2; further out, with r = sqrt(-log(p))
// for the nearer tail, c(r - 1.6) / d(r - 1.6) up to r = 5, e(r - 5) / f(r - 5) beyond.
constexpr double kA[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2, 1.9715909503065514427e+3,
                          1.3731693765509461125e+4, 4.5921953931549871457e+4, 6.7265770927008700853e+4,
                          3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr double kB[8] = {1.0,                      4.2313330701600911252e+1, 6.8718700749205790830e+2,
                          5.3941960214247511077e+3, 2.1213794301586595867e+4, 3.9307895800092710610e+4,
                          2.8729085735721942674e+4, 5.2264952788528545610e+3};
constexpr double kC[8] = {1.42343711074968357734e0,  4.63033784615654529590e0,  5.76949722146069140550e0,
                          3.64784832476320460504e0,  1.27045825245236838258e0,  2.41780725177450611770e-1,
                          2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double kD[8] = {1.0,                       2.05319162663775882187e0,  1.67638483018380384940e0,
                          6.89767334985100004550e-1, 1.48103976427480074590e-1, 1.51986665636164571966e-2,
                          5.47593808499534494600e-4, 1.05075007164441684324e-9};
constexpr double kE[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,  1.78482653991729133580e0,
                          2.96560571828504891230e-1, 2.65321895265761230930e-2, 1.24266094738807843860e-3,
                          2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double kF[8] = {1.0,                       5.99832206555887937690e-1, 1.36929880922735805310e-1,
                          1.48753612908506148525e-2, 7.86869131145613259100e-4, 1.84631831751005468180e-5,
                          1.42151175831644588870e-7, 2.04426310338993978564e-15};

// Where the chains' middle draws are: of an odd length only.
struct Middles {
  int64_t length;
  int32_t count;
  bool odd;
};

// Whether position `at` is the middle draw of its chain. A lone chain's is
// found by one comparison: a division per draw costs as much as the rest
// of the ranking.
bool IsMiddle(int64_t at, const Middles& m) {
  if (!m.odd) return false;
  return m.count == 1 ? at == m.length / 2 : at % m.length == m.length / 2;
}

// Whether two keys are of equal values: the same key (a NaN equals
// nothing), or -0 and +0, whose keys lie side by side.
bool SameValue(uint64_t a, uint64_t b) {
  constexpr uint64_t kMinusZero = ~(uint64_t{1} << 63), kNaNAbove = (uint64_t{0x7ff} << 52) | (uint64_t{1} << 63);
  if (a == b) return a >= ~kNaNAbove && a <= kNaNAbove;  // between the infinities' keys: no NaN
  return (a == kMinusZero || a == kMinusZero + 1) && (b == kMinusZero || b == kMinusZero + 1);
}

}  // namespace

void SortDraws(const double* const* chain, int32_t count, int64_t length, SortedDraw* sorted,
               SortedDraw* work) {
  const int64_t n = count * length;
  // The keys, counting the digits of their upper halves as they go.
  int32_t bucket[kDigits][kBuckets] = {};
  for (int32_t c = 0; c < count; ++c)
    for (int64_t i = 0; i < length; ++i) {
      const uint64_t key = DrawKey(chain[c][i]);
      sorted[c * length + i] = {key, static_cast<int32_t>(c * length + i)};
      for (int d = 0; d < kDigits; ++d) ++bucket[d][Digit(key, d)];
    }
  // By the upper halves (sign, exponent and the fraction's first 20 bits,
  // which tell most draws apart), then each run of equal upper halves by
  // whole keys. Each step is stable: equal keys keep their positions' order.
  RadixByUpper(sorted, n, work, bucket);
  for (int64_t i = 0; i < n;) {
    int64_t end = i + 1;
    while (end < n && Upper(sorted[end].key) == Upper(sorted[i].key)) ++end;
    if (end - i > kShortRun) MergeSort(sorted + i, end - i, work);
    else InsertionSort(sorted + i, end - i);
    i = end;
  }
}

double NormalQuantile(double p) {
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.425) {
    const double r = 0.180625 - q * q;
    return q * Poly(kA, r) / Poly(kB, r);
  }
  double r = std::sqrt(-LogOf(q < 0 ? p : 1.0 - p));
  const double z = r <= 5.0 ? Poly(kC, r - 1.6) / Poly(kD, r - 1.6) : Poly(kE, r - 5.0) / Poly(kF, r - 5.0);
  return q < 0 ? -z : z;
}

void RankNormalise(const SortedDraw* sorted, int32_t count, int64_t length, double* z, double* table,
                   int64_t* tablefor) {
  const int64_t n = count * length;
  const int64_t s = length % 2 == 1 ? n - count : n;  // the draws ranked
  const double denominator = static_cast<double>(s) + 0.25;  // S - 2 (3/8) + 1
  if (*tablefor != s) {
    for (int64_t r = 1; r <= s; ++r) table[r] = NormalQuantile((static_cast<double>(r) - 0.375) / denominator);
    *tablefor = s;
  }
  const Middles middles{length, count, length % 2 == 1};
  int64_t rank = 0;  // ranks given so far
  for (int64_t i = 0; i < n;) {
    // The group of equal values from i; most values stand alone.
    int64_t end = i + 1;
    while (end < n && SameValue(sorted[end].key, sorted[i].key)) ++end;
    if (end == i + 1) {
      if (!IsMiddle(sorted[i].at, middles)) z[sorted[i].at] = table[++rank];
      ++i;
      continue;
    }
    // How many of the group are ranked: its ranks are rank + 1 .. rank +
    // ranked, whose average is a whole or a half rank.
    int64_t ranked = 0;
    for (int64_t g = i; g < end; ++g) ranked += IsMiddle(sorted[g].at, middles) ? 0 : 1;
    if (ranked == 0) {  // middle draws alone
      i = end;
      continue;
    }
    const int64_t twice = 2 * rank + ranked + 1;
    const double score = twice % 2 == 0 ? table[twice / 2]
                                        : NormalQuantile((static_cast<double>(twice) / 2 - 0.375) / denominator);
    for (; i < end; ++i)
      if (!IsMiddle(sorted[i].at, middles)) z[sorted[i].at] = score;
    rank += ranked;
  }
}

void RankHistograms(const SortedDraw* sorted, int32_t count, int64_t length, int32_t bins, int32_t* counts) {
  const int64_t n = count * length;
  for (int64_t i = 0; i < int64_t{count} * bins; ++i) counts[i] = 0;
  if (length < 1) return;
  for (int64_t i = 0; i < n;) {
    int64_t end = i + 1;
    while (end < n && SameValue(sorted[end].key, sorted[i].key)) ++end;
    // The group's ranks are i + 1 .. end: twice their average is i + 1 + end.
    const int64_t twice = i + 1 + end;
    const int64_t bar = (twice - 2) * bins / (2 * n);
    for (; i < end; ++i) ++counts[sorted[i].at / length * bins + bar];
  }
}
