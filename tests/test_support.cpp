// The test helpers that judge a run: a folder snapshot compared with a
// later one names only what differs, and how, so that a failed check says
// what a run changed without printing every file.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace {

TEST(Support, SnapshotComparisonNamesOnlyWhatDiffers) {
  const std::string big(100000, 'a');  // never printed in full
  const Snapshot before = {
      {"d", "folder"}, {"d/1.Par", "file: " + big}, {"d/Init.d", "file: 0 1 2\n"}, {"d/ParHistos.d", "file: old\n"}};
  struct Case {
    const char* name;
    Snapshot now;
    std::string says;  // the whole report, but for its first line
  };
  auto with = [&](const std::string& name, const std::string& entry) {
    Snapshot s = before;
    if (entry.empty()) s.erase(name);
    else s[name] = entry;
    return s;
  };
  const Case cases[] = {
      {"missing", with("d/ParHistos.d", ""), "\n  missing: d/ParHistos.d (file of 4 bytes)"},
      {"added", with("d/ParHistos.d.tmp-7-1", "file: 5\n"), "\n  added: d/ParHistos.d.tmp-7-1 (file of 2 bytes)"},
      {"another kind", with("d/ParHistos.d", "folder"), "\n  changed: d/ParHistos.d: was file of 4 bytes, now folder"},
      {"same size, one byte", with("d/Init.d", "file: 0 1 3\n"),
       "\n  changed: d/Init.d: size 6; first difference at byte 4: was \"2\\x0a\", now \"3\\x0a\""},
      {"longer, far in", with("d/1.Par", "file: " + big + "b"),
       "\n  changed: d/1.Par: size 100000, now 100001; first difference at byte 100000: was \"\", now \"b\""},
      {"a difference early in a long file", with("d/1.Par", "file: x" + big.substr(1)),
       "\n  changed: d/1.Par: size 100000; first difference at byte 0: was \"aaaaaaaaaaaaaaaaaaaaaaaa\"..., now "
       "\"xaaaaaaaaaaaaaaaaaaaaaaa\"..."},
  };
  EXPECT_TRUE(SameSnapshot(before, before));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::AssertionResult r = SameSnapshot(before, c.now);
    ASSERT_FALSE(r);
    EXPECT_EQ(std::string(r.message()), "the folder is not as it was:" + c.says);
  }
}

}  // namespace
