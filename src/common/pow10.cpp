// Powers of ten beyond the exact ones, through the correctly rounded
// conversion of the text "1e<e>" that the token scanner uses (fast_float),
// and the decimal exponent of a value through its correctly rounded text.
#include "common/pow10.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "fast_float.h"

double NearestPow10(int e) {
  if (e >= 0 && e <= kMaxExactPow10) return kExactPow10[e];
  char text[16] = "1e";
  auto [end, ec] = std::to_chars(text + 2, text + sizeof text, e);
  (void)ec;  // 14 bytes hold every int
  double v = 0.0;
  auto [ptr, rc] = fast_float::from_chars(text, end, v);
  (void)ptr;
  return rc == std::errc() && std::isfinite(v) ? v : 0.0;  // beyond the double's range: 0
}

int DecimalExponent(double value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  (void)ec;  // 32 bytes hold every double
  *end = '\0';
  const char* e = std::strchr(text, 'e');
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
  return exponent;
}
