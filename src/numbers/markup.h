// The numbers out (src/numbers), the report's room above figures and
// below the drawing: the JSON (numbers/json.h), a count's CSV
// (numbers/csv.h), the marks of the report's files (numbers/marks.h), and
// what every writer of bytes shares: this writer and the texts of numbers
// (numbers/pagetext.h). It reads figures and never draws.
//
// Markup writer of the report page: the stream being written and its first
// write error, passed by value-pointer to every drawing routine, and small
// helpers that write elements and attributes, so a tag is never typed by
// hand with its quotes. Text from outside (folder names, notes, the share
// "<0.1%") is escaped here and only here; markup the page makes itself is
// written as it is.
//
// Failure: a failed write records the system's error number in Markup::err
// (the first one only); later writes still go to the stream, whose own
// error flag the caller checks on closing. Nothing here prints.
//
// The bytes gather in the writer's own buffer and go to the stream in
// large blocks: the page is written in many small pieces, and a stream
// call per piece cost more than making them. MarkupEnd writes the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Bytes gathered before they go to the stream.
constexpr size_t kMarkupBuffer = 1 << 14;

// A page being written: its stream, the first write error (0: none) and
// the bytes not yet written to the stream.
struct Markup {
  FILE* stream = nullptr;
  int err = 0;
  size_t used = 0;
  char buffer[kMarkupBuffer];
};

// Writes the gathered bytes to the stream; returns the first write error
// (0: none). The last call on a page.
int MarkupEnd(Markup* m);

/* === Text === */

// Writes markup the page makes itself, as it is.
void Put(Markup* m, const char* markup);

// Writes an integer in decimal.
void PutInt(Markup* m, int64_t value);

// Writes `value` with at most `decimals` decimals (TextFixed).
void PutFixed(Markup* m, double value, int decimals);

// Writes a pixel position: at most two decimals.
void PutPx(Markup* m, double value);

// Writes a number of the plot file in full: seven significant digits
// (TextNumber).
void PutNumber(Markup* m, double value);

// Writes text from outside, escaped for element content and attribute
// values: the XML specials as references; bytes that are not characters XML
// allows in UTF-8 (control bytes, broken sequences) as the visible text \xHH.
void PutText(Markup* m, const char* text);

/* === Elements and attributes === */

// "<tag": starts an element; attributes follow, then EndTag or EndEmpty.
void Tag(Markup* m, const char* tag);

// ` name="value"`, the value escaped as text.
void Attr(Markup* m, const char* name, const char* value);
// ` name="123"`.
void AttrInt(Markup* m, const char* name, int64_t value);
// ` name="12.5"`: a pixel position.
void AttrPx(Markup* m, const char* name, double value);

// ">": ends the start tag of an element with content.
void EndTag(Markup* m);
// "/>" and a line end: ends an element without content.
void EndEmpty(Markup* m);
// "</tag>".
void Close(Markup* m, const char* tag);
// "</tag>" and a line end.
void CloseLine(Markup* m, const char* tag);

// A whole element whose content is text from outside, then a line end:
// <tag class="cls">text</tag>; without a class when `cls` is nullptr.
void Element(Markup* m, const char* tag, const char* cls, const char* text);
