// Histogram builder: frequencies, bin geometry and density scales of one
// component count, handed to the plot file's record writer.
//
// Arithmetic: every step computes in Ext (a 64-bit significand, rounded
// after each operation: common/extended.h) and rounds to double only where a
// value is stored, in the operand order of the formulas below. This decides
// the bin of values that lie on a bin boundary, so the order and the
// rounding points must not change.
#include "histogram/histo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/extended.h"
#include "histogram/plotfile.h"
#include "platform/platform.h"

double freq[kStoreRows][kFreqBins];

namespace {

constexpr double kHuge = 1e20;  // sentinel of every extreme

// The ranges of the three slots over all parameters and sweeps.
void SlotExtremes(const double* const* rows, int32_t numpars, int32_t numsweeps, SlotScale* slot) {
  for (int s = 1; s <= 3; ++s) {
    slot[s].xmaxcol = -kHuge;
    slot[s].xmincol = kHuge;
    slot[s].ymaxcol = -kHuge;
  }
  for (int32_t j = 1; j <= numpars; ++j) {
    SlotScale& s = slot[SlotOf(j)];
    for (int32_t i = 1; i <= numsweeps; ++i) {
      double v = rows[j][i];
      if (v > s.xmaxcol) s.xmaxcol = v;
      if (v < s.xmincol) s.xmincol = v;
    }
  }
}

// The origin of parameter j's bins: its own minimum, or for a constant
// parameter 0.5 below it.
double ParameterOrigin(const double* row, int32_t numsweeps) {
  double xmax = -kHuge;
  double xmin = kHuge;
  for (int32_t i = 1; i <= numsweeps; ++i) {
    if (row[i] > xmax) xmax = row[i];
    if (row[i] < xmin) xmin = row[i];
  }
  if (xmax == xmin) xmin = static_cast<double>(Ext(xmin) - 0.5);
  return xmin;
}

// Bin width and its reciprocal from the slot's range (never the parameter's).
void SlotWidth(SlotScale& s, int32_t numintvls) {
  s.binwidth = static_cast<double>((Ext(s.xmaxcol) - s.xmincol) / Ext(numintvls));
  s.recip = static_cast<double>(Ext(1.0) / s.binwidth);
  // A zero, tiny or overflowing width has no finite reciprocal: nothing can be
  // scaled, so the slot counts no weight and is drawn flat.
  s.flat = !std::isfinite(s.recip) || !std::isfinite(s.binwidth);
}

// The bin index in doubles, where it cannot differ from HistoBin's.
//
// HistoBin forms q = ((x - xmin) * 0.99) / binwidth in Ext, each step rounded
// to 64 bits; let Q be the exact value of that formula, Q = D F with
// D = x - xmin and F = 0.99 / binwidth. Three roundings of at most 2^-64 of
// their results give |q_x - Q| < 3 * 2^-64 * 501 < 2^-53 for |Q| < 501.
// Here q_d = fl(fl(D) * fl(F)), three roundings to double. A rounding to
// nearest of y, with y = m 2^e (1 <= m < 2), errs by at most 2^e 2^-53 =
// |y| 2^-53 / m. To first order (the rest is below 2^-100):
//   |q_d - Q| <= |Q| 2^-53 (1/m_D + 1/m_F + 1/m_Q).
// With 2^c = 2^(e_D + e_F), |Q| (1/m_D + 1/m_F) = 2^c (m_F + m_D), and
// |Q| / m_Q = 2^e_Q. For |Q| < 501 the largest sum is at c = 8, m_D m_F
// < 1.96, one factor near 1 and the other near 1.96: 256 * 2.96 + 256 <
// 1014; for |Q| < 256 it is below 513 (c = 7, m_D m_F < 2). So, with the
// 64-bit side's 2^-53,
//   |q_d - q_x| < 1015 * 2^-53 below 501, and < 514 * 2^-53 below 256.
// Where the two truncate differently, an integer n lies between them, and
// |q_d - n| is at most that. q_d and n are both multiples of q_d's unit in
// the last place: 2^-44 from 256 to 512, where |q_d - n| < 1015 * 2^-53 <
// 2 * 2^-44 leaves |q_d - n| <= 2^-44; 2^-45 from 128 to 256, where
// |q_d - n| < 514 * 2^-53 < 3 * 2^-45 leaves it <= 2^-44; and below 128 it
// is below 2^-44 outright. Hence kRouteBound = 2^-44.
//
// The bin changes only where q crosses -1 (the row's start), an integer
// from 2 to 499, or 500 (the row's end). A q_d farther than kRouteBound
// from each of them truncates as q_x, and gives its bin; the others are
// left to HistoBin. A subnormal x - xmin is exact, and a subnormal product
// is below 2^-1022 * 2^1021 = 0.5, far from every boundary, its error below
// 2^-1074. The slot's guard (DoublesDecide) keeps
// F's double normal and x - xmin finite; a product that overflows lies far
// beyond the row in both arithmetics.
constexpr double kRouteBound = 0x1p-44;
static_assert(kFreqBins + 1 <= 501, "the bound holds for positions below 501");
constexpr double kRouteTop = kFreqBins + 0.5;  // positions clamped to [-1.5, kRouteTop]

// Whether doubles may decide the bins of slot s: its width and values lie
// well inside double's range (0.99 / binwidth normal, x - xmin finite).
bool DoublesDecide(const SlotScale& s) {
  return s.binwidth >= 0x1p-1021 && s.binwidth <= 0x1p1021 && std::fabs(s.xmincol) <= 0x1p1020 &&
         std::fabs(s.xmaxcol) <= 0x1p1020;
}

#if defined(__SSE2__)
// The 64-bit masks of a comparison of doubles as 32-bit masks in lanes 0, 1.
__m128i Lanes32(__m128d mask) { return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(3, 3, 2, 0)); }

