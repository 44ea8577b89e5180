// fast_float's conversion of a real token, out of the scanner's hot loops
// (and its header out of the scanner's).
#include "input/realtoken.h"

#include <cmath>
#include <system_error>

#include "fast_float.h"

namespace realtoken {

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

}  // namespace realtoken
