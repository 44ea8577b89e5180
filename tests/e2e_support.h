// Helpers for end-to-end tests: run a program in a folder with given
// standard input, and handle files in a temporary folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A sample file of five records: counts 2, 1, 0, 2 and 3 (header 5). With
// kmax 2 it gives one sweep of one component and two sweeps of two.
inline const std::string kFiveRecords =
    "5\n2\n0.4 1.0 2.0\n0.6 3.0 1.5\n1\n1.0 2.2 0.7\n0\n2\n0.3 1.1 1.9\n0.7 3.2 1.4\n"
    "3\n1 2 3\n4 5 6\n7 8 9\n";

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `exe` with `args` in the folder `cwd`, with `input` as its standard
// input (a file, so end of input is seen after it). Extra environment
// settings may be given as "NAME=value". A `fsizelimit` of 0 or more caps
// the size of every file the program writes (RLIMIT_FSIZE, SIGXFSZ ignored,
// so a write past it fails with EFBIG); its standard output and error are
// files too, so the cap must leave room for them.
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