// HistoBinsInDoubles's steps on two values at a time, in SSE2 (every x86
// processor the programs run on has it); returns how many values it did.
// minpd gives its second operand for a NaN, as the loop's comparison does.
int32_t BinsInPairs(const double* x, int32_t n, double xmin, double f, int32_t* bins) {
  static_assert(kHistoExactRoute == -1, "an all-ones lane is the exact route");
  const __m128d vxmin = _mm_set1_pd(xmin), vf = _mm_set1_pd(f), top = _mm_set1_pd(kRouteTop);
  const __m128d bottom = _mm_set1_pd(-1.5), shift = _mm_set1_pd(2.5), bound = _mm_set1_pd(kRouteBound);
  const __m128d start = _mm_set1_pd(-1.0), end = _mm_set1_pd(kFreqBins);
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2), minusone = _mm_set1_epi32(-1);
  int32_t k = 0;
  for (; k + 2 <= n; k += 2) {
    __m128d q = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(x + k), vxmin), vf);
    q = _mm_max_pd(_mm_min_pd(q, top), bottom);
    const __m128i nearest = _mm_sub_epi32(_mm_cvttpd_epi32(_mm_add_pd(q, shift)), two);
    const __m128d dist = _mm_andnot_pd(sign, _mm_sub_pd(q, _mm_cvtepi32_pd(nearest)));
    const __m128i boundary = _mm_or_si128(_mm_cmpeq_epi32(nearest, minusone), _mm_cmpgt_epi32(nearest, one));
    const __m128i exact = _mm_and_si128(boundary, Lanes32(_mm_cmple_pd(dist, bound)));
    const __m128i t = _mm_cvttpd_epi32(q);
    const __m128i low = _mm_cmplt_epi32(t, two);
    __m128i b = _mm_or_si128(_mm_and_si128(low, one), _mm_andnot_si128(low, t));
    b = _mm_andnot_si128(Lanes32(_mm_or_pd(_mm_cmple_pd(q, start), _mm_cmpge_pd(q, end))), b);
    b = _mm_or_si128(exact, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bins + k), b);
  }
  return k;
}
#else
int32_t BinsInPairs(const double*, int32_t, double, double, int32_t*) { return 0; }
#endif

// Adds the weights of parameter j to its bins, in increasing sweep order.
void CountWeights(const double* row, const double* yorig, double xmin, const SlotScale& s,
                  double* freqrow, int32_t numsweeps) {
  int32_t bins[kHistoBinsBlock];
  for (int32_t first = 1; first <= numsweeps; first += kHistoBinsBlock) {
    const int32_t n = numsweeps - first + 1 < kHistoBinsBlock ? numsweeps - first + 1 : kHistoBinsBlock;
    HistoBins(row + first, n, xmin, s, bins);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t b = bins[k];
      if (b == 0) continue;
      freqrow[b] = static_cast<double>(Ext(freqrow[b]) + yorig[first + k]);
    }
  }
}

