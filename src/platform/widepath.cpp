// Windows file names for the wide file functions (see widepath.h). The
// buffers are static and serve the main thread only; the interrupt handler
// works from names converted before it could run.
#include "platform/widepath.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/utf8.h"

namespace {

WidePath typed;     // the name as given, in UTF-16
WidePath full;      // its full path
char fullbytes[3 * kWidePathCap];  // the full path in UTF-8: at most 3 bytes a unit

// Converts the UTF-8 `path` into `typed`; false when it cannot fit.
bool TypedOf(const char* path) {
  const size_t len = std::strlen(path);
  if (len >= kWidePathCap) {  // a unit takes at least one byte: this many bytes cannot fit
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  char16_t* units = reinterpret_cast<char16_t*>(typed.text);
  typed.text[Utf16FromUtf8(path, len, units, kWidePathCap - 1)] = L'\0';
  return true;
}

// The full path of `typed` into `full`: its length in units, 0 when it
// cannot be found, or the length it would need (kWidePathCap or more).
DWORD FullOfTyped() { return GetFullPathNameW(typed.text, kWidePathCap, full.text, nullptr); }

}  // namespace

bool WidePathOf(const char* path, WidePath* out) {
  if (!TypedOf(path)) return false;
  if (std::wcsncmp(typed.text, L"\\\\?\\", 4) == 0) {  // already a name for the wide functions
    std::wcscpy(out->text, typed.text);
    return true;
  }
  const DWORD n = FullOfTyped();
  if (n == 0) return false;
  const wchar_t* prefix = L"\\\\?\\";
  const wchar_t* rest = full.text;
  if (std::wcsncmp(full.text, L"\\\\.\\", 4) == 0) {
    prefix = L"";  // a device (NUL, CON): taken as it is
  } else if (std::wcsncmp(full.text, L"\\\\", 2) == 0) {
    prefix = L"\\\\?\\UNC\\";  // \\server\share\... : \\?\UNC\server\share\...
    rest = full.text + 2;
  }
  if (n >= kWidePathCap || std::wcslen(prefix) + std::wcslen(rest) >= kWidePathCap) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::wcscpy(out->text, prefix);
  std::wcscat(out->text, rest);
  return true;
}

long WideFullPathLength(const char* path) {
  if (!TypedOf(path)) return static_cast<long>(std::strlen(path));
  const DWORD n = FullOfTyped();
  if (n == 0) return -1;
  if (n >= kWidePathCap) return static_cast<long>(n);  // longer than any limit
  const char16_t* units = reinterpret_cast<const char16_t*>(full.text);
  return static_cast<long>(Utf8FromUtf16(units, n, fullbytes, sizeof fullbytes));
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
