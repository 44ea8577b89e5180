// Helpers for end-to-end tests: run a program in a folder with given
// standard input, and handle files in a temporary folder.
#pragma once

#include "fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `exe` with `args` in the folder `cwd`, with `input` as its standard
// input (a file, so end of input is seen after it). Extra environment
// settings may be given as "NAME=value". A `fsizelimit` of 0 or more caps
// the size of every file the program writes (RLIMIT_FSIZE, with SIGXFSZ at
// its default, as a shell's ulimit -f leaves it: a program that does not
// ignore it dies of it); its standard output and error are files too, so the
// cap must leave room for them.
RunResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                     const std::filesystem::path& cwd, const std::string& input = "",
                     const std::vector<std::string>& env = {}, long long fsizelimit = -1);

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Writes a data folder: Init.d holding kmax (with n = 0 and the thirteen
// fixed fields) and 1.Par holding `samples`.
void WriteRun(const std::filesystem::path& folder, int kmax, const std::string& samples);

// Every entry under `dir` (any depth, relative to it) with its kind and, for
// a file, its bytes: what a failed run must leave as it found it. Symbolic
// links and FIFOs are recorded, never followed or read.
using Snapshot = std::map<std::string, std::string>;
Snapshot Take(const std::filesystem::path& dir);

// Whether the folder's snapshot `now` is the snapshot `before`. A failure
// names only the entries that differ, and how: missing, added, another
// kind, or a file's size and its first differing byte with a short excerpt
// of both sides.
testing::AssertionResult SameSnapshot(const Snapshot& before, const Snapshot& now);

// The entries under `dir` (any depth, relative to it, sorted) whose names
// hold ".tmp-": the temporary files a run makes beside ParHistos.d and
// ReadyFileFlag.d ("<target>.tmp-<pid>-<n>"). A run must leave none behind.
std::vector<std::string> TempFilesLeft(const std::filesystem::path& dir);

// A program running with its standard input, output and error on pipes, so
// that a test can act while it waits at its key prompt.
struct Child {
  int pid = -1;
  int in = -1;       // writes its standard input; -1 once closed
  int out = -1;      // reads its standard output; -1 once closed
  int err = -1;      // reads its standard error
  std::string seen;  // its standard output so far
};

// Starts `exe` with `args` in the folder `cwd`. `inchild`, if given, runs in
// the new process right before the program starts (same process id).
void StartProgram(Child* child, const std::string& exe, const std::vector<std::string>& args,
                  const std::filesystem::path& cwd, const std::function<void()>& inchild = {});

// Reads the child's standard output until `text` has appeared in it; false
// if it did not within 20 seconds or the output ended first.
bool AwaitText(Child* child, const std::string& text);

// Closes the child's standard input (end of input is its key), reads the
// rest of its output and error, and waits for it to end.
RunResult FinishProgram(Child* child);

// Stops the child (SIGSTOP) and waits until it is stopped; false when it
// ended instead.
bool StopProgram(Child* child);

// Sends `sig` to the stopped child and lets it go on (SIGCONT), so that it
// meets the signal where it stood.
void SignalStoppedProgram(Child* child, int sig);
