// UTF-8 to UTF-16 and back, as the Windows console and file names take
// them: every character of any plane, and U+FFFD in place of whatever is not
// a character, without reading past the input or writing past the output.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace {

constexpr char16_t R = 0xfffd;  // the replacement character

struct ToUtf16Case {
  const char* name;
  std::string bytes;
  std::u16string units;
};

TEST(Utf8, ToUtf16) {
  const ToUtf16Case cases[] = {
      {"ASCII", "a/b c\n", u"a/b c\n"},
      {"accented Latin", "caf\xc3\xa9", u"caf\u00e9"},
      {"Japanese", "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf", u"\u30c7\u30fc\u30bf"},
      {"emoji: a surrogate pair", "\xf0\x9f\x98\x80!", u"\U0001f600!"},
      {"last code point", "\xf4\x8f\xbf\xbf", u"\U0010ffff"},
      {"NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"lone continuation byte", "a\x80" "b", {u'a', R, u'b'}},
      {"byte that starts nothing", "\xff\xfe", {R, R}},
      {"overlong two bytes", "\xc0\xaf", {R, R}},
      {"overlong three bytes", "\xe0\x80\xaf", {R, R, R}},
      {"encoded surrogate", "\xed\xa0\x80", {R, R, R}},
      {"past U+10FFFF", "\xf4\x90\x80\x80", {R, R, R, R}},
      {"cut at the end: one U+FFFD", "x\xe3\x83", {u'x', R}},
      {"cut by ASCII", "\xf0\x9f\x98" "a", {R, u'a'}},
      {"cut by a new lead", "\xe3\xe3\x83\x87", {R, u'\u30c7'}},
  };
  for (const ToUtf16Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One unit more than the bytes, marked: it must stay untouched.
    std::vector<char16_t> out(c.bytes.size() + 1, u'#');
    const size_t n = Utf16FromUtf8(c.bytes.data(), c.bytes.size(), out.data(), c.bytes.size());
    EXPECT_EQ(std::u16string(out.data(), n), c.units);
    EXPECT_EQ(out.back(), u'#');
  }
}

struct ToUtf8Case {
  const char* name;
  std::u16string units;
  std::string bytes;
};

TEST(Utf8, FromUtf16) {
  const ToUtf8Case cases[] = {
      {"ASCII", u"run 1\\x", "run 1\\x"},
      {"Greek", u"\u03b4\u03b5\u03b4", "\xce\xb4\xce\xb5\xce\xb4"},
      {"Cyrillic", u"\u0434\u0430", "\xd0\xb4\xd0\xb0"},
      {"Japanese", u"\u30c7\u30fc\u30bf", "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf"},
      {"emoji", u"\U0001f600", "\xf0\x9f\x98\x80"},
      {"last code point", u"\U0010ffff", "\xf4\x8f\xbf\xbf"},
      {"high surrogate alone", {u'a', char16_t(0xd83d), u'b'}, "a\xef\xbf\xbd" "b"},
      {"high surrogate last", {char16_t(0xd83d)}, "\xef\xbf\xbd"},
      {"low surrogate alone", {char16_t(0xde00), u'x'}, "\xef\xbf\xbdx"},
      {"two highs, then a pair", {char16_t(0xd83d), char16_t(0xd83d), char16_t(0xde00)},
       "\xef\xbf\xbd\xf0\x9f\x98\x80"},
  };
  for (const ToUtf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t cap = 3 * c.units.size();
    std::vector<char> out(cap + 1, '#');
    const size_t n = Utf8FromUtf16(c.units.data(), c.units.size(), out.data(), cap);
    EXPECT_EQ(std::string(out.data(), n), c.bytes);
    EXPECT_EQ(out.back(), '#');
    EXPECT_EQ(Utf8LengthOfUtf16(c.units.data(), c.units.size()), n);
    // And back: a well-formed text comes out as it went in.
    if (c.bytes.find("\xef\xbf\xbd") == std::string::npos) {
      std::vector<char16_t> back(c.bytes.size());
      const size_t m = Utf16FromUtf8(c.bytes.data(), c.bytes.size(), back.data(), back.size());
      EXPECT_EQ(std::u16string(back.data(), m), c.units);
    }
  }
}

// A full output ends at a character's end: never half a pair, never part
// of a sequence.
TEST(Utf8, OutputFull) {
  const std::u16string units = u"a\U0001f600\u30c7";
  char bytes[8];
  const size_t sizes[] = {0, 1, 2, 4, 5, 6, 7, 8};  // a, emoji (4), Japanese (3)
  const size_t wrote[] = {0, 1, 1, 1, 5, 5, 5, 8};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(Utf8FromUtf16(units.data(), units.size(), bytes, sizes[i]), wrote[i]);
  }
  const std::string text = "\xf0\x9f\x98\x80" "b";
  char16_t out[3];
  EXPECT_EQ(Utf16FromUtf8(text.data(), text.size(), out, 1), 0u);  // no half pair
  EXPECT_EQ(Utf16FromUtf8(text.data(), text.size(), out, 2), 2u);
  EXPECT_EQ(Utf16FromUtf8(text.data(), text.size(), out, 3), 3u);
}

