// Platform layer: with pending.h, the only code that talks to the operating
// system directly. Key press, millisecond clock, process set-up and the
// interrupts that end a run, the longest file path, the one writer of
// console texts, and keeping an error readable in a console window of our
// own. What the programs do alike on their command line is in cmdline.h. The run's pending files (written
// under a temporary name, moved into place by one rename) are in pending.h.
// POSIX and Windows implementations live in platform.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Prepares the process; call once, first thing in main. Standard input,
// output and error that are closed are opened on the null device, so no file
// of the run can take their place. Ctrl-C, termination and hang-up remove
// the pending files, unless the signal was ignored when the program started
// (then it stays ignored). A broken pipe on standard output, or a file size
// limit reached, does not end the run: the write fails and the caller
// decides. On 32-bit x86 Windows it also sets the x87 unit's 64-bit
// significand.
void PlatformInit();

// Waits for one key press without echo and discards it. From a terminal or
// console this is one key, no Enter needed; from a pipe or file it is one
// byte, and end of input (or a read that fails) counts as the key.
void PlatformWaitKey();

// A monotonic clock in milliseconds (1000 ticks per second).
double PlatformClockMs();

// Defers the interrupts that end the run (Ctrl-C, termination, hang-up)
// until PlatformAllowInterrupts, so that their handler, which removes the
// pending files, never sees the table half changed. Not nested.
void PlatformDeferInterrupts();
void PlatformAllowInterrupts();

// Longest file path, in bytes with its terminator, that the programs use:
// PATH_MAX on Linux. On Windows names are UTF-8 and go to the wide file
// functions with the "\\?\" prefix on their full path, which take up to
// 32,767 UTF-16 units; a full path of at most 32,759 UTF-8 bytes has at most
// as many units and leaves room for the prefix (8 at most, for a network
// path), so the cap bounds the full path's UTF-8 bytes.
#if defined(_WIN32)
constexpr int kPlatformPathCap = 32760;
#else
constexpr int kPlatformPathCap = 4096;
#endif

// What ends a folder's name in a path, whether file names that differ only
// in the case of ASCII letters are one name, and whether a name's trailing
// dots and spaces are dropped when it is opened ("1.Par. " opens 1.Par): on
// Windows "/", "\" and the drive's ":", case folded, dropped; elsewhere "/"
// alone, case kept, kept.
#if defined(_WIN32)
inline constexpr char kPlatformSeparators[] = "/\\:";
inline constexpr bool kPlatformNamesFoldCase = true;
inline constexpr bool kPlatformNamesDropTrailingDots = true;
#else
inline constexpr char kPlatformSeparators[] = "/";
inline constexpr bool kPlatformNamesFoldCase = false;
inline constexpr bool kPlatformNamesDropTrailingDots = false;
#endif

// Writes the `len` bytes at `text` (UTF-8) to `stream`, standard output or
// standard error: the one way the programs' console texts leave them.
// Buffered as the stream is; a failure stays in the stream (ferror), for
// the caller who flushes it to find. On Windows a stream that is a console
// gets the text as UTF-16 (WriteConsoleW), so names read right in any
// console code page, bytes that are not UTF-8 as U+FFFD; a redirected one
// gets the UTF-8 bytes, as everywhere.
void PlatformWriteText(FILE* stream, const char* text, size_t len);

// Longest text PlatformPrintText writes, with its terminator: three paths
// (a failure line may name a file, its temporary name and a result kept)
// and 4 KiB of words, which also hold the longest help text.
constexpr int kPlatformTextCap = 3 * kPlatformPathCap + 4096;

// Formats as printf does and writes the text through PlatformWriteText.
// A text longer than kPlatformTextCap - 1 bytes is cut there.
[[gnu::format(printf, 2, 3)]] void PlatformPrintText(FILE* stream, const char* format, ...);

// The length of `path` that kPlatformPathCap bounds, in bytes: on Windows
// that of its full path (a relative name with the working folder before it)
// in UTF-8, elsewhere its own. Returns -1 when the full path cannot be found.
long PlatformPathLength(const char* path);

// The program's arguments as every room above the platform layer takes them:
// byte strings, UTF-8 on Windows. There the command line is taken again in
// UTF-16, as typed, and converted, so that a name in any script arrives
// whole; elsewhere *argc and *argv stay as they are. Call once, first thing
// in main, after PlatformInit.
void PlatformArguments(int* argc, char*** argv);

// Opens the file at `path` for reading, as a binary stream, like
// fopen(path, "rb"); on Windows through the wide functions, so a name of any
// script and a path up to kPlatformPathCap work. Returns nullptr, with errno
// set, when it cannot be opened.
FILE* PlatformOpenRead(const char* path);

// Sets *size (bytes) and *mtime (last change, whole seconds since
// 1970-01-01 00:00 UTC) of the file at `path`. Returns 0, ENOENT when there
// is no such file (or no folder on its way), or another errno.
int PlatformFileFacts(const char* path, int64_t* size, int64_t* mtime);

// Who a file or folder is, whatever its name: links followed, then the
// device and inode on POSIX, the volume serial number and file ID on
// Windows. Two names with equal identities are one file (hard links too).
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Sets *id to the identity of the file or folder at `path`. Returns 0,
// ENOENT when there is none (or no folder on its way), or another errno.
int PlatformFileIdentity(const char* path, FileIdentity* id);

// Call after an error message. On Windows, when this process is the one
// process attached to its console (a window of its own that closes with it,
// as when started from Explorer) and both standard input and standard error
// are that console, prints "Press any key to close" and waits for one key, so
// the message can be read; elsewhere does nothing.
void PlatformHoldConsoleOnError();
