// Powers of ten beyond the exact ones, through the correctly rounded
// conversion of the text "1e<e>" that the token scanner uses (fast_float).
#include "common/pow10.h"

#include <charconv>
#include <cmath>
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
