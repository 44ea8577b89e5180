// Sample file reader and sample store. One read of the sample file checks
// every token and keeps, per component count 1..12, the values of that
// count's sweeps in memory; a selection then moves one count's sweeps into
// the static store for the histograms. A run reads its sample file once,
// so a pipe serves as well as a regular file.
//
// Store capacity: 12 components (rows 1..36) and 209,999 sweeps (columns
// 1..209,999); row 0 and column 0 hold no data. A count that would exceed
// either is a failure, not a silent overflow. The kept values take at most
// 209,999 sweeps x 3k doubles for each count k = 1..12: 393,118,128 bytes
// (375 MiB) in all, held in chunks of 512 sweeps taken from each count's own
// blocks of 512 KiB as the read finds them; a count's blocks are given back as
// its selection copies them into the store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/capacity.h"
#include "common/failure.h"
#include "input/samplecut.h"
#include "platform/platform.h"

extern double xorig[kStoreRows][kStoreCols];  // parameter j of sweep i at [j][i]
extern double yorig[kStoreCols];              // weight of sweep i
extern int32_t numobsns0;                     // sweeps of the latest selection

// A last record that ends before its values do (a cut-off file). Such a
// record is not a sweep; the read reports it here so that the caller can warn.
struct ShortRecord {
  bool seen = false;
  int64_t line = 0;  // line of the record's count
  int32_t count = 0;
};

// Longest series of component counts that a read records: every kept
// count full.
constexpr int32_t kSampleSeriesMax = kMaxComps * (kStoreCols - 1);

// Room for a series with a burn-in: the kept sweeps and, before them, at
// most as many of the sweeps that the burn-in left out.
constexpr int32_t kSampleSeriesCap = 2 * kSampleSeriesMax;

// Where a read records the component count of every kept sweep, in file
// order, one byte each. `k` has room for kSampleSeriesCap bytes (without a
// burn-in, kSampleSeriesMax do). With a burn-in (SampleCut), the series
// starts with the counts of the left-out sweeps of the kept counts, the
// last kSampleSeriesMax of them at most: k[0..burnin) those, then
// k[burnin..length) the kept sweeps, thinned.
struct SampleSeries {
  uint8_t* k = nullptr;
  int32_t length = 0;
  int32_t burnin = 0;
};

// Reads the sample file at `path` once, for the turns of the component
// counts 1..kmax, and keeps the sweeps of the counts 1..min(kmax, 12).
// Returns false and fills `failure` on a file that cannot be read, a bad
// token or, for count 1, a store overflow: what the turn of count 1 meets
// first in the file. A store overflow or a record of more than 12 components
// of a later count is held for that count's selection. A cut-off last record
// is noted in `shortrecord` and is no failure. With `series`, records the
// count of every kept sweep there. With `cut`, counts the file's complete
// records into cut->records and keeps only the sweeps that the cut keeps: a
// burn-in in sweeps is applied as the file is read (the left-out records are
// read past, every token checked, and meet no limit of the store), a
// percentage once the run's size is known, by SampleCutApply (the store's
// limits then apply to the sweeps before the cut).
bool SampleRead(const char* path, int32_t kmax, ShortRecord* shortrecord, Failure* failure,
                SampleSeries* series = nullptr, SampleCut* cut = nullptr);

// After a successful read with `cut`: resolves the burn-in against the
// run's records (cut->dropped) and leaves out of the selections and the
// series what the cut leaves out. Returns false, with one line's message
// in `problem` (kCutTextCap bytes) naming `path`, when no sweep is left;
// the caller then ends the run as for a bad command line. Frees nothing.
bool SampleCutApply(const char* path, SampleCut* cut, char* problem);

// After a successful read: true, with `failure` filled, when the turn of
// some count holds a failure (see SampleRead), the one SampleSelect of that
// count would give; nothing is freed.
bool SampleHeldFailure(Failure* failure);

// The turn of component count `numcomps` (>= 1) after a successful read:
// fills rows 1..3 * numcomps of the store with its kept sweeps, sets their
// weights to 1/N and numobsns0 to N, prints the sweep-count line and frees
// the count's kept values. Returns false, printing nothing, when the read
// found a problem that belongs to this count's turn; `failure` then says
// which, and nothing stays kept.
bool SampleSelect(int32_t numcomps, Failure* failure);

// The rows a selection filled, handed to a caller that reads them as its
// own: the value of parameter j (1..3 numcomps) of the i-th selected sweep
// (from 1, in file order) is row[j][i], for i = 1..numsweeps; entry 0 holds
// no data, as in the store. The caller may reorder a row's values; the next
// selection overwrites them.
struct SampleRows {
  int32_t numcomps = 0;
  int32_t numsweeps = 0;
  double* row[kStoreRows] = {};  // row[0] and rows past 3 numcomps: nullptr
};

// SampleSelect without the sweep-count line, for a caller that prints its
// own output: fills `rows` with the rows it filled (numsweeps 0 when the
// count has no sweep).
bool SampleSelectQuiet(int32_t numcomps, SampleRows* rows, Failure* failure);

// The values a read keeps of one count, in place, for a caller that looks
// at every sweep before the selection moves them: value v (0..3 numcomps
// - 1) of the count's sweep s (0..numsweeps - 1, in file order) is
// SampleKeptValue(kept, s, v).
constexpr int32_t kSampleChunkSweeps = 512;
struct SampleKept {
  int32_t numcomps = 0;
  int32_t numsweeps = 0;  // 0: none kept
  const double* const* chunk = nullptr;
};

// Count k's kept values after a successful read, before its selection.
SampleKept SampleKeptOf(int32_t k);

inline double SampleKeptValue(const SampleKept& kept, int32_t s, int32_t v) {
  return kept.chunk[s / kSampleChunkSweeps][v * kSampleChunkSweeps + s % kSampleChunkSweeps];
}

// Frees every kept value. Safe to call at any time.
void SampleRelease();

// Bytes that hold the warning about a cut-off last record: a path within
// the platform's limit, its line and count, the words and a terminator.
constexpr int kSampleShortRecordCap = kPlatformPathCap + 96;

// Writes the warning about a cut-off last record of the sample file at
// `path` into `text` (cut to `size` bytes): "PATH:LINE: last record ...",
// the one wording of it, whether on standard error or in a report.
void SampleShortRecordText(const char* path, const ShortRecord& sr, char* text, size_t size);

// Prints "PROGRAM: warning: " and that text on standard error.
void SampleWarnShortRecord(const char* program, const char* path, const ShortRecord& sr);
