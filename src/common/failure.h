// What a reader or writer reports when the run cannot go on: which file,
// where, what. Readers and writers fill a Failure and return false; only a
// program's driver prints it, through FailurePrint, and ends the run.
// Shared by the input and histogram rooms and every driver.
#pragma once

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
  int status = 1;                      // exit status the run should end with
};

// A failure of the file at `path`: `message` and, unless 0, the errno `syserr`.
Failure FileFailure(const char* path, const char* message, int syserr);

// Prints `f` as one line on standard error:
// "program: path:line: message near 'token': system text; note; result kept in name",
// each part only where the failure has it.
void FailurePrint(const char* program, const Failure& f);
