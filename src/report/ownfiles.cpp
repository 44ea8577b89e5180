// The report's marks and the rule for where a comparison may be written:
// see report/ownfiles.h.
#include "report/ownfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/runfiles.h"

namespace {

// How the comparison's page and JSON of version 1.1 began: they carry no
// mark, and a user's earlier comparison must stay replaceable.
const char kOldPageOpening[] =
    "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
    "<meta charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
    "<title>ParHistos comparison of ";
const char kOldJsonOpening[] = "{\"version\":\"1.1\",\"folders\":[";
static_assert(sizeof kOldPageOpening < kMarkWindow, "the old opening is read whole");

bool Holds(const char* bytes, size_t len, const char* text) {
  const size_t textlen = std::strlen(text);
  for (size_t at = 0; at + textlen <= len; ++at)
    if (std::memcmp(bytes + at, text, textlen) == 0) return true;
  return false;
}

bool StartsWith(const char* bytes, size_t len, const char* text) {
  const size_t textlen = std::strlen(text);
  return len >= textlen && std::memcmp(bytes, text, textlen) == 0;
}

// Whether the file name `given` opens the file named `name` (which ends in
// neither a dot nor a space) on this platform.
bool SameName(const char* given, const char* name) {
  size_t len = std::strlen(given);
  while (kPlatformNamesDropTrailingDots && len > 0 && (given[len - 1] == '.' || given[len - 1] == ' ')) --len;
  size_t at = 0;
  for (; at < len && name[at] != '\0'; ++at) {
    char x = given[at], y = name[at];
    if (kPlatformNamesFoldCase && x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (kPlatformNamesFoldCase && y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return at == len && name[at] == '\0';
}

// Where `path`'s last name begins: after its last separator.
const char* LastName(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (std::strchr(kPlatformSeparators, *c) != nullptr) name = c + 1;
  return name;
}

// The folder that holds `path`, into `out` (kPlatformPathCap bytes): the
// path before its last name, "." when it has none. A root ("/", "C:\") or
// a drive ("C:") keeps its separator.
void FolderOf(const char* path, char* out) {
  size_t len = static_cast<size_t>(LastName(path) - path);
  while (len > 1 && (path[len - 1] == '/' || path[len - 1] == '\\') && path[len - 2] != ':' &&
         std::strchr(kPlatformSeparators, path[len - 2]) == nullptr)
    --len;
  if (len == 0) std::strcpy(out, ".");
  else std::snprintf(out, static_cast<size_t>(kPlatformPathCap), "%.*s", static_cast<int>(len), path);
}

}  // namespace

bool IsReportOutput(const char* path) {
  FILE* stream = PlatformOpenRead(path);
  if (stream == nullptr) return false;
  char bytes[kMarkWindow];
  const size_t len = std::fread(bytes, 1, sizeof bytes, stream);
  std::fclose(stream);
  return Holds(bytes, len, kPageMark) || Holds(bytes, len, kJsonMark) || StartsWith(bytes, len, kOldPageOpening) ||
         StartsWith(bytes, len, kOldJsonOpening);
}

const char* OutputRefusal(const char* target, const FileIdentity* chains, int32_t numchains) {
  static char why[kPlatformTextCap / 2];
  for (const char* name : kRunFileNames)
    if (SameName(LastName(target), name)) {
      std::snprintf(why, sizeof why, "%.1000s: is named as a run's file (%s), which the report never writes: "
                    "give the page another name with -o PAGE", target, name);
      return why;
    }
  static char folder[kPlatformPathCap];
  FolderOf(target, folder);
  FileIdentity id;
  if (PlatformFileIdentity(folder, &id) == 0)
    for (int32_t c = 0; c < numchains; ++c)
      if (id == chains[c]) {
        std::snprintf(why, sizeof why, "%.1000s: the comparison would go into a chain's folder, which it never "
                      "writes to: give another place with -o PAGE", target);
        return why;
      }
  int64_t size = 0, mtime = 0;
  if (PlatformFileFacts(target, &size, &mtime) != ENOENT && !IsReportOutput(target)) {
    std::snprintf(why, sizeof why, "%.1000s: is there and was not written by parhistos-report, so it is left "
                  "as it is: remove it, or give another place with -o PAGE", target);
    return why;
  }
  return nullptr;
}
