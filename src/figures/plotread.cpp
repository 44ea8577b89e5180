// Plot file reader: one pass over the file through a 64 KiB buffer, one line
// at a time, with a small state machine for what the next line must be.
// A number is checked for the shape of "%e" first, converted by the token
// scanner's own real conversion (correctly rounded, finite), and must then
// be the very text the plot file's formatter writes for its value.
#include "figures/plotread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "histogram/plotformat.h"
#include "input/tokens.h"
#include "platform/platform.h"

namespace {

constexpr size_t kReadBuf = size_t{1} << 16;

// The file being read and the line in hand.
struct LineReader {
  FILE* file = nullptr;
  char buf[kReadBuf];
  size_t pos = 0;
  size_t end = 0;
  bool ateof = false;
  int readerr = 0;
  int64_t number = 0;           // line number of `text`, from 1
  char text[kPlotLineCap + 1];  // the line without its line end; + 1: terminator
  size_t len = 0;
  bool overlong = false;  // the line has more than kPlotLineCap bytes; the rest is not read
  bool ended = false;     // the line had a line end (LF)
};
LineReader reader;

// Reads the next line into reader.text. Returns false at the end of the
// file (no byte left) or on a read error (reader.readerr set).
bool NextLine() {
  LineReader& r = reader;
  r.len = 0;
  r.overlong = false;
  r.ended = false;
  bool any = false;
  for (;;) {
    if (r.pos == r.end) {
      if (r.ateof) break;
      r.end = std::fread(r.buf, 1, kReadBuf, r.file);
      r.pos = 0;
      if (r.end == 0) {
        r.ateof = true;
        if (std::ferror(r.file)) r.readerr = errno != 0 ? errno : EIO;
        break;
      }
    }
    any = true;
    const char c = r.buf[r.pos++];
    if (c == '\n') {
      r.ended = true;
      break;
    }
    if (r.len == kPlotLineCap) {  // a byte past the longest line: stop reading here
      r.overlong = true;
      break;
    }
    r.text[r.len++] = c;
  }
  if (r.ended && r.len > 0 && r.text[r.len - 1] == '\r' && !r.overlong) --r.len;  // CR LF
  r.text[r.len] = '\0';
  if (any) ++r.number;
  return any && r.readerr == 0;
}

// Fills `failure` for the line in hand, with the line as its token.
bool LineFailed(const char* path, const char* message, Failure* failure) {
  *failure = FileFailure(path, message, 0);
  failure->line = reader.number;
  FailureSetToken(failure, reader.text, reader.len, reader.overlong);
  return false;
}

// Fills `failure` for the end of the file, which lies on the line after the
// last line end.
bool EndFailed(const char* path, const char* message, Failure* failure) {
  *failure = FileFailure(path, message, 0);
  failure->line = reader.number + 1;
  return false;
}

// Whether the line just read is whole: no longer than the longest line,
// and ended by a line end. Otherwise fills `failure`.
bool WholeLine(const char* path, Failure* failure) {
  if (reader.overlong) return LineFailed(path, "line too long for a plot file", failure);
  if (!reader.ended) return LineFailed(path, "the last line has no line end: the file is cut off", failure);
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A "%ld" field: an optional minus sign and digits without a leading zero
// (zero itself is "0"), within the signed 32-bit range.
bool IsLongText(const char* s, size_t len, int32_t* value) {
  const size_t sign = len > 0 && s[0] == '-';
  if (len == sign || (s[sign] == '0' && (len > sign + 1 || sign == 1))) return false;
  for (size_t i = sign; i < len; ++i)
    if (!IsDigit(s[i])) return false;
  return TokIsInt(s, len, value);
}

// What a "%e" field holds.
enum class EField { Ok, Bad, BeyondRange };

// A "%e" field at the NUL-terminated `s` exactly as the programs write it:
// the text FormatE gives for its value (an optional minus sign, a digit, a
// point, six digits, 'e', a sign and three digits; zero only as
// "0.000000e+000"). Sets *value and *len.
EField EText(const char* s, double* value, size_t* len) {
  const size_t sign = s[0] == '-';
  const char* m = s + sign;
  if (!IsDigit(m[0]) || m[1] != '.') return EField::Bad;
  for (int i = 2; i < 8; ++i)
    if (!IsDigit(m[i])) return EField::Bad;
  if (m[8] != 'e' || (m[9] != '+' && m[9] != '-')) return EField::Bad;
  for (int i = 10; i < 13; ++i)
    if (!IsDigit(m[i])) return EField::Bad;
  *len = sign + 13;
  if (!TokIsReal(s, *len, value)) return EField::BeyondRange;  // the shape converts unless too large
  char again[kFormatEMax + 1];
  const int n = FormatE(*value, again);
  return static_cast<size_t>(n) == *len && std::memcmp(again, s, *len) == 0 ? EField::Ok : EField::Bad;
}

// A point line: "%e\t %e".
EField PointText(const char* s, size_t len, PlotPoint* point) {
  size_t nx = 0, ny = 0;
  const EField x = EText(s, &point->x, &nx);
  if (x != EField::Ok) return x;
  if (nx + 2 > len || s[nx] != '\t' || s[nx + 1] != ' ') return EField::Bad;
  const EField y = EText(s + nx + 2, &point->y, &ny);
  if (y != EField::Ok) return y;
  return nx + 2 + ny == len ? EField::Ok : EField::Bad;
}

// A record header "%2ld %2ld" with positive k and j; the text must be the
// one FormatInt gives for them.
bool RecordHeaderText(const char* s, size_t len, int32_t* k, int32_t* j) {
  size_t i = 0;
  while (i < len && s[i] == ' ') ++i;
  const size_t kstart = i;
  while (i < len && IsDigit(s[i])) ++i;
  if (i == kstart || i - kstart > 9 || i == len || s[i] != ' ') return false;
  const size_t kend = i;
  while (i < len && s[i] == ' ') ++i;
  const size_t jstart = i;
  while (i < len && IsDigit(s[i])) ++i;
  if (i == jstart || i - jstart > 9 || i != len) return false;
  if (!TokIsInt(s + kstart, kend - kstart, k) || !TokIsInt(s + jstart, len - jstart, j)) return false;
  char expected[32];
  int n = FormatInt(*k, 2, expected);
  expected[n++] = ' ';
  n += FormatInt(*j, 2, expected + n);
  return *k >= 1 && *j >= 1 && static_cast<size_t>(n) == len && std::memcmp(expected, s, len) == 0;
}

// Formats a message that names numbers into one static buffer; one at a
// time is enough, as the read stops at its first failure.
char message[160];

const char* Formatted(const char* format, long a, long b = 0, long c = 0) {
  std::snprintf(message, sizeof message, format, a, b, c);
  return message;
}

// Checks the record header in hand against the records read so far and
// starts the record. `k` and `j` are the last record's (0: none yet).
bool StartRecord(const char* path, PlotData* plot, int32_t* k, int32_t* j, Failure* failure) {
  int32_t newk = 0, newj = 0;
  if (!RecordHeaderText(reader.text, reader.len, &newk, &newj))
    return LineFailed(path, "expected a record header \"k j\" as \"%2ld %2ld\"", failure);
  if (*j < 3 * *k) {  // inside a count: the next parameter of the same count
    if (newk != *k || newj != *j + 1)
      return LineFailed(path, Formatted("expected the record k = %ld, j = %ld", *k, *j + 1), failure);
  } else {  // a new count begins
    if (newk <= *k)
      return LineFailed(path, Formatted("component count %ld after %ld: the counts must increase", newk, *k),
                  failure);
    if (newk > plot->kmax)
      return LineFailed(path, Formatted("component count %ld above kmax (%ld on line 1)", newk, plot->kmax),
                  failure);
    if (newk > kMaxComps)
      return LineFailed(path, Formatted("component count %ld above %ld: no run keeps sweeps of more", newk, kMaxComps),
                  failure);
    if (newj != 1) return LineFailed(path, Formatted("expected the record k = %ld, j = 1", newk), failure);
    plot->firstrecord[newk] = plot->numrecords;
  }
  *k = newk;
  *j = newj;
  return true;
}

// Checks the point count line in hand: the same even number of 4 or more
// in every record, at most kPlotMaxPoints.
bool CountLine(const char* path, PlotData* plot, Failure* failure) {
  int32_t n = 0;
  if (!IsLongText(reader.text, reader.len, &n) || n < 4 || n > kPlotMaxPoints || n % 2 != 0)
    return LineFailed(path, Formatted("expected the point count, an even number from 4 to %ld, as \"%%ld\"",
                          kPlotMaxPoints),
                failure);
  if (plot->numpoints != 0 && n != plot->numpoints)
    return LineFailed(path, Formatted("point count %ld differs from the first record's %ld", n, plot->numpoints),
                failure);
  plot->numpoints = n;
  return true;
}

bool PointLine(const char* path, PlotPoint* point, Failure* failure) {
  const EField field = PointText(reader.text, reader.len, point);
  if (field == EField::Ok && point->y < 0)
    return LineFailed(path, "a negative height: a plot file's heights are 0 or more", failure);
  if (field == EField::Ok) return true;
  if (field == EField::BeyondRange) return LineFailed(path, "number beyond the range of a double", failure);
  return LineFailed(path, "expected a point \"x<TAB> y\" of two \"%e\" numbers with three exponent digits",
              failure);
}

// The lines after the header: records until the end of the file.
bool ReadRecords(const char* path, PlotData* plot, Failure* failure) {
  enum class Next { Header, Count, Point } next = Next::Header;
  int32_t k = 0, j = 0, point = 0;
  while (NextLine()) {
    if (!WholeLine(path, failure)) return false;
    switch (next) {
      case Next::Header:
        if (!StartRecord(path, plot, &k, &j, failure)) return false;
        next = Next::Count;
        break;
      case Next::Count:
        if (!CountLine(path, plot, failure)) return false;
        point = 0;
        next = Next::Point;
        break;
      case Next::Point:
        if (!PointLine(path, &plot->points[plot->numrecords][point], failure)) return false;
        if (++point == plot->numpoints) {
          ++plot->numrecords;
          next = Next::Header;
        }
        break;
    }
  }
  if (reader.readerr != 0) return false;
  if (next == Next::Count)
    return EndFailed(path, Formatted("the file ends before the point count of the record k = %ld, j = %ld", k, j),
                     failure);
  if (next == Next::Point)
    return EndFailed(path, Formatted("the file ends inside the record k = %ld, j = %ld, after %ld points", k, j, point),
                     failure);
  if (j < 3 * k)
    return EndFailed(path, Formatted("the file ends after the record k = %ld, j = %ld; it lacks j = %ld", k, j, j + 1),
                     failure);
  return true;
}

bool ReadFile(const char* path, PlotData* plot, Failure* failure) {
  if (!NextLine()) {
    if (reader.readerr != 0) return false;
    return EndFailed(path, "the file is empty; expected kmax on line 1", failure);
  }
  if (!WholeLine(path, failure)) return false;
  if (!IsLongText(reader.text, reader.len, &plot->kmax) || plot->kmax < 1)
    return LineFailed(path, "expected kmax, an integer of 1 or more, as \"%ld\"", failure);
  return ReadRecords(path, plot, failure);
}

}  // namespace

bool PlotRead(const char* path, PlotData* plot, Failure* failure) {
  plot->kmax = plot->numpoints = plot->numrecords = 0;
  for (int32_t& first : plot->firstrecord) first = -1;
  reader.pos = reader.end = 0;
  reader.ateof = false;
  reader.readerr = 0;
  reader.number = 0;
  errno = 0;
  reader.file = PlatformOpenRead(path);
  if (reader.file == nullptr) {
    *failure = Failure{};
    failure->path = path;
    failure->message = "cannot open";
    failure->syserr = errno;
    return false;
  }
  const bool ok = ReadFile(path, plot, failure);
  if (!ok && reader.readerr != 0) {
    *failure = Failure{};
    failure->path = path;
    failure->line = reader.number + 1;
    failure->message = "read error";
    failure->syserr = reader.readerr;
  }
  std::fclose(reader.file);
  reader.file = nullptr;
  return ok;
}

int32_t PlotBins(const PlotData& plot) { return plot.numpoints == 0 ? 0 : plot.numpoints / 2 - 1; }
