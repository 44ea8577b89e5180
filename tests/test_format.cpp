// Plot file fields: "%e" with three exponent digits and "%2ld"; the powers
// of ten that number conversions share; the failure line.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/failure.h"
#include "common/pow10.h"
#include "histogram/plotformat.h"

namespace {

std::string E(double v) {
  char out[kFormatEMax + 1];
  int n = FormatE(v, out);
  EXPECT_EQ(n, static_cast<int>(std::string(out).size()));
  return out;
}

TEST(Format, ExponentHasThreeDigitsAndZeroNoSign) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {130.50976442, "1.305098e+002"}, {0.08, "8.000000e-002"},   {0.0, "0.000000e+000"},
      {-0.0, "0.000000e+000"},         {1.0, "1.000000e+000"},    {-2.5, "-2.500000e+000"},
      {1e100, "1.000000e+100"},        {DBL_MAX, "1.797693e+308"}, {-DBL_MAX, "-1.797693e+308"},
      {4.9406564584124654e-324, "4.940656e-324"}, {9.9999995e-5, "9.999999e-005"},
      {9.99999951e-5, "1.000000e-004"},  // rounding carries into the exponent
      {1e20, "1.000000e+020"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(E(c.value), c.text);
  }
}

TEST(Format, IntegersRightAlignedInWidth) {
  const struct {
    int32_t value;
    int width;
    const char* text;
  } cases[] = {{1, 2, " 1"}, {12, 2, "12"}, {36, 2, "36"}, {102, 0, "102"},
               {-3, 0, "-3"}, {-3, 2, "-3"}, {-12, 2, "-12"}, {INT32_MIN, 0, "-2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char out[16];
    FormatInt(c.value, c.width, out);
    EXPECT_STREQ(out, c.text);
  }
}

// The exact table holds 2^e x 5^e to the bit; the nearest power agrees with
// the C library's correctly rounded strtod wherever a double reaches, and
// is 0 beyond.
TEST(Pow10, ExactTableAndNearestPowers) {
  uint64_t five = 1;
  for (int e = 0; e <= kMaxExactPow10; ++e, five *= 5) {
    SCOPED_TRACE(e);
    EXPECT_EQ(static_cast<uint64_t>(std::ldexp(kExactPow10[e], -e)), five);
    EXPECT_EQ(std::ldexp(kExactPow10[e], -e), std::floor(std::ldexp(kExactPow10[e], -e)));
  }
  for (int e = -323; e <= 308; ++e) {
    SCOPED_TRACE(e);
    const std::string text = "1e" + std::to_string(e);
    EXPECT_EQ(NearestPow10(e), std::strtod(text.c_str(), nullptr));
  }
  for (int e : {-330, -400, 309, 400}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(NearestPow10(e), 0.0);
  }
}

// Every part of a failure in its place, each only where the failure has it;
// a buffer too small keeps a terminated start and learns the whole length.
TEST(FailureLine, PartsInOrderAndCutToTheBuffer) {
  Failure full = FileFailure("d/1.Par", "finite real number expected", 0);
  full.line = 7;
  FailureSetToken(&full, "1e999", 5, false);
  full.systext = "Is a directory";
  full.note = "a note";
  full.resultfile = "d/x.tmp-1-1";
  const struct {
    const char* name;
    Failure f;
    std::string line;
  } cases[] = {
      {"every part", full,
       "prog: d/1.Par:7: finite real number expected near '1e999': Is a directory; a note; result kept in "
       "d/x.tmp-1-1\n"},
      {"a file and its errno", FileFailure("Init.d", "cannot open", ENOENT),
       "prog: Init.d: cannot open: No such file or directory\n"},
      {"no file", FileFailure(nullptr, "nothing", 0), "prog: nothing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char line[256];
    EXPECT_EQ(FailureFormat("prog", c.f, line, sizeof line), c.line.size());
    EXPECT_EQ(std::string(line), c.line);
    char small[11];
    EXPECT_EQ(FailureFormat("prog", c.f, small, sizeof small), c.line.size());
    EXPECT_EQ(std::string(small), c.line.substr(0, 10));
  }
}

}  // namespace
