// What a reader or writer reports when the run cannot go on: which file,
// where, what. Readers and writers fill a Failure and return false; only a
// program's main ends the run with it (EndFailedRun, platform/cmdline.h),
// which prints the line that FailureFormat makes.
// Shared by the input and histogram rooms and every driver.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest token text kept for a message; longer tokens are cut with "...".
constexpr int kFailureTokenCap = 48;

struct Failure {
  const char* path = nullptr;          // file concerned, or nullptr
  int64_t line = 0;                    // 1-based line of the token; 0: none
  char token[kFailureTokenCap] = {};   // printable copy of the token; empty: none
  const char* message = "";            // what went wrong, without path or token
  int syserr = 0;                      // errno of a file operation; 0: none
  const char* systext = nullptr;       // the system's text, where it is not an errno's
  const char* note = nullptr;          // what the reader should know besides, or nullptr
  const char* resultfile = nullptr;    // a finished result left under this name, or nullptr
};

// Sets the failure's token to a printable copy of the `len` bytes at `text`:
// printable ASCII as it is, other bytes (and ' and \\) as \\xHH, cut with
// "..." when it does not fit, or when `cut` says the text was cut already.
void FailureSetToken(Failure* f, const char* text, size_t len, bool cut);

// A failure of the file at `path`: `message` and, unless 0, the errno `syserr`.
Failure FileFailure(const char* path, const char* message, int syserr);

// Writes `f` as one line, its line feed included, into `out` (`size` bytes,
// terminated, cut where it does not fit):
// "program: path:line: message near 'token': system text; note; result kept in name",
// each part only where the failure has it. Returns the length of the whole
// line, as snprintf does. The command-line module prints it.
size_t FailureFormat(const char* program, const Failure& f, char* out, size_t size);
