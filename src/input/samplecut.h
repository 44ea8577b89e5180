// Which sweeps of a run count: --burn-in and --thin. A burn-in leaves out
// the first sweeps of the sample file in file order, whatever their count
// k: a number of sweeps, or a percentage of all the run's sweeps, rounded
// down. Thinning then keeps every T-th of the sweeps that remain, from the
// first of them. A sweep here is a record of the sample file, complete to
// its last value, of any count (0, negative or above kmax included), so the
// sweeps counted are those of the file with the left-out records removed.
//
// One owner for every program: the option's words and messages, the
// predicate that the sample file reader applies, and the console line.
// No allocation; failures are texts for the caller's usage error (exit 2).
#pragma once

#include <cstddef>
#include <cstdint>

// Largest number that --burn-in or --thin takes in digits; a larger one is
// held at this (a burn-in that large leaves no sweep of any file).
constexpr int64_t kCutNumberMax = 1000000000000000000;  // 10^18: 10^18 x 100 fits int64

// What the command line asks for, and, once the sample file is read, what
// that means for the run.
struct SampleCut {
  bool given = false;       // --burn-in or --thin on the command line
  int64_t burnin = 0;       // sweeps left out; with `percent`, percent of the sweeps
  bool percent = false;     // burnin is a percentage 0..100
  int64_t thin = 1;         // every thin-th of the rest kept, from the first
  // Found by the read:
  int64_t records = 0;      // the run's complete records
  int64_t dropped = 0;      // the first `dropped` of them left out
};

// The bytes of a text that a cut function writes (messages, console line):
// option words, two numbers and a token cut to 40 bytes.
constexpr size_t kCutTextCap = 192;

// Whether `option` is one of the cut options, --burn-in or --thin.
bool IsCutOption(const char* option);

// Takes `value` for the cut option `option` into `cut`. Returns true, or
// false with one line's message in `problem` (kCutTextCap bytes): a value
// that is not a whole number of digits (a percentage: followed by "%"), a
// --thin of 0, a percentage above 100. `value` may be nullptr (missing).
bool SampleCutTake(const char* option, const char* value, SampleCut* cut, char* problem);

// Sets cut->dropped for a run of `records` complete records. Returns true,
// or false with the message in `problem` when the burn-in leaves no sweep:
// as many as the run has, or more (100% of any run), naming `path`.
bool SampleCutResolve(int64_t records, const char* path, SampleCut* cut, char* problem);

// The burn-in in sweeps where it is known before the read (a number), or
// -1 where it waits for the run's size (a percentage).
inline int64_t SampleCutKnownDrop(const SampleCut& cut) { return cut.percent ? -1 : cut.burnin; }

// Whether the record at `record` (from 0, in file order) counts, given the
// first `dropped` records left out and every thin-th of the rest kept.
inline bool SampleCutKeeps(int64_t record, int64_t dropped, int64_t thin) {
  return record >= dropped && (record - dropped) % thin == 0;
}

// The console line that says what was left out, "burn-in: 2000 sweeps
// dropped; thin: every 3rd kept\n", into `text` (kCutTextCap bytes).
void SampleCutLine(const SampleCut& cut, char* text);

// The ordinal of n >= 1 in English digits: "1st", "2nd", "3rd", "11th", ...
// into `text` (24 bytes).
void CutOrdinal(int64_t n, char* text);
