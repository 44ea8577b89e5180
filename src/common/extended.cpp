// SoftExt: 64-bit-significand arithmetic in integers. Each operation forms
// its exact result, or the exact result's leading bits with a sticky bit
// that stands for every nonzero bit below them, in a 128-bit integer, and
// rounds that once to 64 bits (Round64). Conversion to double rounds the
// 64-bit significand once more, to 53 bits or to a subnormal.
#include "common/extended.h"

#include <cstring>

// Built where the compiler has unsigned __int128 (64-bit targets); the
// 32-bit x86 builds compute with the x87 unit and have no use for it.
#if defined(__SIZEOF_INT128__)

namespace {

__extension__ typedef unsigned __int128 u128;

SoftExt Special(SoftExt::Kind kind, bool neg) {
  SoftExt r;
  r.kind = kind;
  r.neg = neg;
  return r;
}

SoftExt Nan() { return Special(SoftExt::kNan, false); }

int LeadingZeros(u128 m) {
  const uint64_t hi = static_cast<uint64_t>(m >> 64);
  return hi != 0 ? __builtin_clzll(hi) : 64 + __builtin_clzll(static_cast<uint64_t>(m));
}

// The value m * 2^e (m != 0; `sticky`: the exact value lies a little above
// m * 2^e, below the next unit of m) rounded to a 64-bit significand, to
// nearest, ties to even.
SoftExt Round64(bool neg, u128 m, int32_t e, bool sticky) {
  const int lz = LeadingZeros(m);
  m <<= lz;
  e -= lz;  // now m has bit 127 set
  uint64_t hi = static_cast<uint64_t>(m >> 64);
  const uint64_t lo = static_cast<uint64_t>(m);
  const bool half = (lo >> 63) != 0;
  const bool rest = (lo << 1) != 0 || sticky;
  if (half && (rest || (hi & 1) != 0)) {
    if (++hi == 0) {  // carried out of the top: 2^64
      hi = uint64_t{1} << 63;
      ++e;
    }
  }
  SoftExt r;
  r.kind = SoftExt::kFinite;
  r.neg = neg;
  r.sig = hi;
  r.exp = e + 127;  // hi * 2^(e + 64) = hi * 2^(exp - 63)
  return r;
}

// a + b for finite nonzero a, b with a's exponent at least b's.
SoftExt AddFinite(const SoftExt& a, const SoftExt& b) {
  // Both significands with 63 bits of room below and one above for a carry;
  // b's bits shifted out below are kept as a sticky lowest bit, which lies
  // well below the rounding position whenever any bit is shifted out.
  const u128 big = static_cast<u128>(a.sig) << 63;
  const int32_t shift = a.exp - b.exp;
  u128 small = static_cast<u128>(b.sig) << 63;
  if (shift >= 127) {
    small = 1;
  } else if (shift > 0) {
    const bool lost = (small & ((static_cast<u128>(1) << shift) - 1)) != 0;
    small = (small >> shift) | static_cast<u128>(lost);
  }
  const int32_t e = a.exp - 126;  // big = a.sig * 2^63, worth a.sig * 2^(a.exp - 63)
  if (a.neg == b.neg) return Round64(a.neg, big + small, e, false);
  if (big == small) return SoftExt{};  // exact zero: +0 when rounding to nearest
  if (big > small) return Round64(a.neg, big - small, e, false);
  return Round64(b.neg, small - big, e, false);
}

}  // namespace

SoftExt::SoftExt(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  neg = (bits >> 63) != 0;
  const int32_t biased = static_cast<int32_t>((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) {
    kind = fraction != 0 ? kNan : kInf;
    return;
  }
  if (biased == 0 && fraction == 0) {
    kind = kZero;
    return;
  }
  kind = kFinite;
  if (biased == 0) {  // subnormal: fraction * 2^-1074
    const int lz = __builtin_clzll(fraction);
    sig = fraction << lz;
    exp = -1074 + 63 - lz;
  } else {
    sig = (fraction | uint64_t{1} << 52) << 11;
    exp = biased - 1023;
  }
}

SoftExt::SoftExt(int32_t v) {
  if (v == 0) return;
  kind = kFinite;
  neg = v < 0;
  const uint64_t magnitude = neg ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(v))
                                 : static_cast<uint64_t>(v);
  const int lz = __builtin_clzll(magnitude);
  sig = magnitude << lz;
  exp = 63 - lz;
}

