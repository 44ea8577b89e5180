// Init and sample file readers: layouts, the store they fill, and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e_support.h"
#include "fixtures.h"
#include "input/initfile.h"
#include "input/samplefile.h"
#include "sample_pass.h"

namespace {

// One init file case: kmax is checked only when ok is true, and line and token only when it is
// false; an empty token marks a failure at the end of the input.
struct InitCase {
  const char* name;
  std::string text;
  bool ok;
  int32_t kmax;     // when ok
  int line;         // when not ok
  const char* token;
};

TEST(InitFile, KmaxFollowsTheFixedFieldsInAnyLayout) {
  const InitCase cases[] = {
      {"n = 0, one line", "0 " + kFixed + " 4", true, 4, 0, ""},
      {"n negative reads no reals", "-2 " + kFixed + " 6", true, 6, 0, ""},
      {"n = 3: kmax is the 18th token", "3\n1.5\n-2\n1e-3\n" + kFixed + "\n12\n", true, 12, 0, ""},
      {"one token per line, CR LF, blank lines", "1\r\n\r\n7.25\r\n0.5\r\n1\r\n2\r\n3.0\r\n4.0\r\n5\r\n"
                                                 "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n3\r\n", true, 3, 0, ""},
      {"anything after kmax is never read", "0 " + kFixed + " 2 junk 1.5.5", true, 2, 0, ""},
      {"kmax of 0 and below is read as is", "0 " + kFixed + " -1", true, -1, 0, ""},
      {"empty file", "", false, 0, 1, ""},
      {"ends before kmax", "0 " + kFixed + "\n", false, 0, 2, ""},
      {"real at an integer position", "0 0.5 1.0 2 3.0 4.0 5 1 2 3 4 5 6 7 2", false, 0, 1, "1.0"},
      {"real kmax", "0\n" + kFixed + "\n2.5\n", false, 0, 3, "2.5"},
      {"non-numeric read-past real", "1\nabc\n" + kFixed + " 2", false, 0, 2, "abc"},
      {"read-past real overflows", "1\n1e999\n" + kFixed + " 2", false, 0, 2, "1e999"},
      {"integer overflows", "0 0.5 4294967296 2 3.0 4.0 5 1 2 3 4 5 6 7 2", false, 0, 1, "4294967296"},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = (dir.path / "Init.d").string();
    WriteFile(path, c.text);
    // Starts at -99, which no case expects, so a read that reports success without setting kmax
    // still fails the check.
    int32_t kmax = -99;
    Failure f;
    ASSERT_EQ(ReadInitFile(path.c_str(), &kmax, &f), c.ok);
    if (c.ok) {
      EXPECT_EQ(kmax, c.kmax);
    } else {
      EXPECT_STREQ(f.path, path.c_str());
      EXPECT_EQ(f.line, c.line);
      EXPECT_STREQ(f.token, c.token);
    }
  }
}

TEST(InitFile, MissingFile) {
  int32_t kmax = 0;
  Failure f;
  EXPECT_FALSE(ReadInitFile("/nonexistent-folder/Init.d", &kmax, &f));
  // A file that cannot be opened reports a nonzero system error number.
  EXPECT_NE(f.syserr, 0);
}

// Runs the turn of count `numcomps` and returns its console line.
std::string Pass(const std::string& path, int32_t numcomps, ShortRecord* shortrecord = nullptr,
                 bool expectok = true) {
  // Stands in when the caller passes no ShortRecord, so SamplePass always gets one to fill.
  ShortRecord local;
  Failure f;
  // SamplePass prints its "at k=…" line to standard output, so the output is captured and returned
  // for comparison.
  testing::internal::CaptureStdout();
  bool ok = SamplePass(path.c_str(), numcomps, shortrecord ? shortrecord : &local, &f);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, expectok) << f.message;
  // Keeps only the last line of the captured output: it searches for a newline before the final
  // character, so "a\nb\n" gives "b\n", and output shorter than two characters is returned whole.
  const size_t last = out.size() < 2 ? std::string::npos : out.rfind('\n', out.size() - 2);
  return last == std::string::npos ? out : out.substr(last + 1);  // the earlier turns' lines go
}

