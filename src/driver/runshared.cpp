// The data folder argument's checks and their messages, and the end of a
// failed run.
#include "driver/runshared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/pending.h"
#include "platform/platform.h"

int CheckFolderArg(const char* program, int argc, char** argv, int maxname) {
  if (argc < 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "%s: no data folder given\nusage: %s DATAFOLDER\n", program, program);
    return 2;
  }
  // The buffers take the name itself; the platform may bound its full path.
  const long length = std::max(static_cast<long>(std::strlen(argv[1])), PlatformPathLength(argv[1]));
  if (length > maxname) {
    std::fprintf(stderr,
                 "%s: data folder name too long: its path has %ld characters; at most %d "
                 "leave room for the file names within this system's limit of %d\n",
                 program, length, maxname, kPlatformPathCap - 1);
    return 2;
  }
  return 0;
}

int HoldConsoleAndReturn(int status) {
  PlatformHoldConsoleOnError();
  return status;
}

int EndFailedRun(const char* program, const Failure& f) {
  FailurePrint(program, f);
  PendingDiscardAll();
  return HoldConsoleAndReturn(f.status);
}
