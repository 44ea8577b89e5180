// Plot-file writer: the header, and the step-polyline records of the
// histograms that the builder has finished.
//
// Arithmetic: as in the builder, Ext intermediates (common/extended.h)
// rounded to double where a value is stored, in the operand order written
// here.
#include "histogram/plotfile.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "common/extended.h"
#include "histogram/plotformat.h"
#include "platform/pending.h"

namespace {

constexpr double kPlotHeight = 400.0;  // height shared by the panels of one count

// pow(P, 0.66) for P = 3 * numcomps, correctly rounded, so the panel height
// does not depend on the platform's pow. Index: numcomps.
constexpr double kPowP066[kMaxComps + 1] = {
    0.0,
    0x1.084eccb26f23ap+1, 0x1.a1a0d05cdd8bfp+1, 0x1.10e29e7165a22p+2,
    0x1.49f18a2dd7b54p+2, 0x1.7e4be0ac43f77p+2, 0x1.af2e63ce7ded9p+2,
    0x1.dd5bca238e626p+2, 0x1.04ab440e24df9p+3, 0x1.19bdb2a401a8fp+3,
    0x1.2e07aa9b38119p+3, 0x1.41a3ac9492219p+3, 0x1.54a6a5e9d3b6fp+3};

// The open plot file.
struct PlotFile {
  PendingFile file;  // ParHistos.d in the data folder, written under its temporary name
  int writeerr = 0;  // errno of the first write that failed, or 0
};
PlotFile plot;

// The plot file's name in messages.
constexpr const char kLabel[] = "the plot file";

// Appends `n` bytes; the first failure keeps its errno.
void Put(const char* text, int n) {
  if (std::fwrite(text, 1, static_cast<size_t>(n), plot.file.stream) != static_cast<size_t>(n) &&
      plot.writeerr == 0)
    plot.writeerr = errno != 0 ? errno : EIO;
}

// A position on the x axis, kept finite when the data lie near the double limit.
double FiniteX(Ext x) {
  double v = static_cast<double>(x);
  if (std::isinf(v)) return v > 0 ? DBL_MAX : -DBL_MAX;
  return v;
}

// Appends one point line "x\t y".
void WritePoint(double x, double y) {
  char line[2 * kFormatEMax + 4];
  int n = FormatE(x, line);
  line[n++] = '\t';
  line[n++] = ' ';
  n += FormatE(y, line + n);
  line[n++] = '\n';
  Put(line, n);
}

// Appends the record of parameter j: header, count line, 2(N + 1) points.
void WriteRecord(const Histograms& h, int32_t j, double panelheight) {
  const SlotScale& s = h.slot[SlotOf(j)];
  const double rowbase = static_cast<double>(Ext((j - 1) / 3) * panelheight);
  char text[32];
  int n = FormatInt(h.numpars / 3, 2, text);
  text[n++] = ' ';
  n += FormatInt(j, 2, text + n);
  text[n++] = '\n';
  n += FormatInt(2 * (h.numintvls + 1), 0, text + n);
  text[n++] = '\n';
  Put(text, n);

  const double w = s.binwidth;
  double x1 = 0.0;
  for (int32_t b = 1; b <= h.numintvls; ++b) {
    // Height: the bar's share of the slot's largest density, lifted onto the
    // component's row and brought back, as the panels are stacked.
    double y = 0.0;
    if (!s.flat && s.ymaxcol > 0.0) {
      double d = BinDensity(s, h.freq[j][b], h.numsweeps);
      double lifted = static_cast<double>((Ext(d) * panelheight) / s.ymaxcol + rowbase);
      y = static_cast<double>(Ext(lifted) - rowbase);
    }
    // Bars are w wide and start w / 0.99 apart, from the parameter's origin.
    double x0 = FiniteX((Ext(b) * w) / kBinFactor + h.xmin[j]);
    x1 = FiniteX(Ext(x0) + w);
    if (b == 1) WritePoint(x0, 0.0);
    WritePoint(x0, y);
    WritePoint(x1, y);
  }
  WritePoint(x1, 0.0);
}

}  // namespace

bool PlotFileMayReplace(const char* path, Failure* failure) {
  return PendingMayReplace(PendingFile{path, kLabel}, failure);
}

bool PlotFileOpen(const char* path, int32_t kmax, Failure* failure) {
  plot = PlotFile{};
  plot.file = PendingFile{path, kLabel};
  if (!PendingCreate(&plot.file, failure)) return false;
  char header[16];
  int n = FormatInt(kmax, 0, header);
  header[n++] = '\n';
  Put(header, n);
  return true;
}

void PlotFileAppendRecords(const Histograms& h) {
  // Panel height H = 400 / (P^0.66 + 1), the same for every record of the count.
  const double panelheight =
      static_cast<double>(Ext(kPlotHeight) / (Ext(kPowP066[h.numpars / 3]) + 1.0));
  for (int32_t j = 1; j <= h.numpars; ++j) WriteRecord(h, j, panelheight);
}

bool PlotFileWriteFailed(Failure* failure) {
  if (plot.writeerr == 0) return false;
  *failure = PendingWriteFailure(plot.file, plot.writeerr);
  return true;
}

bool PlotFileFinish(Failure* failure) { return PendingFinish(&plot.file, plot.writeerr, failure); }
