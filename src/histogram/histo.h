// HistoOnly: the histograms of one component count and their plot records.
// The builder fills the frequency table and the per-slot scales of every
// parameter first and hands them, as one Histograms value, to the plot file's
// record writer (plotfile.h), which then appends one step-polyline record per
// parameter.
//
// Capacity: 36 parameters (rows 1..36 of freq) and bin indices up to 499.
// A weight whose bin lies beyond 499, or whose bin position is not a finite
// number, is dropped; a slot whose values span no range counts no weight.
#pragma once

#include <cstdint>

#include "common/capacity.h"

// Bin positions are scaled by 0.99, so bars are binwidth wide and start
// binwidth / 0.99 apart; the double 0.99, widened where it is used.
constexpr double kBinFactor = 0.99;

extern double freq[kStoreRows][kFreqBins];  // summed weights: parameter j, bin b

// The scale of one parameter slot (the first, second or third value of a
// component's triple), shared by that slot's parameters of all components.
struct SlotScale {
  double xmincol, xmaxcol;  // range of all parameters of the slot
  double binwidth, recip;   // (xmaxcol - xmincol) / numintvls and 1 / binwidth
  double ymaxcol;           // largest density of the slot's bins 1..numintvls
  bool flat;                // no usable range: counts nothing, draws height 0
};

// What the builder leaves for the record writer: everything a record needs
// besides the frequency table.
struct Histograms {
  SlotScale slot[4];          // index: slot 1..3
  double xmin[kStoreRows];    // per parameter 1..numpars: the origin of its bins
  const double (*freq)[kFreqBins];
  int32_t numintvls, numpars, numsweeps;
};

// The slot (1..3) of parameter j.
inline int SlotOf(int32_t j) { return (j - 1) % 3 + 1; }

// Density of a bin that holds `weight`: weight times 1/binwidth, over the
// sweeps, computed with a 64-bit significand and rounded once.
double BinDensity(const SlotScale& s, double weight, int32_t numsweeps);

// The bins of one component count as HistoOnly makes them, without counting:
// from columns 1..h->numsweeps of rows 1..h->numpars of the store, with
// h->numintvls bins, fills h->slot[1..3] (ranges, binwidth, recip, flat;
// ymaxcol set to its starting value) and h->xmin[1..numpars]. Needs
// numintvls, numpars and numsweeps set as HistoOnly's arguments are.
void HistoGeometry(const double (*xorig)[kStoreCols], Histograms* h);

// HistoGeometry over rows handed over one by one: rows[j][i] is the value of
// sweep i = 1..h->numsweeps of parameter j = 1..h->numpars, entry 0 unused.
void HistoGeometryOfRows(const double* const* rows, Histograms* h);

// The bin of value x of a parameter with bin origin `xmin` in slot scale `s`
// (not flat): 1..kFreqBins - 1, or 0 where the histograms drop the value
// (its bin lies beyond the row, or its position is not a number).
int32_t HistoBin(double x, double xmin, const SlotScale& s);

// The bins of x[0..n) of a parameter with bin origin `xmin` in slot scale
// `s` (not flat), as HistoBin gives them, computed in doubles: bins[k] is
// HistoBin's result, or kHistoExactRoute where doubles cannot tell it (the
// bin position lies within a proven bound of a bin boundary: histo.cpp).
constexpr int32_t kHistoExactRoute = -1;
void HistoBinsInDoubles(const double* x, int32_t n, double xmin, const SlotScale& s, int32_t* bins);

// The bins of x[0..n) as HistoBin gives them: in doubles where they decide
// it, by HistoBin elsewhere. n at most kHistoBinsBlock.
constexpr int32_t kHistoBinsBlock = 512;
void HistoBins(const double* x, int32_t n, double xmin, const SlotScale& s, int32_t* bins);

// Builds the histograms of parameters 1..numpars from columns 1..numsweeps
// of the store and appends their numpars records to the open plot file.
// numintvls must lie in 1..499, numpars in 3..36, numsweeps in 1..209,999.
// A write that fails is kept by the plot file for the caller to check.
void HistoOnly(const double (*xorig)[kStoreCols], const double* yorig, int32_t numintvls,
               double (*freq)[kFreqBins], int32_t numpars, int32_t numsweeps);
