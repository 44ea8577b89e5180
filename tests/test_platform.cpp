// The platform layer's pure decisions, checked on any system: when an error
// waits for a key before a Windows console window closes.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(Platform, ErrorWaitsForAKeyOnlyInAConsoleOfItsOwn) {
  struct Case {
    const char* name;
    unsigned long attached;  // processes attached to the console
    bool stdinconsole, stderrconsole;
    bool hold;
  };
  const Case cases[] = {
      {"started from Explorer: alone in a new window", 1, true, true, true},
      {"from a command prompt: cmd.exe shares the console", 2, true, true, false},
      {"from a script under a shell and its helpers", 5, true, true, false},
      {"no console at all", 0, false, false, false},
      {"own console, input from a file or pipe", 1, false, true, false},
      {"own console, errors into a file", 1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlatformConsoleHoldNeeded(c.attached, c.stdinconsole, c.stderrconsole), c.hold);
  }
}

}  // namespace
