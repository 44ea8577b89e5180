// Number and date texts of the page, from integers and std::to_chars.
#include "numbers/pagetext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Appends `text` at out[n]; returns the new length.
int Append(char* out, int n, const char* text) {
  const size_t len = std::strlen(text);
  // Copies the terminator too, so `out` stays a terminated string after each append.
  std::memcpy(out + n, text, len + 1);
  return n + static_cast<int>(len);
}

// The power of ten of `value` > 0 rounded to two significant digits: 1 for
// 9.96 (10), -3 for 0.0041.
int TwoDigitExponent(double value) {
  char rounded[kNumberTextCap];
  // Precision 1 lets to_chars do the rounding, so 9.96 becomes "1.0e+01" and the exponent read
  // after 'e' is 1, not 0; atoi takes the exponent's sign as well.
  auto [at, rc] = std::to_chars(rounded, rounded + sizeof rounded, value, std::chars_format::scientific, 1);
  (void)rc;
  *at = '\0';
  return std::atoi(std::strchr(rounded, 'e') + 1);
}

}  // namespace

int TextFixed(double value, int decimals, char* out) {
  static const int64_t kScale[] = {1, 10, 100, 1000};
  constexpr double kFar = 1e9;  // far outside any drawing, and within int64 at 3 decimals
  // The negated test also catches NaN, which is not greater than anything; NaN becomes 0 and
  // anything at or below -1e9 becomes -1e9.
  if (!(value > -kFar)) value = value != value ? 0.0 : -kFar;  // NaN: 0
  if (value > kFar) value = kFar;
  // `decimals` must be 0..3, the range of kScale.
  const int64_t scale = kScale[decimals];
  const bool negative = value < 0;
  // Rounds the magnitude half up, which is half away from zero: -0.125 at 2 decimals gives 12.5 +
  // 0.5, floored to 13, so "-0.13".
  const double scaled = std::floor(std::fabs(value) * static_cast<double>(scale) + 0.5);
  int64_t units = static_cast<int64_t>(scaled);
  int64_t whole = units / scale;
  int64_t frac = units % scale;
  int n = 0;
  // The sign is written only for a nonzero result, so -0.001 at 2 decimals reads "0".
  if (negative && units != 0) out[n++] = '-';
  auto [end, ec] = std::to_chars(out + n, out + kNumberTextCap, whole);
  (void)ec;
  n = static_cast<int>(end - out);
  if (frac != 0) {
    out[n++] = '.';
    // Writes the fraction from its highest place and stops once the rest is 0, which drops
    // trailing zeros: frac 50 at scale 1000 gives '0', then '5', so ".05".
    for (int64_t d = scale / 10; d > 0 && frac != 0; d /= 10) {
      out[n++] = static_cast<char>('0' + frac / d);
      frac %= d;
    }
  }
  out[n] = '\0';
  return n;
}

int TextSignificant(double value, int digits, char* out) {
  // -0.0 compares equal to 0.0, and the assignment turns it into +0.0.
  if (value == 0.0) value = 0.0;  // no "-0"
  auto [end, ec] = std::to_chars(out, out + kNumberTextCap - 1, value, std::chars_format::general, digits);
  (void)ec;
  *end = '\0';
  return static_cast<int>(end - out);
}

int TextData(double value, char* out) {
  // Append of "" writes only the terminator and returns 0.
  if (!std::isfinite(value)) return Append(out, 0, "");
  return TextSignificant(value, 17, out);
}

int TextNumber(double value, char* out) { return TextSignificant(value, 7, out); }

int TextTwoDigits(double value, char* out) {
  if (!std::isfinite(value)) return Append(out, 0, value != value ? "nan" : "inf");  // the caller words it
  const int exponent = TwoDigitExponent(value);
  // Between 1e-4 and 1e5 the digits are written as fixed: 0.0041 (exponent -3) gets 4 decimals,
  // 0.9 (exponent -1) gets "0.90", 6.3 gets 1 decimal, and 9.96 (exponent 1) gets 0 decimals, so
  // "10".
  const bool plain = value == 0.0 || (exponent >= -4 && exponent < 5);
  auto [end, ec] = plain ? std::to_chars(out, out + kNumberTextCap - 1, value, std::chars_format::fixed,
                                         exponent >= 1 || value == 0.0 ? 0 : 1 - exponent)
                         : std::to_chars(out, out + kNumberTextCap - 1, value, std::chars_format::scientific, 1);
  (void)ec;
  *end = '\0';
  return static_cast<int>(end - out);
}