SoftExt::operator double() const {
  uint64_t bits = static_cast<uint64_t>(neg) << 63;
  if (kind == kNan) bits |= uint64_t{0x7ff8} << 48;
  if (kind == kInf) bits |= uint64_t{0x7ff} << 52;
  if (kind == kFinite) {
    // Keep the top `kept` bits of sig: 53 for a normal double, fewer for a
    // subnormal one (its lowest bit is worth 2^-1074).
    int32_t kept = exp >= -1022 ? 53 : exp + 1075;
    uint64_t m = 0;  // the kept bits, rounded
    if (kept >= 0) {
      const int dropped = 64 - kept;
      m = dropped == 64 ? 0 : sig >> dropped;
      const uint64_t rest = dropped == 64 ? sig : sig << kept;  // dropped bits, at the top
      const bool half = (rest >> 63) != 0;
      if (half && ((rest << 1) != 0 || (m & 1) != 0)) ++m;
    }
    if (exp >= -1022) {
      int32_t e = exp;
      if (m >> 53) {  // rounded up to the next power of two
        m >>= 1;
        ++e;
      }
      if (e > 1023) bits |= uint64_t{0x7ff} << 52;  // overflow: infinity
      else bits |= static_cast<uint64_t>(e + 1023) << 52 | (m & ((uint64_t{1} << 52) - 1));
    } else {
      bits |= m;  // a subnormal; rounded up to 2^52 it is the smallest normal, bit for bit
    }
  }
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

SoftExt operator-(SoftExt a) {
  a.neg = !a.neg;
  return a;
}

SoftExt operator+(SoftExt a, SoftExt b) {
  if (a.kind == SoftExt::kNan || b.kind == SoftExt::kNan) return Nan();
  if (a.kind == SoftExt::kInf || b.kind == SoftExt::kInf) {
    if (a.kind == SoftExt::kInf && b.kind == SoftExt::kInf && a.neg != b.neg) return Nan();
    return a.kind == SoftExt::kInf ? a : b;
  }
  if (a.kind == SoftExt::kZero) {
    if (b.kind != SoftExt::kZero) return b;
    return Special(SoftExt::kZero, a.neg && b.neg);
  }
  if (b.kind == SoftExt::kZero) return a;
  return a.exp >= b.exp ? AddFinite(a, b) : AddFinite(b, a);
}

SoftExt operator-(SoftExt a, SoftExt b) { return a + -b; }

SoftExt operator*(SoftExt a, SoftExt b) {
  const bool neg = a.neg != b.neg;
  if (a.kind == SoftExt::kNan || b.kind == SoftExt::kNan) return Nan();
  if (a.kind == SoftExt::kInf || b.kind == SoftExt::kInf) {
    if (a.kind == SoftExt::kZero || b.kind == SoftExt::kZero) return Nan();
    return Special(SoftExt::kInf, neg);
  }
  if (a.kind == SoftExt::kZero || b.kind == SoftExt::kZero) return Special(SoftExt::kZero, neg);
  // sig * sig * 2^(a.exp - 63 + b.exp - 63)
  return Round64(neg, static_cast<u128>(a.sig) * b.sig, a.exp + b.exp - 126, false);
}

SoftExt operator/(SoftExt a, SoftExt b) {
  const bool neg = a.neg != b.neg;
  if (a.kind == SoftExt::kNan || b.kind == SoftExt::kNan) return Nan();
  if (a.kind == SoftExt::kInf)
    return b.kind == SoftExt::kInf ? Nan() : Special(SoftExt::kInf, neg);
  if (b.kind == SoftExt::kInf) return Special(SoftExt::kZero, neg);
  if (b.kind == SoftExt::kZero)
    return a.kind == SoftExt::kZero ? Nan() : Special(SoftExt::kInf, neg);
  if (a.kind == SoftExt::kZero) return Special(SoftExt::kZero, neg);
  // (a.sig * 2^64 / b.sig) * 2^(a.exp - b.exp - 64). The quotient has 64 or
  // 65 bits; with 64, a second step gives 64 bits more, so that the rounding
  // sees at least one bit below the kept ones and the remainder's sticky bit.
  const u128 q1 = (static_cast<u128>(a.sig) << 64) / b.sig;
  const u128 r1 = (static_cast<u128>(a.sig) << 64) % b.sig;
  const int32_t e = a.exp - b.exp - 64;
  if (q1 >> 64) return Round64(neg, q1, e, r1 != 0);
  const u128 q2 = (r1 << 64) / b.sig;
  const u128 r2 = (r1 << 64) % b.sig;
  return Round64(neg, q1 << 64 | q2, e - 64, r2 != 0);
}

std::partial_ordering operator<=>(SoftExt a, SoftExt b) {
  if (a.kind == SoftExt::kNan || b.kind == SoftExt::kNan) return std::partial_ordering::unordered;
  if (a.kind == SoftExt::kZero && b.kind == SoftExt::kZero) return std::partial_ordering::equivalent;
  // Order by sign, then magnitude (zero < finite < infinite; exponent; significand).
  const int sa = a.kind == SoftExt::kZero ? 0 : (a.neg ? -1 : 1);
  const int sb = b.kind == SoftExt::kZero ? 0 : (b.neg ? -1 : 1);
  if (sa != sb) return sa < sb ? std::partial_ordering::less : std::partial_ordering::greater;
  auto magnitude = [](const SoftExt& v, const SoftExt& w) {  // |v| <=> |w|, same sign, nonzero
    if (v.kind != w.kind) return v.kind <=> w.kind;
    if (v.kind == SoftExt::kInf) return std::strong_ordering::equal;
    if (v.exp != w.exp) return v.exp <=> w.exp;
    return v.sig <=> w.sig;
  };
  const std::strong_ordering m = magnitude(a, b);
  if (sa < 0) return 0 <=> m;
  return m;
}

bool operator==(SoftExt a, SoftExt b) { return (a <=> b) == 0; }

int32_t ExtTrunc(SoftExt a) {
  if (a.kind == SoftExt::kZero) return 0;
  if (a.kind != SoftExt::kFinite || a.exp >= 31) return INT32_MIN;
  if (a.exp < 0) return 0;
  const int32_t magnitude = static_cast<int32_t>(a.sig >> (63 - a.exp));
  return a.neg ? -magnitude : magnitude;
}

#endif  // __SIZEOF_INT128__
