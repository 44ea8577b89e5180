// Markup writer: every byte of the page goes through Write, which keeps the
// first error of the stream.
#include "numbers/markup.h"

#include <cerrno>
#include <cstring>

#include "numbers/pagetext.h"
#include "platform/utf8.h"

namespace {

void WriteStream(Markup* m, const void* bytes, size_t len) {
  // errno is cleared first so that an earlier call's error is not taken as this write's. A short
  // write that sets no errno is recorded as EIO. Only the first error is kept, and later writes
  // still go to the stream.
  errno = 0;
  if (std::fwrite(bytes, 1, len, m->stream) != len && m->err == 0) m->err = errno != 0 ? errno : EIO;
}

void Flush(Markup* m) {
  if (m->used > 0) WriteStream(m, m->buffer, m->used);
  m->used = 0;
}

void Write(Markup* m, const void* bytes, size_t len) {
  // A piece that does not fit beside the gathered bytes sends them out first, to keep the order. A
  // piece as large as the whole buffer then goes to the stream directly instead of being copied.
  // For example, with 16000 bytes used of 16384, a 500-byte piece flushes 16000 bytes and is
  // copied at offset 0.
  if (m->used + len > kMarkupBuffer) Flush(m);
  if (len >= kMarkupBuffer) {
    WriteStream(m, bytes, len);
    return;
  }
  std::memcpy(m->buffer + m->used, bytes, len);
  m->used += len;
}

// Whether XML allows the decoded character `c` in the page: no control
// character, no U+FFFE or U+FFFF, nothing that was not UTF-8.
bool XmlAllows(char32_t c) {
  return c >= 0x20 && c != 0x7f && c != 0xfffe && c != 0xffff && c != kUtf8Broken;
}

// The reference of an XML special character, or nullptr.
const char* Reference(unsigned char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return nullptr;
  }
}

}  // namespace

int MarkupEnd(Markup* m) {
  Flush(m);
  return m->err;
}

void Put(Markup* m, const char* markup) {
  size_t len = 0;
  while (markup[len] != '\0') ++len;
  Write(m, markup, len);
}

void PutInt(Markup* m, int64_t value) {
  char text[kNumberTextCap];
  // TextInt returns the text's length, which serves as the byte count, so no terminator is
  // written.
  Write(m, text, static_cast<size_t>(TextInt(value, text)));
}

void PutFixed(Markup* m, double value, int decimals) {
  char text[kNumberTextCap];
  Write(m, text, static_cast<size_t>(TextFixed(value, decimals, text)));
}

void PutPx(Markup* m, double value) { PutFixed(m, value, 2); }

void PutNumber(Markup* m, double value) {
  char text[kNumberTextCap];
  Write(m, text, static_cast<size_t>(TextNumber(value, text)));
}

void PutText(Markup* m, const char* text) {
  static const char kHex[] = "0123456789abcdef";
  const size_t len = std::strlen(text);
  size_t pos = 0;
  while (pos < len) {
    // The four specials are single ASCII bytes, so they are checked before decoding. Other bytes
    // are decoded one whole UTF-8 sequence at a time.
    if (const char* reference = Reference(static_cast<unsigned char>(text[pos]))) {
      Put(m, reference);
      ++pos;
      continue;
    }
    size_t next = pos;
    // A sequence XML allows is copied unchanged. Otherwise each byte from pos up to next is
    // written as \xHH in lowercase hex: a tab, 0x09, becomes \x09.
    if (XmlAllows(Utf8Decode(text, len, &next))) {
      Write(m, text + pos, next - pos);
      pos = next;
      continue;
    }
    for (; pos < next; ++pos) {  // each byte of what XML does not allow, visibly
      const unsigned char c = static_cast<unsigned char>(text[pos]);
      const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      Write(m, escaped, sizeof escaped);
    }
  }
}

void Tag(Markup* m, const char* tag) {
  Put(m, "<");
  Put(m, tag);
}

void Attr(Markup* m, const char* name, const char* value) {
  Put(m, " ");
  Put(m, name);
  Put(m, "=\"");
  PutText(m, value);
  Put(m, "\"");
}

void AttrInt(Markup* m, const char* name, int64_t value) {
  char text[kNumberTextCap];
  TextInt(value, text);
  Attr(m, name, text);
}

void AttrPx(Markup* m, const char* name, double value) {
  char text[kNumberTextCap];
  TextFixed(value, 2, text);
  Attr(m, name, text);
}

void EndTag(Markup* m) { Put(m, ">"); }

void EndEmpty(Markup* m) { Put(m, "/>\n"); }

void Close(Markup* m, const char* tag) {
  Put(m, "</");
  Put(m, tag);
  Put(m, ">");
}

void CloseLine(Markup* m, const char* tag) {
  Close(m, tag);
  Put(m, "\n");
}

void Element(Markup* m, const char* tag, const char* cls, const char* text) {
  Tag(m, tag);
  // The class attribute is left out when cls is nullptr; the text is escaped by PutText, as in
  // Attr.
  if (cls != nullptr) Attr(m, "class", cls);
  EndTag(m);
  PutText(m, text);
  CloseLine(m, tag);
}
