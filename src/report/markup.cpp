// Markup writer: every byte of the page goes through Write, which keeps the
// first error of the stream.
#include "report/markup.h"

#include <cerrno>

#include "report/pagetext.h"

namespace {

// Clears errno first so that a short write which sets no errno is still recorded, as EIO; only the
// first error is kept, and later writes still go to the stream.
void Write(Markup* m, const void* bytes, size_t len) {
  errno = 0;
  if (std::fwrite(bytes, 1, len, m->stream) != len && m->err == 0) m->err = errno != 0 ? errno : EIO;
}

// Length of the valid UTF-8 sequence at `s` of a character that XML
// allows, or 0.
int Utf8Length(const unsigned char* s) {
  const unsigned char c = s[0];
  // Tab, newline and other bytes below 0x20, and DEL, count as invalid here, so PutText writes
  // them as \xHH (a tab becomes \x09).
  if (c < 0x80) return c >= 0x20 && c != 0x7f ? 1 : 0;
  auto cont = [&](int i, unsigned char lo, unsigned char hi) { return s[i] >= lo && s[i] <= hi; };
  // 0xc0 and 0xc1 are left out because they could only start overlong encodings of ASCII.
  if (c >= 0xc2 && c <= 0xdf) return cont(1, 0x80, 0xbf) ? 2 : 0;
  if (c >= 0xe0 && c <= 0xef) {
    // After 0xe0 the second byte must be at least 0xa0, which rules out overlong forms; after 0xed
    // it must be at most 0x9f, which rules out the surrogates.
    const unsigned char lo = c == 0xe0 ? 0xa0 : 0x80, hi = c == 0xed ? 0x9f : 0xbf;
    if (!cont(1, lo, hi) || !cont(2, 0x80, 0xbf)) return 0;
    const bool nonchar = c == 0xef && s[1] == 0xbf && s[2] >= 0xbe;  // U+FFFE, U+FFFF
    return nonchar ? 0 : 3;
  }
  if (c >= 0xf0 && c <= 0xf4) {
    // After 0xf0 the second byte must be at least 0x90 to rule out overlong forms; after 0xf4 it
    // must be at most 0x8f, so nothing passes U+10FFFF.
    const unsigned char lo = c == 0xf0 ? 0x90 : 0x80, hi = c == 0xf4 ? 0x8f : 0xbf;
    return cont(1, lo, hi) && cont(2, 0x80, 0xbf) && cont(3, 0x80, 0xbf) ? 4 : 0;
  }
  return 0;
}

// The reference of an XML special character, or nullptr.
const char* Reference(unsigned char c) {
  switch (c) {
    // No apostrophe case: Attr always quotes values with double quotes.
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return nullptr;
  }
}

}  // namespace

void Put(Markup* m, const char* markup) {
  size_t len = 0;
  while (markup[len] != '\0') ++len;
  Write(m, markup, len);
}

void PutInt(Markup* m, int64_t value) {
  char text[kNumberTextCap];
  Write(m, text, static_cast<size_t>(TextInt(value, text)));
}

void PutPx(Markup* m, double value) {
  char text[kNumberTextCap];
  Write(m, text, static_cast<size_t>(TextFixed(value, 2, text)));
}

void PutNumber(Markup* m, double value) {
  char text[kNumberTextCap];
  Write(m, text, static_cast<size_t>(TextNumber(value, text)));
}

void PutText(Markup* m, const char* text) {
  static const char kHex[] = "0123456789abcdef";
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != 0) {
    if (const char* reference = Reference(*s)) {
      Put(m, reference);
      ++s;
      continue;
    }
    const int n = Utf8Length(s);
    if (n > 0) {
      Write(m, s, static_cast<size_t>(n));
      s += n;
      continue;
    }
    // Four bytes without a terminator, written by length: byte 0x9b becomes the text \x9b.
    const char escaped[4] = {'\\', 'x', kHex[*s >> 4], kHex[*s & 15]};
    Write(m, escaped, sizeof escaped);
    ++s;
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
  // Only the value is escaped; name goes out as given.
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
  // With a null cls the element gets no class attribute; the text is escaped and a newline follows
  // the closing tag.
  if (cls != nullptr) Attr(m, "class", cls);
  EndTag(m);
  PutText(m, text);
  CloseLine(m, tag);
}
