// Windows file names for the wide file functions (see widepath.h): the rule
// from a full path to such a name, plain code, then the Windows calls. The
// buffers are static and serve the main thread only; the interrupt handler
// works from names converted before it could run.
#include "platform/widepath.h"

namespace {

// Units of the terminated `text`.
size_t UnitsOf(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool StartsWith(const char16_t* name, size_t len, const char16_t* prefix) {
  const size_t n = UnitsOf(prefix);
  if (len < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (name[i] != prefix[i]) return false;
  return true;
}

}  // namespace

bool WideNameIsPrefixed(const char16_t* name, size_t len) { return StartsWith(name, len, u"\\\\?\\"); }

size_t WideNameOf(const char16_t* name, size_t len, char16_t* out, size_t cap) {
  const char16_t* prefix = u"\\\\?\\";
  size_t skip = 0;  // units of `name` that the prefix replaces
  if (WideNameIsPrefixed(name, len) || StartsWith(name, len, u"\\\\.\\")) {
    prefix = u"";
  } else if (StartsWith(name, len, u"\\\\")) {
    prefix = u"\\\\?\\UNC\\";
    skip = 2;
  }
  const size_t prefixlen = UnitsOf(prefix);
  const size_t n = prefixlen + len - skip;
  if (n + 1 > cap) return 0;  // + 1: the terminator
  for (size_t i = 0; i < prefixlen; ++i) out[i] = prefix[i];
  for (size_t i = skip; i < len; ++i) out[prefixlen + i - skip] = name[i];
  out[n] = 0;
  return n;
}

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/utf8.h"

namespace {

WidePath typed;  // the name as given, in UTF-16
WidePath full;   // its full path

char16_t* UnitsIn(WidePath* w) { return reinterpret_cast<char16_t*>(w->text); }

// Converts the UTF-8 `path` into `typed` and sets *len to its units; false
// when it cannot fit.
bool TypedOf(const char* path, size_t* len) {
  const size_t bytes = std::strlen(path);
  if (bytes >= kWidePathCap) {  // a unit takes at least one byte: this many bytes cannot fit
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  *len = Utf16FromUtf8(path, bytes, UnitsIn(&typed), kWidePathCap - 1);
  typed.text[*len] = L'\0';
  return true;
}

// The full path of `typed` into `full`: its length in units, 0 when it
// cannot be found, or the length it would need (kWidePathCap or more).
DWORD FullOfTyped() { return GetFullPathNameW(typed.text, kWidePathCap, full.text, nullptr); }

}  // namespace

bool WidePathOf(const char* path, WidePath* out) {
  size_t len = 0;
  if (!TypedOf(path, &len)) return false;
  const char16_t* name = UnitsIn(&typed);
  if (!WideNameIsPrefixed(name, len)) {  // else a name for the wide functions already
    len = FullOfTyped();
    if (len == 0) return false;
    name = UnitsIn(&full);
  }
  if (len >= kWidePathCap || WideNameOf(name, len, UnitsIn(out), kWidePathCap) == 0) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

long WideFullPathLength(const char* path) {
  size_t len = 0;
  if (!TypedOf(path, &len)) return static_cast<long>(std::strlen(path));
  const DWORD n = FullOfTyped();
  if (n == 0) return -1;
  if (n >= kWidePathCap) return static_cast<long>(n);  // longer than any limit
  return static_cast<long>(Utf8LengthOfUtf16(UnitsIn(&full), n));
}

const char* WindowsErrorText(unsigned long code) {
  static wchar_t wide[512];
  static char text[3 * 512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, wide, sizeof wide / sizeof wide[0], nullptr);
  while (n > 0 && (wide[n - 1] == L'\r' || wide[n - 1] == L'\n' || wide[n - 1] == L' ' ||
                   wide[n - 1] == L'.'))
    --n;
  if (n == 0) {
    std::snprintf(text, sizeof text, "Windows error %lu", code);
    return text;
  }
  const char16_t* units = reinterpret_cast<const char16_t*>(wide);
  text[Utf8FromUtf16(units, n, text, sizeof text - 1)] = '\0';
  return text;
}
#endif
