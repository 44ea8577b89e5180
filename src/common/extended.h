// Ext: the intermediate values of the histograms' arithmetic, with a 64-bit
// significand, rounded as the x87 unit rounds with its precision control at
// 64 bits and its rounding control at nearest.
//
// On x86 (where long double is the x87 80-bit format) Ext is long double and
// the x87 unit computes. Everywhere else, and as SoftExt on every build, the
// same values come from integer arithmetic, bit for bit the same.
//
// What the operations do (both types):
// - Ext(double) and Ext(int32_t) are exact.
// - a + b, a - b, a * b, a / b: the exact result rounded to a 64-bit
//   significand, to nearest, ties to the even significand; once per
//   operation, so a formula rounds after each of its steps.
// - static_cast<double>(e): e rounded to a double, to nearest, ties to even,
//   once from its 64-bit significand (so a value stored as a double has been
//   rounded twice: to 64 bits by its last operation, then to 53). Below
//   2^-1022 to a subnormal double (one rounding at 2^-1074); from
//   2^1024 * (1 - 2^-54) up to infinity.
// - ExtTrunc(e): e truncated toward zero, for |e| < 2^31 (not rounded, and
//   not rounded to a double first).
// - Comparisons are exact; a NaN compares unequal and unordered.
// - Zeros, infinities and NaN follow IEEE 754: x - x is +0, a finite value
//   over zero is an infinity, 0 * inf, inf - inf, 0 / 0 and inf / inf are NaN.
//
// What SoftExt leaves out, as the histograms never reach it (their operands
// are doubles, sentinels and bin counts, at most four operations deep, so
// every intermediate lies within 2^-2300 .. 2^2200 or is 0, inf or NaN):
// the x87 format's exponent limits (2^-16382 and 2^16384: its own subnormals
// and overflow), the other precision and rounding controls, exception flags,
// NaN payloads and signs (the x87 unit's invalid result is a negative quiet
// NaN), signalling NaNs, and the unsupported 80-bit encodings.
//
// SoftExt needs a compiler with unsigned __int128 (GCC and clang on 64-bit
// targets); elsewhere only its declaration is there, which the x87 builds
// of 32-bit x86 never call.
#pragma once

#include <compare>
#include <cstdint>

// A value with a 64-bit significand, computed in integers.
struct SoftExt {
  enum Kind : uint8_t { kZero, kFinite, kInf, kNan };
  uint64_t sig = 0;  // finite: the significand, bit 63 set
  int32_t exp = 0;   // finite: the value is sig * 2^(exp - 63)
  Kind kind = kZero;
  bool neg = false;

  constexpr SoftExt() = default;
  SoftExt(double v);   // NOLINT: exact, as double widens to long double
  SoftExt(int32_t v);  // NOLINT: exact
  explicit operator double() const;
};

SoftExt operator+(SoftExt a, SoftExt b);
SoftExt operator-(SoftExt a, SoftExt b);
SoftExt operator*(SoftExt a, SoftExt b);
SoftExt operator/(SoftExt a, SoftExt b);
SoftExt operator-(SoftExt a);
std::partial_ordering operator<=>(SoftExt a, SoftExt b);
bool operator==(SoftExt a, SoftExt b);

// a truncated toward zero, for |a| < 2^31 (else INT32_MIN).
int32_t ExtTrunc(SoftExt a);

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64 && !defined(PARHISTOS_SOFT_EXT)
#define PARHISTOS_EXT_X87 1
using Ext = long double;

// q truncated toward zero, for |q| < 2^31, without switching the x87 rounding
// mode (a cast of the long double itself loads the control word twice,
// which costs dearly once per value). q rounded to a double lies between the
// integers on either side of q, so its truncation is q's or one off, and one
// exact comparison tells which.
inline int32_t ExtTrunc(Ext q) {
  int32_t t = static_cast<int32_t>(static_cast<double>(q));
  if (q >= 0) t -= static_cast<Ext>(t) > q;
  else t += static_cast<Ext>(t) < q;
  return t;
}
#else
#define PARHISTOS_EXT_X87 0
using Ext = SoftExt;
#endif
