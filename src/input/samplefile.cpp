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
constexpr int32_t kChunkSweeps = 512;           // sweeps per chunk
constexpr int32_t kMaxChunks = (kMaxSweeps + kChunkSweeps - 1) / kChunkSweeps;
static_assert(kMaxChunks == 411);

// The sweeps of one component count k, in file order, laid out as the store
// rows are: value v (from 0) of sweep s (from 0) is at
// chunk[s / kChunkSweeps][v * kChunkSweeps + s % kChunkSweeps], so that each
// chunk fills the store with one copy per row.
struct Kept {
  double* chunk[kMaxChunks];
  int32_t numsweeps;
};

// What the read leaves for the selections.
struct ReadState {
  Kept kept[kMaxComps + 1];  // index: component count; 0 unused
  int32_t lastkept = 0;      // counts 1..lastkept are kept
  int32_t latecount = 0;     // the count whose turn fails; 0: none
  Failure late;              // and how
};
ReadState state;

bool IsKept(int32_t k) { return k >= 1 && k <= state.lastkept; }

// The kept values live in blocks of 32 MiB, taken as the read needs them and
// handed out from their start in chunks: a chunk of count k holds
// kChunkSweeps sweeps, k times 12 KiB; the rest of a block too short for the
// next chunk is given back unused. A count's chunks are given back as it
// fills the store, the blocks when the values are released. Every count at
// its limit takes 411 chunks, 393,928,704 bytes in all, which 12 blocks hold.
constexpr size_t kChunkBytesPerComp = size_t{kChunkSweeps} * 3 * sizeof(double);
constexpr size_t kBlockBytes = size_t{32} << 20;
constexpr size_t kKeptBytesMax = kMaxChunks * kChunkBytesPerComp * (kMaxComps * (kMaxComps + 1) / 2);
constexpr size_t kMaxBlocks = kKeptBytesMax / (kBlockBytes - kChunkBytesPerComp * kMaxComps) + 1;
static_assert(kChunkBytesPerComp % kPlatformPageBytes == 0);
static_assert(kKeptBytesMax == 393928704 && kMaxBlocks == 12);

struct Blocks {
  char* block[kMaxBlocks];
  int32_t count = 0;  // blocks taken
  size_t used = 0;    // bytes handed out from the latest
};
Blocks blocks;

// A chunk of `bytes` (a multiple of the page size, at most a block's), or
// nullptr when no memory is left.
double* NewChunk(size_t bytes) {
  if (blocks.count == 0 || blocks.used + bytes > kBlockBytes) {
    if (blocks.count > 0 && blocks.used < kBlockBytes)  // the rest shares a large page with data
      PlatformBlockDiscard(blocks.block[blocks.count - 1] + blocks.used, kBlockBytes - blocks.used);
    void* block = PlatformBlockAllocate(kBlockBytes);  // within kMaxBlocks: see above
    if (block == nullptr) return nullptr;
    blocks.block[blocks.count++] = static_cast<char*>(block);
    blocks.used = 0;
  }
  double* chunk = reinterpret_cast<double*>(blocks.block[blocks.count - 1] + blocks.used);
  blocks.used += bytes;
  return chunk;
}

// Where the first value of the next sweep of kept count k goes (the others
// follow kChunkSweeps apart), or nullptr when no memory is left.
double* NextSweep(int32_t k) {
  Kept& kept = state.kept[k];
  const int32_t c = kept.numsweeps / kChunkSweeps;
  if (kept.chunk[c] == nullptr) {
    kept.chunk[c] = NewChunk(kChunkBytesPerComp * static_cast<size_t>(k));
    if (kept.chunk[c] == nullptr) return nullptr;
  }
  return kept.chunk[c] + kept.numsweeps % kChunkSweeps;
}

// Reads the 3k values of a kept record into values[0], values[kChunkSweeps], ...
Tok ReadValues(int32_t k, double* values) {
  for (int32_t v = 0; v < 3 * k; ++v) {
    Tok t = TokReal(&values[static_cast<size_t>(v) * kChunkSweeps]);
    if (t != Tok::Ok) return t;
  }
  return Tok::Ok;
}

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

