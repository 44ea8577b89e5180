// The one formatter of a failure line, so every program of the tool words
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

namespace {

// Appends to `out` (of `size` bytes) at *n as snprintf would, counting on
// past the end so the caller learns the length the whole line needs.
template <typename... Args>
void Append(char* out, size_t size, size_t* n, const char* format, Args... args) {
  const size_t room = *n < size ? size - *n : 0;
  const int added = std::snprintf(room > 0 ? out + *n : nullptr, room, format, args...);
  if (added > 0) *n += static_cast<size_t>(added);
}

}  // namespace

size_t FailureFormat(const char* program, const Failure& f, char* out, size_t size) {
  size_t n = 0;
  Append(out, size, &n, "%s: ", program);
  if (f.path != nullptr) {
    if (f.line > 0) Append(out, size, &n, "%s:%lld: ", f.path, static_cast<long long>(f.line));
    else Append(out, size, &n, "%s: ", f.path);
  }
  Append(out, size, &n, "%s", f.message);
  if (f.token[0] != '\0') Append(out, size, &n, " near '%s'", f.token);
  if (f.systext != nullptr) Append(out, size, &n, ": %s", f.systext);
  else if (f.syserr != 0) Append(out, size, &n, ": %s", std::strerror(f.syserr));
  if (f.note != nullptr) Append(out, size, &n, "; %s", f.note);
  if (f.resultfile != nullptr) Append(out, size, &n, "; result kept in %s", f.resultfile);
  Append(out, size, &n, "%s", "\n");
  return n;
}
