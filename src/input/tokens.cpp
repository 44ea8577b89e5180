// Token scanner: reads the open input file through one static 1 MiB buffer
// and hands out one token at a time. A token may be as long as the buffer;
// a longer one is reported as bad. Lines are counted for messages. A real
// token becomes the nearest double, ties to even, on every build: one
// grammar (ScanReal) checks it, one conversion (ConvertReal) computes it, in
// one exact step for the common number and by fast_float (Debian's
// header-only libfast-float-dev) for the rest.
#include "input/tokens.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/pow10.h"
#include "fast_float.h"
#include "platform/platform.h"

// The one-step conversion (an integer of the digits below 2^53 times or over
// an exact power of ten; ExactReal here, and fast_float's own) needs each
// double operation rounded once, to a double: SSE2 arithmetic on x86
// (-msse2 -mfpmath=sse in 32-bit builds), not x87 registers, whose wider
// intermediates would round twice.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be evaluated in double");

namespace {

constexpr size_t kBufSize = size_t{1} << 20;
// The byte after the data is a NUL sentinel, so scanning loops need no bound
// check; a NUL inside the file is told apart by its position. The buffer
// lies kWide bytes inside its storage on both sides, so that the wide scan
// may load kWide bytes from up to kWide - 1 before any byte of it and past
// the sentinel (the bytes outside the data are never taken for a token's).
constexpr size_t kWide = 16;
alignas(kWide) char bufstore[kWide + kBufSize + 1 + kWide];
char* const buf = bufstore + kWide;

// Everything a pass over one file carries besides the buffer's bytes.
struct Scanner {
  FILE* fp1 = nullptr;     // the input stream: one input file at a time
  size_t pos = 0;          // next unread byte
  size_t end = 0;          // end of the data in buf
  bool ateof = false;      // no more data behind buf
  int readerr = 0;         // errno of a failed read, or 0
  int64_t line = 1;        // line of buf[pos]; 64-bit: a file may hold 2^31 line feeds
  size_t tokstart = 0;     // latest token: buf[tokstart .. tokstart + toklen)
  size_t toklen = 0;
  int64_t tokline = 1;
  const char* tokwhy = "";  // why the latest bad token is bad
  const char* toknote = nullptr;  // and what the reader should know besides
};
Scanner sc;

// Byte classes: 0 token byte, 1 blank, 2 line feed, 3 NUL (maybe the sentinel).
constexpr unsigned char kToken = 0, kBlank = 1, kNewline = 2, kNul = 3;
struct ClassTable {
  unsigned char of[256] = {};
  constexpr ClassTable() {
    for (char c : {' ', '\t', '\r', '\v', '\f'}) of[static_cast<unsigned char>(c)] = kBlank;
    of[static_cast<unsigned char>('\n')] = kNewline;
    of[0] = kNul;
  }
};
constexpr ClassTable kClass;

// Says why the latest token, should it be bad, is bad, and what else helps.
void SetWhyBad(const char* why, const char* note) {
  sc.tokwhy = why;
  sc.toknote = note;
}

unsigned char ClassAt(size_t i) { return kClass.of[static_cast<unsigned char>(buf[i])]; }

/* === Splitting the data into tokens === */

// Keeps buf[from .. end) and appends as much of the file as fits.
// Returns false when nothing more could be read (end of file or error).
bool Refill(size_t from) {
  size_t keep = sc.end - from;
  std::memmove(buf, buf + from, keep);
  sc.pos -= from;
  sc.tokstart = sc.tokstart >= from ? sc.tokstart - from : 0;
  sc.end = keep;
  size_t got = 0;
  if (!sc.ateof && sc.fp1 != nullptr) {
    got = std::fread(buf + sc.end, 1, kBufSize - sc.end, sc.fp1);
    if (got == 0) {
      sc.ateof = true;
      if (std::ferror(sc.fp1)) sc.readerr = errno != 0 ? errno : EIO;
    }
  }
  sc.end += got;
  buf[sc.end] = '\0';
  return got > 0;
}

// Skips whitespace from pos, counting lines; stops at a token byte or a NUL
// (the sentinel at the end of the data, or one in the file).
void SkipBlanks() {
  unsigned char c;
  while ((c = ClassAt(sc.pos)) == kBlank || c == kNewline) {
    sc.line += c == kNewline;
    ++sc.pos;
  }
}

// Finds the next token and sets tokstart/toklen/tokline.
// Returns Tok::Ok, Tok::End, Tok::Error, or Tok::Bad for an overlong token.
Tok NextToken() {
  for (;;) {  // skip whitespace, refilling as needed
    SkipBlanks();
    if (sc.pos < sc.end) break;
    if (!Refill(sc.pos)) {
      sc.tokline = sc.line;
      sc.toklen = 0;
      return sc.readerr != 0 ? Tok::Error : Tok::End;
    }
  }
  sc.tokstart = sc.pos;
  sc.tokline = sc.line;
  for (;;) {  // token bytes run to whitespace or the end of the data
    while (ClassAt(sc.pos) == kToken) ++sc.pos;
    if (ClassAt(sc.pos) == kNul && sc.pos < sc.end) {
      ++sc.pos;  // a NUL byte inside the file belongs to the token
      continue;
    }
    if (sc.pos < sc.end || sc.ateof) break;
    if (sc.tokstart == 0 && sc.end == kBufSize) {
      sc.toklen = sc.pos - sc.tokstart;
      SetWhyBad("token longer than the read buffer", nullptr);
      return Tok::Bad;
    }
    if (!Refill(sc.tokstart) && sc.readerr != 0) return Tok::Error;
  }
  sc.toklen = sc.pos - sc.tokstart;
  return Tok::Ok;
}

// Fast path for the common token: a plain number that lies whole in the
// buffer, checked in the same sweep that finds its end. Anything else (a cut
// token at the data's end, a NUL, a stray byte) goes to NextToken and the
// full checks, which decide it exactly as the fast path would.

bool IsSpaceAt(const char* p) {
  unsigned char c = kClass.of[static_cast<unsigned char>(*p)];
  return c == kBlank || c == kNewline;
}

// Makes buf[pos .. tokend) the latest token and moves past it.
void TakeToken(const char* tokend) {
  sc.tokstart = sc.pos;
  sc.tokline = sc.line;
  sc.pos = static_cast<size_t>(tokend - buf);
  sc.toklen = sc.pos - sc.tokstart;
}

// A run of plain tokens, read with the scan position and line count held
// locally; the latest token is recorded once, where the run stops (EndRun).
struct Run {
  const char* p = buf + sc.pos;  // the next byte
  const char* last = nullptr;    // the run's latest token, if it took any
  int64_t lines = sc.line;       // the line of p
  void Take(const char* start, const char* end) {
    last = start;
    p = end;
  }
};

// Records a run's scan position and line count, and its latest token (a
// plain token holds no line feed: it is on `lines`).
void EndRun(const Run& run) {
  sc.pos = static_cast<size_t>(run.p - buf);
  sc.line = run.lines;
  if (run.last == nullptr) return;
  sc.tokstart = static_cast<size_t>(run.last - buf);
  sc.toklen = sc.pos - sc.tokstart;
  sc.tokline = run.lines;
}

/* === Numbers: the grammar of a real token, its conversion, integers === */

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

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
double LongDigitsValue(const char* digits, ptrdiff_t intcount, ptrdiff_t n) {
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
bool NearestReal(const char* s, const char* end, double* value) {
  const char* first = s + (*s == '+');  // fast_float, as from_chars, takes no '+'
  double v = 0.0;
  const auto [ptr, ec] = fast_float::from_chars(first, end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// The one conversion of a real token [s, end) that ScanReal read whole into
// `parts`: the nearest double, ties to even; false when it is not finite.
[[gnu::always_inline]] inline bool ConvertReal(const char* s, const char* end, const RealParts& parts,
                                               double* value) {
  return ExactReal(parts, value) || NearestReal(s, end, value);
}

// An integer token at s followed by whitespace, of at most nine digits (so it
// fits). Returns its end, or nullptr when the full checks must decide.
const char* PlainInt(const char* s, int32_t* value) {
  const bool negative = *s == '-';
  const char* p = s + (*s == '+' || *s == '-');
  const char* digits = p;
  int32_t v = 0;
  for (; IsDigit(*p) && p - digits < 9; ++p) v = v * 10 + (*p - '0');
  if (p == digits || !IsSpaceAt(p)) return nullptr;
  *value = negative ? -v : v;
  return p;
}

// An optional sign and decimal digits: an integer, if only it fitted.
bool IsIntShape(const char* s, size_t len) {
  size_t i = len > 0 && (s[0] == '+' || s[0] == '-');
  if (i == len) return false;
  for (; i < len; ++i)
    if (!IsDigit(s[i])) return false;
  return true;
}

// A real token at s in the buffer that ends in whitespace within the data:
// its end, or nullptr when NextToken and the full checks must decide.
[[gnu::always_inline]] inline const char* PlainRealAt(const char* s, RealParts* parts) {
  const char* tokend = ScanReal<true>(s, buf + sc.end, parts);
  return tokend != nullptr && IsSpaceAt(tokend) ? tokend : nullptr;
}

/* === The wide scan: sixteen bytes at a time, in SSE2 === */

// The common real token, an optional sign and at most 15 digits and one
// point, found, checked and converted with the classes of 16 bytes taken at
// once: no loop over the bytes, and no branch that depends on the digits.
// Whatever else it meets (a longer token, an exponent, a stray byte, a NUL,
// the data's end) it leaves to the byte-wise path above, untouched, which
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

}  // namespace

bool TokIsInt(const char* text, size_t len, int32_t* value) {
  const char* p = text;
  const char* e = text + len;
  bool negative = p != e && *p == '-';
  if (p != e && (*p == '+' || *p == '-')) ++p;
  if (p == e) return false;
  const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
  int64_t v = 0;
  for (; p != e; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    if (v > limit) return false;
  }
  *value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

bool TokIsReal(const char* text, size_t len, double* value) {
  RealParts parts;
  const char* end = text + len;
  return ScanReal<false>(text, end, &parts) == end && ConvertReal(text, end, parts, value);
}

bool TokIsRealSyntax(const char* text, size_t len) {
  RealParts parts;
  const char* end = text + len;
  if (ScanReal<false>(text, end, &parts) != end) return false;
  double v;
  return parts.finite || ConvertReal(text, end, parts, &v);
}

bool TokOpen(const char* path, Failure* failure) {
  TokClose();
  sc = Scanner{};
  buf[0] = '\0';
  errno = 0;
  sc.fp1 = PlatformOpenRead(path);
  if (sc.fp1 != nullptr) return true;
  *failure = FileFailure(path, "cannot open", errno);
  return false;
}

void TokClose() {
  if (sc.fp1 != nullptr) std::fclose(sc.fp1);
  sc.fp1 = nullptr;
}

Tok TokInt(int32_t* value) {
  SkipBlanks();
  if (const char* tokend = PlainInt(buf + sc.pos, value)) {
    TakeToken(tokend);
    return Tok::Ok;
  }
  Tok t = NextToken();
  if (t != Tok::Ok) return t;
  if (TokIsInt(buf + sc.tokstart, sc.toklen, value)) return Tok::Ok;
  const bool digits = IsIntShape(buf + sc.tokstart, sc.toklen);
  if (digits) SetWhyBad("integer out of range", "integers lie within -2147483648..2147483647");
  else SetWhyBad("integer expected", nullptr);
  return Tok::Bad;
}

Tok TokReal(double* value) {
  WideToken wide;
  if (WideReal<true>(buf + sc.pos, &sc.line, &wide)) {
    *value = wide.value;
    sc.pos = static_cast<size_t>(wide.start - buf);
    TakeToken(wide.end);
    return Tok::Ok;
  }
  SkipBlanks();
  RealParts parts;
  const char* s = buf + sc.pos;
  if (const char* tokend = PlainRealAt(s, &parts); tokend != nullptr && ConvertReal(s, tokend, parts, value)) {
    TakeToken(tokend);
    return Tok::Ok;
  }
  Tok t = NextToken();
  if (t != Tok::Ok) return t;
  SetWhyBad("finite real number expected", nullptr);
  return TokIsReal(buf + sc.tokstart, sc.toklen, value) ? Tok::Ok : Tok::Bad;
}

Tok TokReals(int64_t n, double* values, size_t stride) {
  while (n > 0) {
    Run run;  // the tokens that the wide scan takes
    for (WideToken wide; n > 0 && WideReal<true>(run.p, &run.lines, &wide); --n) {
      *values = wide.value;
      values += stride;
      run.Take(wide.start, wide.end);
    }
    EndRun(run);
    if (n == 0) break;
    Tok t = TokReal(values);  // one token for the byte-wise path
    if (t != Tok::Ok) return t;
    values += stride;
    --n;
  }
  return Tok::Ok;
}

Tok TokSkipReal() {
  SkipBlanks();
  RealParts parts;
  if (const char* tokend = PlainRealAt(buf + sc.pos, &parts); tokend != nullptr && parts.finite) {
    TakeToken(tokend);
    return Tok::Ok;
  }
  Tok t = NextToken();
  if (t != Tok::Ok) return t;
  SetWhyBad("finite real number expected", nullptr);
  return TokIsRealSyntax(buf + sc.tokstart, sc.toklen) ? Tok::Ok : Tok::Bad;
}

Tok TokSkipReals(int64_t n) {
  while (n > 0) {
    Run run;  // the tokens that the wide scan or the plain path takes
    for (; n > 0; --n) {
      WideToken wide;
      if (WideReal<false>(run.p, &run.lines, &wide)) {
        run.Take(wide.start, wide.end);
        continue;
      }
      unsigned char c;
      while ((c = kClass.of[static_cast<unsigned char>(*run.p)]) == kBlank || c == kNewline) {
        run.lines += c == kNewline;
        ++run.p;
      }
      RealParts parts;
      const char* tokend = PlainRealAt(run.p, &parts);
      if (tokend == nullptr || !parts.finite) break;
      run.Take(run.p, tokend);
    }
    EndRun(run);
    if (n == 0) break;
    Tok t = TokSkipReal();  // one token for the general path
    if (t != Tok::Ok) return t;
    --n;
  }
  return Tok::Ok;
}

int64_t TokLine() { return sc.tokline; }

void TokFail(Tok result, const char* path, const char* message, Failure* failure) {
  *failure = Failure{};
  failure->path = path;
  failure->line = sc.tokline;
  if (result == Tok::Error) {
    failure->message = "read error";
    failure->syserr = sc.readerr;
    return;
  }
  failure->message = message != nullptr ? message : sc.tokwhy;
  if (message == nullptr) failure->note = sc.toknote;
  FailureSetToken(failure, buf + sc.tokstart, sc.toklen, false);
}