// The five-record example: counts 2, 1, 0, 2 and 3 after a header of 5.

void ExpectFiveRecordStore(const std::string& path) {
  // Count 1 has one sweep of three values, so it has one observation, rows 1 to 3, and a weight of
  // 1/1.
  EXPECT_EQ(Pass(path, 1), "at k=1 components, numsweeps=1\n");
  EXPECT_EQ(numobsns0, 1);
  EXPECT_EQ(xorig[1][1], 1.0);
  EXPECT_EQ(xorig[2][1], 2.2);
  EXPECT_EQ(xorig[3][1], 0.7);
  EXPECT_EQ(yorig[1], 1.0);

  // Count 2 has two sweeps, so it fills rows 1 to 6 in columns 1 and 2, with each weight 1/2.
  EXPECT_EQ(Pass(path, 2), "at k=2 components, numsweeps=2\n");
  EXPECT_EQ(numobsns0, 2);
  const double col1[] = {0.4, 1.0, 2.0, 0.6, 3.0, 1.5};
  const double col2[] = {0.3, 1.1, 1.9, 0.7, 3.2, 1.4};
  for (int j = 1; j <= 6; ++j) {
    EXPECT_EQ(xorig[j][1], col1[j - 1]) << "row " << j;
    EXPECT_EQ(xorig[j][2], col2[j - 1]) << "row " << j;
  }
  EXPECT_EQ(yorig[1], 0.5);
  EXPECT_EQ(yorig[2], 0.5);
}

TEST(SampleFile, LayoutDoesNotMatter) {
  std::string oneline = kFiveRecords, crlf, pervalue;
  for (char& ch : oneline)
    if (ch == '\n') ch = ' ';
  // Turns every line end into CR LF.
  for (char ch : kFiveRecords) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  // Turns each space into two line ends, which leaves blank lines between the values.
  for (char ch : kFiveRecords) pervalue += ch == ' ' ? std::string("\n\n") : std::string(1, ch);
  const std::pair<const char*, std::string> layouts[] = {
      {"one record per line", kFiveRecords}, {"all on one line", oneline},
      {"CR LF", crlf}, {"every value on its own line", pervalue},
      {"no line end at the end", kFiveRecords.substr(0, kFiveRecords.size() - 1)}};
  for (const auto& [name, text] : layouts) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::string path = (dir.path / "1.Par").string();
    WriteFile(path, text);
    ExpectFiveRecordStore(path);
    // Count 3 has one record in the example and count 4 has none, so each pass reports only the
    // sweeps of its own count.
    EXPECT_EQ(Pass(path, 3), "at k=3 components, numsweeps=1\n");
    EXPECT_EQ(Pass(path, 4), "at k=4 components, numsweeps=0\n");
  }
}

TEST(SampleFile, EmptyOrHeaderOnlyFileHasNoSweeps) {
  // The cases are an empty file, a header with no records, and a file of whitespace only.
  for (const char* text : {"", "7\n", "  \n\n"}) {
    SCOPED_TRACE(text);
    TempDir dir;
    std::string path = (dir.path / "1.Par").string();
    WriteFile(path, text);
    EXPECT_EQ(Pass(path, 1), "at k=1 components, numsweeps=0\n");
    EXPECT_EQ(numobsns0, 0);
  }
}

TEST(SampleFile, WeightsAreTheNearestDoubleToOneOverN) {
  TempDir dir;
  std::string path = (dir.path / "1.Par").string();
  WriteFile(path, "3\n1 1 1 1\n1 2 2 2\n1 3 3 3\n");
  Pass(path, 1);
  // The weight is compared exactly: each must be the same double as 1.0 / 3.0.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(yorig[i], 1.0 / 3.0);
}

