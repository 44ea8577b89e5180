// The command line and the end of a run, alike for every program: the info
// options, the data folder and its paths, the standard output's failure
// line and the failure line of a run. Every text leaves through the
// platform's one writer.
#include "platform/cmdline.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/pending.h"

namespace {

bool consolefailed = false;  // a console text could not be written: said once

// For a run that ends with an error: where the program's console window
// would close with the message, waits for a key so it can be read; then
// returns `status`.
int HoldConsoleAndReturn(int status) {
  PlatformHoldConsoleOnError();
  return status;
}

// The longest data folder name when the longest path inside it ends in a
// suffix of `suffixlen` bytes: that path must leave room for a temporary name.
int MaxFolderName(size_t suffixlen) { return kPendingTargetMax - static_cast<int>(suffixlen); }

// Checks the folder name `name` against the longest name `maxname`. Returns
// 0, or prints the message and returns 2.
int CheckFolderName(const char* program, const char* name, int maxname) {
  // The buffers take the name itself; the platform may bound its full path.
  const long length = std::max(static_cast<long>(std::strlen(name)), PlatformPathLength(name));
  if (length <= maxname) return 0;
  PlatformPrintText(stderr,
                    "%s: data folder name too long: its path has %ld characters; at most %d "
                    "leave room for the file names within this system's limit of %d\n",
                    program, length, maxname, kPlatformPathCap - 1);
  return 2;
}

}  // namespace

char FolderSeparator(const char* folder) {
  // On Windows the name arrives in UTF-8, where a '\' byte is never part
  // of a longer character (as it can be in a code page such as Shift JIS).
  char separator = '/';
  for (const char* c = folder; *c != '\0'; ++c)
    if (*c == '/' || *c == '\\') separator = *c;
  return separator;
}

bool IsInfoOption(int argc, char** argv) {
  if (argc < 2) return false;
  const char* arg = argv[1];
#if defined(_WIN32)
  if (std::strcmp(arg, "/?") == 0) return true;  // the help option of Windows programs
#endif
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0 ||
         std::strcmp(arg, "--version") == 0;
}

int TakeDataFolder(const char* program, int argc, char** argv, char* folder, const FolderFile* files,
                   size_t count, const char* usage) {
  if (argc < 2 || argv[1][0] == '\0') return UsageError(program, "no data folder given", usage);
  size_t longest = 0;
  for (size_t i = 0; i < count; ++i) longest = std::max(longest, std::strlen(files[i].suffix));
  const int maxname = MaxFolderName(longest);
  if (CheckFolderName(program, argv[1], maxname) != 0) return HoldConsoleAndReturn(2);
  static_assert(kPendingTargetMax < kFolderPathCap);  // so every path below fits
  std::strcpy(folder, argv[1]);
#if defined(_WIN32)
  const char separator = FolderSeparator(folder);  // "examples\run1\Init.d", not "examples\run1/Init.d"
#else
  const char separator = '/';  // a '\' is a byte of the name
#endif
  for (size_t i = 0; i < count; ++i)  // the same length as folder + suffix: the check above holds
    std::snprintf(files[i].path, kFolderPathCap, "%s%c%s", folder, separator, files[i].suffix + 1);
  return 0;
}

int UsageError(const char* program, const char* problem, const char* usage) {
  if (usage == nullptr) PlatformPrintText(stderr, "%s: %s\n", program, problem);
  else PlatformPrintText(stderr, "%s: %s\nusage: %s %s\n", program, problem, program, usage);
  return HoldConsoleAndReturn(2);
}

bool FlushConsoleText(const char* program) {
  if (std::fflush(stdout) == 0) return true;
  const int err = errno;
  if (!consolefailed)
    PlatformPrintText(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(err));
  consolefailed = true;
  return false;
}

int EndFailedRun(const char* program, const Failure& f) {
  static char line[kPlatformTextCap];
  const size_t n = FailureFormat(program, f, line, sizeof line);
  PlatformWriteText(stderr, line, std::min(n, sizeof line - 1));
  PendingDiscardAll();
  return HoldConsoleAndReturn(1);
}
