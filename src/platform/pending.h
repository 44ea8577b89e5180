// The run's pending files: files written under a temporary name of the run's
// own, "<target>.tmp-<pid>-<n>", and moved over their target by one rename
// when complete. A run that fails, or is interrupted, removes its pending
// files and no other; a finished file that could not be moved can be left in
// place for the user. This table is the one record of them: the failure path
// and the interrupt handler both work from it.
//
// Capacity: kPendingFiles files at once, each name within the platform's path
// limit. Failures are returned as an errno (with a text for the system's own
// reasons on Windows); the caller words the message.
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

// Whether the run may replace an existing `target`: true when it may (or
// there is none); else false, and `failure` names `target` with `message`
// and the errno that opening it for writing would give (EACCES for a
// read-only file). As root every file is writable.
bool PendingMayReplace(const char* target, const char* message, Failure* failure);

// Creates a new, empty file beside `target` under a temporary name of this
// run's own: exclusively, never through an existing name or link, trying the
// next number where a name is taken. It gets the permission bits of an
// existing target. Opens it as a text stream for writing and records it as
// pending. Returns its entry and sets *stream, or returns -1 and sets *err:
// the errno of the failure, or EEXIST when every name tried was taken.
int PendingCreate(const char* target, FILE** stream, int* err);

// The failure of PendingCreate for `target` with the errno `err`, worded
// with `message` ("cannot create the plot file"). Names that were all taken
// are said to be: "its temporary names <target>.tmp-<pid>-1 to -16 are all
// taken", not the system's "File exists", which would blame `target`.
Failure PendingCreateFailure(const char* target, const char* message, int err);

// The temporary name of the pending file `entry`.
const char* PendingName(int entry);

// Closes the stream of `entry`; the file stays pending. Returns 0, or the
// errno of a failed close or an earlier failed write on the stream.
int PendingClose(int entry);

// Moves the closed file of `entry` over `target` in one rename, replacing an
// existing file, and forgets it. Returns nullptr, or the system's text for
// the failure; the file then stays pending.
const char* PendingCommit(int entry, const char* target);

// Marks the finished file of `entry` to be left in place, under its
// temporary name, when the run ends; the name stays valid until then.
void PendingLeave(int entry);

// Closes and removes every pending file, but those to be left in place, and
// forgets them all: the run failed.
void PendingDiscardAll();

// For the interrupt handler alone: removes every pending file not to be left
// in place, with nothing but system calls that a handler may make.
void PendingRemoveOnInterrupt();
