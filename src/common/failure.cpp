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

void FailureSetToken(Failure* f, const char* text, size_t len, bool cut) {
  static const char kHex[] = "0123456789abcdef";
  size_t out = 0;
  for (size_t i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool plain = c >= 0x20 && c < 0x7f && c != '\'' && c != '\\';
    if (out + (plain ? 1 : 4) + 4 > sizeof f->token) {  // + 4: "..." and the terminator
      cut = true;
      break;
    }
    if (plain) {
      f->token[out++] = static_cast<char>(c);
    } else {
      f->token[out++] = '\\';
      f->token[out++] = 'x';
      f->token[out++] = kHex[c >> 4];
      f->token[out++] = kHex[c & 15];
    }
  }
  if (cut) {
    std::memcpy(f->token + out, "...", 3);
    out += 3;
  }
  f->token[out] = '\0';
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
