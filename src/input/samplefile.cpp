// Sample file layout, by token: a header integer (not used), then records
// back to back: a count k, then k triples of reals. A count of 0 or less is
// a record of its own. Records of counts that are not kept are read past,
// with every token still checked.
//
// The read stands for one pass per component count, in turn: every turn
// would meet the same bad token first, so the read fails on it at once. A
// full store or a record of more than 12 components stops only the turn of
// its own count, so unless it belongs to the first turn it is held until
// that turn comes: of several, the one of the earliest turn, and within a
// turn the first in the file.
#include "input/samplefile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/extended.h"
#include "input/tokens.h"
#include "platform/memory.h"
#include "platform/platform.h"

double xorig[kStoreRows][kStoreCols];
double yorig[kStoreCols];
int32_t numobsns0 = 0;

namespace {

constexpr int32_t kMaxSweeps = kStoreCols - 1;  // column 0 unused
constexpr int32_t kChunkSweeps = kSampleChunkSweeps;  // sweeps per chunk: 512
constexpr int32_t kMaxChunks = (kMaxSweeps + kChunkSweeps - 1) / kChunkSweeps;
static_assert(kMaxChunks == 411);

// The kept values of a count live in blocks of 512 KiB of its own, taken as
// the read needs them and handed out from their start in chunks, each made
// present in one call as it is handed out: a chunk of count k holds
// kChunkSweeps sweeps, k times 12 KiB, so a block holds ChunksPerBlock(k) of
// them and the rest of it stays untouched. A count's selection copies its
// chunks into the store and gives each block back, whole and in one call,
// once its chunks are copied: memory does not grow as the store fills, and
// the system is asked far less often (on a virtual machine each give-back
// flushes the address translations, dearer than the copy). Every count at
// its limit takes 411 chunks in at most kMaxBlocksPerCount blocks.
constexpr size_t kChunkBytesPerComp = size_t{kChunkSweeps} * 3 * sizeof(double);
constexpr size_t kBlockBytes = size_t{512} << 10;
constexpr int32_t ChunksPerBlock(int32_t k) {
  return static_cast<int32_t>(kBlockBytes / (kChunkBytesPerComp * static_cast<size_t>(k)));
}
constexpr int32_t kMaxBlocksPerCount = (kMaxChunks + ChunksPerBlock(kMaxComps) - 1) / ChunksPerBlock(kMaxComps);
static_assert(kChunkBytesPerComp % kPlatformPageBytes == 0);
static_assert(ChunksPerBlock(kMaxComps) == 3 && kMaxBlocksPerCount == 137);

// The sweeps of one component count k, in file order, laid out as the store
// rows are: value v (from 0) of sweep s (from 0) is at
// chunk[s / kChunkSweeps][v * kChunkSweeps + s % kChunkSweeps], so that each
// chunk fills the store with one copy per row. Chunk c lies in block
// c / ChunksPerBlock(k).
struct Kept {
  double* chunk[kMaxChunks];
  char* block[kMaxBlocksPerCount];
  int32_t numsweeps;
};

// What the read leaves for the selections.
struct ReadState {
  Kept kept[kMaxComps + 1];  // index: component count; 0 unused
  int32_t lastkept = 0;      // counts 1..lastkept are kept
  int32_t latecount = 0;     // the count whose turn fails; 0: none
  Failure late;              // and how
  // The cut: applied as the file is read when its burn-in is a number,
  // by the selections (and on the series) once resolved when a percentage.
  bool cutnow = false;       // records the cut leaves out are read past
  bool cutlater = false;     // every sweep kept, with its record, for SampleCutApply
  int64_t dropped = 0;       // the first `dropped` records left out
  int64_t thin = 1;          // and every thin-th of the rest kept
  SampleSeries* series = nullptr;  // of the latest read, for SampleCutApply
};
ReadState state;

// With a burn-in in percent, the record (from 0) of every kept sweep of
// count k, s-th from 0: 8 bytes x 12 counts x 209,999 sweeps (20 MB, static,
// touched only by such a read, as far as it goes).
int64_t keptrecord[kMaxComps + 1][kStoreCols];

bool IsKept(int32_t k) { return k >= 1 && k <= state.lastkept; }

// Where the first value of the next sweep of kept count k goes (the others
// follow kChunkSweeps apart), or nullptr when no memory is left.
double* NextSweep(int32_t k) {
  Kept& kept = state.kept[k];
  const int32_t c = kept.numsweeps / kChunkSweeps;
  if (kept.chunk[c] == nullptr) {
    const int32_t b = c / ChunksPerBlock(k);
    if (kept.block[b] == nullptr) {
      kept.block[b] = static_cast<char*>(PlatformBlockAllocate(kBlockBytes));
      if (kept.block[b] == nullptr) return nullptr;
    }
    const size_t offset = static_cast<size_t>(c % ChunksPerBlock(k)) * kChunkBytesPerComp * static_cast<size_t>(k);
    kept.chunk[c] = reinterpret_cast<double*>(kept.block[b] + offset);
    PlatformBlockPrepare(kept.chunk[c], kChunkBytesPerComp * static_cast<size_t>(k));
  }
  return kept.chunk[c] + kept.numsweeps % kChunkSweeps;
}

// Reads the 3k values of a kept record into values[0], values[kChunkSweeps], ...
Tok ReadValues(int32_t k, double* values) { return TokReals(3 * int64_t{k}, values, kChunkSweeps); }

// Reads past the 3k values of a record of another count.
Tok SkipValues(int32_t k) { return TokSkipReals(3 * int64_t{k}); }

// Ends a read that failed, its failure filled: closes the file and frees
// every value.
bool EndFailedRead() {
  TokClose();
  SampleRelease();
  return false;
}

// Ends a read at a token that is bad or could not be read (see TokFail).
bool ReadFailed(Tok t, const char* path, const char* message, Failure* failure) {
  TokFail(t, path, message, failure);
  return EndFailedRead();
}

// A record that the store cannot take: what is wrong with its count token,
// and the limit that it meets.
struct Problem {
  const char* message;
  const char* limit;
};
constexpr Problem kTooWide = {"too many components", "the sample store holds at most 12"};
constexpr Problem kTooMany = {"too many sweeps of one component count",
                              "the sample store holds at most 209999 of each count"};
static_assert(kMaxComps == 12 && kMaxSweeps == 209999, "the limits above are worded");

// Checks that the store can take one more sweep of `k` components.
const Problem* CapacityProblem(int32_t k) {
  if (k > kMaxComps) return &kTooWide;
  if (state.kept[k].numsweeps + 1 > kMaxSweeps) return &kTooMany;  // + 1: the sweep about to be added
  return nullptr;
}

// Describes the latest count token as the record that meets `problem`.
void CapacityFailure(const char* path, const Problem& problem, Failure* failure) {
  TokFail(Tok::Bad, path, problem.message, failure);
  failure->note = problem.limit;
}

// Keeps the problem of the latest count token for the turn of count k,
// unless an earlier turn has one already.
void FailLater(int32_t k, const char* path, const Problem& problem) {
  if (state.latecount != 0 && state.latecount <= k) return;
  CapacityFailure(path, problem, &state.late);
  state.latecount = k;
}

// Gives back block b of count k, if it was taken.
void FreeBlock(Kept& kept, int32_t b) {
  if (kept.block[b] != nullptr) PlatformBlockFree(kept.block[b], kBlockBytes);
  kept.block[b] = nullptr;
}

// Copies the kept sweeps of count k into columns 1..N of rows 1..3k, giving
// each block back once its chunks are copied, so that memory does not grow
// as the store does.
void FillStore(int32_t k) {
  Kept& kept = state.kept[k];
  for (int32_t c = 0; c * kChunkSweeps < kept.numsweeps; ++c) {
    const int32_t first = c * kChunkSweeps;
    const int32_t n = kept.numsweeps - first < kChunkSweeps ? kept.numsweeps - first : kChunkSweeps;
    for (int32_t j = 1; j <= 3 * k; ++j)  // column first + 1: column 0 unused
      std::memcpy(&xorig[j][first + 1], kept.chunk[c] + static_cast<size_t>(j - 1) * kChunkSweeps,
                  static_cast<size_t>(n) * sizeof(double));
    kept.chunk[c] = nullptr;
    if ((c + 1) % ChunksPerBlock(k) == 0) FreeBlock(kept, c / ChunksPerBlock(k));
  }
}

// The kept sweeps (from 0) of the count being selected that a cut resolved
// after the read keeps: at most 209,999, 840 KB, static.
int32_t cutsweep[kMaxSweeps];

// Copies the kept sweeps from..from + n - 1 (from 0) of count k, in file
// order, into columns 1..n of row j, a chunk's stretch at a time.
void CopyStretch(const Kept& kept, int32_t j, int32_t from, int32_t n) {
  for (int32_t i = 0; i < n;) {
    const int32_t s = from + i;
    const int32_t inchunk = kChunkSweeps - s % kChunkSweeps;
    const int32_t take = n - i < inchunk ? n - i : inchunk;
    const double* row = kept.chunk[s / kChunkSweeps] + static_cast<size_t>(j - 1) * kChunkSweeps;
    std::memcpy(&xorig[j][i + 1], row + s % kChunkSweeps, static_cast<size_t>(take) * sizeof(double));
    i += take;
  }
}

// FillStore for a cut resolved after the read: copies only the kept sweeps
// that the cut keeps into columns 1..N, row by row, and leaves N in the
// count's numsweeps. Without thinning they are one stretch, copied as such.
void FillStoreCut(int32_t k) {
  Kept& kept = state.kept[k];
  int32_t n = 0;
  for (int32_t s = 0; s < kept.numsweeps; ++s)
    if (SampleCutKeeps(keptrecord[k][s], state.dropped, state.thin)) cutsweep[n++] = s;
  const bool stretch = n > 0 && cutsweep[n - 1] - cutsweep[0] == n - 1;
  for (int32_t j = 1; j <= 3 * k; ++j) {
    if (stretch) {
      CopyStretch(kept, j, cutsweep[0], n);
      continue;
    }
    const size_t row = static_cast<size_t>(j - 1) * kChunkSweeps;
    for (int32_t i = 0; i < n; ++i)  // column i + 1: column 0 unused
      xorig[j][i + 1] = kept.chunk[cutsweep[i] / kChunkSweeps][row + static_cast<size_t>(cutsweep[i] % kChunkSweeps)];
  }
  kept.numsweeps = n;
}

// The counts of the sweeps that a burn-in in sweeps leaves out, recorded
// in the series before the kept ones: the latest kSampleSeriesMax of them,
// round the series' first kSampleSeriesMax bytes while the burn-in lasts.
struct BurnInSeries {
  int64_t seen = 0;
  bool settled = false;
};

void NoteBurnIn(SampleSeries* series, BurnInSeries* b, int32_t k) {
  series->k[b->seen % kSampleSeriesMax] = static_cast<uint8_t>(k);
  ++b->seen;
}

// Ends the burn-in's part of the series, oldest first, before the first
// kept sweep or at the end of the read.
void SettleBurnIn(SampleSeries* series, BurnInSeries* b) {
  if (b->settled) return;
  b->settled = true;
  if (b->seen > kSampleSeriesMax) {
    const int32_t oldest = static_cast<int32_t>(b->seen % kSampleSeriesMax);
    std::rotate(series->k, series->k + oldest, series->k + kSampleSeriesMax);
  }
  series->burnin = static_cast<int32_t>(b->seen < kSampleSeriesMax ? b->seen : kSampleSeriesMax);
  series->length = series->burnin;
}

// Forgets the kept sweeps of count k and gives back the blocks that still
// hold any.
void ReleaseCount(int32_t k) {
  Kept& kept = state.kept[k];
  for (double*& chunk : kept.chunk) chunk = nullptr;
  for (int32_t b = 0; b < kMaxBlocksPerCount; ++b) FreeBlock(kept, b);
  kept.numsweeps = 0;
}

// The one read of the sample file for the turns of the counts 1..kmax: the
// values of the counts 1..min(kmax, 12) are kept, every token is checked and
// the problems of later turns are held for them.
bool ReadRecords(const char* path, int32_t kmax, ShortRecord* shortrecord, SampleSeries* series,
                 int64_t* records, Failure* failure) {
  SampleRelease();
  *shortrecord = ShortRecord{};
  if (!TokOpen(path, failure)) return false;
  state.lastkept = kmax < kMaxComps ? kmax : kMaxComps;
  int64_t record = 0;  // complete records so far: at most one per two bytes of the file
  BurnInSeries burnin;
  int32_t k = 0, idum = 0;
  Tok t = TokInt(&idum);  // the header; a file without one holds no sweep
  if (t != Tok::Ok && t != Tok::End) return ReadFailed(t, path, nullptr, failure);
  while (t == Tok::Ok) {
    t = TokInt(&k);
    if (t == Tok::End) break;
    if (t != Tok::Ok) return ReadFailed(t, path, nullptr, failure);
    const int64_t countline = TokLine();
    const bool cutout = state.cutnow && !SampleCutKeeps(record, state.dropped, state.thin);
    bool counted = false;
    double* values = nullptr;
    if (k >= 1 && k <= kmax && !cutout) {  // a record of a turn
      if (const Problem* problem = CapacityProblem(k)) {
        if (k == 1) {
          CapacityFailure(path, *problem, failure);
          return EndFailedRead();
        }
        FailLater(k, path, *problem);  // the count takes no more sweeps
      } else if ((values = NextSweep(k)) == nullptr) {
        return ReadFailed(Tok::Bad, path, "not enough memory to keep the sweeps", failure);
      } else {
        counted = true;
      }
    }
    t = values != nullptr ? ReadValues(k, values) : SkipValues(k);
    if (t == Tok::End) {  // cut off inside its values: not a sweep
      *shortrecord = ShortRecord{true, countline, k};
      break;
    }
    if (t != Tok::Ok) return ReadFailed(t, path, nullptr, failure);
    const int64_t at = record++;
    if (series != nullptr && cutout && at < state.dropped && k >= 1 && k <= state.lastkept)
      NoteBurnIn(series, &burnin, k);
    if (!counted) continue;
    if (state.cutlater) keptrecord[k][state.kept[k].numsweeps] = at;
    ++state.kept[k].numsweeps;
    if (series == nullptr) continue;
    // Within kSampleSeriesCap: the burn-in's part within kSampleSeriesMax,
    // and every kept count stays within the store.
    SettleBurnIn(series, &burnin);
    series->k[series->length++] = static_cast<uint8_t>(k);
  }
  if (series != nullptr) SettleBurnIn(series, &burnin);
  *records = record;
  TokClose();
  return true;
}

}  // namespace

