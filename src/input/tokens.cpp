// Token scanner: reads the open input file through one static 1 MiB buffer
// and hands out one token at a time. A token may be as long as the buffer;
// a longer one is reported as bad. Lines are counted for messages.
#include "input/tokens.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/pow10.h"
#include "platform/platform.h"

// The exact conversion below needs each double operation rounded once, to a
// double: SSE2 arithmetic on x86 (-msse2 -mfpmath=sse in 32-bit builds), not
// x87 registers, whose wider intermediates would round twice.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be evaluated in double");

namespace {

constexpr size_t kBufSize = size_t{1} << 20;
// The byte after the data is a NUL sentinel, so scanning loops need no bound
// check; a NUL inside the file is told apart by its position.
char buf[kBufSize + 1];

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
// token at the data's end, a NUL, a stray byte, a huge magnitude) goes to
// NextToken and the full checks, which decide it exactly as before.

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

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

// The parts of a real token whose syntax is checked, for its conversion: an
// optional sign, `intcount` digits from `digits`, and when `fraccount` > 0 a
// point and that many digits after them, times 10^exponent.
struct RealParts {
  const char* digits;
  ptrdiff_t intcount, fraccount;
  int exponent;
  bool negative;
  uint32_t sum;  // the digits as one integer, when there are at most nine
};

// Appends the digit at p to a sum of digits (which wraps beyond nine).
[[gnu::always_inline]] inline uint32_t AddDigit(uint32_t sum, const char* p) {
  return sum * 10 + static_cast<uint32_t>(*p - '0');
}

// A real token at s followed by whitespace, with at most 200 integer digits
// and at most two exponent digits: its magnitude stays below 1e300, so it is
// finite. Returns its end and fills `parts`, or returns nullptr when the full
// checks must decide.
[[gnu::always_inline]] inline const char* PlainReal(const char* s, RealParts* parts) {
  const bool negative = *s == '-';
  const char* p = s + (*s == '+' || *s == '-');
  const char* intstart = p;
  uint32_t sum = 0;
  for (; IsDigit(*p); ++p) sum = AddDigit(sum, p);
  const ptrdiff_t intdigits = p - intstart;
  ptrdiff_t fracdigits = 0;
  if (*p == '.') {
    const char* fracstart = ++p;
    for (; IsDigit(*p); ++p) sum = AddDigit(sum, p);
    fracdigits = p - fracstart;
  }
  if (intdigits + fracdigits == 0 || intdigits > 200) return nullptr;
  int exponent = 0;
  if ((*p | 0x20) == 'e') {
    const bool negexp = p[1] == '-';
    p += 1 + (p[1] == '+' || p[1] == '-');
    const char* expdigits = p;
    while (IsDigit(*p)) ++p;
    if (p == expdigits || p - expdigits > 2) return nullptr;
    for (const char* d = expdigits; d != p; ++d) exponent = exponent * 10 + (*d - '0');
    if (negexp) exponent = -exponent;
  }
  *parts = RealParts{intstart, intdigits, fracdigits, exponent, negative, sum};
  return IsSpaceAt(p) ? p : nullptr;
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

// The shape of a real token: sign, digits, optional point, optional exponent.
// magnitude: decimal exponent of the leading nonzero digit; zero: no such digit.
bool RealShape(const char* s, size_t len, int* magnitude, bool* zero, RealParts* parts) {
  const char* p = s;
  const char* e = s + len;
  parts->negative = p != e && *p == '-';
  if (p != e && (*p == '+' || *p == '-')) ++p;
  parts->digits = p;
  int digits = 0, intdigits = 0, firstnonzero = -1;
  uint32_t sum = 0;
  for (; p != e && *p >= '0' && *p <= '9'; ++p, ++digits) {
    if (firstnonzero < 0 && *p != '0') firstnonzero = digits;
    sum = AddDigit(sum, p);
  }
  intdigits = digits;
  if (p != e && *p == '.')
    for (++p; p != e && *p >= '0' && *p <= '9'; ++p, ++digits) {
      if (firstnonzero < 0 && *p != '0') firstnonzero = digits;
      sum = AddDigit(sum, p);
    }
  if (digits == 0) return false;
  int exponent = 0;
  if (p != e && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = p != e && *p == '-';
    if (p != e && (*p == '+' || *p == '-')) ++p;
    if (p == e) return false;
    for (; p != e && *p >= '0' && *p <= '9'; ++p)
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');  // saturates: only the scale matters
    if (negative) exponent = -exponent;
  }
  if (p != e) return false;
  *zero = firstnonzero < 0;
  *magnitude = intdigits - 1 - firstnonzero + exponent;
  parts->intcount = intdigits;
  parts->fraccount = digits - intdigits;
  parts->exponent = exponent;
  parts->sum = sum;
  return true;
}

// The digits of a token read as one integer, the point left out, when there
// are at most 18: up to nine as the shape check summed them, more in two
// 32-bit sums of at most nine digits each (cheap in 32-bit code too), joined
// by one step in double. Returns 2^53 or more when the value may not be
// exact: every integer below 2^53 is an exact double, and a step that rounds
// gives 2^53 or more, as rounding keeps order.
constexpr double kTwoPow53 = 9007199254740992.0;

double DigitsValue(const RealParts& parts) {
  const ptrdiff_t n = parts.intcount + parts.fraccount;
  if (n <= 9) return static_cast<double>(static_cast<int32_t>(parts.sum));
  if (n > 18) return kTwoPow53;
  auto digit = [&](ptrdiff_t i) {  // the point, if any, follows digit intcount - 1
    return static_cast<uint32_t>(parts.digits[i + (i >= parts.intcount)] - '0');
  };
  constexpr ptrdiff_t high = 9;
  uint32_t v = 0;
  for (ptrdiff_t i = 0; i < high; ++i) v = v * 10 + digit(i);
  const double value = static_cast<double>(static_cast<int32_t>(v));
  uint32_t low = 0;
  for (ptrdiff_t i = high; i < n; ++i) low = low * 10 + digit(i);
  return value * kExactPow10[n - high] + static_cast<double>(static_cast<int32_t>(low));
}

// The value of a checked real token when its digits, read as an integer
// (point left out), lie below 2^53 and its decimal exponent within +-22:
// both factors are exact doubles, so the one correctly rounded
// multiplication or division is the correctly rounded value of the token,
// which from_chars gives as well. Returns false for every other token.
bool ExactReal(const RealParts& parts, double* value) {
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
  int magnitude = 0;
  bool zero = false;
  RealParts parts;
  if (!RealShape(text, len, &magnitude, &zero, &parts)) return false;
  if (ExactReal(parts, value)) return true;
  const char* p = text[0] == '+' ? text + 1 : text;  // from_chars refuses '+'
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(p, text + len, v);
  if (ec == std::errc::result_out_of_range && !zero && magnitude < 0)
    v = text[0] == '-' ? -0.0 : 0.0;  // below the smallest subnormal: rounds to zero
  else if (ec != std::errc() || ptr != text + len || !std::isfinite(v))
    return false;
  *value = v;
  return true;
}

bool TokIsRealSyntax(const char* text, size_t len) {
  int magnitude = 0;
  bool zero = false;
  RealParts parts;
  if (!RealShape(text, len, &magnitude, &zero, &parts)) return false;
  if (zero || magnitude < 308) return true;  // below 1e308: always finite
  double v;
  return TokIsReal(text, len, &v);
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
  SkipBlanks();
  RealParts parts;
  if (const char* tokend = PlainReal(buf + sc.pos, &parts)) {
    if (ExactReal(parts, value)) {
      TakeToken(tokend);
      return Tok::Ok;
    }
    const char* from = buf + sc.pos + (buf[sc.pos] == '+');  // from_chars refuses '+'
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(from, tokend, v);
    if (ec == std::errc() && ptr == tokend) {  // else an underflow: the full check decides
      *value = v;
      TakeToken(tokend);
      return Tok::Ok;
    }
  }
  Tok t = NextToken();
  if (t != Tok::Ok) return t;
  SetWhyBad("finite real number expected", nullptr);
  return TokIsReal(buf + sc.tokstart, sc.toklen, value) ? Tok::Ok : Tok::Bad;
}

Tok TokSkipReal() {
  SkipBlanks();
  RealParts parts;
  if (const char* tokend = PlainReal(buf + sc.pos, &parts)) {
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
    // The run of plain tokens, with the scan position and line count held
    // locally; the latest token is recorded once, where the run stops.
    const char* p = buf + sc.pos;
    const char* last = nullptr;
    int64_t lines = sc.line;
    for (; n > 0; --n) {
      unsigned char c;
      while ((c = kClass.of[static_cast<unsigned char>(*p)]) == kBlank || c == kNewline) {
        lines += c == kNewline;
        ++p;
      }
      RealParts parts;
      const char* tokend = PlainReal(p, &parts);
      if (tokend == nullptr) break;
      last = p;
      p = tokend;
    }
    sc.pos = static_cast<size_t>(p - buf);
    sc.line = lines;
    if (last != nullptr) {  // a plain token holds no line feed: it is on `lines`
      sc.tokstart = static_cast<size_t>(last - buf);
      sc.toklen = sc.pos - sc.tokstart;
      sc.tokline = lines;
    }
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
