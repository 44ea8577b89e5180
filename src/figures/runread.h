// A data folder's run read for its page: which of its files are there, the
// plot file and the sample file's numbers read, and the checks of one
// against the other. What is missing or does not match is said twice, as a
// warning line on standard error and as a note on the page; a malformed
// file is a failure, returned for the caller to print. The comparison's
// chains are read here too (their kmax, their cut-off records).
#pragma once

#include <cstdint>

#include "common/failure.h"
#include "models/mixture.h"
#include "figures/page.h"

// Bars per histogram without --bins or a plot file: parhistos50's bins.
constexpr int32_t kReportBins = 50;

// The paths of a data folder's input files.
struct RunFiles {
  const char* folder = nullptr;  // as given, for the failure of an empty folder
  const char* init = nullptr;    // Init.d
  const char* sample = nullptr;  // 1.Par
  const char* plot = nullptr;    // ParHistos.d
};

// How the run is read: the program that warns, and the numbers' options.
struct RunReading {
  const char* program = nullptr;  // names the warning lines
  int32_t bins = 0;               // --bins; 0: the plot file's bin count, or kReportBins
  int32_t orderby = 0;            // --order-by's slot; 0: none
  int32_t logslot = 0;            // --log's slot; 0: none
  const PriorSpec* prior = nullptr;  // --prior-k, fitting the run's kmax; nullptr: none
  SampleCut* cut = nullptr;       // --burn-in and --thin; nullptr: none
  char* cutproblem = nullptr;     // where a cut that keeps no sweep says so (kCutTextCap bytes)
  bool relabel = false;           // --relabel
  MixtureRoles mixture = {};      // --mixture; weight 0: none
};

// Reads the run of `files` into `page` (its plotbins set), with `plot` and
// `stats` the storage of its plot file and sample file numbers: looks at
// every file, reads what is there, warns of and notes in `notes` what is
// missing or mismatched. False with `failure` set when there is nothing to
// report or a file cannot be read.
bool ReadRun(const RunFiles& files, const RunReading& how, Page* page, PlotData* plot, SweepStats* stats,
             PageNotes* notes, Failure* failure);

// The one kmax of `numchains` chains, from each one's Init.d at `inits`
// (each chain's 1.Par at `samples` must be there too). False with `failure`
// set when a file is missing, kmax differs between chains or is 0.
bool ChainsKmax(const char* const* inits, const char* const* samples, int32_t numchains, int32_t* kmax,
                Failure* failure);

// The warning about a cut-off last record of the sample file at `path`:
// the same text on standard error (naming `program`) and in `notes`.
void WarnShortRecord(const char* program, const char* path, const ShortRecord& shortrecord, PageNotes* notes);

// The one warning about the sweeps whose weights do not sum to 1 (`sweeps`
// of them, the worst summing to `worstsum`, in sweep `worstsweep`) of the
// sample file at `path`: on standard error (naming `program`) and in
// `notes`; nothing for none.
void WarnWeightSums(const char* program, const char* path, int64_t sweeps, double worstsum, int64_t worstsweep,
                    PageNotes* notes);