// Copies the kept sweeps of count k into columns 1..N of rows 1..3k, giving
// each chunk back once copied, so that memory does not grow as the store does.
void FillStore(int32_t k) {
  Kept& kept = state.kept[k];
  for (int32_t c = 0; c * kChunkSweeps < kept.numsweeps; ++c) {
    const int32_t first = c * kChunkSweeps;
    const int32_t n = kept.numsweeps - first < kChunkSweeps ? kept.numsweeps - first : kChunkSweeps;
    for (int32_t j = 1; j <= 3 * k; ++j)  // column first + 1: column 0 unused
      std::memcpy(&xorig[j][first + 1], kept.chunk[c] + static_cast<size_t>(j - 1) * kChunkSweeps,
                  static_cast<size_t>(n) * sizeof(double));
    PlatformBlockDiscard(kept.chunk[c], kChunkBytesPerComp * static_cast<size_t>(k));
    kept.chunk[c] = nullptr;
  }
}

// Forgets the kept sweeps of count k; their memory goes back with the store's
// fill or with the blocks.
void ReleaseCount(int32_t k) {
  for (double*& chunk : state.kept[k].chunk) chunk = nullptr;
  state.kept[k].numsweeps = 0;
}

// The one read of the sample file for the turns of the counts 1..kmax: the
// values of the counts 1..min(kmax, 12) are kept, every token is checked and
// the problems of later turns are held for them.
bool ReadRecords(const char* path, int32_t kmax, ShortRecord* shortrecord, SampleSeries* series,
                 Failure* failure) {
  SampleRelease();
  *shortrecord = ShortRecord{};
  if (!TokOpen(path, failure)) return false;
  state.lastkept = kmax < kMaxComps ? kmax : kMaxComps;
  int32_t k = 0, idum = 0;
  Tok t = TokInt(&idum);  // the header; a file without one holds no sweep
  if (t != Tok::Ok && t != Tok::End) return ReadFailed(t, path, nullptr, failure);
  while (t == Tok::Ok) {
    t = TokInt(&k);
    if (t == Tok::End) break;
    if (t != Tok::Ok) return ReadFailed(t, path, nullptr, failure);
    const int64_t countline = TokLine();
    bool counted = false;
    double* values = nullptr;
    if (k >= 1 && k <= kmax) {  // a record of a turn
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
    if (!counted) continue;
    ++state.kept[k].numsweeps;
    // Within kSampleSeriesMax: every kept count stays within the store.
    if (series != nullptr) series->k[series->length++] = static_cast<uint8_t>(k);
  }
  TokClose();
  return true;
}

}  // namespace

void SampleRelease() {
  for (int32_t k = 1; k <= kMaxComps; ++k) ReleaseCount(k);
  for (int32_t b = 0; b < blocks.count; ++b) PlatformBlockFree(blocks.block[b], kBlockBytes);
  blocks.count = 0;
  state.lastkept = 0;
  state.latecount = 0;
}

bool SampleRead(const char* path, int32_t kmax, ShortRecord* shortrecord, Failure* failure,
                SampleSeries* series) {
  if (series != nullptr) series->length = 0;
  return ReadRecords(path, kmax, shortrecord, series, failure);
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
    FillStore(numcomps);
    numobsns0 = state.kept[numcomps].numsweeps;
    ReleaseCount(numcomps);
  }
  // 1/N with a 64-bit significand, rounded to the stored double.
  const double weight = numobsns0 > 0 ? static_cast<double>(Ext(1.0) / Ext(numobsns0)) : 0.0;
  for (int32_t i = 1; i <= numobsns0; ++i) yorig[i] = weight;
  return true;
}

}  // namespace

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

void SampleWarnShortRecord(const char* program, const char* path, const ShortRecord& sr) {
  PlatformPrintText(stderr, "%s: warning: %s:%lld: last record (count %ld) ends early; not a sweep\n",
                    program, path, static_cast<long long>(sr.line), static_cast<long>(sr.count));
}
