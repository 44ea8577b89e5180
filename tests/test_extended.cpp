// SoftExt against the x87 unit, operation by operation, bit for bit: seeded
// operands of every kind that decides a rounding (random, near powers of
// two, ties, subnormal and huge doubles, quotients near whole numbers) and
// the histograms' own formulas. Runs where long double is the x87 format
// (x86 builds); elsewhere the golden files check the software type.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/extended.h"

namespace {

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
constexpr bool kHaveX87 = true;
using X87 = long double;
#else
constexpr bool kHaveX87 = false;
using X87 = double;  // not used
#endif

// splitmix64: a small seeded generator, the same sequence on every build.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  bool Coin() { return (Next() & 1) != 0; }
};

// The x87 encoding of an 80-bit long double: 64-bit significand with its
// integer bit, then sign and 15-bit biased exponent.
SoftExt FromX87(X87 v) {
  unsigned char bytes[sizeof(X87)] = {};
  std::memcpy(bytes, &v, sizeof v);
  uint64_t sig;
  uint16_t top;
  std::memcpy(&sig, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  SoftExt r;
  r.neg = (top >> 15) != 0;
  const int32_t biased = top & 0x7fff;
  if (biased == 0x7fff) {
    r.kind = (sig << 1) != 0 ? SoftExt::kNan : SoftExt::kInf;
  } else if (biased == 0 && sig == 0) {
    r.kind = SoftExt::kZero;
  } else {
    r.kind = SoftExt::kFinite;
    r.sig = sig;
    r.exp = biased - 16383;
  }
  return r;
}

X87 ToX87(const SoftExt& v) {
  uint64_t sig = 0;
  uint16_t top = static_cast<uint16_t>(v.neg ? 0x8000 : 0);
  if (v.kind == SoftExt::kFinite) {
    sig = v.sig;
    top = static_cast<uint16_t>(top | (v.exp + 16383));
  } else if (v.kind == SoftExt::kInf || v.kind == SoftExt::kNan) {
    sig = uint64_t{1} << 63 | (v.kind == SoftExt::kNan ? uint64_t{1} << 62 : 0);
    top = static_cast<uint16_t>(top | 0x7fff);
  }
  unsigned char bytes[sizeof(X87)] = {};
  std::memcpy(bytes, &sig, 8);
  std::memcpy(bytes + 8, &top, 2);
  X87 r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

std::string Show(const SoftExt& v) {
  char text[64];
  const char* kinds[] = {"zero", "finite", "inf", "nan"};
  std::snprintf(text, sizeof text, "%c%s %016llx p%d", v.neg ? '-' : '+', kinds[v.kind],
                static_cast<unsigned long long>(v.sig), v.exp);
  return text;
}

bool Same(const SoftExt& a, const SoftExt& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == SoftExt::kNan) return true;  // payloads and signs are not kept
  return a.neg == b.neg && (a.kind != SoftExt::kFinite || (a.sig == b.sig && a.exp == b.exp));
}

bool SameDouble(double a, double b) {
  if (a != a && b != b) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

double DoubleOf(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Operands: each draw picks one kind.
struct Operands {
  Random rng;

  // A 64-bit significand: random, near a power of two, or with few bits
  // (so that sums and products are exact or ties).
  uint64_t Significand() {
    const uint64_t top = uint64_t{1} << 63;
    switch (rng.Below(6)) {
      case 0: return top + (rng.Next() & 0xff);                 // just above 2^63
      case 1: return ~uint64_t{0} - (rng.Next() & 0xff);        // just below 2^64
      case 2: return top | (rng.Next() & ~((uint64_t{1} << 31) - 1));  // 33 bits
      case 3: return top | (rng.Next() << 11 >> 11 << 11) | 0x400;     // a double tie
      default: return top | rng.Next();
    }
  }

  SoftExt Finite(int32_t lowexp, int32_t highexp) {
    SoftExt v;
    v.kind = SoftExt::kFinite;
    v.neg = rng.Coin();
    v.sig = Significand();
    v.exp = lowexp + rng.Below(highexp - lowexp + 1);
    return v;
  }

  // A double: random bits (finite), subnormal, huge, small integer, or an
  // exact power of two.
  double Double() {
    switch (rng.Below(8)) {
      case 0: return DoubleOf(rng.Next() & 0x800fffffffffffffu);  // subnormal or zero
      case 1: return DoubleOf((rng.Next() & 0x800fffffffffffffu) | uint64_t{0x7fe} << 52);  // huge
      case 2: return static_cast<double>(rng.Below(1001) - 500);
      case 3: return rng.Coin() ? 1.0 : 0.5;
      default: {
        const uint64_t bits = rng.Next();
        return ((bits >> 52) & 0x7ff) == 0x7ff ? 1.5 : DoubleOf(bits);
      }
    }
  }

  // Any operand: mostly finite values near each other's scale, some doubles,
  // some specials.
  SoftExt Any(int32_t center) {
    switch (rng.Below(16)) {
      case 0: return SoftExt(Double());
      case 1: {
        SoftExt v(rng.Coin() ? 0.0 : 1.0);
        v.kind = rng.Below(3) == 0 ? SoftExt::kNan : (rng.Coin() ? SoftExt::kInf : SoftExt::kZero);
        v.neg = rng.Coin();
        return v;
      }
      case 2: return Finite(-1100, 1100);
      default: return Finite(center - 70, center + 70);
    }
  }
};

constexpr int kRounds = 2'000'000;

// The four operations on pairs of operands, and the conversions and
// comparisons of each result: about 24 million checks.
TEST(SoftExt, OperationsMatchTheX87Unit) {
  if (!kHaveX87) GTEST_SKIP() << "no x87 unit on this build";
  Operands ops{{20240601}};
  int64_t checks = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int32_t center = round % 4 == 0 ? 0 : ops.rng.Below(2000) - 1000;
    const SoftExt a = ops.Any(center), b = ops.Any(center);
    const X87 xa = ToX87(a), xb = ToX87(b);
    ASSERT_TRUE(Same(FromX87(xa), a)) << Show(a);
    const SoftExt results[4] = {a + b, a - b, a * b, a / b};
    const X87 expected[4] = {xa + xb, xa - xb, xa * xb, xa / xb};
    const char* names[4] = {"+", "-", "*", "/"};
    for (int k = 0; k < 4; ++k) {
      const SoftExt want = FromX87(expected[k]);
      ASSERT_TRUE(Same(results[k], want))
          << Show(a) << " " << names[k] << " " << Show(b) << ": " << Show(results[k]) << ", x87 "
          << Show(want);
      // To double, from the x87 result (so that each check stands alone).
      ASSERT_TRUE(SameDouble(static_cast<double>(want), static_cast<double>(expected[k])))
          << "to double: " << Show(want);
    }
    const bool less = a < b, equal = a == b, greater = a > b;
    ASSERT_EQ(less, xa < xb) << Show(a) << " < " << Show(b);
    ASSERT_EQ(equal, xa == xb) << Show(a) << " == " << Show(b);
    ASSERT_EQ(greater, xa > xb) << Show(a) << " > " << Show(b);
    checks += 4 * 2 + 3 + 1;
  }
  EXPECT_GT(checks, 20'000'000);
}

// Conversions at double's edges: to subnormals, to the smallest normal, to
// the largest double and to infinity; from every kind of double; and ties.
TEST(SoftExt, ConversionsMatchTheX87Unit) {
  if (!kHaveX87) GTEST_SKIP() << "no x87 unit on this build";
  Operands ops{{77}};
  for (int round = 0; round < kRounds; ++round) {
    SoftExt v;
    switch (round % 4) {
      case 0: v = ops.Finite(-1090, -1015); break;  // subnormal results and DBL_MIN
      case 1: v = ops.Finite(1020, 1025); break;    // DBL_MAX and overflow
      case 2: v = ops.Finite(-60, 60); break;
      default: {
        const double d = ops.Double();
        ASSERT_TRUE(Same(SoftExt(d), FromX87(static_cast<X87>(d)))) << d;
        v = ops.Finite(-30, 30);
      }
    }
    const X87 x = ToX87(v);
    ASSERT_TRUE(SameDouble(static_cast<double>(v), static_cast<double>(x))) << Show(v);
    const int32_t i = ops.rng.Below(2001) - 1000;
    ASSERT_TRUE(Same(SoftExt(i), FromX87(static_cast<X87>(i)))) << i;
  }
}

// Truncation of quotients that lie within a few units in the last place of
// a whole number, as the bin index meets them, and of random ones.
TEST(SoftExt, TruncationOfQuotientsNearWholeNumbers) {
  if (!kHaveX87) GTEST_SKIP() << "no x87 unit on this build";
  Operands ops{{31}};
  for (int round = 0; round < kRounds; ++round) {
    const double w = DoubleOf((ops.rng.Next() & 0x000fffffffffffffu) | static_cast<uint64_t>(1023 - 30 + ops.rng.Below(60)) << 52);
    const int32_t n = ops.rng.Below(1200) - 100;
    SoftExt a = SoftExt(n) * w;
    if (a.kind == SoftExt::kFinite) a.sig += static_cast<uint64_t>(ops.rng.Below(9)) - 4;  // a few units off
    if (a.kind == SoftExt::kFinite && a.sig < uint64_t{1} << 63) a.sig = ~uint64_t{0};
    const SoftExt q = a / w;
    const X87 xq = ToX87(a) / static_cast<X87>(w);
    ASSERT_TRUE(Same(q, FromX87(xq))) << Show(a) << " / " << w;
    const int32_t want = static_cast<int32_t>(xq);  // the x87 unit's own truncation
    ASSERT_EQ(ExtTrunc(q), want) << Show(q);
    ASSERT_EQ(ExtTrunc(static_cast<Ext>(xq)), want) << Show(q);
  }
}

// The histograms' formulas, each step rounded: the bin position of a value
// near a bin edge, and the plot file's bar start.
TEST(SoftExt, HistogramFormulasMatchTheX87Unit) {
  if (!kHaveX87) GTEST_SKIP() << "no x87 unit on this build";
  Operands ops{{4711}};
  int64_t apart_from_quad = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double xmin = ops.Double() * (ops.rng.Coin() ? 1e-300 : 1.0);
    const double w = static_cast<double>(SoftExt(static_cast<double>(ops.rng.Below(100000) + 1) / 1024) /
                                         SoftExt(50));
    const int32_t n = ops.rng.Below(60);
    // A value whose position lies near n: xmin + n * w / 0.99, a few units off.
    double x = static_cast<double>(SoftExt(n) * w / 0.99 + xmin);
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits += static_cast<uint64_t>(ops.rng.Below(5)) - 2;
    std::memcpy(&x, &bits, sizeof bits);
    const SoftExt q = ((SoftExt(x) - xmin) * 0.99) / w;
    const X87 xq = ((static_cast<X87>(x) - xmin) * static_cast<X87>(0.99)) / w;
    ASSERT_TRUE(Same(q, FromX87(xq))) << x << " " << xmin << " " << w;
    const double x0 = static_cast<double>((SoftExt(n) * w) / 0.99 + xmin);
    const double xx0 = static_cast<double>((static_cast<X87>(n) * w) / static_cast<X87>(0.99) + xmin);
    ASSERT_TRUE(SameDouble(x0, xx0)) << n << " " << w << " " << xmin;
#if defined(__SIZEOF_FLOAT128__) && defined(__x86_64__)
    // Rounded once (a wider format), the same formula gives other bins now
    // and then: the checks above could tell such a type apart.
    __extension__ typedef __float128 quad;
    const quad qq = ((static_cast<quad>(x) - xmin) * static_cast<quad>(0.99)) / w;
    apart_from_quad += (qq < static_cast<quad>(n)) != (q < SoftExt(n));
#endif
  }
#if defined(__SIZEOF_FLOAT128__) && defined(__x86_64__)
  EXPECT_GT(apart_from_quad, 20) << "the operands no longer tell per-step rounding from rounding once";
#endif
}

}  // namespace
