// The one printer of a failure line, so every program of the tool words
// its errors alike.
#include "common/failure.h"

#include <cstdio>
#include <cstring>

Failure FileFailure(const char* path, const char* message, int syserr) {
  Failure f;
  f.path = path;
  f.message = message;
  f.syserr = syserr;
  return f;
}

void FailurePrint(const char* program, const Failure& f) {
  std::fprintf(stderr, "%s: ", program);
  if (f.path != nullptr) {
    if (f.line > 0) std::fprintf(stderr, "%s:%lld: ", f.path, static_cast<long long>(f.line));
    else std::fprintf(stderr, "%s: ", f.path);
  }
  std::fputs(f.message, stderr);
  if (f.token[0] != '\0') std::fprintf(stderr, " near '%s'", f.token);
  if (f.systext != nullptr) std::fprintf(stderr, ": %s", f.systext);
  else if (f.syserr != 0) std::fprintf(stderr, ": %s", std::strerror(f.syserr));
  if (f.note != nullptr) std::fprintf(stderr, "; %s", f.note);
  if (f.resultfile != nullptr) std::fprintf(stderr, "; result kept in %s", f.resultfile);
  std::fputc('\n', stderr);
}
