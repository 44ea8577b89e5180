// Logarithm, exponential, sine and cosine from the four operations of IEEE arithmetic
// alone, so that they give the same double on every platform: the C
// libraries' versions differ in the last bit between systems, and the
// report's numbers (normal scores, the transform's twiddle factors, the
// bound of an effective sample size) must not. Each is within about two
// units in the last place of the exact value.
#pragma once

// The natural logarithm of x > 0 (finite, normal or subnormal).
double LogOf(double x);

// The exponential of x, for x from -745 to 709 (0 below, the doubles'
// largest above).
double ExpOf(double x);

// The sine and cosine of `angle` in [0, pi/4].
void SinCosOf(double angle, double* sine, double* cosine);
