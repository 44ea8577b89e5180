// The wide scan: the common real token found, checked and converted
// sixteen bytes at a time, in SSE2 (elsewhere WideReal takes nothing and the
// scanner's byte-wise path does all). Inline, for the scanner's hot loops;
// only the scanner (input/tokens.cpp) includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/pow10.h"

namespace widescan {

// Bytes taken at once. The scanner's buffer lies this far inside its
// storage on both sides, so that a load may start before its first byte or
// reach past its sentinel.
constexpr size_t kWide = 16;

// The common real token, an optional sign and at most 15 digits and one
// point, found, checked and converted with the classes of 16 bytes taken at
// once: no loop over the bytes, and no branch that depends on the digits.
// Whatever else it meets (a longer token, an exponent, a stray byte, a NUL,
// the data's end) it leaves to the scanner's byte-wise path, untouched, which
// decides it as before; what it takes, that path would take the same way
// (at most 15 digits lie below 10^15 < 2^53, and at most 14 follow the
// point: ExactReal's one step).

// One token's place and value, as the wide scan found it.
struct WideToken {
  const char* start;
  const char* end;  // a blank follows
  double value;
};

#if defined(__SSE2__)
// The classes of 16 bytes, one bit a byte, byte 0 in bit 0.
struct WideMasks {
  unsigned blank;  // whitespace
  unsigned feed;   // line feed
  unsigned stop;   // whitespace or NUL: where a token ends
  unsigned digit;
  unsigned point;
};

[[gnu::always_inline]] inline unsigned Mask(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}

// The bytes of v within lo .. hi: moved (modulo 256) so that lo becomes
// -128, they are the ones below -128 + (hi - lo + 1) as signed bytes.
[[gnu::always_inline]] inline __m128i Within(__m128i v, int lo, int hi) {
  const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - lo)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + (hi - lo) + 1)));
}

[[gnu::always_inline]] inline WideMasks Classify(const char* q) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  const __m128i feed = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
  const __m128i controls = Within(v, '\t', '\r');  // tab, LF, VT, FF, CR
  const __m128i blank = _mm_or_si128(controls, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
  const __m128i nul = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  return WideMasks{Mask(blank), Mask(feed), Mask(_mm_or_si128(blank, nul)), Mask(Within(v, '0', '9')),
                   Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')))};
}

// All ones in bytes i .. 15 and zeros below, for i in 0 .. 16: 16 bytes of
// a ramp of zeros then ones.
alignas(kWide) constexpr unsigned char kRamp[2 * kWide] = {0,    0,    0,    0,    0,    0,    0,    0,
                                                           0,    0,    0,    0,    0,    0,    0,    0,
                                                           0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                           0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
[[gnu::always_inline]] inline __m128i FromByte(int i) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRamp + kWide - static_cast<size_t>(i)));
}

// The integer of the decimal digits in v, one per byte (0 .. 9), the first
// the most significant: pairs, then fours, then eights, each step one
// multiply-add of 16-bit lanes.
[[gnu::always_inline]] inline double DigitBytesValue(__m128i v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tens = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
  const __m128i hundreds = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
  const __m128i myriads = _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1);
  const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), tens),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), tens));  // <= 99
  const __m128i fours = _mm_madd_epi16(pairs, hundreds);                                     // <= 9999
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), myriads);
  // Both halves as doubles, the first times 10^8: below 10^16, exact when
  // below 2^53.
  const __m128d halves = _mm_mul_pd(_mm_cvtepi32_pd(eights), _mm_setr_pd(1e8, 1.0));
  return _mm_cvtsd_f64(_mm_add_sd(halves, _mm_unpackhi_pd(halves, halves)));
}

// The value of the common real token of `len` bytes at s, whose digit and
// point bits are `digits` and `point` (at most one), with a sign byte first
// when `sign`.
[[gnu::always_inline]] inline double WideValue(const char* s, unsigned len, unsigned sign, unsigned point) {
  // The token's bytes again, its last one in byte 15; the digits before the
  // point moved up one byte into its place and everything before the first
  // digit cleared: the digits as one integer, right-aligned.
  const int hasPoint = point != 0;
  const int pointAt = hasPoint ? static_cast<int>(kWide - len) + __builtin_ctz(point) : -1;
  const int firstDigit = static_cast<int>(kWide - len + sign) + hasPoint;
  const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + len - kWide));
  const __m128i after = FromByte(pointAt + 1);
  const __m128i joined = _mm_or_si128(_mm_and_si128(after, t), _mm_andnot_si128(after, _mm_slli_si128(t, 1)));
  const __m128i keep = FromByte(firstDigit);
  const __m128i values = _mm_and_si128(_mm_sub_epi8(joined, _mm_set1_epi8('0')), keep);
  const int fraccount = hasPoint ? static_cast<int>(kWide - 1) - pointAt : 0;
  const double m = DigitBytesValue(values) / kExactPow10[fraccount];
  return *s == '-' ? -m : m;
}

// Blanks from p, then the common real token: true with *token filled (its
// value when kConvert) and the line feeds passed added to *lines; else false
// with nothing changed. The bytes of the blanks and of the token come from
// one load of 16 bytes where they fit in it.
template <bool kConvert>
[[gnu::always_inline]] inline bool WideReal(const char* p, int64_t* lines, WideToken* token) {
  WideMasks m;
  unsigned skip;
  int64_t feeds = 0;
  for (;;) {
    m = Classify(p);
    skip = static_cast<unsigned>(__builtin_ctz(~m.blank));  // bit 16 is clear
    for (unsigned f = m.feed & ((1u << skip) - 1); f != 0; f &= f - 1) ++feeds;
    if (skip < kWide) break;
    p += kWide;
  }
  const char* s = p + skip;
  unsigned rest = static_cast<unsigned>(kWide) - skip;  // bytes of m from s on
  unsigned len = static_cast<unsigned>(__builtin_ctz((m.stop >> skip) | (1u << rest)));
  if (len == rest && skip > 0) {  // the token may go on beyond m: its own 16 bytes
    m = Classify(s);
    skip = 0;
    len = static_cast<unsigned>(__builtin_ctz(m.stop | (1u << kWide)));
  }
  const unsigned within = (1u << len) - 1;
  const unsigned digits = (m.digit >> skip) & within;
  const unsigned point = (m.point >> skip) & within;
  const unsigned sign = *s == '-' || *s == '+';
  const unsigned other = within & ~digits & ~point & ~sign;  // the sign: bit 0
  const bool blankAfter = ((m.blank >> skip) >> len) & 1;    // not a NUL, nor beyond m
  if (!blankAfter || other != 0 || (point & (point - 1)) != 0 || digits == 0) return false;
  token->start = s;
  token->end = s + len;
  if (kConvert) token->value = WideValue(s, len, sign, point);
  *lines += feeds;
  return true;
}
#else
// Elsewhere the byte-wise path does all.
template <bool kConvert>
inline bool WideReal(const char*, int64_t*, WideToken*) {
  return false;
}
#endif

}  // namespace widescan
