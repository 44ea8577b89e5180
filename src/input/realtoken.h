// The grammar of a real token and its conversion to the nearest double,
// ties to even: one grammar (ScanReal) checks a token and sums its digits,
// one conversion (ConvertReal) computes it, in one exact step for the
// common number (ExactReal) and by fast_float (Debian's header-only
// libfast-float-dev) for the rest. Inline, for the scanner's hot loops;
// only the scanner (input/tokens.cpp) includes it.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "common/pow10.h"

// The one-step conversion (an integer of the digits below 2^53 times or over
// an exact power of ten; ExactReal here, and fast_float's own) needs each
// double operation rounded once, to a double: SSE2 arithmetic on x86
// (-msse2 -mfpmath=sse in 32-bit builds), not x87 registers, whose wider
// intermediates would round twice.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be evaluated in double");

namespace realtoken {

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The limits of a real token, each named once.
// Finite without converting: at most this many digits before the point and
// this many exponent digits keep a token below 10^(200 + 99). Beyond either
// limit only the conversion can tell.
constexpr ptrdiff_t kFiniteIntDigits = 200;
constexpr ptrdiff_t kFiniteExpDigits = 2;
// Converted in one step (ExactReal): at most kExactDigits significant digits,
// whose integer lies below 2^53, times or over 10^0 .. 10^kMaxExactPow10
// (pow10.h), all exact doubles.
constexpr ptrdiff_t kExactDigits = 18;
constexpr double kTwoPow53 = 9007199254740992.0;
// Digits a 32-bit sum holds whole.
constexpr ptrdiff_t kSumDigits = 9;
static_assert(2 * kSumDigits >= kExactDigits, "two sums hold the digits of the one-step conversion");

// What the grammar found in a real token, for its conversion: an optional
// sign, `intcount` digits from `digits`, a point and `fraccount` digits
// after them when fraccount > 0, and the exponent.
struct RealParts {
  const char* digits;
  ptrdiff_t intcount, fraccount;
  int exponent;    // saturated: its size beyond 10^8 plays no part
  bool negative;
  bool finite;     // within kFiniteIntDigits and kFiniteExpDigits
  uint32_t sum;    // the digits as one integer, when there are at most kSumDigits
};

// Appends the digit at p to a sum of digits (which wraps beyond nine).
[[gnu::always_inline]] inline uint32_t AddDigit(uint32_t sum, const char* p) {
  return sum * 10 + static_cast<uint32_t>(*p - '0');
}

// The grammar of a real token: an optional sign, digits with an optional
// point among, before or after them (one digit at least), and an optional
// exponent (e or E, an optional sign, one digit at least). Reads the longest
// real token that starts at s, sums its digits as it passes them and fills
// `parts`; returns its end, or nullptr when none starts there. kSentinel:
// the bytes end in one that no token holds (the buffer's NUL), so `e` needs
// no check; else the token ends by e.
template <bool kSentinel>
[[gnu::always_inline]] inline const char* ScanReal(const char* s, const char* e, RealParts* parts) {
  auto more = [&](const char* q) { return kSentinel || q != e; };
  const bool negative = more(s) && *s == '-';
  const char* p = s + (more(s) && (*s == '+' || *s == '-'));
  const char* intstart = p;
  uint32_t sum = 0;
  for (; more(p) && IsDigit(*p); ++p) sum = AddDigit(sum, p);
  const ptrdiff_t intcount = p - intstart;
  ptrdiff_t fraccount = 0;
  if (more(p) && *p == '.') {
    const char* fracstart = ++p;
    for (; more(p) && IsDigit(*p); ++p) sum = AddDigit(sum, p);
    fraccount = p - fracstart;
  }
  ptrdiff_t expdigits = 0;
  int exponent = 0;
  if (more(p) && (*p | 0x20) == 'e') {
    const char* x = p + 1;
    const bool negexp = more(x) && *x == '-';
    if (more(x) && (*x == '+' || *x == '-')) ++x;
    const char* expstart = x;
    for (; more(x) && IsDigit(*x); ++x)
      if (exponent < 100000000) exponent = exponent * 10 + (*x - '0');
    expdigits = x - expstart;
    if (expdigits > 0) p = x;  // else the token ends before the 'e'
    if (negexp) exponent = -exponent;
  }
  const bool finite = intcount <= kFiniteIntDigits && expdigits <= kFiniteExpDigits;
  *parts = RealParts{intstart, intcount, fraccount, exponent, negative, finite, sum};
  return intcount + fraccount > 0 ? p : nullptr;  // one digit at least
}


// The significant digits of a token read as one integer (the point and the
// leading zeros left out) when there are at most kExactDigits of them: up to
// nine as ScanReal summed them, more in two 32-bit sums of at most nine
// digits each (cheap in 32-bit code too), joined by one step in double.
// Returns 2^53 or more when the value may not be exact: every integer below
// 2^53 is an exact double, and a step that rounds gives 2^53 or more, as
// rounding keeps order.
[[gnu::noinline]] inline double LongDigitsValue(const char* digits, ptrdiff_t intcount, ptrdiff_t n) {
  auto digit = [&](ptrdiff_t i) {  // the point, if any, follows digit intcount - 1
    return static_cast<uint32_t>(digits[i + (i >= intcount)] - '0');
  };
  ptrdiff_t first = 0;
  while (first < n && digit(first) == 0) ++first;
  if (n - first > kExactDigits) return kTwoPow53;
  const ptrdiff_t high = n - first > kSumDigits ? first + kSumDigits : n;
  uint32_t v = 0;
  for (ptrdiff_t i = first; i < high; ++i) v = v * 10 + digit(i);
  const double value = static_cast<double>(static_cast<int32_t>(v));
  if (high == n) return value;
  uint32_t low = 0;
  for (ptrdiff_t i = high; i < n; ++i) low = low * 10 + digit(i);
  return value * kExactPow10[n - high] + static_cast<double>(static_cast<int32_t>(low));
}

[[gnu::always_inline]] inline double DigitsValue(const RealParts& parts) {
  const ptrdiff_t n = parts.intcount + parts.fraccount;
  if (n <= kSumDigits) return static_cast<double>(static_cast<int32_t>(parts.sum));  // zeros add nothing
  return LongDigitsValue(parts.digits, parts.intcount, n);
}

// The value of a token whose significant digits, read as an integer, lie
// below 2^53 and whose decimal exponent lies within +-22: both factors are
// exact doubles, so the one correctly rounded multiplication or division
// (in SSE2, see above) is the token's correctly rounded value. Returns false
// for every other token.
[[gnu::always_inline]] inline bool ExactReal(const RealParts& parts, double* value) {
  double m = DigitsValue(parts);
  if (!(m < kTwoPow53)) return false;
  const ptrdiff_t exponent = parts.exponent - parts.fraccount;
  if (m == 0.0) {
    // zero, whatever the exponent
  } else if (exponent < 0 && exponent >= -kMaxExactPow10) {
    m = m / kExactPow10[-exponent];
  } else if (exponent >= 0 && exponent <= kMaxExactPow10) {
    m = m * kExactPow10[exponent];
  } else {
    return false;
  }
  *value = parts.negative ? -m : m;
  return true;
}


// The double nearest to the token [s, end), read whole by ScanReal, when
// ExactReal cannot give it: fast_float computes it from the digits in
// integers, correctly rounded (ties to even) on every build. Returns false
// when it is not finite; below the smallest subnormal it is zero, with the
// token's sign.
bool NearestReal(const char* s, const char* end, double* value);

// The one conversion of a real token [s, end) that ScanReal read whole into
// `parts`: the nearest double, ties to even; false when it is not finite.
[[gnu::always_inline]] inline bool ConvertReal(const char* s, const char* end, const RealParts& parts,
                                               double* value) {
  return ExactReal(parts, value) || NearestReal(s, end, value);
}

}  // namespace realtoken
