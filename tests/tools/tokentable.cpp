// tokentable: the token table, real tokens made to be hard to convert, with
// the bits of their correctly rounded doubles, read through the scanner of
// every build.
//
// Usage: tokentable make DIR [COUNT [SEED]]   (64-bit Linux with glibc)
//        tokentable check DIR
// make writes DIR/tokens.txt, one token a line, and DIR/tokens.bits, the
// bits of each token's double as 8 bytes, least significant first; the bits
// come from glibc's strtod, which rounds correctly on every processor, not
// from the scanner.
// COUNT tokens (default 5,000,000; about 23 bytes a token and 8 a value),
// the same bytes for the same COUNT and SEED. check reads tokens.txt with
// TokReal (the scanner of this build: x86-64, 32-bit x86, ARM64, Windows)
// and compares every value with tokens.bits; it prints the count and the
// first mismatches, and exits with 1 if any value differs. Exit status 2: a
// file could not be made or read.
//
// The classes of the table, about one token in six each (one in twelve for
// the last two): up to 20 digits of no class; leading zeros before up to 19
// significant digits; the common number m x 10^e (m below 2^53, e within
// 1 .. 22) at an exact tie between two doubles or within 2^-12 of a unit in
// the last place of one, where rounding twice goes wrong; exact ties of
// larger integers, and their neighbours one unit away in the last digit;
// the decimal of the midpoint between two doubles cut to 16 to 20 digits;
// integers near 2^53 and 2^54; subnormals and signed zeros. Each is written
// with a sign, often leading zeros, the point anywhere and an exponent
// within -30 .. 30 where its value allows (a subnormal keeps the one it
// needs).
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/failure.h"
#include "input/tokens.h"