TEST(SampleFile, CutOffLastRecordIsNotASweep) {
  TempDir dir;
  std::string path = (dir.path / "1.Par").string();
  WriteFile(path, "2\n1\n1 2 3\n1\n4 5\n");
  ShortRecord sr;
  EXPECT_EQ(Pass(path, 1, &sr), "at k=1 components, numsweeps=1\n");
  EXPECT_TRUE(sr.seen);
  EXPECT_EQ(sr.line, 4);
  EXPECT_EQ(sr.count, 1);
  // Count 2 reads the short count 1 record only to pass over it, yet the record is still noted.
  EXPECT_EQ(Pass(path, 2, &sr), "at k=2 components, numsweeps=0\n");  // read past: still noted
  EXPECT_TRUE(sr.seen);
}

struct BadSample {
  const char* name;
  std::string text;
  int32_t numcomps;
  int line;
  const char* token;
};

// The cases fail in a header, in a selected record, in a record of another count, and in a count
// above the pass's, so a bad token fails whichever count is asked for.
TEST(SampleFile, BadTokensFailInEveryPass) {
  const BadSample cases[] = {
      {"real at a count", "1\n1 1 2 3\n1.0 1 2 3\n", 1, 3, "1.0"},
      {"real header", "1.5\n1 1 2 3\n", 1, 1, "1.5"},
      {"nan in a selected record", "1\n1 nan 2 3\n", 1, 2, "nan"},
      {"inf in a skipped record", "1\n2 1 2 3 4 inf 6\n", 1, 2, "inf"},
      {"overflow in a record above kmax", "1\n20 1e999\n", 3, 2, "1e999"},
      {"count overflows 32 bits", "1\n4294967297 1 2 3\n", 1, 2, "4294967297"},
  };
  for (const BadSample& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = (dir.path / "1.Par").string();
    WriteFile(path, c.text);
    ShortRecord sr;
    Failure f;
    EXPECT_FALSE(SamplePass(path.c_str(), c.numcomps, &sr, &f));
    EXPECT_EQ(f.line, c.line);
    EXPECT_STREQ(f.token, c.token);
  }
}

// The value kept for parameter j of the s-th sweep (from 0) of count k in
// the file below: each one tells where it belongs.
double KeptValue(int32_t k, int32_t s, int32_t j) {
  // Counts 12, 5 and 1 give v, -v and v + 0.5, so a value put in the wrong count, row or sweep
  // differs from the one expected; each value is exact at one decimal.
  const double v = s * 37.0 + j;
  return k == 12 ? v : k == 5 ? -v : v + 0.5;
}

