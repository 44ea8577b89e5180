// What every program of the tool does alike on its command line and at its
// end: the info options, the data folder argument with its checks and
// messages, the paths inside the folder and their limit, the line that says
// standard output cannot be written, and the end of a failed run. Each
// program keeps its own texts (help, version) and its own file names.
//
// Capacity: every path inside the data folder fits kFolderPathCap bytes. A
// program's longest folder name follows from its longest file suffix: that
// file's temporary name must stay within the platform's path limit.
//
// Failures of the command line print one message (and the usage line where
// the folder is missing) on standard error and give exit status 2.
#pragma once

#include <cstddef>

#include "common/failure.h"
#include "platform/platform.h"

// Bytes of a buffer that holds any path inside the data folder, with its
// terminator: the folder name passes the checks below only when its
// longest path, a temporary name added, stays within this.
constexpr int kFolderPathCap = kPlatformPathCap;

// One file inside the data folder: the buffer (kFolderPathCap bytes) its
// path is built in, and what follows the folder name: "/" and the file's
// name ("/Init.d").
struct FolderFile {
  char* path;
  const char* suffix;
};

// Whether the first argument asks for the help or the version text: "-h",
// "--help" or "--version", and on Windows also "/?" (help).
bool IsInfoOption(int argc, char** argv);

// The separator that joins a file's name to the data folder name `folder`:
// '\' where the folder's own last separator is '\' ("examples\run1"), else
// '/' (also for a name without one). Used on Windows only, so that a folder
// typed with '\' gets its files' paths with '\' throughout.
char FolderSeparator(const char* folder);

// Takes `argv[1]` as the data folder of `program`: checks that it is given,
// not empty, and no longer than the longest folder name of `files` (the
// longest suffix's path, with a temporary name added, within the platform's
// limit); copies it into `folder` (kFolderPathCap bytes) and builds the path
// "folder + suffix" of each of the `count` files (on Windows with the
// suffix's "/" replaced by FolderSeparator's choice). Returns 0, or prints the
// message on standard error, holds the console and returns 2. `usage` is
// what the program's usage line shows after its name.
int TakeDataFolder(const char* program, int argc, char** argv, char* folder, const FolderFile* files,
                   size_t count, const char* usage = "DATAFOLDER");

// Prints "program: problem" and the usage line "usage: program USAGE" on
// standard error, holds the console and returns 2, the exit status of a bad
// command line. A null `usage` leaves the usage line out: for a refusal
// that the problem's own words say how to mend.
int UsageError(const char* program, const char* problem, const char* usage = "DATAFOLDER");

// Makes the console text written so far visible at once, also through a
// pipe. Returns false when standard output cannot be written; the first
// time in a run that also prints "program: cannot write to standard output:
// reason" on standard error. The console text is not the run's product:
// the caller goes on.
bool FlushConsoleText(const char* program);

// Ends a failed run of `program`: prints `f` on standard error, removes what
// the run created but did not finish, and nothing else (`f` may name a
// pending file, so it is printed first), holds the console; returns the
// exit status 1.
int EndFailedRun(const char* program, const Failure& f);