// Builds every histogram of the count: frequencies, densities, slot scales.
void BuildHistograms(const double (*xorig)[kStoreCols], const double* yorig, double (*freqtab)[kFreqBins],
                     Histograms* h) {
  const int32_t numpars = h->numpars, numsweeps = h->numsweeps;
  for (int32_t j = 1; j <= numpars; ++j) std::memset(freqtab[j], 0, sizeof freqtab[j]);

  // The total weight only tells whether there is anything to plot.
  double total = 0.0;
  for (int32_t i = 1; i <= numsweeps; ++i)
    total = static_cast<double>(Ext(total) + yorig[i]);
  if (total <= 0.0) {
    static const char kNothing[] = "No observations to plot\n";
    PlatformWriteText(stdout, kNothing, sizeof kNothing - 1);
    std::fflush(stdout);
  }

  HistoGeometry(xorig, h);
  for (int32_t j = 1; j <= numpars; ++j) {
    SlotScale& s = h->slot[SlotOf(j)];
    if (!s.flat) CountWeights(xorig[j], yorig, h->xmin[j], s, freqtab[j], numsweeps);
    for (int32_t b = 1; b <= h->numintvls; ++b) {
      const double hist = s.flat ? 0.0 : BinDensity(s, freqtab[j][b], numsweeps);
      if (hist > s.ymaxcol) s.ymaxcol = hist;
    }
  }
}

}  // namespace

double BinDensity(const SlotScale& s, double weight, int32_t numsweeps) {
  return static_cast<double>((Ext(weight) * s.recip) / Ext(numsweeps));
}

void HistoGeometryOfRows(const double* const* rows, Histograms* h) {
  SlotExtremes(rows, h->numpars, h->numsweeps, h->slot);
  for (int s = 1; s <= 3; ++s) SlotWidth(h->slot[s], h->numintvls);
  for (int32_t j = 1; j <= h->numpars; ++j) h->xmin[j] = ParameterOrigin(rows[j], h->numsweeps);
}

void HistoGeometry(const double (*xorig)[kStoreCols], Histograms* h) {
  const double* rows[kStoreRows];
  for (int32_t j = 0; j < kStoreRows; ++j) rows[j] = xorig[j];
  HistoGeometryOfRows(rows, h);
}

// The quotient keeps the 64-bit significand and its bin is decided on it:
// stored as a double first, a value just below a bin boundary could land in
// the next bin.
int32_t HistoBin(double x, double xmin, const SlotScale& s) {
  const Ext q = ((Ext(x) - xmin) * kBinFactor) / s.binwidth;
  if (!(q > Ext(-1) && q < Ext(kFreqBins))) return 0;  // outside the row, or nan
  if (q < Ext(2)) return 1;                              // index 0 counts in bin 1
  return ExtTrunc(q);
}

void HistoBinsInDoubles(const double* x, int32_t n, double xmin, const SlotScale& s, int32_t* bins) {
  if (!DoublesDecide(s)) {
    std::fill(bins, bins + n, kHistoExactRoute);
    return;
  }
  const double f = kBinFactor / s.binwidth;
  int32_t k = BinsInPairs(x, n, xmin, f, bins);
  for (; k < n; ++k) {  // the same steps, one value at a time
    double q = (x[k] - xmin) * f;
    q = q <= kRouteTop ? q : kRouteTop;  // beyond the row, infinity and NaN alike
    q = q >= -1.5 ? q : -1.5;
    const int32_t nearest = static_cast<int32_t>(q + 2.5) - 2;  // the integer nearest q
    const bool boundary = nearest == -1 || nearest >= 2;
    const bool close = std::fabs(q - static_cast<double>(nearest)) <= kRouteBound;
    const int32_t t = static_cast<int32_t>(q);  // toward zero
    int32_t b = t < 2 ? 1 : t;                  // index 0 counts in bin 1
    b = q <= -1.0 || q >= static_cast<double>(kFreqBins) ? 0 : b;
    bins[k] = boundary && close ? kHistoExactRoute : b;
  }
}

void HistoBins(const double* x, int32_t n, double xmin, const SlotScale& s, int32_t* bins) {
  HistoBinsInDoubles(x, n, xmin, s, bins);
  for (int32_t k = 0; k < n; ++k)
    if (bins[k] == kHistoExactRoute) bins[k] = HistoBin(x[k], xmin, s);
}

void HistoOnly(const double (*xorig)[kStoreCols], const double* yorig, int32_t numintvls,
               double (*freqtab)[kFreqBins], int32_t numpars, int32_t numsweeps) {
  Histograms h;
  h.freq = freqtab;
  h.numintvls = numintvls;
  h.numpars = numpars;
  h.numsweeps = numsweeps;
  BuildHistograms(xorig, yorig, freqtab, &h);
  PlotFileAppendRecords(h);
}
