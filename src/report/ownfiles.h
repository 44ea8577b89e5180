// The report's own files: the marks that its pages and JSON carry in their
// first bytes (numbers/marks.h) found again, and the rule for where a
// comparison may be written. The report replaces only a file that it
// wrote; it never writes a file named as one of a run's files, nor
// anything in a chain's folder. A folder or a
// file is told by its identity (links followed, then device and inode, or
// volume and file ID on Windows), never by how its name is spelt.
#pragma once

#include <cstdint>

#include "numbers/marks.h"
#include "platform/platform.h"

// Bytes of an existing file read to find a mark: the page's comes after
// about 110, the JSON's after 1.
constexpr int kMarkWindow = 512;

// Whether the file at `path` begins as a page or JSON of this program: a
// mark within its first kMarkWindow bytes, or the opening with which the
// comparisons of version 1.1, before the marks, began. False for a file that
// cannot be read.
bool IsReportOutput(const char* path);

// Why `target`, a comparison's page or JSON, may not be written, as one
// line's text that names it and says what to do, or nullptr when it may.
// Refused: a name of a run's file (on Windows in any case and with any
// trailing dots and spaces, which Windows drops), a folder that is one of
// the `numchains` chain folders `chains`, an existing file that is not
// IsReportOutput. The text lives until the next call.
const char* OutputRefusal(const char* target, const FileIdentity* chains, int32_t numchains);