int TextToError(double value, double error, char* out) {
  if (!(std::isfinite(value) && std::isfinite(error) && error > 0)) return TextNumber(value, out);
  // An error of 7.7 gives 1 decimal, 0.0025 gives 4, and 34 gives 0. For 340 the result is -1,
  // which the call below clamps to 0.
  const int decimals = 1 - TwoDigitExponent(error);  // the place of the error's second digit
  // The negated test also sends a NaN value to TextNumber.
  if (decimals > 9 || !(std::fabs(value) < 1e15)) return TextNumber(value, out);
  auto [end, ec] = std::to_chars(out, out + kNumberTextCap - 1, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
  (void)ec;
  *end = '\0';
  // Drops the '-' when only zeros and a point follow it. Moving strlen(out) bytes also carries the
  // terminator, so "-0.00" becomes "0.00".
  if (out[0] == '-' && std::strspn(out + 1, "0.") == std::strlen(out + 1)) std::memmove(out, out + 1, std::strlen(out));  // no "-0.0"
  return static_cast<int>(std::strlen(out));
}

int TextDecimals(double value, int decimals, char* out) {
  // A finite value beyond 1e15 also reads "inf".
  if (!(std::fabs(value) <= 1e15)) return Append(out, 0, value != value ? "nan" : "inf");
  auto [end, ec] = std::to_chars(out, out + kNumberTextCap - 1, value, std::chars_format::fixed, decimals);
  (void)ec;
  *end = '\0';
  return static_cast<int>(end - out);
}

int TextShortest(double value, char* out) {
  if (value == 0.0) value = 0.0;
  auto [end, ec] = std::to_chars(out, out + kNumberTextCap - 1, value);
  (void)ec;
  *end = '\0';
  return static_cast<int>(end - out);
}

int TextInt(int64_t value, char* out) {
  auto [end, ec] = std::to_chars(out, out + kNumberTextCap - 1, value);
  (void)ec;
  *end = '\0';
  return static_cast<int>(end - out);
}

int TextGrouped(int64_t value, char* out) {
  char digits[kNumberTextCap];
  const int len = TextInt(value, digits);
  const int sign = digits[0] == '-';
  int n = 0;
  for (int i = 0; i < len; ++i) {
    out[n++] = digits[i];
    const int left = len - 1 - i;
    if (i >= sign && left > 0 && left % 3 == 0) out[n++] = ',';
  }
  out[n] = '\0';
  return n;
}

int TextShare(int64_t part, int64_t whole, char* out) {
  if (whole <= 0) return Append(out, 0, "\u2013");
  // Equals floor(part * 1000 / whole + 0.5) in integers: part 306 of whole 1000 gives 613000 /
  // 2000 = 306, so "30.6%".
  const int64_t tenths = (part * 2000 + whole) / (2 * whole);
  if (part > 0 && tenths == 0) return Append(out, 0, "<0.1%");
  int n = TextInt(tenths / 10, out);
  out[n++] = '.';
  out[n++] = static_cast<char>('0' + tenths % 10);
  return Append(out, n, "%");
}

int TextUtc(int64_t seconds, char* out) {
  // C++ division truncates toward zero, so for a negative `seconds` the step below moves one day
  // back, which keeps `rest` within 0..86399.
  int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const int64_t z = days + 719468;  // days since 0000-03-01
  // An era is 400 years, 146097 days; the offset makes the division floor for negative days.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // The year counts from March, so January and February belong to the next year. Seconds 0 give
  // era 4, yoe 369, month 1, year 1970.
  const int64_t year = yoe + era * 400 + (month <= 2);
  const int64_t fields[] = {year, month, day, rest / 3600, rest / 60 % 60, rest % 60};
  const char* const after[] = {"-", "-", " ", ":", ":", " UTC"};
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    // Every field after the year is padded to two digits.
    if (i > 0 && fields[i] < 10) out[n++] = '0';
    n += TextInt(fields[i], out + n);
    n = Append(out, n, after[i]);
  }
  return n;
}
