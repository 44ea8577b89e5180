// A disk that fills while a file is closed, for end-to-end tests: preloaded
// into a program (LD_PRELOAD), it makes fclose fail with ENOSPC, after
// really closing the stream, for every file whose name holds the text of
// FAILCLOSE_MATCH. Buffered bytes that a full disk refuses at the last
// flush fail the same way.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fclose(FILE* stream) {
  using Fclose = int (*)(FILE*);
  static const Fclose real = reinterpret_cast<Fclose>(dlsym(RTLD_NEXT, "fclose"));
  const char* match = std::getenv("FAILCLOSE_MATCH");
  bool fail = false;
  if (match != nullptr) {
    char link[64], name[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    fail = readlink(link, name, sizeof name - 1) > 0 && std::strstr(name, match) != nullptr;
  }
  const int result = real(stream);
  if (!fail) return result;
  errno = ENOSPC;
  return EOF;
}
