// binroute: the bin index in doubles (HistoBinsInDoubles) against the exact
// one (HistoBin, 64-bit significand) on seeded values, value by value. A
// value that doubles decide must get HistoBin's bin; the others take the
// exact route. Built for every processor and run by the tests natively and
// under the cross builds' emulators (tests/cross).
//
// Usage: binroute [VALUES]   (default 20,000,000)
// Prints the count of values, how many took the exact route, and each
// mismatch (at most ten); exits 1 on any mismatch.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/extended.h"
#include "histogram/histo.h"

namespace {

// splitmix64, the same sequence on every build.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }  // [0, 1)
};

double Ulps(double x, int32_t k) {  // x moved by k units in the last place
  int64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits += x < 0 ? -k : k;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// A slot as the builder makes it from its range and bin count.
SlotScale Slot(double lo, double hi, int32_t numintvls) {
  SlotScale s{};
  s.xmincol = lo;
  s.xmaxcol = hi;
  s.binwidth = static_cast<double>((Ext(hi) - lo) / Ext(numintvls));
  s.recip = static_cast<double>(Ext(1.0) / s.binwidth);
  return s;
}

constexpr int32_t kBlock = 1000;

struct Tally {
  int64_t values = 0, exact = 0, wrong = 0;
};

// Checks one block of values against HistoBin.
void Check(const double* x, int32_t n, double xmin, const SlotScale& s, Tally* t) {
  int32_t bins[kBlock];
  HistoBinsInDoubles(x, n, xmin, s, bins);
  for (int32_t k = 0; k < n; ++k) {
    ++t->values;
    if (bins[k] == kHistoExactRoute) {
      ++t->exact;
      continue;
    }
    const int32_t want = HistoBin(x[k], xmin, s);
    if (bins[k] == want) continue;
    if (++t->wrong <= 10)
      std::printf("mismatch: x %a xmin %a binwidth %a: doubles give bin %d, HistoBin %d\n", x[k], xmin,
                  s.binwidth, bins[k], want);
  }
}

// One slot and one parameter origin, and a block of values of one kind.
void Round(Random& rng, Tally* t) {
  double x[kBlock];
  const int32_t numintvls = rng.Below(2) == 0 ? 50 : 40;
  const int kind = rng.Below(4);
  if (kind == 0) {
    // A regular grid: values of three decimals, as a sample file writes
    // them, in a slot of a decimal range; quotients land on whole numbers.
    const int32_t scale = 1 + rng.Below(3) * 4;  // 1, 5 or 9 units of 0.001 a step
    const double lo = static_cast<double>(rng.Below(2001) - 1000) / 1000;
    const double hi = lo + static_cast<double>((1 + rng.Below(2000)) * scale) / 1000;
    const SlotScale s = Slot(lo, hi, numintvls);
    const double xmin = lo;
    for (int32_t k = 0; k < kBlock; ++k)
      x[k] = (static_cast<double>(rng.Below(static_cast<int32_t>((hi - lo) * 1000) + 1)) + lo * 1000) / 1000;
    Check(x, kBlock, xmin, s, t);
  } else if (kind == 1) {
    // Values near bin boundaries, a few units in the last place apart, and
    // near the row's start (below the parameter's origin) and end. Half of
    // the slots start near 0, where those units are finest in bin positions
    // and the doubles' error comes closest to its bound.
    const bool nearzero = rng.Below(2) == 0;
    const double lo = nearzero ? 0.0 : (rng.Unit() - 0.5) * 1e6 * rng.Unit();
    const double hi = lo + rng.Unit() * rng.Unit() * 1e3 + 1e-9;
    const SlotScale s = Slot(lo, hi, numintvls);
    const double xmin = nearzero ? s.binwidth * rng.Unit() * 1e-3 : lo + (hi - lo) * rng.Unit() * 0.5;
    for (int32_t k = 0; k < kBlock; ++k) {
      const int32_t edge = rng.Below(8) == 0 ? -1 : 2 + rng.Below(kFreqBins - 1);
      const double near = static_cast<double>((Ext(edge) * s.binwidth) / kBinFactor + xmin);
      x[k] = Ulps(near, rng.Below(9) - 4);
    }
    Check(x, kBlock, xmin, s, t);
  } else if (kind == 2) {
    // A constant parameter lowered by 0.5 in a narrow slot: positions far
    // beyond the row, and around its end.
    const double v = (rng.Unit() - 0.5) * 100;
    const double span = 0.45 + rng.Unit() * 0.2;
    const SlotScale s = Slot(v - span * rng.Unit(), v + span, numintvls);
    const double xmin = static_cast<double>(Ext(v) - 0.5);
    for (int32_t k = 0; k < kBlock; ++k) x[k] = Ulps(v, rng.Below(9) - 4);
    Check(x, kBlock, xmin, s, t);
  } else {
    // Random values over magnitudes from 1e-300 to 1e300.
    const double scale = rng.Below(10) == 0 ? 1e-300 : (rng.Below(10) == 0 ? 1e300 : 1.0);
    const double lo = (rng.Unit() - 0.5) * scale;
    const double hi = lo + rng.Unit() * scale;
    const SlotScale s = Slot(lo, hi, numintvls);
    const double xmin = lo + (hi - lo) * rng.Unit() * 0.1;
    for (int32_t k = 0; k < kBlock; ++k) x[k] = lo + (hi - lo) * rng.Unit();
    Check(x, kBlock, xmin, s, t);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t want = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 20000000;
  Random rng{20250101};
  Tally t;
  while (t.values < want) Round(rng, &t);
  std::printf("binroute: %" PRId64 " values, %" PRId64 " by the exact route, %" PRId64 " mismatches\n",
              t.values, t.exact, t.wrong);
  return t.wrong == 0 ? 0 : 1;
}
