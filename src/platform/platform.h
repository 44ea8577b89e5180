// Platform layer: the only code that talks to the operating system directly.
// Key press, millisecond clock, replacing a file by a finished one, the
// clean-up that must happen when the user interrupts the run, the longest
// file path, and keeping an error readable in a console window of our own.
// POSIX and Windows implementations live in platform.cpp.
#pragma once

// Prepares the process: floating-point unit state, interrupt handling.
// Call once, first thing in main.
void PlatformInit();

// Waits for one key press without echo and discards it. From a terminal or
// console this is one key, no Enter needed; from a pipe or file it is one
// byte, and end of input (or a read that fails) counts as the key.
void PlatformWaitKey();

// A monotonic clock in milliseconds (1000 ticks per second).
double PlatformClockMs();

// Moves the finished file `from` over `to`, replacing `to` if it exists.
// Returns 0, or the errno-style code of the failure.
int PlatformReplaceFile(const char* from, const char* to);

// Files to delete if the run is interrupted (Ctrl-C, termination): one per
// slot, so that two unfinished files can be pending at once.
constexpr int kCleanupSlots = 2;

// Names the file of `slot` (0 .. kCleanupSlots - 1) to delete on interrupt;
// nullptr clears it. The path must stay valid while it is set.
void PlatformSetCleanupFile(int slot, const char* path);

// Longest file path, in bytes with its terminator, that the file functions
// this program uses accept: PATH_MAX on Linux; MAX_PATH for the ANSI file
// functions on Windows, where it bounds the full path.
#if defined(_WIN32)
constexpr int kPlatformPathCap = 260;
#else
constexpr int kPlatformPathCap = 4096;
#endif

// The length of `path` that kPlatformPathCap bounds: on Windows that of its
// full path (a relative name with the working folder before it), elsewhere
// its own. Returns -1 when the full path cannot be found.
long PlatformPathLength(const char* path);

// Whether an error should wait for a key before the program ends: only when
// this process is the one process attached to its console (`attached`, from
// the console's process list; 0: no console), which then is a window of its
// own that closes with it, and both standard input and standard error are
// that console, so the message shows and a key can be read.
bool PlatformConsoleHoldNeeded(unsigned long attached, bool stdinisconsole, bool stderrisconsole);

// Call after an error message: where PlatformConsoleHoldNeeded says so
// (Windows, started from Explorer), prints "Press any key to close" and
// waits for one key; elsewhere does nothing.
void PlatformHoldConsoleOnError();
