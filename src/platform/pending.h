// The run's pending files: files written under a temporary name of the run's
// own, "<target>.tmp-<pid>-<n>", and moved over their target by one rename
// when complete. A run that fails, or is interrupted, removes its pending
// files and no other; a finished file that could not be moved can be left in
// place for the user. This table is the one record of them: the failure path
// and the interrupt handler both work from it.
//
// Capacity: kPendingFiles files at once, each name within the platform's path
// limit. Failures are returned as a Failure that names the target and words
// what went wrong, the same for every result.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/failure.h"
#include "platform/platform.h"

// At most this many pending files at once: the plot file and the ready flag.
constexpr int kPendingFiles = 2;

// Temporary names tried per file: only a planted or stale file can hold one
// of ours, so a few tries are enough.
constexpr int kPendingTries = 16;

// What a temporary name adds to its target: ".tmp-", a process id of at most
// ten digits, "-" and a try number of at most two digits.
constexpr int kPendingNameRoom = 5 + 10 + 1 + 2;
static_assert(kPendingTries <= 99, "the try number has two digits in kPendingNameRoom");

// Longest target whose temporary names fit the platform's path limit.
constexpr int kPendingTargetMax = kPlatformPathCap - 1 - kPendingNameRoom;  // - 1: the terminator

// One result written under a temporary name: the caller fills `target` and
// `label`, PendingCreate the rest.
struct PendingFile {
  const char* target = nullptr;  // the result's path
  const char* label = "";        // its name in messages: "the plot file"
  FILE* stream = nullptr;        // open for writing from PendingCreate to PendingFinish
  int entry = -1;                // its entry in the pending-file table
};

// The texts of the failures below live in buffers of this module until its
// next failure: a run reports one failure and ends.

// Whether the run may replace an existing `file.target`: true when it may
// (or there is none); else false, and `failure` reads "<target>: cannot
// write <label>: <reason>" with the errno that opening it for writing would
// give (EACCES for a read-only file). As root every file is writable.
bool PendingMayReplace(const PendingFile& file, Failure* failure);

// Creates a new, empty file beside `file->target` under a temporary name of
// this run's own: exclusively, never through an existing name or link,
// trying the next number where a name is taken. It gets the permission bits
// of an existing target. Opens it as a text stream for writing (file->stream)
// and records it as pending. Returns false when it cannot, with `failure`
// reading "<target>: cannot create <label>: <reason>"; names that were all
// taken are said to be ("its temporary names <target>.tmp-<pid>-1 to -16
// are all taken"), not the system's "File exists", which would blame the
// target.
bool PendingCreate(PendingFile* file, Failure* failure);

// The failure of a write to `file` with the errno `err`: "<target>: cannot
// write <label>: <reason>; nothing was changed". The run removes the
// temporary file, so the message names the target the user knows.
Failure PendingWriteFailure(const PendingFile& file, int err);

// Closes the written `file`'s stream and checks it; the file stays pending.
// `writeerr` is the errno of a write that failed earlier (the caller's
// first), or 0. Returns true, or false with `failure` as
// PendingWriteFailure; the file is then removed when the run ends.
bool PendingClose(PendingFile* file, int writeerr, Failure* failure);

// Moves the closed `file` over its target by one rename, replacing an
// existing file. Returns true, or false with `failure` reading "<target>:
// cannot replace <label>: <system text>; result kept in <temporary name>":
// the finished file is left in place under its temporary name.
bool PendingCommit(PendingFile* file, Failure* failure);

// Takes the written `file` to its target, the one way a lone result is
// finished: PendingClose, then PendingCommit.
bool PendingFinish(PendingFile* file, int writeerr, Failure* failure);

// Removes the existing target of `file`, a result that a companion just
// committed would contradict. Returns 0, or the errno (ENOENT: none there).
int PendingRemoveTarget(const PendingFile& file);

// Closes and removes every pending file, but those to be left in place, and
// forgets them all: the run failed.
void PendingDiscardAll();

// For the interrupt handler alone: removes every pending file not to be left
// in place, with nothing but system calls that a handler may make.
void PendingRemoveOnInterrupt();
