// Sample file layout, by token: a header integer (not used), then records
// back to back: a count k, then k triples of reals. A count of 0 or less is
// a record of its own. Records of counts that are not kept are read past,
// with every token still checked.
//
// The read stands for one pass per component count, in turn: every turn
// would meet the same bad token first, so the read fails on it at once. A
// full store or a record of more than 12 components stops only the turn of
// its own count, so unless it belongs to the first turn it is kept until
// that turn comes: of several, the one of the earliest turn, and within a
// turn the first in the file.
#include "input/samplefile.h"

#include <cstdio>
#include <cstdlib>

#include "input/tokens.h"

double xorig[kStoreRows][kStoreCols];
double yorig[kStoreCols];
int32_t numobsns0 = 0;

namespace {

constexpr int32_t kMaxSweeps = kStoreCols - 1;  // column 0 unused
constexpr int32_t kChunkSweeps = 4096;          // sweeps per allocation
constexpr int32_t kMaxChunks = (kMaxSweeps + kChunkSweeps - 1) / kChunkSweeps;
static_assert(kMaxChunks == 52);

// The sweeps of one component count k, in file order: sweep s (from 0) has
// its 3k values at chunk[s / kChunkSweeps][(s % kChunkSweeps) * 3k ...].
struct Kept {
  double* chunk[kMaxChunks];
  int32_t numsweeps;
};

// What the read leaves for the selections.
struct ReadState {
  Kept kept[kMaxComps + 1];  // index: component count; 0 unused
  int32_t firstkept = 1;     // counts firstkept..lastkept are kept
  int32_t lastkept = 0;
  int32_t latecount = 0;     // the count whose turn fails; 0: none
  Failure late;              // and how
};
ReadState state;

bool IsKept(int32_t k) { return k >= state.firstkept && k <= state.lastkept; }

// Room for the 3k values of the next sweep of kept count k, or nullptr when
// no memory is left.
double* NextSweep(int32_t k) {
  Kept& kept = state.kept[k];
  const int32_t c = kept.numsweeps / kChunkSweeps;
  const size_t values = 3 * static_cast<size_t>(k);
  if (kept.chunk[c] == nullptr) {
    kept.chunk[c] = static_cast<double*>(std::malloc(static_cast<size_t>(kChunkSweeps) * values * sizeof(double)));
    if (kept.chunk[c] == nullptr) return nullptr;
  }
  return kept.chunk[c] + static_cast<size_t>(kept.numsweeps % kChunkSweeps) * values;
}

// Reads the 3k values of a kept record into `values`.
Tok ReadValues(int32_t k, double* values) {
  for (int32_t v = 0; v < 3 * k; ++v) {
    Tok t = TokReal(&values[v]);
    if (t != Tok::Ok) return t;
  }
  return Tok::Ok;
}

// Reads past the 3k values of a record of another count.
Tok SkipValues(int32_t k) { return TokSkipReals(3 * int64_t{k}); }

bool Fail(Tok t, const char* path, const char* message, Failure* failure) {
  TokFail(t, path, message, failure);
  TokClose();
  SampleRelease();
  return false;
}

// Checks that the store can take one more sweep of `k` components.
const char* CapacityProblem(int32_t k) {
  if (k > kMaxComps) return "sweep of more than 12 components; the sample store holds at most 12";
  if (state.kept[k].numsweeps + 1 > kMaxSweeps)  // + 1: the sweep about to be added
    return "more than 209999 sweeps of one component count; the sample store holds at most 209999";
  return nullptr;
}

// Keeps the problem of the latest count token for the turn of count k,
// unless an earlier turn has one already.
void FailLater(int32_t k, const char* path, const char* problem) {
  if (state.latecount != 0 && state.latecount <= k) return;
  TokFail(Tok::Bad, path, problem, &state.late);
  state.latecount = k;
}

// Copies the kept sweeps of count k into columns 1..N of rows 1..3k.
void FillStore(int32_t k) {
  const Kept& kept = state.kept[k];
  const int32_t values = 3 * k;
  for (int32_t c = 0; c * kChunkSweeps < kept.numsweeps; ++c) {
    const int32_t first = c * kChunkSweeps;
    const int32_t n = kept.numsweeps - first < kChunkSweeps ? kept.numsweeps - first : kChunkSweeps;
    for (int32_t j = 1; j <= values; ++j) {
      const double* from = kept.chunk[c] + (j - 1);
      double* to = &xorig[j][first + 1];  // + 1: column 0 unused
      for (int32_t s = 0; s < n; ++s) to[s] = from[static_cast<size_t>(s) * static_cast<size_t>(values)];
    }
  }
}

void ReleaseCount(int32_t k) {
  for (double*& chunk : state.kept[k].chunk) {
    std::free(chunk);
    chunk = nullptr;
  }
  state.kept[k].numsweeps = 0;
}

}  // namespace

void SampleRelease() {
  for (int32_t k = 1; k <= kMaxComps; ++k) ReleaseCount(k);
  state.firstkept = 1;
  state.lastkept = 0;
  state.latecount = 0;
}

bool SampleRead(const char* path, int32_t firstcount, int32_t lastcount, ShortRecord* shortrecord,
                Failure* failure) {
  SampleRelease();
  *shortrecord = ShortRecord{};
  if (!TokOpen(path, failure)) return false;
  state.firstkept = firstcount;
  state.lastkept = lastcount < kMaxComps ? lastcount : kMaxComps;
  int32_t k = 0, idum = 0;
  Tok t = TokInt(&idum);  // the header; a file without one holds no sweep
  if (t != Tok::Ok && t != Tok::End) return Fail(t, path, nullptr, failure);
  while (t == Tok::Ok) {
    t = TokInt(&k);
    if (t == Tok::End) break;
    if (t != Tok::Ok) return Fail(t, path, nullptr, failure);
    const int64_t countline = TokLine();
    double* values = nullptr;
    if (k >= firstcount && k <= lastcount) {  // a record of a turn
      if (const char* problem = CapacityProblem(k)) {
        if (k == firstcount) return Fail(Tok::Bad, path, problem, failure);
        FailLater(k, path, problem);  // the count keeps no more sweeps
      } else if ((values = NextSweep(k)) == nullptr) {
        return Fail(Tok::Bad, path, "not enough memory to keep the sweeps", failure);
      }
    }
    t = values != nullptr ? ReadValues(k, values) : SkipValues(k);
    if (t == Tok::End) {  // cut off inside its values: not a sweep
      *shortrecord = ShortRecord{true, countline, k};
      break;
    }
    if (t != Tok::Ok) return Fail(t, path, nullptr, failure);
    if (values != nullptr) ++state.kept[k].numsweeps;
  }
  TokClose();
  return true;
}

bool SampleSelect(int32_t numcomps, Failure* failure) {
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
  std::printf("at k=%ld components, numsweeps=%ld\n", static_cast<long>(numcomps),
              static_cast<long>(numobsns0));
  std::fflush(stdout);
  // 1/N with a 64-bit significand, rounded once to the stored double.
  for (int32_t i = 1; i <= numobsns0; ++i)
    yorig[i] = static_cast<double>(1.0L / static_cast<long double>(numobsns0));
  return true;
}

bool SamplePass(const char* path, int32_t numcomps, ShortRecord* shortrecord, Failure* failure) {
  return SampleRead(path, numcomps, numcomps, shortrecord, failure) &&
         SampleSelect(numcomps, failure);
}
