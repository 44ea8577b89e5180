// The report's parts one at a time: the plot file reader (good files in LF
// and CR LF, a table of malformed ones with the line and message each must
// give), the tick choice and the number texts, the match of heights and
// sweeps per bin, and the page's escaping of text from outside and its
// write errors.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>  // alarm
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/page.h"
#include "comparison/chainspage.h"
#include "scales/scale.h"
#include "e2e_support.h"
#include "figures/chains.h"
#include "figures/plotmatch.h"
#include "figures/plotread.h"
#include "numbers/json.h"
#include "numbers/pagetext.h"

namespace {

PlotData plot;  // 3.7 MB: static, as in the program

// A record "k j" of `points` points, every y `height`, x from `x0` by 1.
std::string Record(int k, int j, int points = 4, const char* height = "1.000000e+000") {
  // Thirty-two bytes hold the two padded numbers, the point count and their line ends. For
  // Record(1, 2) the head is " 1  2\n4\n", the width-two header form that the malformed table
  // shows the reader insists on.
  char head[32];
  std::snprintf(head, sizeof head, "%2d %2d\n%d\n", k, j, points);
  std::string text = head;
  for (int p = 0; p < points; ++p) {
    char line[64];
    // Each point line is x, a tab, a blank, then the height. x is written as p + 1 in the
    // seven-digit, three-exponent-digit form, so p = 0 gives "1.000000e+000\t 1.000000e+000" by
    // default.
    std::snprintf(line, sizeof line, "%d.000000e+000\t %s\n", p + 1, height);
    text += line;
  }
  return text;
}

// Every record of count k, j = 1..3k.
std::string Count(int k, int points = 4) {
  std::string text;
  // The loop bound follows the reader's rule of 3k records per count: Count(1) gives j = 1..3 and
  // Count(3) gives j = 1..9. Each record is a header line, a count line and `points` point lines.
  for (int j = 1; j <= 3 * k; ++j) text += Record(k, j, points);
  return text;
}

// A CR goes before every LF, the last one included, so "3\n" becomes "3\r\n"; text without an LF
// comes back unchanged.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Keeps PlotRead's result together with the Failure it filled in, so a case can check the failing
// line, message, token and path after a false return.
struct ReadResult {
  bool ok;
  Failure failure;
};

ReadResult Read(const TempDir& dir, const std::string& text, int64_t size = 0) {
  static std::string path;  // the failure points at it
  path = (dir.path / "ParHistos.d").string();
  // Each call starts from a new file, so neither the text nor a size given to resize_file for an
  // earlier case carries over to the next.
  std::filesystem::remove(path);
  WriteFile(path, text);
  // resize_file pads with zero bytes. The 1 GB case turns the 102 bytes of "1\n" and a hundred
  // '1's into 1 << 30 = 1073741824 bytes; a size of 0 keeps the file as written.
  if (size > 0) std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
  ReadResult r;
  r.ok = PlotRead(path.c_str(), &plot, &r.failure);
  return r;
}

TEST(PlotRead, GoodFilesInLfAndCrLf) {
  TempDir dir;
  // kmax is 3, with three records of count 1, nine of count 3 and none of count 2, 12 in all. So
  // count 2's first record is -1, and count 3's starts at index 3, right after count 1's three.
  const std::string text = "3\n" + Count(1) + Count(3);
  for (const std::string& form : {text, WithCrLf(text)}) {
    // The trace tells the two passes apart by size. The text has 73 lines (the kmax line plus 12
    // records of 6 lines), so the CR LF form is 73 bytes longer.
    SCOPED_TRACE(form.size());
    ReadResult r = Read(dir, form);
    ASSERT_TRUE(r.ok) << r.failure.message << " line " << r.failure.line;
    EXPECT_EQ(plot.kmax, 3);
    EXPECT_EQ(plot.numpoints, 4);
    // With 4 points per record one bin is expected, the same layout as the PlotMatch cases, where
    // N bars take 2(N + 1) points.
    EXPECT_EQ(PlotBins(plot), 1);
    EXPECT_EQ(plot.numrecords, 12);
    EXPECT_EQ(plot.firstrecord[1], 0);
    EXPECT_EQ(plot.firstrecord[2], -1);
    EXPECT_EQ(plot.firstrecord[3], 3);
    // Record 3 is the first of count 3, and its point 2 has x = 2 + 1 = 3; the last point of
    // record 11 has the default height 1.
    EXPECT_EQ(plot.points[3][2].x, 3.0);
    EXPECT_EQ(plot.points[11][3].y, 1.0);
  }
}

TEST(PlotRead, NumbersAsWrittenAndAFileOfTheHeaderAlone) {
  TempDir dir;
  // The first record's values go to the edges of a double: a negative x, 1.797693e+308 near the
  // largest finite value and 4.940656e-324 near the least subnormal. Records j = 2 and 3 complete
  // count 1.
  std::string text = "1\n 1  1\n4\n-1.080808e-005\t 0.000000e+000\n1.797693e+308\t 1.305098e+002\n"
                     "4.940656e-324\t 9.383680e+001\n1.000000e+000\t 0.000000e+000\n" +
                     Record(1, 2) + Record(1, 3);
  ReadResult r = Read(dir, text);
  ASSERT_TRUE(r.ok) << r.failure.message;
  // Exact equality means the reader turns each text into the same double that the compiler makes
  // of the matching literal.
  EXPECT_EQ(plot.points[0][0].x, -1.080808e-5);
  EXPECT_EQ(plot.points[0][1].x, 1.797693e308);
  EXPECT_EQ(plot.points[0][1].y, 130.5098);
  EXPECT_EQ(plot.points[0][2].x, 4.940656e-324);
  // A file of the kmax line alone is accepted: it sets kmax and leaves no records and no bins.
  r = Read(dir, "7\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(plot.kmax, 7);
  EXPECT_EQ(plot.numrecords, 0);
  EXPECT_EQ(PlotBins(plot), 0);
}

TEST(PlotRead, MalformedFilesNameLineMessageAndToken) {
  const std::string good1 = Count(1);
  const struct {
    const char* name;
    std::string text;
    int64_t line;
    const char* message;  // a part of the message
    std::string token;
    // Cases that give only five initializers take this default, so only the 1 GB case is resized.
    int64_t size = 0;  // the file grown to this size with zero bytes (sparse), unless 0
  } cases[] = {
      {"empty", "", 1, "the file is empty", ""},
      {"kmax not a number", "x\n", 1, "expected kmax", "x"},
      {"kmax zero", "0\n" + good1, 1, "expected kmax", "0"},
      {"kmax leading zero", "01\n" + good1, 1, "expected kmax", "01"},
      {"kmax with a blank", " 1\n" + good1, 1, "expected kmax", " 1"},
      {"no line end at the end", "1", 1, "no line end", "1"},
      {"header not %2ld %2ld", "1\n1 1\n", 2, "expected a record header", "1 1"},
      {"header with a tab", "1\n 1\t 1\n", 2, "expected a record header", " 1\\x09 1"},
      {"header of a wrong j", "1\n 1  2\n", 2, "expected the record k = 1, j = 1", " 1  2"},
      {"header skips a j", "1\n" + Record(1, 1) + Record(1, 3), 8, "expected the record k = 1, j = 2",
       " 1  3"},
      {"count above kmax", "1\n" + Count(2), 2, "component count 2 above kmax", " 2  1"},
      {"count above 12", "13\n" + Record(13, 1), 2, "component count 13 above 12", "13  1"},
      {"counts repeated", "2\n" + good1 + good1, 20, "component count 1 after 1", " 1  1"},
      {"a blank line between records", "1\n" + Record(1, 1) + "\n" + Record(1, 2), 8,
       "expected a record header", ""},
      {"odd point count", "1\n 1  1\n5\n", 3, "expected the point count", "5"},
      {"point count 2", "1\n 1  1\n2\n", 3, "expected the point count", "2"},
      {"point count above 1000", "1\n 1  1\n1002\n", 3, "expected the point count", "1002"},
      {"point counts differ", "1\n" + Record(1, 1) + Record(1, 2, 6), 9, "point count 6 differs",
       "6"},
      {"point in %g form", "1\n 1  1\n4\n1\t 0\n", 4, "expected a point", "1\\x09 0"},
      {"two exponent digits", "1\n 1  1\n4\n1.000000e+00\t 0.000000e+000\n", 4, "expected a point",
       "1.000000e+00\\x09 0.000000e+000"},
      {"no blank after the tab", "1\n 1  1\n4\n1.000000e+000\t0.000000e+000\n", 4,
       "expected a point", "1.000000e+000\\x090.000000e+000"},
      {"minus zero", "1\n 1  1\n4\n-0.000000e+000\t 0.000000e+000\n", 4, "expected a point",
       "-0.000000e+000\\x09 0.000000e+000"},
      {"a leading digit 0", "1\n 1  1\n4\n0.500000e+000\t 0.000000e+000\n", 4, "expected a point",
       "0.500000e+000\\x09 0.000000e+000"},
      {"below the least double", "1\n 1  1\n4\n1.000000e+000\t 1.000000e-330\n", 4, "expected a point",
       "1.000000e+000\\x09 1.000000e-330"},
      {"x beyond a double", "1\n 1  1\n4\n-9.999999e+999\t 0.000000e+000\n", 4,
       "beyond the range of a double", "-9.999999e+999\\x09 0.000000e+000"},
      {"beyond a double", "1\n 1  1\n4\n1.000000e+000\t 2.000000e+308\n", 4,
       "beyond the range of a double", "1.000000e+000\\x09 2.000000e+308"},
      {"a stray CR", "1\n 1  1\n4\n1.000000e+000\r\t 0.000000e+000\n", 4, "expected a point",
       "1.000000e+000\\x0d\\x09 0.000000e+000"},
      {"a line too long", "1\n" + std::string(80, '1') + "\n", 2, "line too long",
       std::string(kPlotLineCap, '1') + "..."},
      {"a long line cut off", "1\n" + std::string(200, '1'), 2, "line too long",
       std::string(kPlotLineCap, '1') + "..."},
      {"a 1 GB line", "1\n" + std::string(100, '1'), 2, "line too long", std::string(kPlotLineCap, '1') + "...",
       int64_t{1} << 30},
      {"a negative height", "1\n 1  1\n4\n1.000000e+000\t -1.000000e+000\n", 4, "a negative height",
       "1.000000e+000\\x09 -1.000000e+000"},
      {"ends before the count", "1\n 1  1\n", 3, "ends before the point count of the record k = 1, j = 1",
       ""},
      {"ends inside a record", "1\n 1  1\n4\n1.000000e+000\t 0.000000e+000\n", 5,
       "ends inside the record k = 1, j = 1, after 1 points", ""},
      {"ends after j = 2 of 3", "1\n" + Record(1, 1) + Record(1, 2), 14,
       "ends after the record k = 1, j = 2; it lacks j = 3", ""},
      {"cut off inside a point line", "1\n 1  1\n4\n1.0000", 4, "no line end", "1.0000"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult r = Read(dir, c.text, c.size);
    // ASSERT_FALSE ends the whole test at the first case that reads without failing, so the cases
    // after it go unchecked in that run.
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.failure.line, c.line);
    // The message is matched as a substring, which lets the table give just the part that
    // identifies the failure.
    EXPECT_NE(std::strstr(r.failure.message, c.message), nullptr) << r.failure.message;
    // As the expectations show, the token is the offending line's text with control bytes written
    // as "\x09" or "\x0d". An overlong line is cut to kPlotLineCap characters followed by "...".
    EXPECT_EQ(r.failure.token, c.token);
    // Every failure, the empty file's included, must name the file that was read.
    EXPECT_EQ(r.failure.path, (dir.path / "ParHistos.d").string());
  }
}

#if !defined(_WIN32)
// A file without line ends is read no further than the longest line: a
// reader that reads on to a line end would never stop (the alarm ends the
// test then).
TEST(PlotRead, AFileWithoutLineEndsFailsAtOnce) {
  TempDir dir;
  const std::string path = (dir.path / "ParHistos.d").string();
  // /dev/zero yields zero bytes without end and without a line end, so the reader can stop only
  // through its line length limit.
  std::filesystem::create_symlink("/dev/zero", path);
  Failure failure;
  // If PlotRead has not returned within 60 seconds, SIGALRM's default action ends the whole test
  // process.
  alarm(60);
  EXPECT_FALSE(PlotRead(path.c_str(), &plot, &failure));
  // Cancelling the alarm keeps it from firing later, during another test.
  alarm(0);
  EXPECT_EQ(failure.path, path);
  EXPECT_EQ(failure.line, 1);
  EXPECT_STREQ(failure.message, "line too long for a plot file");
}
#endif

TEST(PlotRead, AFileThatCannotBeOpenedGivesItsErrno) {
  TempDir dir;
  Failure failure;
  // Nothing named "none" is created in the new directory, so opening fails with ENOENT, which
  // failure.syserr must carry.
  const std::string path = (dir.path / "none").string();
  EXPECT_FALSE(PlotRead(path.c_str(), &plot, &failure));
  EXPECT_STREQ(failure.message, "cannot open");
  EXPECT_EQ(failure.syserr, ENOENT);
}

// Turns the first t.count labels into strings, so a whole tick set compares with one EXPECT_EQ and
// prints readably when it differs.
std::vector<std::string> Labels(const Ticks& t) { return {t.label, t.label + t.count}; }

TEST(Scale, TicksAreNiceAndTheirLabelsExact) {
  const struct {
    const char* name;
    double lo, hi, pixels;
    bool horizontal, integral;
    std::vector<std::string> labels;
  } cases[] = {
      {"unit range, 340 px", 0.0, 1.0, 340, true, false, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {"example slot 2", 4.55, 16.4, 340, true, false,
       {"6", "8", "10", "12", "14", "16"}},
      {"heights, 142 px high", 0.0, 137.03529, 142, false, false, {"0", "50", "100"}},
      {"sweeps: integral", 0.0, 3.0, 208, false, true, {"0", "1", "2", "3"}},
      {"narrow, not at zero", 1.0001, 1.0009, 340, true, false,
       {"1.0002", "1.0004", "1.0006", "1.0008"}},
      {"small numbers", 0.0, 3e-7, 340, true, false, {"0", "1e-07", "2e-07", "3e-07"}},
      {"large numbers", 0.0, 3e12, 340, true, false, {"0", "1e+12", "2e+12", "3e+12"}},
      {"negative", -2.5, 2.5, 340, true, false, {"-2", "-1", "0", "1", "2"}},
      {"thousands", 0.0, 52270, 208, false, true,
       {"0", "10000", "20000", "30000", "40000", "50000"}},
  };
  // The cases show that ticks need not reach hi: heights up to 137.03529 on a 142 px vertical axis
  // get only 0, 50 and 100.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ticks t;
    AxisTicks(c.lo, c.hi, c.pixels, c.horizontal, c.integral, &t);
    EXPECT_EQ(Labels(t), c.labels);
    for (int i = 0; i < t.count; ++i) {
      // Each tick must lie in [lo, hi] up to 1e-12 of the span, which leaves room for rounding in
      // multiples of the step; for the unit range the slack is 1e-12.
      EXPECT_GE(t.value[i], c.lo - 1e-12 * (c.hi - c.lo));
      EXPECT_LE(t.value[i], c.hi + 1e-12 * (c.hi - c.lo));
    }
  }
}

TEST(Scale, LabelsThatWouldTouchGetAWiderStep) {
  // 1e-06 steps on a 100 px axis: "1.000002" needs 68 px, so 2 ticks at most.
  Ticks t;
  AxisTicks(1.0, 1.00001, 100, true, false, &t);
  // Even when the labels are wide, at least one tick must remain.
  ASSERT_GE(t.count, 1);
  for (int i = 1; i < t.count; ++i) {
    // The axis maps its 0.00001 span onto 100 px, so a tick gap d takes 100 d / 0.00001 px; a gap
    // of 2e-6 is 20 px.
    const double spacing = 100 * (t.value[i] - t.value[i - 1]) / 0.00001;
    // Each gap must cover the next label's width, at kLabelCharWidth per character, plus 12 px.
    EXPECT_GE(spacing, static_cast<double>(std::strlen(t.label[i])) * kLabelCharWidth + 12) << t.label[i];
  }
}

TEST(Scale, NumberTexts) {
  // One buffer serves all three functions, so kNumberTextCap must hold the longest text below,
  // "1.080808e-05" and "-1000000000" included.
  char text[kNumberTextCap];
  const struct {
    double value;
    int decimals;
    const char* fixed;
  } fixed[] = {{170.0, 2, "170"}, {56.544, 2, "56.54"}, {56.545001, 2, "56.55"}, {-0.001, 2, "0"},
               {-12.5, 1, "-12.5"}, {0.25, 2, "0.25"},   {99.999, 2, "100"},      {7.05, 1, "7.1"},
               {1e300, 2, "1000000000"}, {-1e300, 0, "-1000000000"}};
  for (const auto& c : fixed) {
    // Trailing zeros are dropped ("170", not "170.00"), -0.001 rounds to "0" without a sign and
    // 99.999 carries to "100". Values beyond a billion in size come out as 1000000000 with their
    // sign.
    TextFixed(c.value, c.decimals, text);
    EXPECT_STREQ(text, c.fixed) << c.value;
  }
  const struct {
    double value;
    const char* text;
  } numbers[] = {{130.5098, "130.5098"}, {2.939394, "2.939394"}, {1e-5, "1e-05"},
                 {-0.0, "0"},            {1.305098e20, "1.305098e+20"}, {65.25488, "65.25488"},
                 {1.0808080e-5, "1.080808e-05"}};
  for (const auto& c : numbers) {
    // Seven significant digits, in exponent form for 1e-05 and 1.305098e+20, with minus zero
    // written "0".
    TextNumber(c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
  // TextShortest gives "0.1" here, where "%.17g" gives 0.10000000000000001, as the JSON test below
  // shows.
  TextShortest(0.1, text);
  EXPECT_STREQ(text, "0.1");
}

// A number and its standard error by one rule: the error to two
// significant digits, the number to the same decimal place.
TEST(Scale, ANumberBesideItsError) {
  const struct {
    double value, error;
    const char* text;  // of the value
    const char* shown;  // of the error
  } cases[] = {
      {-5.0, 7.7, "-5.0", "7.7"},           {-9.3, 6.8, "-9.3", "6.8"},
      {0.50022812, 0.0025, "0.5002", "0.0025"}, {10.03309, 0.076, "10.033", "0.076"},
      {12.4, 34, "12", "34"},               {123456.7, 340, "123457", "340"},
      {2.04, 9.96, "2", "10"},              {-0.004, 0.31, "0.00", "0.31"},
      {0.123456, 4.1e-5, "0.123456", "4.1e-05"}, {3.25, NAN, "3.25", "nan"},
      {1e300, 0.5, "1e+300", "0.50"},       {1.0, 1e-12, "1", "1.0e-12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    char text[kNumberTextCap];
    // Take 0.50022812 with error 0.0025: two significant digits of the error reach the fourth
    // decimal, so the value shows as "0.5002". Error 9.96 rounds up to "10", leaving no decimals,
    // so 2.04 gives "2". 123456.7 beside 340 still keeps its units.
    TextToError(c.value, c.error, text);
    EXPECT_STREQ(text, c.text);
    // A NaN error prints "nan" and leaves the value at its own digits, "3.25"; a tiny error
    // switches to exponent form, "1.0e-12".
    TextTwoDigits(c.error, text);
    EXPECT_STREQ(text, c.shown);
  }
}

TEST(PageText, SharesGroupsAndDates) {
  // The buffer also serves TextShare and TextGrouped; the longest text it must take is the
  // INT64_MAX date, 31 characters.
  char text[kDateTextCap];
  const struct {
    int64_t part, whole;
    const char* share;
  } shares[] = {{0, 0, "\u2013"}, {0, 5, "0.0%"}, {1, 2001, "<0.1%"}, {1, 2000, "0.1%"},
                {1, 3, "33.3%"}, {2, 3, "66.7%"},  {5, 5, "100.0%"}};
  for (const auto& c : shares) {
    // A whole of 0 gives an en dash. A share that rounds below 0.1% shows "<0.1%": 1 of 2001
    // (about 0.04998%) does, while 1 of 2000 (exactly 0.05%) shows "0.1%".
    TextShare(c.part, c.whole, text);
    EXPECT_STREQ(text, c.share) << c.part << " of " << c.whole;
  }
  const struct {
    int64_t value;
    const char* grouped;
  } groups[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"},
                {INT64_MAX, "9,223,372,036,854,775,807"}};
  for (const auto& c : groups) {
    TextGrouped(c.value, text);
    EXPECT_STREQ(text, c.grouped) << c.value;
  }
  const struct {
    int64_t seconds;
    const char* date;
  } dates[] = {{0, "1970-01-01 00:00:00 UTC"},          {-1, "1969-12-31 23:59:59 UTC"},
               {951782400, "2000-02-29 00:00:00 UTC"}, {4107542399, "2100-02-28 23:59:59 UTC"},
               {INT64_MAX, "292277026596-12-04 15:30:07 UTC"}};
  for (const auto& c : dates) {
    // Seconds count from 1970-01-01 UTC: -1 is the second before it, 951782400 is the leap day of
    // 2000, and 4107542399 is the last second of February 2100, which has no 29th.
    TextUtc(c.seconds, text);
    EXPECT_STREQ(text, c.date) << c.seconds;
  }
}


// The page that PageWrite makes of `page`, through a file in `dir`.
// What `write` (PageWrite or JsonWrite) writes of `page`.
std::string PageText(const TempDir& dir, const Page& page, int (*write)(FILE*, const Page&) = PageWrite) {
  // The file is page.html for either writer; "wb" keeps the bytes as written on every platform.
  const std::string path = (dir.path / "page.html").string();
  FILE* out = std::fopen(path.c_str(), "wb");
  EXPECT_NE(out, nullptr);
  // Returning "" after the failed expectation makes the callers' find checks fail as well, rather
  // than writing to a null stream.
  if (out == nullptr) return "";
  // Both writers report 0 on success; the /dev/full test shows that a failure returns the errno.
  EXPECT_EQ(write(out, page), 0);
  EXPECT_EQ(std::fclose(out), 0);
  return ReadFile(path);
}

TEST(Page, TextFromOutsideIsEscapedToWellFormedXml) {
  TempDir dir;
  static Page page;
  // Assigning a fresh Page resets every field of the static object, so the test gives the same
  // result when run more than once in one process.
  page = Page{};
  // control, broken, é, surrogate, U+FFFE, a sequence cut off at the end
  page.folder = "a&b<c>\"d\" \x01\xff \xc3\xa9 \xed\xa0\x80 \xef\xbf\xbe \xe3\x81";
  page.version = "test";
  page.initfile.path = page.samplefile.path = page.plotfile.path = "x";
  page.haskmax = true;
  page.kmax = 2;
  page.counted = true;
  page.numsweeps[1] = 3;
  page.numsweeps[2] = 1;
  static PageNotes notes;  // static: 64 KB
  // The note has markup characters, which the page must escape like the folder.
  PageNote(&notes, "a note <b>");
  page.notes = &notes;
  const std::string html = PageText(dir, page);
  // Markup characters become entities and the valid two-byte character is kept. Each control byte
  // or byte that is not valid UTF-8 is written as "\x" and two hex digits, the surrogate and
  // U+FFFE included.
  EXPECT_NE(html.find("<h1>ParHistos report: a&amp;b&lt;c&gt;&quot;d&quot; \\x01\\xff \xc3\xa9 "
                      "\\xed\\xa0\\x80 \\xef\\xbf\\xbe \\xe3\\x81</h1>"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"note\">a note &lt;b&gt;</p>"), std::string::npos);
  // Count 1 has 3 of the 4 sweeps, 75.0%, and count 2 has the other 1, 25.0%.
  EXPECT_NE(html.find("<td>1</td><td>3</td><td>75.0%</td><td>\u2013</td><td>none</td>"), std::string::npos)
      << "no sample file's numbers: no MCSE";
  EXPECT_NE(html.find("<td>2</td><td>1</td><td>25.0%</td>"), std::string::npos);
  EXPECT_EQ(html.find("<section id=\"k1\">"), std::string::npos) << "no plot file, no sections";
}

// Heights against sweeps per bin: in proportion within the rounding of two
// seven-digit heights (kPlotMatchTolerance, 2e-6 relative), empty where the
// count is 0, and nowhere else.
// The JSON's strings: quotes, backslashes and control bytes escaped, bytes
// that are no UTF-8 as U+FFFD, characters as they are; a number that is
// not there is null.
TEST(Json, NamesAreEscapedAsJsonRequires) {
  TempDir dir;
  static Page page;
  page = Page{};
  page.folder = "a\"b\\c\x01\x1f\n \xff \xc3\xa9 \xed\xa0\x80 \xe3\x81";
  page.version = "test";
  const std::string json = PageText(dir, page, JsonWrite);
  EXPECT_NE(json.find("\"folder\":\"a\\\"b\\\\c\\u0001\\u001f\\u000a \xef\xbf\xbd \xc3\xa9 "
                      "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"kmax\":null"), std::string::npos) << "no Init.d read";
  // Without counts, the "k" array is written empty.
  EXPECT_NE(json.find("\"k\":[]"), std::string::npos);
}

TEST(PlotMatch, HeightsInProportionToTheSweepsPerBin) {
  const struct {
    const char* name;
    std::vector<double> heights;  // bars 1..N
    std::vector<int32_t> counts;  // bars 1..N
    bool matches;
  } cases[] = {
      {"exact", {130.5098, 32.62744, 0.0}, {4, 1, 0}, true},
      {"each height rounded to 7 digits", {1.000000, 3.333333, 6.666667}, {3, 10, 20}, true},
      {"all empty", {0.0, 0.0}, {0, 0}, true},
      {"one sweep moved", {130.5098, 32.62744, 0.0}, {3, 2, 0}, false},
      {"off by 3e-6", {1.0, 2.000006}, {1, 2}, false},
      {"a height without sweeps", {1.0, 1.0e-300}, {1, 0}, false},
      {"sweeps without a height", {1.0, 0.0}, {1, 1}, false},
      {"heights all 0, sweeps counted", {0.0, 0.0}, {2, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t bins = static_cast<int32_t>(c.heights.size());
    // Bar b's points sit at indices 2b - 1 and 2b, from x = b to b + 0.9 at height h. Index 0 and
    // the last index stay zero, so 3 bars take 8 points.
    std::vector<PlotPoint> points(2 * (c.heights.size() + 1));
    std::vector<int32_t> counts(c.counts.size() + 1);  // [0] unused
    for (int32_t b = 1; b <= bins; ++b) {
      const double h = c.heights[static_cast<size_t>(b - 1)];
      points[static_cast<size_t>(2 * b - 1)] = {b * 1.0, h};
      points[static_cast<size_t>(2 * b)] = {b + 0.9, h};
      counts[static_cast<size_t>(b)] = c.counts[static_cast<size_t>(b - 1)];
    }
    // In "exact", 130.5098 over 4 sweeps is 32.62745 per sweep, 1e-5 from 32.62744, a relative
    // 3e-7 inside the tolerance. In "off by 3e-6", 2.000006 against 2 is 3e-6 relative, outside
    // it.
    EXPECT_EQ(RecordMatches(points.data(), bins, counts.data()), c.matches);
  }
}

// A stream that fails: PageWrite returns the first error's number, as the
// page's caller needs it for its message.
TEST(Page, AWriteErrorIsReturned) {
  // On Linux, writes to /dev/full fail with ENOSPC, so the page's first write already fails.
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);  // every write reaches the device
  static Page page;
  page = Page{};
  page.folder = page.version = "x";
  page.initfile.path = page.samplefile.path = page.plotfile.path = "x";
  // The error number itself comes back, not a generic failure value.
  EXPECT_EQ(PageWrite(full, page), ENOSPC);
  std::fclose(full);
}

// A record of 4 points at the x values `xs` and the heights `ys`.
std::string RecordOf(int k, int j, const char* const xs[4], const char* const ys[4]) {
  char head[32];
  // The point count is fixed at 4, which makes one bin, as in the first PlotRead test.
  std::snprintf(head, sizeof head, "%2d %2d\n4\n", k, j);
  std::string text = head;
  for (int p = 0; p < 4; ++p) text += std::string(xs[p]) + "\t " + ys[p] + "\n";
  return text;
}

TEST(Page, ExtremeRecordsGiveFiniteNumbersOnly) {
  const char* const flat[4] = {"2.500000e+000", "2.500000e+000", "2.500000e+000", "2.500000e+000"};
  const char* const widest[4] = {"-1.797693e+308", "-1.797693e+308", "1.797693e+308", "1.797693e+308"};
  const char* const tiny[4] = {"4.940656e-324", "4.940656e-324", "9.881313e-324", "9.881313e-324"};
  const char* const zero[4] = {"0.000000e+000", "0.000000e+000", "0.000000e+000", "0.000000e+000"};
  const char* const tall[4] = {"0.000000e+000", "1.797693e+308", "1.797693e+308", "0.000000e+000"};
  TempDir dir;
  // Count 1 gets three records. The first has all x at 2.5 and zero heights. The second has x from
  // -1.797693e+308 to 1.797693e+308, a span that overflows a double to infinity. The third has x
  // among subnormals. The last two also reach the largest heights.
  ReadResult r = Read(dir, "1\n" + RecordOf(1, 1, flat, zero) + RecordOf(1, 2, widest, tall) +
                               RecordOf(1, 3, tiny, tall));
  ASSERT_TRUE(r.ok) << r.failure.message;
  static Page page;
  page = Page{};
  page.folder = page.version = "x";
  page.initfile.path = page.samplefile.path = page.plotfile.path = "x";
  page.plot = &plot;
  const std::string html = PageText(dir, page);
  // No "nan" or "inf" may appear anywhere in the page, so every scale and label made from these
  // ranges has to stay finite.
  EXPECT_EQ(html.find("nan"), std::string::npos);
  EXPECT_EQ(html.find("inf"), std::string::npos);
  EXPECT_NE(html.find("<polyline"), std::string::npos);
  // The page is written through to its closing tag and its final line end.
  EXPECT_TRUE(html.ends_with("</html>\n"));
}

/* === Pages of given numbers === */

SweepStats givenstats;   // about 6 MB each: static, as in the program
// PageOfNumbers and ChainsOfNumbers fill givenstats and givenchains, and some tests then change
// them in place through the pointers the pages hold.
ChainsStats givenchains;

// A page of one count (kmax 1) of one sweep whose parameters j = 1..3 have
// the given summaries and diagnostics, as the sample file's numbers.
const Page& PageOfNumbers(const Summary (&summary)[3], const double (&ess)[3], const double (&mcse)[3]) {
  // The page and givenstats are shared by every call: a second call overwrites the numbers that
  // the first call's returned reference shows.
  static Page page;
  page = Page{};
  page.folder = page.version = "x";
  page.initfile.path = page.samplefile.path = page.plotfile.path = "x";
  page.haskmax = page.counted = true;
  page.kmax = 1;
  page.numsweeps[1] = 1;
  givenstats.numcounts = 1;
  givenstats.numbins = 50;
  givenstats.options = StatsOptions{50, 0};
  givenstats.series = SeriesChecks{};
  // SeriesChecks{} clears the half-series numbers, which the halves test then sets through
  // givenstats.series.
  givenstats.series.length = 1;
  givenstats.count[1].numsweeps = 1;
  for (int j = 1; j <= 3; ++j) {
    ParamStats& p = givenstats.count[1].param[j];
    p.summary = summary[j - 1];
    // The median and both quantiles take the summary's min, so they hold a given value rather than
    // a default.
    p.median = p.q025 = p.q975 = summary[j - 1].min;
    p.essbulk = p.esstail = ess[j - 1];
    p.mcsemean = mcse[j - 1];
  }
  page.stats = &givenstats;
  return page;
}

// The comparison of two chains of one count (kmax 1) whose parameters
// j = 1..3 have the given pooled summaries and diagnostics.
const ChainsPage& ChainsOfNumbers(const Summary (&summary)[3], const double (&ess)[3], const double (&rhat)[3]) {
  // As in PageOfNumbers, one static page and the global givenchains serve every call.
  static ChainsPage page;
  page = ChainsPage{};
  page.version = "x";
  page.kmax = 1;
  page.folder[0] = "a";
  page.folder[1] = "b";
  givenchains.numchains = 2;
  givenchains.numcounts = 1;
  givenchains.options = StatsOptions{50, 0};
  givenchains.length[0] = givenchains.length[1] = givenchains.shortest = 1;
  ChainCount& cc = givenchains.count[1];
  cc.sweeps[0] = cc.sweeps[1] = 1;
  cc.total = 2;
  cc.compared = 1;
  // The count-level numbers are NaN, since nothing is given for them.
  cc.rhat = cc.essbulk = cc.sharemcse = NAN;
  for (int j = 1; j <= 3; ++j) {
    ChainParam& p = cc.param[j];
    p.pooled = summary[j - 1];
    p.median = p.q025 = p.q975 = summary[j - 1].min;
    p.essbulk = p.esstail = ess[j - 1];
    p.rhat = rhat[j - 1];
    p.mcsemean = NAN;
    // Both chains' means equal the pooled mean, and their MCSEs are NaN unless a test sets them,
    // as the means test does.
    p.chainmean[0] = p.chainmean[1] = summary[j - 1].mean;
    p.chainmcse[0] = p.chainmcse[1] = NAN;
  }
  page.stats = &givenchains;
  return page;
}

// The cells of the summary row of parameter j of count 1 in `page`.
std::string RowOf(const std::string& page, int j) {
  // Returns the text from the row's opening tag up to, not including, its "</tr>", or "" when the
  // page has no row for count 1 and parameter j.
  const size_t at = page.find("<tr data-k=\"1\" data-j=\"" + std::to_string(j) + "\">");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</tr>", at) - at);
}

// One rule marks a low bulk ESS on both pages: 400 or less, as the
// verdict's "above 400" (the JSON's ess_above) needs more than 400.
TEST(Page, ABulkEssOf400OrLessIsMarkedOnBothPages) {
  const Summary one{1, 2.5, NAN, 2.5, 2.5, false};
  const Summary summary[3] = {one, one, one};
  // The three ESS values sit just below, at and just above 400, so the middle row tells "400 or
  // less" apart from "below 400".
  const double ess[3] = {399.5, 400, 400.5}, none[3] = {NAN, NAN, NAN}, rhat[3] = {1.0, 1.0, 1.0};
  const bool marked[3] = {true, true, false};
  TempDir dir;
  const std::string single = PageText(dir, PageOfNumbers(summary, ess, none));
  const std::string path = (dir.path / "chains.html").string();
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ChainsPageWrite(out, ChainsOfNumbers(summary, ess, rhat)), 0);
  EXPECT_EQ(std::fclose(out), 0);
  const std::string chains = ReadFile(path);
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(ess[j - 1]);
    // The data-v text is the ESS in its shortest form, "400" rather than "400.0".
    const std::string cell = "data-s=\"ess_bulk\" data-v=\"" + std::string(j == 1 ? "399.5" : j == 2 ? "400" : "400.5") + "\"";
    for (const std::string* page : {&single, &chains}) {
      const std::string row = RowOf(*page, j);
      ASSERT_NE(row.find(cell), std::string::npos) << row;
      // The class must follow the data-v attribute directly, within the same cell.
      EXPECT_EQ(row.find(cell + " class=\"low\"") != std::string::npos, marked[j - 1]) << row;
    }
  }
  EXPECT_NE(single.find("* bulk ESS of 400 or less"), std::string::npos);
  // The quantiles' cells bear the JSON's and the CSV's names.
  for (const std::string* page : {&single, &chains}) {
    EXPECT_NE(RowOf(*page, 1).find("data-s=\"q2.5\""), std::string::npos);
    EXPECT_NE(RowOf(*page, 1).find("data-s=\"q97.5\""), std::string::npos);
  }
}

// The numbers of the JSON and the CSV: "%.17g" or nothing, never "inf" or
// "nan"; the JSON writes null where there is nothing, on either page.
TEST(Json, NumbersThatAreNotFiniteAreNull) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1.5, "1.5"}, {0.1, "0.10000000000000001"}, {-0.0, "0"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
               {INFINITY, ""}, {-INFINITY, ""}, {NAN, ""}};
  for (const auto& c : cases) {
    char text[kNumberTextCap];
    // TextData returns the length it wrote. Non-finite values give 0 and an empty text; finite
    // ones get the "%.17g" form, so 0.1 shows all 17 digits.
    EXPECT_EQ(TextData(c.value, text), static_cast<int>(std::strlen(c.text))) << c.value;
    EXPECT_STREQ(text, c.text) << c.value;
  }
  // The CSV check below prints the second, third and fourth fields in that order, with the
  // infinite third as an empty field.
  const Summary wide{3, 5.6666666666666668e+307, INFINITY, -1.7e308, 1.7e308, false};
  const Summary summary[3] = {wide, wide, wide};
  // Bulk and tail ESS are set alike, so parameters 1 and 3 give a null pair and parameter 2 gives
  // 12. The MCSE and R-hat arrays likewise mix non-finite and finite values.
  const double ess[3] = {NAN, 12, INFINITY}, mcse[3] = {-INFINITY, NAN, 1}, rhat[3] = {INFINITY, NAN, 1.5};
  TempDir dir;
  const std::string json = PageText(dir, PageOfNumbers(summary, ess, mcse), JsonWrite);
  const std::string path = (dir.path / "chains.json").string();
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ChainsJsonWrite(out, ChainsOfNumbers(summary, ess, rhat)), 0);
  EXPECT_EQ(std::fclose(out), 0);
  const std::string chains = ReadFile(path);
  for (const std::string* text : {&json, &chains}) {
    EXPECT_EQ(text->find("inf"), std::string::npos) << *text;
    EXPECT_EQ(text->find("nan"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"sd\":null,"), std::string::npos);
    EXPECT_NE(text->find("\"ess_bulk\":null,\"ess_tail\":null,"), std::string::npos);
  }
  EXPECT_NE(json.find("\"mcse_mean\":null,"), std::string::npos);
  // Parameter 1's infinite R-hat and parameter 2's NaN become null, while parameter 3's 1.5 is
  // written as is.
  EXPECT_NE(chains.find("\"rhat\":null,"), std::string::npos);
  EXPECT_NE(chains.find("\"rhat\":1.5,"), std::string::npos);
  // The page's CSV: empty fields.
  const std::string page = PageText(dir, PageOfNumbers(summary, ess, mcse));
  // -1.7e308 prints as -1.6999999999999999e+308 because "%.17g" shows the nearest double to the
  // literal.
  EXPECT_NE(page.find(",5.6666666666666668e+307,,-1.6999999999999999e+308,"), std::string::npos);
}

// The halves' difference of shares beside its standard error, both to the
// error's second digit: "-5.0 ±7.7", not "-5 ±7.7".
TEST(Page, TheHalvesDifferenceToItsErrorsDigits) {
  const Summary one{1, 2.5, NAN, 2.5, 2.5, false};
  const Summary summary[3] = {one, one, one};
  const double none[3] = {NAN, NAN, NAN};
  const Page& page = PageOfNumbers(summary, none, none);
  // page.stats points at givenstats, so changing the series here, after PageOfNumbers, changes
  // what the page shows.
  SeriesChecks& s = givenstats.series;
  s.length = 40;
  s.halflength[0] = s.halflength[1] = 20;
  // Count 1 is counted 20 times in the first half of 20 and 19 times in the second, shares of 100%
  // and 95%, a difference of -5. The error 7.7 has one decimal, so -5 is shown as "-5.0".
  s.halfcount[0][1] = 20;
  s.halfcount[1][1] = 19;
  s.halfse[1] = 7.7;
  TempDir dir;
  const std::string html = PageText(dir, page);
  EXPECT_NE(html.find("<td>-5.0 \u00b17.7</td>"), std::string::npos) << html.substr(html.find("share halves"), 900);
}

// Each chain's mean in the comparison's table to its own MCSE's second
// digit, so that four chains' means fit one line: "0.5002 0.4957".
TEST(Page, EachChainsMeanToItsOwnErrorsDigits) {
  const Summary one{2, 0.5, 0.1, 0.4, 0.6, false};
  const Summary summary[3] = {one, one, one};
  const double ess[3] = {500, 500, 500}, rhat[3] = {1, 1, 1};
  const ChainsPage& page = ChainsOfNumbers(summary, ess, rhat);
  // The page holds a pointer to givenchains, so changing this parameter after ChainsOfNumbers
  // shows on the page.
  ChainParam& p = givenchains.count[1].param[1];
  p.chainmean[0] = 0.50022812;
  p.chainmean[1] = 0.49568491;
  // An MCSE of 0.0025 reaches the fourth decimal, so 0.50022812 shows as "0.5002"; 0.0031 likewise
  // gives 0.49568491 as "0.4957", each mean at its own chain's error.
  p.chainmcse[0] = 0.0025;
  p.chainmcse[1] = 0.0031;
  TempDir dir;
  const std::string path = (dir.path / "chains.html").string();
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ChainsPageWrite(out, page), 0);
  EXPECT_EQ(std::fclose(out), 0);
  EXPECT_NE(RowOf(ReadFile(path), 1).find("<td class=\"means\">0.5002 0.4957</td>"), std::string::npos)
      << RowOf(ReadFile(path), 1);
}

}  // namespace
