// The JSON writers' pieces: strings, keys, numbers and fields.
#include "numbers/jsonfields.h"

#include <cstring>

#include "numbers/pagetext.h"
#include "platform/utf8.h"

namespace json {

void JsonString(Markup* m, const char* text) {
  static const char kHex[] = "0123456789abcdef";
  const size_t len = std::strlen(text);
  Put(m, "\"");
  for (size_t pos = 0; pos < len;) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b == '"' || b == '\\') {
      const char escaped[3] = {'\\', static_cast<char>(b), '\0'};
      Put(m, escaped);
      ++pos;
    } else if (b < 0x20) {
      const char escaped[7] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15], '\0'};
      Put(m, escaped);
      ++pos;
    } else {
      size_t next = pos;
      if (Utf8Decode(text, len, &next) == kUtf8Broken) {
        Put(m, "\xef\xbf\xbd");  // U+FFFD
      } else {
        // The five zeroed bytes hold one UTF-8 sequence of up to four bytes plus the terminator
        // that Put stops at.
        char character[5] = {};
        std::memcpy(character, text + pos, next - pos);
        Put(m, character);
      }
      pos = next;
    }
  }
  Put(m, "\"");
}

void Key(Markup* m, const char* key) {
  JsonString(m, key);
  Put(m, ":");
}

void Number(Markup* m, double value) {
  char text[kNumberTextCap];
  // TextData returning 0 or less means the value has no number text, and JSON gets null.
  Put(m, TextData(value, text) > 0 ? text : "null");
}

void NumberField(Markup* m, const char* key, double value) {
  Key(m, key);
  Number(m, value);
}

void IntField(Markup* m, const char* key, int64_t value) {
  Key(m, key);
  PutInt(m, value);
}

}  // namespace json
