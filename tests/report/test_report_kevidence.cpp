// parhistos-report --prior-k end to end: a bad prior on k, as text or
// against the run's kmax, is a bad command line (exit status 2, one line,
// nothing written) for one folder and for chains alike; a good one adds
// each count's prior and Bayes factor to the JSON and a section to the
// page, and without it neither is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

// A data folder "d" (kmax 2) and two chains "a", "b" of kmax 2 in `dir`.
void MakeRuns(const fs::path& dir) {
  WriteRun(dir / "d", 2, kFiveRecords);
  WriteRun(dir / "a", 2, kFiveRecords);
  WriteRun(dir / "b", 2, "3\n1\n1.0 2.0 0.5\n2\n0.5 1.0 2.0\n0.5 3.0 1.0\n1\n1.0 2.5 0.6\n");
}

TEST(ReportPriorK, BadSpecsAreABadCommandLineAndWriteNothing) {
  const char* const kForms = "--prior-k takes uniform, poisson:LAMBDA with LAMBDA above 0, or weights";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* err;  // a part of the one error line
  } cases[] = {
      {"empty", {"--prior-k", "", "d"}, kForms},
      {"another family", {"--prior-k", "gamma:2", "d"}, kForms},
      {"Uniform in capitals", {"--prior-k", "Uniform", "d"}, kForms},
      {"lambda 0", {"--prior-k", "poisson:0", "d"}, kForms},
      {"lambda negative", {"--prior-k", "poisson:-1.5", "d"}, kForms},
      {"lambda missing", {"--prior-k", "poisson:", "d"}, kForms},
      {"lambda not a number", {"--prior-k", "poisson:abc", "d"}, kForms},
      {"lambda infinite", {"--prior-k", "poisson:inf", "d"}, kForms},
      {"lambda with text after", {"--prior-k", "poisson:2x", "d"}, kForms},
      {"lambda with a sign", {"--prior-k", "poisson:+2", "d"}, kForms},
      {"an empty weight", {"--prior-k", "1,,2", "d"}, kForms},
      {"a trailing comma", {"--prior-k", "1,2,", "d"}, kForms},
      {"a negative weight", {"--prior-k", "1,-1", "d"}, kForms},
      {"a weight nan", {"--prior-k", "1,nan", "d"}, kForms},
      {"too many weights for kmax 2", {"--prior-k", "1,2,3", "d"}, "--prior-k has 3 weights; the run's kmax is 2"},
      {"too few weights for kmax 2", {"--prior-k", "1", "d"}, "--prior-k has 1 weight; the run's kmax is 2"},
      {"no weight positive", {"--prior-k", "0,0", "d"}, "--prior-k's weights are all 0"},
      {"chains: too many weights", {"--prior-k", "1,2,3", "a", "b"}, "--prior-k has 3 weights; the run's kmax is 2"},
      {"chains: lambda 0", {"a", "b", "--prior-k", "poisson:0"}, kForms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeRuns(dir.path);
    const auto before = Take(dir.path);
    RunResult r = RunProgram(REPORT, c.args, dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("parhistos-report: ")) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

TEST(ReportPriorK, APriorAddsItsNumbersAndSectionAndNoneWithout) {
  TempDir dir;
  MakeRuns(dir.path);
  // kFiveRecords' sweeps: k = 1, 2, 2; weights 1,3 make the prior (1/4,
  // 3/4), the shares are (1/3, 2/3): ratios 4/3 and 8/9, so k = 1 is best
  // and k = 2 has the factor 2/3, with no error from three sweeps.
  RunResult r = RunProgram(REPORT, {"--prior-k", "1,3", "d"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string json = ReadFile(dir.path / "d" / "ParHistos.json");
  EXPECT_NE(json.find("\"prior\":0.25,\"bayes_factor\":1,\"bayes_factor_mcse\":0,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"prior\":0.75,\"bayes_factor\":0.66666666666666663,\"bayes_factor_mcse\":null,"), std::string::npos) << json;
  const std::string html = ReadFile(dir.path / "d" / "ParHistos.html");
  EXPECT_NE(html.find("id=\"prior-k\""), std::string::npos);
  EXPECT_NE(html.find("<a href=\"#prior-k\">"), std::string::npos) << "the section list leads to it";
  r = RunProgram(REPORT, {"d"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  json = ReadFile(dir.path / "d" / "ParHistos.json");
  EXPECT_EQ(json.find("\"prior\""), std::string::npos);
  EXPECT_EQ(json.find("bayes_factor"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path / "d" / "ParHistos.html").find("id=\"prior-k\""), std::string::npos);
  EXPECT_NE(json.find("\"acf\":[null,"), std::string::npos) << "the autocorrelations are always there";
}

}  // namespace