struct ConsoleCase {
  const char* name;
  std::string bytes;
  size_t cap;
  std::u16string units;
  size_t used;  // bytes taken
};

// The console's text: line ends as CR LF, a broken byte shown as U+FFFD,
// and only whole characters (a line end is one) taken into a full output.
TEST(Utf8, ForConsole) {
  const ConsoleCase cases[] = {
      {"a line", "datafile name = \xe3\x83\x87\n", 40, u"datafile name = \u30c7\r\n", 20},
      {"line ends", "\n\na\n", 40, u"\r\n\r\na\r\n", 4},
      {"broken bytes", "caf\xe9\n\xff", 40, {u'c', u'a', u'f', R, u'\r', u'\n', R}, 6},
      {"no room for CR LF", "ab\n", 3, u"ab", 2},
      {"no room for a pair", "a\xf0\x9f\x98\x80", 2, u"a", 1},
      {"room for the pair", "a\xf0\x9f\x98\x80", 3, u"a\U0001f600", 5},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char16_t> out(c.cap + 1, u'#');
    size_t used = 99;
    const size_t n = Utf16ForConsole(c.bytes.data(), c.bytes.size(), out.data(), c.cap, &used);
    EXPECT_EQ(std::u16string(out.data(), n), c.units);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(out.back(), u'#');
  }
}

// Any bytes at all: the units stay within the bytes' count, every surrogate
// has its partner, and the text comes back the same through UTF-8 again;
// the console's form takes every byte, in pieces as small as one character.
TEST(Utf8, AnyBytes) {
  std::mt19937 random(12345);
  const unsigned char kinds[][2] = {{0x00, 0x7f}, {0x80, 0xbf}, {0xc0, 0xf7}, {0xf8, 0xff}};
  for (int round = 0; round < 5000; ++round) {
    std::string bytes(random() % 12, '\0');
    for (char& b : bytes) {
      const unsigned char* kind = kinds[random() % 4];
      b = static_cast<char>(kind[0] + random() % (kind[1] - kind[0] + 1u));
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::vector<char16_t> units(bytes.size());
    const size_t n = Utf16FromUtf8(bytes.data(), bytes.size(), units.data(), units.size());
    for (size_t i = 0; i < n; ++i) {
      if (units[i] >= 0xd800 && units[i] <= 0xdbff) {
        ASSERT_TRUE(i + 1 < n && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff);
        ++i;
      } else {
        ASSERT_FALSE(units[i] >= 0xdc00 && units[i] <= 0xdfff);
      }
    }
    std::vector<char> again(3 * n);
    const size_t m = Utf8FromUtf16(units.data(), n, again.data(), again.size());
    EXPECT_EQ(Utf8LengthOfUtf16(units.data(), n), m);
    std::vector<char16_t> back(m);
    EXPECT_EQ(Utf16FromUtf8(again.data(), m, back.data(), back.size()), n);
    EXPECT_EQ(std::u16string(back.data(), n), std::u16string(units.data(), n));
    size_t taken = 0;
    char16_t piece[2];
    while (taken < bytes.size()) {
      size_t used = 0;
      Utf16ForConsole(bytes.data() + taken, bytes.size() - taken, piece, 2, &used);
      ASSERT_GT(used, 0u);
      taken += used;
    }
    EXPECT_EQ(taken, bytes.size());
  }
}

}  // namespace
