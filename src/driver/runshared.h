// What every program of the tool does alike at the start and the end of a
// run: the data folder argument's checks, with their messages, and the end
// of a failed run.
#pragma once

#include "common/failure.h"

// Checks `argv[1]` as the data folder name of `program`, whose longest
// folder name is `maxname`: given, not empty, and short enough that the
// longest path built from it stays within the platform's path limit.
// Returns 0, or prints one message (and the usage line where the name is
// missing) on standard error and returns 2, the exit status of a bad
// command line.
int CheckFolderArg(const char* program, int argc, char** argv, int maxname);

// For a run that ends with an error: where the program's console window
// would close with the message, waits for a key so it can be read; then
// returns `status`.
int HoldConsoleAndReturn(int status);

// Ends a failed run of `program`: prints `f`, removes what the run created
// but did not finish, and nothing else (`f` may name a pending file, so it is
// printed first), holds the console; returns the exit status.
int EndFailedRun(const char* program, const Failure& f);