// Sweeps of three counts interleaved, enough of count 12 (120,000: 34.6 MB
// of values) that the kept values span many chunks of each count and more
// than one block: every value must land in its own row and column.
TEST(SampleFile, InterleavedCountsFillTheStoreInPlace) {
  // Sweeps per count, by index; counts with zero have no records.
  const int32_t sweeps[13] = {0, 1300, 0, 0, 0, 1200, 0, 0, 0, 0, 0, 0, 120000};
  std::string text = "0\n";
  // Reserves about 40 MB ahead, above the roughly 35 MB the file reaches, so the text is not
  // copied again as it grows.
  text.reserve(40000000);
  int32_t next[13] = {};
  auto record = [&](int32_t k) {
    text += std::to_string(k);
    for (int32_t j = 1; j <= 3 * k; ++j) {
      char value[24];
      std::snprintf(value, sizeof value, " %.1f", KeptValue(k, next[k], j));
      text += value;
    }
    text += '\n';
    ++next[k];
  };
  // Each 100th count 12 record is followed by a count 5 record, for exactly 1,200 of them. Each
  // 90th is followed by a count 1 record, stopped at 1,300 of a possible 1,334.
  for (int32_t s = 0; s < sweeps[12]; ++s) {
    record(12);
    if (s % 100 == 0 && next[5] < sweeps[5]) record(5);
    if (s % 90 == 0 && next[1] < sweeps[1]) record(1);
  }
  // Makes sure the caps above were reached, so the expected counts in sweeps[] are true.
  ASSERT_EQ(next[1], sweeps[1]);
  ASSERT_EQ(next[5], sweeps[5]);
  TempDir dir;
  const std::string path = (dir.path / "1.Par").string();
  WriteFile(path, text);
  ShortRecord sr;
  Failure f;
  // The file is read once for counts up to 12. Each count is then selected from that store,
  // including counts that have no sweeps.
  ASSERT_TRUE(SampleRead(path.c_str(), 12, &sr, &f)) << f.message;
  for (int32_t k = 1; k <= 12; ++k) {
    SCOPED_TRACE("count " + std::to_string(k));
    SampleRows rows;
    ASSERT_TRUE(SampleSelectQuiet(k, &rows, &f));
    ASSERT_EQ(rows.numsweeps, sweeps[k]);
    ASSERT_EQ(numobsns0, sweeps[k]);
    EXPECT_EQ(rows.numcomps, k);
    int wrong = 0;
    for (int32_t j = 1; j <= 3 * k; ++j) {
      // A count with sweeps gets the store's own rows; a count with none gets null rows.
      ASSERT_EQ(rows.row[j], sweeps[k] > 0 ? xorig[j] : nullptr) << "the rows handed over are the store's";
      for (int32_t i = 1; i <= numobsns0; ++i)
        if (rows.row[j][i] != KeptValue(k, i - 1, j) && ++wrong <= 5)
          ADD_FAILURE() << "row " << j << " column " << i << ": " << xorig[j][i];
    }
    // Checks the first row past the count when 3k+1 is below kStoreRows, and row 0 otherwise.
    EXPECT_EQ(rows.row[3 * k + 1 < kStoreRows ? 3 * k + 1 : 0], nullptr) << "no row past the count's";
    EXPECT_EQ(wrong, 0);
  }
  SampleRelease();
}

TEST(SampleFile, StoreCapacityEdges) {
  TempDir dir;
  std::string path = (dir.path / "1.Par").string();
  // 12 components fill rows 1..36; 13 exceed the store.
  std::string twelve = "1\n12";
  for (int v = 1; v <= 36; ++v) {
    twelve += ' ';
    twelve += std::to_string(v);
  }
  std::string thirteen = twelve + "\n13";
  for (int v = 1; v <= 39; ++v) thirteen += " 0.5";
  WriteFile(path, thirteen + "\n");
  // A pass for count 12 reads past the count 13 record without failing; only a pass for count 13
  // fails on it.
  Pass(path, 12);
  EXPECT_EQ(numobsns0, 1);
  EXPECT_EQ(xorig[36][1], 36.0);
  ShortRecord sr;
  Failure f;
  EXPECT_FALSE(SamplePass(path.c_str(), 13, &sr, &f));
  EXPECT_EQ(f.line, 3);
  EXPECT_STREQ(f.message, "too many components");
  EXPECT_STREQ(f.note, "the sample store holds at most 12");

  // 209,999 sweeps of one count fit; the 210,000th does not.
  std::string many = "0\n";
  for (int i = 0; i < 209999; ++i) many += "1 0 0 0\n";
  WriteFile(path, many);
  Pass(path, 1);
  EXPECT_EQ(numobsns0, 209999);
  WriteFile(path, many + "2 0 0 0 0 0 0\n1 0 0 0\n");
  EXPECT_FALSE(SamplePass(path.c_str(), 1, &sr, &f));
  EXPECT_EQ(f.line, 210002);
  EXPECT_STREQ(f.message, "too many sweeps of one component count");
  EXPECT_STREQ(f.note, "the sample store holds at most 209999 of each count");
}

}  // namespace
