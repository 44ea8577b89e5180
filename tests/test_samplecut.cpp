// The cut options' values, their resolution against a run's records, the
// ordinals of the console line and the predicate the reader applies.
#include <gtest/gtest.h>

#include <string>

#include "input/samplecut.h"

namespace {

// The 11th, 12th and 13th take "th" whatever their last digit, and 111 and 112 do too, while 101
// takes "st", so the suffix follows the last two digits.
TEST(SampleCut, OrdinalsOfTheConsoleLine) {
  const struct {
    int64_t n;
    const char* text;
  } cases[] = {{1, "1st"},   {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {11, "11th"}, {12, "12th"},
               {13, "13th"}, {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {101, "101st"}, {111, "111th"},
               {112, "112th"}, {1000000000000000000, "1000000000000000000th"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // The longest case, "1000000000000000000th", is 21 characters plus its terminator, so 24 bytes
    // hold it.
    char text[24];
    CutOrdinal(c.n, text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(SampleCut, APercentageIsOfTheRecordsRoundedDown) {
  const struct {
    const char* value;
    int64_t records, dropped;
  } cases[] = {{"50%", 7, 3}, {"0%", 7, 0}, {"99%", 100, 99}, {"99%", 1, 0}, {"10%", 2000, 200},
               {"33%", 1000000000000, 330000000000}, {"5", 7, 5}, {"0", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " of " + std::to_string(c.records));
    SampleCut cut;
    char problem[kCutTextCap];
    ASSERT_TRUE(SampleCutTake("--burn-in", c.value, &cut, problem)) << problem;
    ASSERT_TRUE(SampleCutResolve(c.records, "d/1.Par", &cut, problem)) << problem;
    // Drops are rounded down: 50% of 7 is 3.5, giving 3, and 99% of 1 gives 0; a bare "5" drops
    // five records outright.
    EXPECT_EQ(cut.dropped, c.dropped);
  }
}

TEST(SampleCut, KeepsTheFirstSweepAfterTheBurnInAndEveryThinThAfterIt) {
  std::string kept;
  // With burn-in 3 and thin 4, records 3, 7 and 11 are the only ones kept among 0 to 13.
  for (int64_t r = 0; r < 14; ++r) kept += SampleCutKeeps(r, 3, 4) ? '1' : '0';
  EXPECT_EQ(kept, "00010001000100");
}

TEST(SampleCut, AHugeNumberIsHeldAndLeavesNoSweep) {
  SampleCut cut;
  char problem[kCutTextCap];
  ASSERT_TRUE(SampleCutTake("--thin", "9999999999999999999", &cut, problem));  // past int64's largest
  EXPECT_EQ(cut.thin, kCutNumberMax);
  ASSERT_TRUE(SampleCutTake("--burn-in", "123456789012345678901234567890", &cut, problem));
  EXPECT_EQ(cut.burnin, kCutNumberMax);
  // Both values are held at kCutNumberMax, which the message shows as 1000000000000000000, so five
  // sweeps leave none.
  EXPECT_FALSE(SampleCutResolve(5, "d/1.Par", &cut, problem));
  EXPECT_STREQ(problem, "--burn-in 1000000000000000000 leaves no sweep: d/1.Par has 5 sweeps");
}

}  // namespace
