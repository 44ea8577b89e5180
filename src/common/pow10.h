// Powers of ten as doubles, for the report's scales and the statistics'
// bars. kExactPow10 holds the ones a double represents exactly (the token
// scanner's one-step conversion uses them too); NearestPow10 gives every
// other one the report needs, correctly rounded; DecimalExponent the power
// of ten of a value, the same on every platform (no C library logarithm).
// Nothing here fails.
#pragma once

#include <cstdint>

// 10^0 .. 10^22, each exact: 10^e = 2^e x 5^e, and a double holds it
// exactly while 5^e fits its 53-bit significand, which 5^22 does and 5^23
// does not.
inline constexpr double kExactPow10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;
static_assert(sizeof kExactPow10 / sizeof kExactPow10[0] == kMaxExactPow10 + 1);
static_assert(2384185791015625 < (int64_t{1} << 53));   // 5^22 fits
static_assert(11920928955078125 > (int64_t{1} << 53));  // 5^23 does not

// 10^e as the nearest double, the same on every platform: exact for
// 0 <= e <= 22, correctly rounded up to e = 308 and down to the smallest
// subnormal; 0 beyond either end (never infinite).
double NearestPow10(int e);

// The decimal exponent of `value` > 0, from its shortest scientific text:
// floor(log10(value)) for all but the values within a rounding step below
// a power of ten, which get the exponent above.
int DecimalExponent(double value);