namespace {

constexpr long kDefaultCount = 5000000;
constexpr int kShownMismatches = 10;

// The value digits x 10^scale.
struct Decimal {
  std::string digits;
  int scale;
};

/* === Making the table (64-bit glibc) === */
#if defined(__GLIBC__) && defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 u128;

// Bits of x, 0 for 0.
int BitLength(u128 x) {
  int n = 0;
  for (; x != 0; x >>= 1) ++n;
  return n;
}

// The inverse of the odd `a` modulo 2^64, by Newton's iteration (each step
// doubles the correct low bits; a is its own inverse modulo 8).
uint64_t InverseOfOdd(uint64_t a) {
  uint64_t x = a;
  for (int i = 0; i < 5; ++i) x *= 2 - a * x;
  return x;
}

uint64_t state = 1;

// splitmix64: small, portable, and the same sequence everywhere.
uint64_t Next() {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A whole number in 0 .. n - 1.
int Pick(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
// A whole number in lo .. hi.
int Between(int lo, int hi) { return lo + Pick(hi - lo + 1); }

std::string RandomDigits(int n) {
  std::string d;
  d += static_cast<char>('1' + Pick(9));
  while (static_cast<int>(d.size()) < n) d += static_cast<char>('0' + Pick(10));
  return d;
}

// digits + delta (-1, 0 or +1) in its last place; never below 1.
std::string AddUnit(std::string d, int delta) {
  if (delta > 0) {
    size_t i = d.size();
    while (i > 0 && d[i - 1] == '9') d[--i] = '0';
    if (i == 0) d.insert(d.begin(), '1');
    else ++d[i - 1];
  } else if (delta < 0 && d != "1") {
    size_t i = d.size();
    while (d[i - 1] == '0') d[--i] = '9';
    --d[i - 1];
    if (d[0] == '0' && d.size() > 1) d.erase(0, 1);
  }
  return d;
}

// The exact value of the long double x (> 0) as significant digits cut to
// n, and its scale.
Decimal CutDigits(long double x, int n) {
  char text[64];
  std::snprintf(text, sizeof text, "%.40Le", x);  // rounds at the 41st digit: far below the cut
  std::string d;
  d += text[0];
  d.append(text + 2, static_cast<size_t>(n - 1));
  const int exp10 = std::atoi(std::strchr(text, 'e') + 1);
  return Decimal{d, exp10 - (n - 1)};
}

// A random double of decimal exponent within about -30 .. 30.
double RandomDouble() {
  const double fraction = 1.0 + static_cast<double>(Next() >> 12) * 0x1p-52;
  return std::ldexp(fraction, Between(-100, 100));
}

// Up to 20 significant digits, anywhere in -30 .. 30.
Decimal Plain() {
  return Decimal{RandomDigits(Between(1, 20)), Between(-30, 30) - Between(0, 20)};
}

// m x 10^e with m of up to 19 digits (below 2^53 up to 15) and e within
// 0 .. 22 (or any scale), after zeros that make 19 to 25 digits in all.
Decimal LeadingZeros() {
  const int n = Between(1, 19);
  const std::string zeros(static_cast<size_t>(19 - n + Between(0, 6)), '0');
  const int scale = Pick(2) ? Between(0, 22) : Between(-30, 30);
  return Decimal{zeros + RandomDigits(n), scale};
}

// An integer within 5,000 of 2^53 or 2^54, at any scale.
Decimal NearTwoPow53() {
  const uint64_t base = uint64_t{1} << (53 + Pick(2));
  const uint64_t m = base - 5000 + static_cast<uint64_t>(Pick(10001));
  return Decimal{std::to_string(m), Between(-30, 30)};
}

// An exact tie between two doubles, or one unit away in its last digit:
// odd x 2^q with odd in [2^53, 2^54) lies halfway between two neighbours
// 2^(q+1) apart. q in -4 .. 10 gives at most 20 digits; written as
// j x 10^e (odd = 5^e x j', q >= e) the exponent carries up to 23 of them.
Decimal Tie() {
  const uint64_t low = uint64_t{1} << 53;
  Decimal t{"", 0};
  if (Pick(2)) {
    const int q = Between(-4, 10);
    uint64_t odd = (low + (Next() % low)) | 1;
    if (q >= 0) {
      t.digits = std::to_string(odd << q);  // below 2^64
    } else {
      for (int i = 0; i < -q; ++i) odd *= 5;  // odd / 2^-q = odd x 5^-q / 10^-q
      t.digits = std::to_string(odd);
      t.scale = q;
    }
  } else {
    const int e = Between(1, 23);
    uint64_t five = 1;
    for (int i = 0; i < e; ++i) five *= 5;
    const uint64_t lo = (low + five - 1) / five, span = (2 * low - 1) / five - lo + 1;
    const uint64_t j = (lo + Next() % span) | 1;  // odd' with 5^e x odd' in [2^53, 2^54)
    if (j * five >= 2 * low) return Tie();          // rounded past the top by "| 1"
    const int shift = Between(0, 3);              // q = e + shift
    t.digits = std::to_string(j << shift);
    t.scale = e;
  }
  t.digits = AddUnit(t.digits, Between(-1, 1));
  return t;
}

// The midpoint of a double and the next one up, exact in a long double
// (54 significant bits), cut to 16 .. 20 digits and moved by at most one
// unit in its last digit.
Decimal Midpoint() {
  const double d = RandomDouble();
  const long double mid = (static_cast<long double>(d) + std::nextafter(d, INFINITY)) / 2;
  Decimal m = CutDigits(mid, Between(16, 20));
  m.digits = AddUnit(m.digits, Between(-1, 1));
  return m;
}

// A subnormal, or the midpoint of two, with 1 .. 20 digits.
Decimal Subnormal() {
  const uint64_t bits = 1 + Next() % ((uint64_t{1} << 52) - 1);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  long double x = d;
  if (Pick(2)) x = (x + std::nextafter(d, INFINITY)) / 2;
  Decimal s = CutDigits(x, Between(1, 20));
  s.digits = AddUnit(s.digits, Between(-1, 1));
  return s;
}

// The common number m x 10^e (m below 2^53, e within 1 .. 22, so that the
// scanner may convert it in one multiplication) where m x 5^e lies at an
// exact tie between two doubles or within 2^-12 of a unit in the last
// place of one: rounded to a 64-bit significand first, as x87 registers do,
// such a value rounds a second time, from the tie, to the wrong side half
// the time. m solves m x 5^e = 2^s + delta modulo 2^(s + 1), where the bit
// 2^s is worth half a unit in the last place of the product.
Decimal CommonNearTie() {
  const int e = Between(1, 22);
  u128 five = 1;
  for (int i = 0; i < e; ++i) five *= 5;
  const uint64_t inverse = InverseOfOdd(static_cast<uint64_t>(five));
  for (;;) {
    const uint64_t m0 = (Next() >> 11) >> Pick(30);
    const int bits = BitLength(m0 * five);
    if (bits <= 54) continue;  // exact in a double
    const int s = bits - 54;
    const uint64_t mask = (uint64_t{2} << s) - 1;  // s + 1 <= 52 bits
    const int64_t spread = s >= 12 ? int64_t{1} << (s - 12) : 0;
    const int64_t delta = Pick(4) == 0 ? 0 : static_cast<int64_t>(Next() % static_cast<uint64_t>(2 * spread + 1)) - spread;
    const uint64_t want = (uint64_t{1} << s) + static_cast<uint64_t>(delta);
    const uint64_t have = static_cast<uint64_t>(m0 * five) & mask;
    const uint64_t m = m0 + (((want - have) * inverse) & mask);
    if (m >= (uint64_t{1} << 53) || BitLength(m * five) != bits) continue;
    std::string zeros(static_cast<size_t>(Pick(2) ? Between(1, 8) : 0), '0');
    return Decimal{zeros + std::to_string(m), e};
  }
}

Decimal Zero() { return Decimal{"0", Between(-30, 30)}; }

Decimal OfClass() {
  switch (Pick(12)) {
    case 0: case 1: return Plain();
    case 2: case 3: return LeadingZeros();
    case 4: return NearTwoPow53();
    case 5: case 6: return Tie();
    case 7: case 8: return Midpoint();
    case 9: return Pick(4) ? Subnormal() : Zero();
    case 10: case 11: return CommonNearTie();
  }
  return Plain();
}

// Writes `v` as a token: a sign, sometimes leading zeros, the point at any
// place and an exponent within -30 .. 30 that keeps the value (zeros after
// the digits or after the point make up the rest), or none; a subnormal
// keeps the exponent it needs.
std::string Render(const Decimal& v) {
  std::string t;
  const int sign = Pick(4);
  if (sign == 1) t += '-';
  if (sign == 2) t += '+';
  std::string s = std::string(static_cast<size_t>(Pick(3) == 0 ? Between(1, 12) : 0), '0') + v.digits;
  const int len = static_cast<int>(s.size());
  // s with `point` digits before the point, times 10^exponent, is the value
  int exponent = v.scale + len - Between(0, len);
  constexpr int kMostZeros = 12;
  if (Pick(3) == 0 && std::abs(exponent) <= kMostZeros) exponent = 0;
  if (exponent > 30 && exponent - 30 <= kMostZeros) exponent = 30;
  if (exponent < -30 && -30 - exponent <= kMostZeros) exponent = -30;
  int point = v.scale + len - exponent;
  if (point > len) s.append(static_cast<size_t>(point - len), '0');
  if (point < 0) s.insert(0, static_cast<size_t>(-point), '0'), point = 0;
  t.append(s, 0, static_cast<size_t>(point));
  if (point < static_cast<int>(s.size()) || Pick(4) == 0) t += '.';
  t.append(s, static_cast<size_t>(point));
  if (exponent != 0 || Pick(8) == 0) {
    t += Pick(2) ? 'e' : 'E';
    if (exponent < 0) t += '-';
    else if (Pick(2)) t += '+';
    t += std::to_string(std::abs(exponent));
  }
  return t;
}

int Make(const std::string& dir, long count) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string textpath = dir + "/tokens.txt", bitspath = dir + "/tokens.bits";
  FILE* text = std::fopen(textpath.c_str(), "w");
  FILE* bits = std::fopen(bitspath.c_str(), "wb");
  if (text == nullptr || bits == nullptr) {
    std::fprintf(stderr, "tokentable: cannot create %s: %s\n",
                 text == nullptr ? textpath.c_str() : bitspath.c_str(), std::strerror(errno));
    return 2;
  }
  for (long i = 0; i < count;) {
    const std::string t = Render(OfClass());
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) {
      std::fprintf(stderr, "tokentable: '%s' is no finite real\n", t.c_str());
      return 2;
    }
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    unsigned char le[8];
    for (int k = 0; k < 8; ++k) le[k] = static_cast<unsigned char>(b >> (8 * k));
    std::fprintf(text, "%s\n", t.c_str());
    std::fwrite(le, 1, sizeof le, bits);
    ++i;
  }
  if (std::fclose(text) != 0 || std::fclose(bits) != 0) {
    std::fprintf(stderr, "tokentable: cannot write into %s\n", dir.c_str());
    return 2;
  }
  std::printf("tokentable: %ld tokens in %s\n", count, textpath.c_str());
  return 0;
}
#endif

/* === Checking a build's scanner === */

int Check(const std::string& dir) {
  const std::string textpath = dir + "/tokens.txt", bitspath = dir + "/tokens.bits";
  Failure failure;
  FILE* bits = std::fopen(bitspath.c_str(), "rb");
  FILE* lines = std::fopen(textpath.c_str(), "rb");  // the tokens' text, for the report
  if (bits == nullptr || lines == nullptr || !TokOpen(textpath.c_str(), &failure)) {
    std::fprintf(stderr, "tokentable: cannot open the table in %s (tokentable make %s)\n",
                 dir.c_str(), dir.c_str());
    return 2;
  }
  long count = 0, mismatches = 0;
  unsigned char le[8];
  char line[4096];
  while (std::fread(le, 1, sizeof le, bits) == sizeof le) {
    uint64_t expected = 0;
    for (int k = 7; k >= 0; --k) expected = expected << 8 | le[k];
    double v = 0.0;
    const Tok t = TokReal(&v);
    if (std::fgets(line, sizeof line, lines) == nullptr) line[0] = '\0';
    line[std::strcspn(line, "\n")] = '\0';
    ++count;
    uint64_t got;
    std::memcpy(&got, &v, sizeof got);
    if (t == Tok::Ok && got == expected) continue;
    if (++mismatches <= kShownMismatches)
      std::printf("  %s: %s %016" PRIx64 ", expected %016" PRIx64 "\n", line,
                  t == Tok::Ok ? "read as" : "not read;", got, expected);
  }
  TokClose();
  std::fclose(lines);
  std::fclose(bits);
  std::printf("tokentable: %ld tokens, %ld read differently from their correctly rounded value\n",
              count, mismatches);
  return mismatches == 0 && count > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "check" && argc == 3) return Check(argv[2]);
  if (mode == "make" && argc <= 5) {
#if defined(__GLIBC__) && defined(__SIZEOF_INT128__)
    state = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
    return Make(argv[2], argc > 3 ? std::atol(argv[3]) : kDefaultCount);
#else
    std::fprintf(stderr, "tokentable: make runs on 64-bit Linux with glibc, whose strtod rounds correctly\n");
    return 2;
#endif
  }
  std::fprintf(stderr, "usage: tokentable make DIR [COUNT [SEED]] | tokentable check DIR\n");
  return 2;
}
