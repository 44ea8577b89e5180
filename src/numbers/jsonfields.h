// The JSON writers' pieces: a string with JSON's own escaping, a key, a
// number ("%.17g", or null where it is not finite), fields and arrays,
// each written through a Markup (numbers/markup.h). ParHistos.json and
// the comparison's JSON (numbers/json.h) are made of these. Nothing here
// fails; the Markup keeps the first write error.
#pragma once

#include <cstdint>

#include "numbers/markup.h"

namespace json {

// A JSON string of the bytes of `text`: quotes, backslashes and control
// bytes escaped, bytes that are not UTF-8 written as U+FFFD.
void JsonString(Markup* m, const char* text);

// "key":
void Key(Markup* m, const char* key);

// A double as "%.17g", or null where it is not finite (TextData).
void Number(Markup* m, double value);

// "key":number and "key":integer.
void NumberField(Markup* m, const char* key, double value);
void IntField(Markup* m, const char* key, int64_t value);

// "[e0,e1,...]": `each(i)` writes entry i of n.
template <typename Each>
void Array(Markup* m, int32_t n, Each each) {
  Put(m, "[");
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) Put(m, ",");
    each(i);
  }
  Put(m, "]");
}

}  // namespace json
