// Histogram builder: frequencies, bin geometry and density scales of one
// component count, handed to the plot file's record writer.
//
// Arithmetic: every step computes in Ext (a 64-bit significand, rounded
// after each operation: common/extended.h) and rounds to double only where a
// value is stored, in the operand order of the formulas below. This decides
// the bin of values that lie on a bin boundary, so the order and the
// rounding points must not change.
#include "histogram/histo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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


// Adds the weights of parameter j to its bins.
void CountWeights(const double* row, const double* yorig, double xmin, const SlotScale& s,
                  double* freqrow, int32_t numsweeps) {
  for (int32_t i = 1; i <= numsweeps; ++i) {
    const int32_t b = HistoBin(row[i], xmin, s);
    if (b == 0) continue;
    freqrow[b] = static_cast<double>(Ext(freqrow[b]) + yorig[i]);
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
  const int32_t b = ExtTrunc(q);
  return b == 0 ? 1 : b;  // index 0 counts in bin 1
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
