// The rule that joins a file's name to the data folder on Windows: plain
// code, checked here natively. A folder typed with '\' gets '\' before its
// files' names, any other the '/' of the suffixes.
#include <gtest/gtest.h>

#include "platform/cmdline.h"

namespace {

TEST(CommandLine, FolderSeparatorIsTheFoldersOwnLast) {
  const struct {
    const char* folder;
    char separator;
  } cases[] = {
      {"run1", '/'},                    // none of its own
      {"examples\\run1", '\\'},
      {"examples/run1", '/'},
      {"C:\\data\\run 1", '\\'},
      {"examples\\run1\\", '\\'},       // a trailing one counts
      {"examples/run1/", '/'},
      {"a/b\\c", '\\'},                 // mixed: the last one decides
      {"a\\b/c", '/'},
      {"\\\\server\\share\\run1", '\\'},
      {"C:", '/'},
      {"d\xc3\xa9j\xc3\xa0\\\xe6\x97\xa5", '\\'},  // UTF-8 letters on both sides
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(FolderSeparator(c.folder), c.separator);
  }
}

}  // namespace
