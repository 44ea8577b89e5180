// UTF-8 to UTF-16 and back, with U+FFFD for whatever is not a character.
#include "platform/utf8.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xfffd;

// The length of the sequence that `lead` starts (0: none) and the range of
// its second byte, which rules out overlong forms, surrogates and code
// points past U+10FFFF.
int SequenceOf(unsigned char lead, unsigned char* lo, unsigned char* hi) {
  *lo = 0x80;
  *hi = 0xbf;
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) {
    if (lead == 0xe0) *lo = 0xa0;
    if (lead == 0xed) *hi = 0x9f;
    return 3;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    if (lead == 0xf0) *lo = 0x90;
    if (lead == 0xf4) *hi = 0x8f;
    return 4;
  }
  return 0;
}


// Converts as many whole characters of text[0 .. len) as fit out[0 .. cap),
// "\n" as CR LF where `crlf` says so; sets *used to the bytes taken.
size_t ToUtf16(const char* text, size_t len, char16_t* out, size_t cap, bool crlf, size_t* used) {
  size_t pos = 0, n = 0;
  while (pos < len) {
    size_t next = pos;
    char32_t c = Utf8Decode(text, len, &next);
    if (c == kUtf8Broken) c = kReplacement;
    const size_t need = c >= 0x10000 || (crlf && c == '\n') ? 2 : 1;
    if (n + need > cap) break;
    if (c >= 0x10000) {
      out[n++] = static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10));
      out[n++] = static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff));
    } else {
      if (need == 2) out[n++] = u'\r';
      out[n++] = static_cast<char16_t>(c);
    }
    pos = next;
  }
  *used = pos;
  return n;
}

// The character at text[*i] (*i < len), and *i past it: a surrogate pair
// gives one character, a surrogate without its partner U+FFFD.
char32_t NextOfUtf16(const char16_t* text, size_t len, size_t* i) {
  char32_t c = text[(*i)++];
  const bool high = c >= 0xd800 && c <= 0xdbff;
  if (high && *i < len && text[*i] >= 0xdc00 && text[*i] <= 0xdfff)
    return 0x10000 + ((c - 0xd800) << 10) + (text[(*i)++] - 0xdc00);
  return c >= 0xd800 && c <= 0xdfff ? kReplacement : c;
}

// The UTF-8 bytes of the character c.
size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

char32_t Utf8Decode(const char* text, size_t len, size_t* pos) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = bytes[*pos];
  unsigned char lo, hi;
  const int n = SequenceOf(lead, &lo, &hi);
  ++*pos;
  if (n == 1) return lead;
  if (n == 0) return kUtf8Broken;
  char32_t c = lead & (0x7f >> n);
  for (int i = 1; i < n; ++i, ++*pos) {
    if (*pos >= len) return kUtf8Broken;
    const unsigned char b = bytes[*pos];
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xbf)) return kUtf8Broken;
    c = (c << 6) | (b & 0x3f);
  }
  return c;
}

size_t Utf16FromUtf8(const char* text, size_t len, char16_t* out, size_t cap) {
  size_t used = 0;
  return ToUtf16(text, len, out, cap, false, &used);
}

size_t Utf16ForConsole(const char* text, size_t len, char16_t* out, size_t cap, size_t* used) {
  return ToUtf16(text, len, out, cap, true, used);
}

size_t Utf8FromUtf16(const char16_t* text, size_t len, char* out, size_t cap) {
  size_t n = 0;
  for (size_t i = 0; i < len;) {
    char32_t c = NextOfUtf16(text, len, &i);
    const size_t need = Utf8Length(c);
    if (n + need > cap) break;
    if (need == 1) {
      out[n++] = static_cast<char>(c);
      continue;
    }
    static constexpr unsigned char kLead[] = {0, 0, 0xc0, 0xe0, 0xf0};
    for (size_t k = need - 1; k > 0; --k) {
      out[n + k] = static_cast<char>(0x80 | (c & 0x3f));
      c >>= 6;
    }
    out[n] = static_cast<char>(kLead[need] | c);
    n += need;
  }
  return n;
}

size_t Utf8LengthOfUtf16(const char16_t* text, size_t len) {
  size_t n = 0;
  for (size_t i = 0; i < len;) n += Utf8Length(NextOfUtf16(text, len, &i));
  return n;
}
