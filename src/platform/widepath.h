// Windows file names as the wide file functions take them, for the platform
// layer's own files only (platform.cpp, pending.cpp): every room above keeps
// its names as UTF-8 byte strings, and this is where they are converted, at
// the call.
//
// A name becomes "\\?\" and its full, normalised path (GetFullPathNameW:
// the working folder before a relative name, "/" as "\", "." and ".."
// resolved), or "\\?\UNC\server\share\..." for a network path. With that
// prefix the wide functions take a path of up to 32,767 UTF-16 units, on
// every Windows version and without the long-path setting of the system;
// kPlatformPathCap keeps every path the programs build within it.
#pragma once

#include <cstddef>

// UTF-16 units of the longest name, with its terminator, that the wide file
// functions take.
constexpr size_t kWidePathCap = 32768;

// The rule from a full path to the name for the wide functions, plain code
// (tested natively): the UTF-16 `name` (len units, no terminator), a full
// path as GetFullPathNameW gives it, becomes in out[0 .. cap):
//   C:\dir\file        \\?\C:\dir\file            a drive: "\\?\" before it
//   \\server\share\f   \\?\UNC\server\share\f     a network path: "\\?\UNC\" for "\\"
//   \\.\NUL           \\.\NUL                  a device: as it is
//   \\?\C:\file       \\?\C:\file               already prefixed: as it is
// with a terminator. Returns the units written before the terminator, or 0
// when the name and its terminator do not fit `cap` (a path too long).
size_t WideNameOf(const char16_t* name, size_t len, char16_t* out, size_t cap);

// Whether `name` (len units) already has the prefix "\\?\": a name for the
// wide functions as it is, which no full-path lookup may change.
bool WideNameIsPrefixed(const char16_t* name, size_t len);

#if defined(_WIN32)

// A converted name: 64 KiB, so its users keep it static.
struct WidePath {
  wchar_t text[kWidePathCap];
};

// Sets `out` to the wide name of the UTF-8 `path`, prefixed as above.
// Returns false when the full path cannot be found or does not fit (the
// Windows error code is then GetLastError's).
bool WidePathOf(const char* path, WidePath* out);

// The UTF-8 bytes, without the terminator, of the full path of `path` (a
// relative name with the working folder before it); -1 when it cannot be
// found. A full path longer than the wide functions take gives a length
// past the limit too.
long WideFullPathLength(const char* path);

// The system's text for the Windows error `code`, in UTF-8, without its
// closing period: valid until the next call.
const char* WindowsErrorText(unsigned long code);
#endif
