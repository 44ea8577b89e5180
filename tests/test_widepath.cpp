// The rule from a full Windows path to the name the wide file functions
// take: plain code, checked here natively on every kind of path that
// GetFullPathNameW gives, and at the limit of the wide functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widepath.h"

namespace {

struct WideNameCase {
  const char* name;
  std::u16string full;
  std::u16string wide;  // empty: too long
};

// A drive path of `units` units in all: "C:\" and letters.
std::u16string DrivePath(size_t units) { return u"C:\\" + std::u16string(units - 3, u'a'); }
// A network path of `units` units in all: "\\s\h\" and letters.
std::u16string NetworkPath(size_t units) { return u"\\\\s\\h\\" + std::u16string(units - 6, u'a'); }

TEST(WidePath, NameOfAFullPath) {
  // With its terminator a name takes kWidePathCap units at most; the
  // prefix "\\?\" takes 4, "\\?\UNC\" 6 more than the "\\" it replaces.
  constexpr size_t kMost = kWidePathCap - 1;
  const WideNameCase cases[] = {
      {"short drive path", u"C:\\d\\Init.d", u"\\\\?\\C:\\d\\Init.d"},
      {"drive root", u"C:\\", u"\\\\?\\C:\\"},
      {"Japanese folder", u"D:\\\u30c7\u30fc\u30bf\\1.Par", u"\\\\?\\D:\\\u30c7\u30fc\u30bf\\1.Par"},
      {"network path", u"\\\\server\\share\\run\\1.Par", u"\\\\?\\UNC\\server\\share\\run\\1.Par"},
      {"device", u"\\\\.\\NUL", u"\\\\.\\NUL"},
      {"console device", u"\\\\.\\CON", u"\\\\.\\CON"},
      {"already prefixed", u"\\\\?\\C:\\x\\..\\y", u"\\\\?\\C:\\x\\..\\y"},
      {"already prefixed network path", u"\\\\?\\UNC\\s\\h\\x", u"\\\\?\\UNC\\s\\h\\x"},
      {"longest drive path", DrivePath(kMost - 4), u"\\\\?\\" + DrivePath(kMost - 4)},
      {"drive path one too long", DrivePath(kMost - 3), u""},
      {"longest network path", NetworkPath(kMost - 6),
       u"\\\\?\\UNC\\" + NetworkPath(kMost - 6).substr(2)},
      {"network path one too long", NetworkPath(kMost - 5), u""},
      {"longest prefixed name", u"\\\\?\\" + DrivePath(kMost - 4), u"\\\\?\\" + DrivePath(kMost - 4)},
  };
  for (const WideNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char16_t> out(kWidePathCap + 1, u'#');
    const size_t n = WideNameOf(c.full.data(), c.full.size(), out.data(), kWidePathCap);
    EXPECT_EQ(n, c.wide.size());
    if (n > 0) {
      EXPECT_EQ(std::u16string(out.data(), n), c.wide);
      EXPECT_EQ(out[n], u'\0');
    }
    EXPECT_EQ(out[kWidePathCap], u'#');  // nothing written past the cap
    EXPECT_EQ(WideNameIsPrefixed(c.full.data(), c.full.size()), c.full.rfind(u"\\\\?\\", 0) == 0);
  }
}

}  // namespace
