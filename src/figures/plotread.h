// Plot file reader of the report: reads ParHistos.d line by line into one
// static table and checks the file's own structure as it goes: the header
// line "%ld" (kmax), for every component count with records its 3k records
// in order, each a header "%2ld %2ld" (k and j), a point count "%ld" and
// that many point lines "%e\t %e" with three exponent digits. Lines end in
// LF or CR LF (a file written on Windows).
//
// Capacity: component counts 1..12 (no run keeps sweeps of more), so at
// most 3 x (1 + ... + 12) = 234 records, each of at most 1000 points (499
// bins, the most the histograms have): 3.7 MB of points in all, static.
// A line longer than the longest the programs write (kPlotLineCap bytes)
// is an error, found as its next byte is read: no byte past it is read, so
// a file without line ends (a link to /dev/zero) fails at once.
//
// Failure: PlotRead fills a Failure naming the file, the line and the line's
// text (as the token) and returns false; it prints nothing.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "common/failure.h"
#include "histogram/plotformat.h"

// Records of all counts 1..12: 3 x (1 + 2 + ... + 12).
constexpr int kPlotMaxRecords = 3 * kMaxComps * (kMaxComps + 1) / 2;
static_assert(kPlotMaxRecords == 234);
// Points of one record: 2 x (N + 1) for N bins, N at most kFreqBins - 1.
constexpr int kPlotMaxPoints = 2 * kFreqBins;
// Longest line read: a point line of a negative x and a height, "%e\t %e",
// and the CR of a file written on Windows: 30 bytes.
constexpr int kPlotLineCap = kFormatEMax + 2 + (kFormatEMax - 1) + 1;
static_assert(kPlotLineCap == 30);

struct PlotPoint {
  double x;
  double y;
};

struct PlotData {
  int32_t kmax = 0;        // the header line
  int32_t numpoints = 0;   // points of every record; 0: no record
  int32_t numrecords = 0;  // records read, in file order
  // Index of the record (k, j = 1) for count k, or -1 when k has no records.
  int32_t firstrecord[kMaxComps + 1] = {};
  PlotPoint points[kPlotMaxRecords][kPlotMaxPoints];  // record r, point p
};

// Reads the plot file at `path` into `plot`. Returns false and fills
// `failure` when the file cannot be opened or read or breaks its structure.
bool PlotRead(const char* path, PlotData* plot, Failure* failure);

// The bin count of a read file: numpoints / 2 - 1, or 0 without records.
int32_t PlotBins(const PlotData& plot);