void SampleRelease() {
  for (int32_t k = 1; k <= kMaxComps; ++k) ReleaseCount(k);
  state.lastkept = 0;
  state.latecount = 0;
}

bool SampleRead(const char* path, int32_t kmax, ShortRecord* shortrecord, Failure* failure,
                SampleSeries* series, SampleCut* cut) {
  if (series != nullptr) *series = SampleSeries{series->k, 0, 0};
  state.series = series;
  state.cutnow = cut != nullptr && SampleCutKnownDrop(*cut) >= 0;
  state.cutlater = cut != nullptr && !state.cutnow;
  state.dropped = state.cutnow ? cut->burnin : 0;
  state.thin = cut != nullptr ? cut->thin : 1;
  int64_t records = 0;
  const bool read = ReadRecords(path, kmax, shortrecord, series, &records, failure);
  if (cut != nullptr) cut->records = records;
  return read;
}

bool SampleCutApply(const char* path, SampleCut* cut, char* problem) {
  if (!SampleCutResolve(cut->records, path, cut, problem)) return false;
  state.dropped = cut->dropped;
  SampleSeries* series = state.series;
  if (!state.cutlater || series == nullptr) return true;
  // Every kept sweep is in the series, in file order: the burn-in's stay
  // in front, the rest that the cut keeps follow.
  int32_t next[kMaxComps + 1] = {};  // the next sweep of each count
  int32_t length = 0, burnin = 0;
  for (int32_t i = 0; i < series->length; ++i) {
    const int32_t k = series->k[i];
    const int64_t record = keptrecord[k][next[k]++];
    if (record < state.dropped) ++burnin;
    else if (!SampleCutKeeps(record, state.dropped, state.thin)) continue;
    series->k[length++] = static_cast<uint8_t>(k);
  }
  series->length = length;
  series->burnin = burnin;
  return true;
}

