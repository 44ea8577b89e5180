// Token scanner: reads the open input file through one static 1 MiB buffer
// and hands out one token at a time. A token may be as long as the buffer;
// a longer one is reported as bad. Lines are counted for messages. A real
// token becomes the nearest double, ties to even, on every build: one
// grammar (ScanReal) checks it, one conversion (ConvertReal) computes it, in
// one exact step for the common number and by fast_float (Debian's
// header-only libfast-float-dev) for the rest (input/realtoken.h); the
// common token is taken sixteen bytes at a time (input/widescan.h).
#include "input/tokens.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "input/realtoken.h"
#include "input/widescan.h"
#include "platform/platform.h"

namespace {

using namespace realtoken;
using namespace widescan;

constexpr size_t kBufSize = size_t{1} << 20;
// The byte after the data is a NUL sentinel, so scanning loops need no bound
// check; a NUL inside the file is told apart by its position. The buffer
// lies kWide bytes inside its storage on both sides, so that the wide scan
// may load kWide bytes from up to kWide - 1 before any byte of it and past
// the sentinel (the bytes outside the data are never taken for a token's).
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
