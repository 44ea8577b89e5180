// The plot file ParHistos.d: the one owner of its stream, its first write
// error, its header line and its records. It is written under a temporary
// name of the run's own (platform/pending.h) and moved over ParHistos.d by
// one rename once complete, so a reader never sees half of it.
//
// Layout: the line kmax, then per component count with sweeps its 3k
// records: "k j" ("%2ld %2ld"), the number of points 2(N + 1), and the
// points "x<TAB> y" of the step polyline, each in "%e" form with three
// exponent digits. Failures are returned as a Failure for the driver.
#pragma once

#include <cstdint>

#include "common/failure.h"
#include "histogram/histo.h"

// Whether the run may replace the plot file at `path`: false, with the
// failure a plain open for writing would give, for a file the runner may not
// write (a result made read-only to keep it).
bool PlotFileMayReplace(const char* path, Failure* failure);

// Creates the plot file for `path` under its temporary name and writes the
// header line `kmax`. Returns false and fills `failure` when it cannot be
// created.
bool PlotFileOpen(const char* path, int32_t kmax, Failure* failure);

// Appends the records of parameters 1..h.numpars of one component count.
// A write that fails is kept for PlotFileWriteFailed.
void PlotFileAppendRecords(const Histograms& h);

// Whether a write to the plot file has failed; then fills `failure`, naming
// the plot file and the first failure's reason.
bool PlotFileWriteFailed(Failure* failure);

// Closes the complete plot file and moves it over its path. Returns false
// and fills `failure` when that fails; a result that was complete but could
// not be moved is left under its temporary name, which the failure names.
bool PlotFileFinish(Failure* failure);