bool SampleHeldFailure(Failure* failure) {
  if (state.latecount == 0) return false;
  *failure = state.late;
  return true;
}

namespace {

// The store's turn of count numcomps: its rows filled, numobsns0 and the
// weights set. Returns false with the held failure of this turn.
bool Select(int32_t numcomps, Failure* failure) {
  if (numcomps == state.latecount) {
    *failure = state.late;
    SampleRelease();
    return false;
  }
  numobsns0 = 0;
  if (IsKept(numcomps)) {
    if (state.cutlater) FillStoreCut(numcomps);
    else FillStore(numcomps);
    numobsns0 = state.kept[numcomps].numsweeps;
    ReleaseCount(numcomps);
  }
  // 1/N with a 64-bit significand, rounded to the stored double.
  const double weight = numobsns0 > 0 ? static_cast<double>(Ext(1.0) / Ext(numobsns0)) : 0.0;
  for (int32_t i = 1; i <= numobsns0; ++i) yorig[i] = weight;
  return true;
}

}  // namespace

SampleKept SampleKeptOf(int32_t k) {
  if (!IsKept(k)) return {};
  return {k, state.kept[k].numsweeps, state.kept[k].chunk};
}

bool SampleSelectQuiet(int32_t numcomps, SampleRows* rows, Failure* failure) {
  if (!Select(numcomps, failure)) return false;
  *rows = SampleRows{};
  rows->numcomps = numcomps;
  rows->numsweeps = numobsns0;
  for (int32_t j = 1; numobsns0 > 0 && j <= 3 * numcomps && j < kStoreRows; ++j)
    rows->row[j] = xorig[j];
  return true;
}

bool SampleSelect(int32_t numcomps, Failure* failure) {
  if (!Select(numcomps, failure)) return false;
  PlatformPrintText(stdout, "at k=%ld components, numsweeps=%ld\n", static_cast<long>(numcomps),
                    static_cast<long>(numobsns0));
  std::fflush(stdout);
  return true;
}

void SampleShortRecordText(const char* path, const ShortRecord& sr, char* text, size_t size) {
  std::snprintf(text, size, "%s:%lld: last record (count %ld) ends early; not a sweep", path,
                static_cast<long long>(sr.line), static_cast<long>(sr.count));
}

void SampleWarnShortRecord(const char* program, const char* path, const ShortRecord& sr) {
  char text[kSampleShortRecordCap];
  SampleShortRecordText(path, sr, text, sizeof text);
  PlatformPrintText(stderr, "%s: warning: %s\n", program, text);
}
