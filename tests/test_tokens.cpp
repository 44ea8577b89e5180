// Token rules and the buffered scanner: which texts are integers and reals,
// what they convert to, and how the scanner copes with layout, buffer
// boundaries and bad bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "input/tokens.h"

namespace {

struct IntCase {
  const char* text;
  bool ok;
  int32_t value;
};

TEST(Tokens, Integers) {
  const IntCase cases[] = {
      {"0", true, 0},          {"+5", true, 5},          {"-5", true, -5},
      {"007", true, 7},        {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
      {"1.0", false, 0},       {"1e3", false, 0},        {"5.", false, 0},
      {"", false, 0},          {"+", false, 0},          {"-", false, 0},
      {"+-1", false, 0},       {"5x", false, 0},         {"0x10", false, 0},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t v = -77;
    EXPECT_EQ(TokIsInt(c.text, std::strlen(c.text), &v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

struct RealCase {
  const char* text;
  bool ok;
  double value;
};

TEST(Tokens, RealsConvertCorrectlyRoundedAndFinite) {
  const RealCase cases[] = {
      {"+.5", true, 0.5},
      {"5.", true, 5.0},
      {"-1E-3", true, -0.001},
      {"42", true, 42.0},
      {"0.1", true, 0.1},
      {"1e-310", true, 1e-310},                                    // subnormal
      {"1e-400", true, 0.0},                                       // underflows to zero
      {"1.7976931348623157e308", true, 1.7976931348623157e308},   // largest double
      {"0.000000000000000000000000000000e999", true, 0.0},        // zero with any exponent
      {"nan", false, 0}, {"inf", false, 0}, {"-inf", false, 0}, {"infinity", false, 0},
      {"0x10", false, 0}, {"1,5", false, 0}, {"1.5x", false, 0}, {"1e999", false, 0},
      {"1.7976931348623159e308", false, 0},  // rounds up to infinity
      {".", false, 0}, {"e5", false, 0}, {"1e", false, 0}, {"1e+", false, 0},
      {"--1", false, 0}, {"+-1", false, 0}, {"", false, 0}, {"1.5.2", false, 0},
      {"1e5.0", false, 0}, {"1 ", false, 0},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.text);
    const size_t len = std::strlen(c.text);
    double v = -77.0;
    EXPECT_EQ(TokIsReal(c.text, len, &v), c.ok);
    EXPECT_EQ(TokIsRealSyntax(c.text, len), c.ok);  // the cheap check agrees
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  double v = 1.0;
  ASSERT_TRUE(TokIsReal("-1e-400", 7, &v));
  EXPECT_TRUE(v == 0.0 && std::signbit(v));
}

// The bits of the double that the C library's strtod makes of a real token:
// glibc's rounds correctly, and shares no code with the scanner's.
uint64_t ReferenceBits(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  EXPECT_EQ(end, text.c_str() + text.size()) << text;
  return std::bit_cast<uint64_t>(v);
}

// Converts every token with TokIsReal and, from a file, with TokReal, and
// checks both bit for bit against strtod.
void ExpectConvertedAsStrtod(const std::vector<std::string>& tokens);

// Token classes on both sides of every limit of the one-step conversion (an
// integer of the significant digits below 2^53, at most 18 of them, leading
// zeros not counted; a decimal exponent within +-22) and the roundings that
// must come out as strtod has them. The token table (tests/tools) holds
// millions more, on every build.
TEST(Tokens, RealsConvertBitForBitAsStrtod) {
  const std::vector<std::string> tokens = {
      // lengths, signs, points
      "0", "7", "-7", "+7", "0.5", "-0.5", "+.5", "5.", "-5.", ".000001", "0.187960", "100.444931",
      "-3.25", "123456789", "1234567890", "12345.6789", "0.123456789012345", "1.23456789012345678",
      "0.1234567890123456789", "12345678901234567890.5",
      // zeros, with and without sign and exponent
      "0.0", "-0", "-0.000", "+0e-99", "-0e99", "000000000000000000000000.0",
      // leading zeros, which count toward neither the 18 digits nor the value
      "007", "-000123.4500", "0.000000000000000001", "0.0000000000000000001", "00000000000000000001",
      "-000000000413.3151955e24", "000000000413.3151955e24", "0000000000000000000.5e22",
      "0000000009007199254740993", "-0.000000000000000000123456789012345678e40",
      // exponents: the exact powers up to 10^22 and one past, in both directions
      "1e22", "1e23", "-1E+22", "1e-22", "1e-23", "1.5e-3", "15e-4", "4.7e+05", "9.5E-7",
      "123456789012345e-22", "123456789012345e-23", "1234567890123456e7", "12345678901234e22",
      "0.001e-20", "0.001e-21", "100e20", "100e21",
      // the limit of the integer of digits: 2^53 - 1, 2^53 and 2^53 + 1 (a tie)
      "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740995",
      "900719925474099.1", "900719925474099.2e1", "-9007199254740993e-16", "999999999999999999",
      "999999999999999999e-22",
      // ties of the multiplication: m * 10 lies halfway between two doubles
      "1801439850948199e1", "1801439850948201e1", "-1801439850948199e1",
      // ties and near-ties beyond the exact conversion
      "9007199254740993e3", "0.30000000000000004", "2.5e-16", "1.0000000000000002220446",
      // largest and smallest, subnormals
      "1.7976931348623157e308", "2.2250738585072014e-308", "2.2250738585072011e-308", "1e-310",
      "4.9406564584124654e-324", "4.9e-324", "-1e-320", "1e300", "9e-300"};
  ExpectConvertedAsStrtod(tokens);
}

// A random token of the shapes the sample files hold and of every other
// shape near them: up to 20 digits, leading zeros, an optional point, sign
// and exponent of one or two digits.
std::string RandomReal(std::mt19937_64& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  std::string t;
  const int sign = pick(4);
  if (sign == 1) t += '-';
  if (sign == 2) t += '+';
  int intdigits = pick(4) == 0 ? pick(21) : pick(4);
  int fracdigits = pick(3) == 0 ? -1 : (pick(4) == 0 ? pick(21) : pick(9));  // -1: no point
  if (intdigits == 0 && fracdigits <= 0) intdigits = 1;
  const int zeros = pick(4) == 0 ? pick(6) : 0;  // leading zeros of the digits
  for (int i = 0; i < intdigits; ++i) t += static_cast<char>('0' + (i < zeros ? 0 : pick(10)));
  if (fracdigits >= 0) {
    t += '.';
    for (int i = 0; i < fracdigits; ++i)
      t += static_cast<char>('0' + (intdigits == 0 && i < zeros ? 0 : pick(10)));
  }
  if (pick(3) == 0) {
    t += pick(2) ? 'e' : 'E';
    const int e = pick(61) - 30;
    t += e < 0 ? "-" : (pick(2) ? "+" : "");
    t += std::to_string(e < 0 ? -e : e);
  }
  return t;
}

// Two million random tokens, seeded, through both conversions.
TEST(Tokens, RandomRealsConvertBitForBitAsStrtod) {
  std::mt19937_64 rng(20261212);
  std::vector<std::string> tokens;
  for (int i = 0; i < 2000000; ++i) tokens.push_back(RandomReal(rng));
  // and integers of digits around 2^53, where the exact conversion stops
  for (int i = 0; i < 200000; ++i) {
    const uint64_t m = (uint64_t{1} << 53) - 100000 + rng() % 200000;
    std::string t = std::to_string(m);
    const size_t point = rng() % (t.size() + 1);
    if (point < t.size()) t.insert(t.begin() + static_cast<ptrdiff_t>(point), '.');
    if (rng() % 2) {
      t += 'e';
      t += std::to_string(static_cast<int>(rng() % 47) - 23);
    }
    tokens.push_back(t);
  }
  ExpectConvertedAsStrtod(tokens);
}

// Writes `text` to a file, opens it and returns the path (kept alive by dir).
std::string OpenText(const TempDir& dir, const std::string& text) {
  std::string path = (dir.path / "f").string();
  WriteFile(path, text);
  Failure f;
  EXPECT_TRUE(TokOpen(path.c_str(), &f));
  return path;
}

void ExpectConvertedAsStrtod(const std::vector<std::string>& tokens) {
  std::string text;
  int failures = 0;
  for (const std::string& t : tokens) {
    double v = -77.0;
    ASSERT_TRUE(TokIsReal(t.data(), t.size(), &v)) << t;
    if (std::bit_cast<uint64_t>(v) != ReferenceBits(t) && ++failures <= 10)
      ADD_FAILURE() << "TokIsReal(" << t << ") gives " << v;
    text += t;
    text += '\n';
  }
  TempDir dir;
  OpenText(dir, text);
  for (const std::string& t : tokens) {
    double v = -77.0;
    ASSERT_EQ(TokReal(&v), Tok::Ok) << t;
    if (std::bit_cast<uint64_t>(v) != ReferenceBits(t) && ++failures <= 10)
      ADD_FAILURE() << "TokReal reads " << t << " as " << v;
  }
  EXPECT_EQ(TokSkipReal(), Tok::End);
  TokClose();
  EXPECT_EQ(failures, 0);
}

TEST(Scanner, AnyWhitespaceSeparatesAndLinesAreCounted) {
  TempDir dir;
  OpenText(dir, "  1\t2\r\n\v3\f\n\n  -4.5e1\r\n5");
  int32_t i = 0;
  double r = 0;
  ASSERT_EQ(TokInt(&i), Tok::Ok);
  EXPECT_EQ(i, 1);
  ASSERT_EQ(TokInt(&i), Tok::Ok);
  EXPECT_EQ(TokLine(), 1);
  ASSERT_EQ(TokSkipReal(), Tok::Ok);
  EXPECT_EQ(TokLine(), 2);
  ASSERT_EQ(TokReal(&r), Tok::Ok);
  EXPECT_EQ(r, -45.0);
  EXPECT_EQ(TokLine(), 4);
  ASSERT_EQ(TokInt(&i), Tok::Ok);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(TokInt(&i), Tok::End);
  TokClose();
}

TEST(Scanner, TokensAcrossBufferRefillsStayWhole) {
  // About 3 MiB of numbers of varying length: many tokens straddle the
  // 1 MiB buffer's end and must still be read whole and in order.
  auto value = [](int n) { return static_cast<int32_t>(int64_t{n} * 7919 % 1000003); };
  std::string text;
  for (int n = 0; n < 400000; ++n) {
    text += std::to_string(value(n));
    text += n % 3 ? ' ' : '\n';
  }
  TempDir dir;
  OpenText(dir, text);
  int32_t v = 0;
  for (int n = 0; n < 400000; ++n) {
    ASSERT_EQ(TokInt(&v), Tok::Ok) << "token " << n;
    ASSERT_EQ(v, value(n)) << "token " << n;
  }
  EXPECT_EQ(TokInt(&v), Tok::End);
  TokClose();
}

// The scanner checks most tokens in place and leaves the rest, among them a
// token cut by the buffer's end, to its general path. Each token here is put
// across the end of the first 1 MiB read at every split point; both paths
// must give the same result, value, line and text.
struct StraddleCase {
  const char* text;
  char reader;  // 'i' TokInt, 'r' TokReal, 's' TokSkipReal, 'b' TokSkipReals(1)
  Tok result;
  double value;  // for Tok::Ok from TokInt or TokReal
};

TEST(Scanner, TokenAcrossTheBufferEndAtEverySplit) {
  const StraddleCase cases[] = {
      {"123456", 'i', Tok::Ok, 123456},     {"-2147483648", 'i', Tok::Ok, INT32_MIN},
      {"2147483648", 'i', Tok::Bad, 0},     {"12.5", 'i', Tok::Bad, 0},
      {"-12.500", 'r', Tok::Ok, -12.5},     {"+.5e-3", 'r', Tok::Ok, 0.0005},
      {"1e-400", 'r', Tok::Ok, 0.0},        {"12.3x", 'r', Tok::Bad, 0},
      {"1.5e300", 's', Tok::Ok, 0},         {"1e999", 's', Tok::Bad, 0},
      {"5.", 's', Tok::Ok, 0},              {".", 's', Tok::Bad, 0},
      {"-12.500", 'b', Tok::Ok, 0},         {"1.5e300", 'b', Tok::Ok, 0},
      {"12.3x", 'b', Tok::Bad, 0},          {"1e999", 'b', Tok::Bad, 0},
  };
  constexpr size_t kBuf = size_t{1} << 20;
  std::string padding(kBuf, ' ');
  for (size_t i = 99; i < kBuf; i += 100) padding[i] = '\n';  // a line feed every 100 bytes
  TempDir dir;
  for (const StraddleCase& c : cases) {
    const size_t len = std::strlen(c.text);
    for (size_t split = 0; split <= len + 1; ++split) {  // bytes of the token in the first read
      SCOPED_TRACE(std::string(c.text) + " split " + std::to_string(split));
      // A first token, so that the one under test is reached within the data.
      std::string text = "0";
      text.append(padding, split + 1);
      text.append(c.text).append("\n7");
      std::string path = OpenText(dir, text);
      const int line = 1 + static_cast<int>(std::count(padding.begin() + static_cast<long>(split) + 1,
                                                       padding.end(), '\n'));
      int32_t i = 0;
      double r = 0;
      ASSERT_EQ(TokInt(&i), Tok::Ok);
      Tok t = c.reader == 'i'   ? TokInt(&i)
              : c.reader == 'r' ? TokReal(&r)
              : c.reader == 's' ? TokSkipReal()
                                : TokSkipReals(1);
      ASSERT_EQ(t, c.result);
      EXPECT_EQ(TokLine(), line);
      if (t == Tok::Ok && c.reader == 'i') {
        EXPECT_EQ(i, c.value);
      }
      if (t == Tok::Ok && c.reader == 'r') {
        EXPECT_EQ(r, c.value);
      }
      if (t == Tok::Bad) {
        Failure f;
        TokFail(t, path.c_str(), nullptr, &f);
        EXPECT_STREQ(f.token, c.text);
        EXPECT_EQ(f.line, line);
        TokClose();
        continue;
      }
      ASSERT_EQ(TokInt(&i), Tok::Ok);
      EXPECT_EQ(i, 7);
      EXPECT_EQ(TokLine(), line + 1);
      EXPECT_EQ(TokInt(&i), Tok::End);
      TokClose();
    }
  }
}

// The scanner takes most real tokens sixteen bytes at a time and leaves
// every other to its byte-wise path. Seeded texts of plain tokens around the
// wide scan's limits (up to 17 bytes, signs, points, leading zeros), others
// beside them (exponents, stray bytes, NULs, bytes from 128 up) and runs of
// every kind of whitespace, read by TokReals in batches of random sizes, by
// TokReal and TokSkipReals, against the tokens split here and read one by
// one with TokIsReal: the same values bit for bit, the same lines, and the
// same bad tokens, lines and texts.
std::string RandomLayoutToken(std::mt19937_64& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  std::string t;
  if (pick(5) == 0) t += pick(2) ? '-' : '+';
  const int len = 1 + pick(17);
  const int point = pick(3) == 0 ? -1 : pick(len + 1);
  for (int i = 0; i < len; ++i) {
    if (i == point) t += '.';
    t += static_cast<char>('0' + pick(10));
  }
  if (pick(20) == 0) {
    t += 'e';
    t += std::to_string(pick(40) - 20);
  }
  if (pick(150) == 0) {  // one byte that no plain token holds, anywhere in it
    const char odd[] = {'x', '.', '-', '+', 'e', ',', '\0', '\x80', '\xb9', '\x7f'};
    t.insert(static_cast<size_t>(pick(static_cast<int>(t.size()) + 1)), 1, odd[pick(sizeof odd)]);
  }
  return t;
}

std::string RandomBlanks(std::mt19937_64& rng) {
  const char blanks[] = {' ', '\t', '\n', '\r', '\v', '\f'};
  const size_t n = rng() % 8 == 0 ? 1 + rng() % 40 : 1 + rng() % 2;
  std::string b;
  for (size_t i = 0; i < n; ++i) b += rng() % 3 == 0 ? blanks[rng() % 6] : ' ';
  return b;
}

TEST(Scanner, WideAndBytewiseReadsAgreeOnEveryLayout) {
  std::mt19937_64 rng(20261213);
  TempDir dir;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string text = RandomBlanks(rng);
    std::vector<std::string> tokens;
    std::vector<int64_t> lines;
    int64_t line = 1 + std::count(text.begin(), text.end(), '\n');
    for (int i = 0; i < 4000; ++i) {
      tokens.push_back(RandomLayoutToken(rng));
      lines.push_back(line);
      const std::string blanks = RandomBlanks(rng);
      line += std::count(blanks.begin(), blanks.end(), '\n');
      text += tokens.back() + blanks;
    }
    const char reader = "brs"[round % 3];  // TokReals in batches, TokReal, TokSkipReals
    const std::string path = OpenText(dir, text);
    size_t i = 0;
    while (i < tokens.size()) {
      const size_t n = reader == 'r' ? 1 : std::min<size_t>(1 + rng() % 50, tokens.size() - i);
      std::vector<double> values(2 * n, -77.0);
      const Tok t = reader == 's' ? TokSkipReals(static_cast<int64_t>(n))
                                  : TokReals(static_cast<int64_t>(n), values.data(), 2);
      // the tokens up to the first bad one, or all n
      size_t good = 0;
      double want = 0.0;
      while (good < n && TokIsReal(tokens[i + good].data(), tokens[i + good].size(), &want)) {
        if (reader != 's') {
          ASSERT_EQ(std::bit_cast<uint64_t>(values[2 * good]), std::bit_cast<uint64_t>(want)) << tokens[i + good];
          ASSERT_EQ(values[2 * good + 1], -77.0);
        }
        ++good;
      }
      if (good == n) {
        ASSERT_EQ(t, Tok::Ok) << tokens[i + n - 1];
        EXPECT_EQ(TokLine(), lines[i + n - 1]) << tokens[i + n - 1];
        i += n;
        continue;
      }
      ASSERT_EQ(t, Tok::Bad) << tokens[i + good];
      Failure f;
      TokFail(t, path.c_str(), nullptr, &f);
      Failure want_f;
      FailureSetToken(&want_f, tokens[i + good].data(), tokens[i + good].size(), false);
      EXPECT_STREQ(f.token, want_f.token);
      EXPECT_EQ(f.line, lines[i + good]);
      EXPECT_STREQ(f.message, "finite real number expected");
      i += good + 1;  // the bad token is read: the scan goes on after it
    }
    TokClose();
  }
}

TEST(Scanner, BadBytesAreReportedPrintably) {
  TempDir dir;
  std::string path = OpenText(dir, std::string("1\n2\n3\x01\0x 4", 10));
  int32_t v = 0;
  ASSERT_EQ(TokInt(&v), Tok::Ok);
  ASSERT_EQ(TokInt(&v), Tok::Ok);
  Tok t = TokInt(&v);
  ASSERT_EQ(t, Tok::Bad);
  Failure f;
  TokFail(t, path.c_str(), nullptr, &f);
  EXPECT_EQ(f.line, 3);
  EXPECT_STREQ(f.token, "3\\x01\\x00x");
  EXPECT_STREQ(f.message, "integer expected");
  TokClose();
}

TEST(Scanner, OverlongTokenIsBadNotCut) {
  TempDir dir;
  OpenText(dir, "1 " + std::string((1 << 20) + 10, '7') + " 2");
  int32_t v = 0;
  ASSERT_EQ(TokInt(&v), Tok::Ok);
  EXPECT_EQ(TokSkipReal(), Tok::Bad);
  TokClose();
}

TEST(Scanner, MissingFileFailsWithErrno) {
  Failure f;
  EXPECT_FALSE(TokOpen("/nonexistent-folder/Init.d", &f));
  EXPECT_STREQ(f.path, "/nonexistent-folder/Init.d");
  EXPECT_NE(f.syserr, 0);
}

}  // namespace
