// Page writer: the HTML text, the CSS and the SVG drawings, written in one
// pass to the caller's stream. Every number goes through report/scale.h, so
// the bytes do not depend on the platform or the locale. Text from outside
// (the folder name) is escaped so the page stays well-formed XML whatever
// bytes it holds.
#include "report/page.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "report/scale.h"

namespace {

FILE* out = nullptr;  // the page being written

/* === Output primitives === */

void Put(const char* text) { std::fputs(text, out); }

void PutInt(int64_t value) {
  char text[kNumberTextCap];
  TextInt(value, text);
  Put(text);
}

// A pixel position: two decimals at most.
void PutPx(double value) {
  char text[kNumberTextCap];
  TextFixed(value, 2, text);
  Put(text);
}

// A number of the plot file, in full (seven significant digits).
void PutNumber(double value) {
  char text[kNumberTextCap];
  TextNumber(value, text);
  Put(text);
}

// Length of the valid UTF-8 sequence at `s` of a character that XML
// allows, or 0.
int Utf8Length(const unsigned char* s) {
  const unsigned char c = s[0];
  if (c < 0x80) return c >= 0x20 && c != 0x7f ? 1 : 0;
  auto cont = [&](int i, unsigned char lo, unsigned char hi) { return s[i] >= lo && s[i] <= hi; };
  if (c >= 0xc2 && c <= 0xdf) return cont(1, 0x80, 0xbf) ? 2 : 0;
  if (c >= 0xe0 && c <= 0xef) {
    const unsigned char lo = c == 0xe0 ? 0xa0 : 0x80, hi = c == 0xed ? 0x9f : 0xbf;
    if (!cont(1, lo, hi) || !cont(2, 0x80, 0xbf)) return 0;
    const bool nonchar = c == 0xef && s[1] == 0xbf && s[2] >= 0xbe;  // U+FFFE, U+FFFF
    return nonchar ? 0 : 3;
  }
  if (c >= 0xf0 && c <= 0xf4) {
    const unsigned char lo = c == 0xf0 ? 0x90 : 0x80, hi = c == 0xf4 ? 0x8f : 0xbf;
    return cont(1, lo, hi) && cont(2, 0x80, 0xbf) && cont(3, 0x80, 0xbf) ? 4 : 0;
  }
  return 0;
}

// Text from outside, escaped for element content and attribute values:
// the XML specials as references; bytes that are not characters XML allows
// in UTF-8 (control bytes, broken sequences) as the visible text \xHH.
void PutText(const char* text) {
  static const char kHex[] = "0123456789abcdef";
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != 0) {
    if (*s == '&') Put("&amp;");
    else if (*s == '<') Put("&lt;");
    else if (*s == '>') Put("&gt;");
    else if (*s == '"') Put("&quot;");
    const int n = *s == '&' || *s == '<' || *s == '>' || *s == '"' ? -1 : Utf8Length(s);
    if (n > 0) {
      std::fwrite(s, 1, static_cast<size_t>(n), out);
      s += n;
      continue;
    }
    if (n == 0) {
      const char escaped[5] = {'\\', 'x', kHex[*s >> 4], kHex[*s & 15], '\0'};
      Put(escaped);
    }
    ++s;
  }
}

/* === Numbers in words === */

// "30.6%": the share of `part` in `whole`, rounded to tenths of a percent
// in integer arithmetic; "<0.1%" for a share above zero that rounds to
// zero; an en dash when the whole is 0.
void PutShare(int64_t part, int64_t whole) {
  if (whole <= 0) return Put("\u2013");
  const int64_t tenths = (part * 2000 + whole) / (2 * whole);
  if (part > 0 && tenths == 0) return Put("&lt;0.1%");
  PutInt(tenths / 10);
  Put(".");
  PutInt(tenths % 10);
  Put("%");
}

// "2024-05-01 12:34:56 UTC" for seconds since 1970-01-01 00:00 UTC: the
// civil calendar from the day number, in integer arithmetic.
void PutUtc(int64_t seconds) {
  int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const int64_t z = days + 719468;  // days since 0000-03-01
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  const int64_t fields[] = {year, month, day, rest / 3600, rest / 60 % 60, rest % 60};
  const char* const after[] = {"-", "-", " ", ":", ":", " UTC"};
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && fields[i] < 10) Put("0");
    PutInt(fields[i]);
    Put(after[i]);
  }
}

// "12,345,678": an integer with its thousands marked.
void PutGrouped(int64_t value) {
  char text[kNumberTextCap];
  const int n = TextInt(value, text);
  const int sign = text[0] == '-';
  for (int i = 0; i < n; ++i) {
    const char c[2] = {text[i], '\0'};
    Put(c);
    const int left = n - 1 - i;
    if (i >= sign && left > 0 && left % 3 == 0) Put(",");
  }
}

/* === Head and CSS === */

const char kStyle[] =
    ":root{color-scheme:light}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0;background:#fff;color:#1c2430;"
    "font:15px/1.45 system-ui,\"Segoe UI\",Roboto,\"Helvetica Neue\",Arial,\"DejaVu Sans\",sans-serif}\n"
    "main{max-width:1264px;margin:0 auto;padding:20px 16px 40px}\n"
    "h1{font-size:24px;margin:0 0 12px}\n"
    "h2{font-size:19px;margin:36px 0 10px;padding-top:10px;border-top:1px solid #d5dbe3}\n"
    "h2 .up{font-size:13px;font-weight:normal;margin-left:14px}\n"
    "a{color:#1f5fa6}\n"
    "table{border-collapse:collapse}\n"
    ".facts th{text-align:left;font-weight:600;padding:2px 18px 2px 0;vertical-align:top;white-space:nowrap}\n"
    ".facts td{padding:2px 0;overflow-wrap:anywhere}\n"
    ".note{background:#fff4d6;border-left:4px solid #d99a00;padding:8px 12px;margin:10px 0}\n"
    ".nav{margin:14px 0 0}\n"
    ".counts{display:flex;flex-wrap:wrap;gap:16px 36px;align-items:flex-start}\n"
    ".share th,.share td{padding:3px 12px;text-align:right;border-bottom:1px solid #e3e7ec;"
    "font-variant-numeric:tabular-nums}\n"
    ".share th{border-bottom:2px solid #c5ccd6}\n"
    ".share td:last-child,.share th:last-child{text-align:left}\n"
    ".slots{display:grid;grid-template-columns:repeat(3,minmax(0,400px));gap:6px 16px}\n"
    ".slots .head{font-weight:600;font-size:13px;color:#4a5563;text-align:center}\n"
    "figure{margin:0}\n"
    "svg{display:block;max-width:100%;height:auto}\n"
    "svg text{font-family:inherit;font-size:11px;fill:#3a4452}\n"
    "svg .title{font-size:12px;font-weight:600;fill:#1c2430}\n"
    "svg .sub{fill:#6b7685}\n"
    ".frame{fill:#fbfcfd;stroke:#b8c1cc}\n"
    ".grid{stroke:#e6e9ee}\n"
    ".tick{stroke:#8a94a3}\n"
    ".hist{fill:#a9c8e8;stroke:#2d5f93;stroke-width:1;stroke-linejoin:round}\n"
    ".h{fill:#e08a00;fill-opacity:0;pointer-events:all}\n"
    ".h:hover{fill-opacity:.28}\n"
    ".bar{fill:#7fa9d6;stroke:#2d5f93}\n"
    "a:hover .bar{fill:#5a8fc8}\n"
    "footer{margin-top:40px;color:#6b7685;font-size:13px}\n"
    "@page{size:A4 landscape;margin:10mm}\n"
    "@media print{body{font-size:11pt}main{max-width:none;padding:0}"
    "h2{break-before:page;border-top:0;margin-top:0}#counts h2{break-before:auto;margin-top:24px}"
    ".counts{flex-wrap:nowrap;gap:16px}.counts .chart{flex:0 1 640px;min-width:0}"
    "figure,.counts{break-inside:avoid}"
    ".nav,.up{display:none}a{color:inherit;text-decoration:none}}\n";

void WriteHead(const Page& page) {
  Put("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>");
  PutText(page.folder);
  Put(": ParHistos report</title>\n<style>\n");
  Put(kStyle);
  Put("</style>\n</head>\n<body>\n<main>\n");
}

/* === Heading === */

bool HasRecords(const Page& page, int32_t k) {
  return page.plot != nullptr && k >= 1 && k <= kMaxComps && page.plot->firstrecord[k] >= 0;
}

int32_t ChartCounts(const Page& page) {
  return page.kmax < kMaxComps ? page.kmax : kMaxComps;
}

int64_t TotalSweeps(const Page& page) {
  int64_t total = 0;
  for (int32_t k = 1; k <= ChartCounts(page); ++k) total += page.numsweeps[k];
  return total;
}

// "1 component" or "1 to 5 components": the counts 1..n.
void PutCountRange(int32_t n) {
  if (n == 1) return Put("1 component");
  Put("1 to ");
  PutInt(n);
  Put(" components");
}

void WriteFileFact(const char* label, const PageFile& file) {
  Put("<tr><th scope=\"row\">");
  Put(label);
  Put("</th><td>");
  PutText(file.path);
  if (file.present) {
    Put(": ");
    PutGrouped(file.size);
    Put(file.size == 1 ? " byte, changed " : " bytes, changed ");
    PutUtc(file.mtime);
  } else {
    Put(": not there");
  }
  Put("</td></tr>\n");
}

void WriteHistogramFact(const Page& page) {
  Put("<tr><th scope=\"row\">Histograms</th><td>");
  if (page.plot == nullptr) {
    Put("none: no plot file");
  } else if (page.plot->numrecords == 0) {
    Put("none: the plot file holds no records (no component count had sweeps)");
  } else {
    PutInt(PlotBins(*page.plot));
    Put(" bins each, for k = ");
    const char* sep = "";
    for (int32_t k = 1; k <= kMaxComps; ++k) {
      if (!HasRecords(page, k)) continue;
      Put(sep);
      PutInt(k);
      sep = ", ";
    }
  }
  Put("</td></tr>\n");
}

void WriteKmaxFact(const Page& page) {
  Put("<tr><th scope=\"row\">kmax</th><td>");
  if (page.haskmax) {
    PutInt(page.kmax);
    Put(" (Init.d)");
  }
  if (page.plot != nullptr && (!page.haskmax || page.plot->kmax != page.kmax)) {
    if (page.haskmax) Put("; ");
    PutInt(page.plot->kmax);
    Put(" (ParHistos.d)");
  }
  Put("</td></tr>\n");
}

void WriteSweepsFact(const Page& page) {
  if (!page.counted) return;
  Put("<tr><th scope=\"row\">Sweeps</th><td>");
  PutGrouped(TotalSweeps(page));
  Put(" of ");
  PutCountRange(ChartCounts(page));
  Put("</td></tr>\n");
}

void WriteNav(const Page& page) {
  Put("<p class=\"nav\">Sections:");
  const char* sep = " ";
  if (page.counted) {
    Put(" <a href=\"#counts\">sweeps by component count</a>");
    sep = " \u00b7 ";
  }
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    if (!HasRecords(page, k)) continue;
    Put(sep);
    Put("<a href=\"#k");
    PutInt(k);
    Put("\">k = ");
    PutInt(k);
    Put("</a>");
    sep = " \u00b7 ";
  }
  Put("</p>\n");
}

void WriteHeading(const Page& page) {
  Put("<h1>ParHistos report: ");
  PutText(page.folder);
  Put("</h1>\n<table class=\"facts\">\n<tr><th scope=\"row\">Data folder</th><td>");
  PutText(page.folder);
  Put("</td></tr>\n");
  WriteFileFact("Plot file", page.plotfile);
  WriteFileFact("Init file", page.initfile);
  WriteFileFact("Sample file", page.samplefile);
  WriteHistogramFact(page);
  WriteKmaxFact(page);
  WriteSweepsFact(page);
  Put("</table>\n");
  for (int i = 0; i < page.numnotes; ++i) {
    Put("<p class=\"note\">");
    PutText(page.notes[i]);
    Put("</p>\n");
  }
  WriteNav(page);
}

/* === Axes === */

// A plot area inside an SVG, in pixels, and the data ranges it shows.
struct Plot {
  double left, top, right, bottom;
  double xlo, xhi;  // data at left and right
  double ylo, yhi;  // data at bottom and top
};

// Halves first, so that a range as wide as the doubles reach stays finite.
double MapX(const Plot& p, double x) {
  return p.left + (x / 2 - p.xlo / 2) / (p.xhi / 2 - p.xlo / 2) * (p.right - p.left);
}
double MapY(const Plot& p, double y) {
  return p.bottom - (y / 2 - p.ylo / 2) / (p.yhi / 2 - p.ylo / 2) * (p.bottom - p.top);
}

void PutLine(const char* cls, double x1, double y1, double x2, double y2) {
  Put("<line class=\"");
  Put(cls);
  Put("\" x1=\"");
  PutPx(x1);
  Put("\" y1=\"");
  PutPx(y1);
  Put("\" x2=\"");
  PutPx(x2);
  Put("\" y2=\"");
  PutPx(y2);
  Put("\"/>\n");
}

void PutLabel(const char* anchor, double x, double y, const char* text) {
  Put("<text x=\"");
  PutPx(x);
  Put("\" y=\"");
  PutPx(y);
  Put("\" text-anchor=\"");
  Put(anchor);
  Put("\">");
  Put(text);  // a number: nothing to escape
  Put("</text>\n");
}

// The frame, the horizontal grid lines and labels of the vertical axis.
void WriteYAxis(const Plot& p, bool integral) {
  Put("<rect class=\"frame\" x=\"");
  PutPx(p.left);
  Put("\" y=\"");
  PutPx(p.top);
  Put("\" width=\"");
  PutPx(p.right - p.left);
  Put("\" height=\"");
  PutPx(p.bottom - p.top);
  Put("\"/>\n");
  Ticks ticks;
  AxisTicks(p.ylo, p.yhi, p.bottom - p.top, false, integral, &ticks);
  for (int i = 0; i < ticks.count; ++i) {
    const double y = MapY(p, ticks.value[i]);
    if (ticks.value[i] > p.ylo) PutLine("grid", p.left + 0.5, y, p.right - 0.5, y);
    PutLabel("end", p.left - 6, y + 4, ticks.label[i]);
  }
}

// Tick marks and labels under the plot area; a label that would leave the
// drawing (`width` wide) is left out, its mark stays.
void WriteXAxis(const Plot& p, double width, double labely) {
  Ticks ticks;
  AxisTicks(p.xlo, p.xhi, p.right - p.left, true, false, &ticks);
  for (int i = 0; i < ticks.count; ++i) {
    const double x = MapX(p, ticks.value[i]);
    PutLine("tick", x, p.bottom, x, p.bottom + 4);
    const double half = static_cast<double>(std::strlen(ticks.label[i])) * kLabelCharWidth / 2;
    if (x - half >= 1 && x + half <= width - 1) PutLabel("middle", x, labely, ticks.label[i]);
  }
}

void OpenSvg(const char* cls, int width, int height) {
  Put("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"");
  Put(cls);
  Put("\" width=\"");
  PutInt(width);
  Put("\" height=\"");
  PutInt(height);
  Put("\" viewBox=\"0 0 ");
  PutInt(width);
  Put(" ");
  PutInt(height);
  Put("\"");
}

/* === Counts chart === */

constexpr int kChartW = 720, kChartH = 300;

void WriteCountBar(const Page& page, const Plot& p, int32_t k, double slot, int64_t total) {
  const double center = p.left + slot * (static_cast<double>(k) - 0.5);
  const double width = slot * 0.64;
  const double top = MapY(p, static_cast<double>(page.numsweeps[k]));
  const bool linked = HasRecords(page, k);
  if (linked) {
    Put("<a href=\"#k");
    PutInt(k);
    Put("\">\n");
  }
  Put("<g><title>k = ");
  PutInt(k);
  Put(": ");
  PutGrouped(page.numsweeps[k]);
  Put(page.numsweeps[k] == 1 ? " sweep, " : " sweeps, ");
  PutShare(page.numsweeps[k], total);
  Put(" of ");
  PutGrouped(total);
  Put(linked ? "; its histograms below" : "; no histograms");
  Put("</title>\n<rect class=\"bar\" x=\"");
  PutPx(center - width / 2);
  Put("\" y=\"");
  PutPx(top);
  Put("\" width=\"");
  PutPx(width);
  Put("\" height=\"");
  PutPx(p.bottom - top);
  Put("\"/>\n");
  Put("<text x=\"");
  PutPx(center);
  Put("\" y=\"");
  PutPx(top - 18);
  Put("\" text-anchor=\"middle\">");
  PutGrouped(page.numsweeps[k]);
  Put("</text>\n");
  char text[kNumberTextCap];
  Put("<text class=\"sub\" x=\"");
  PutPx(center);
  Put("\" y=\"");
  PutPx(top - 5);
  Put("\" text-anchor=\"middle\">");
  PutShare(page.numsweeps[k], total);
  Put("</text>\n");
  TextInt(k, text);
  PutLabel("middle", center, p.bottom + 17, text);
  Put("</g>\n");
  if (linked) Put("</a>\n");
}

void WriteCountsChart(const Page& page) {
  const int32_t n = ChartCounts(page);
  const int64_t total = TotalSweeps(page);
  int64_t most = 1;
  for (int32_t k = 1; k <= n; ++k)
    if (page.numsweeps[k] > most) most = page.numsweeps[k];
  const Plot p{72, 44, kChartW - 16, kChartH - 48, 0.5, static_cast<double>(n) + 0.5, 0,
               static_cast<double>(most)};
  OpenSvg("chart", kChartW, kChartH);
  Put(">\n<title>Sweeps by component count</title>\n");
  WriteYAxis(p, true);
  const double slot = (p.right - p.left) / static_cast<double>(n);
  for (int32_t k = 1; k <= n; ++k) WriteCountBar(page, p, k, slot, total);
  PutLine("tick", p.left, p.bottom, p.right, p.bottom);
  Put("<text x=\"");
  PutPx((p.left + p.right) / 2);
  Put("\" y=\"");
  PutInt(kChartH - 8);
  Put("\" text-anchor=\"middle\">component count k</text>\n");
  Put("<text transform=\"rotate(-90)\" x=\"");
  PutPx(-(p.top + p.bottom) / 2);
  Put("\" y=\"16\" text-anchor=\"middle\">sweeps</text>\n</svg>\n");
}

void WriteCountsTable(const Page& page) {
  const int64_t total = TotalSweeps(page);
  Put("<table class=\"share\">\n<tr><th scope=\"col\">k</th><th scope=\"col\">sweeps</th>"
      "<th scope=\"col\">share</th><th scope=\"col\">histograms</th></tr>\n");
  for (int32_t k = 1; k <= ChartCounts(page); ++k) {
    Put("<tr><td>");
    PutInt(k);
    Put("</td><td>");
    PutGrouped(page.numsweeps[k]);
    Put("</td><td>");
    PutShare(page.numsweeps[k], total);
    Put("</td><td>");
    if (HasRecords(page, k)) {
      Put("<a href=\"#k");
      PutInt(k);
      Put("\">k = ");
      PutInt(k);
      Put("</a>");
    } else {
      Put("none");
    }
    Put("</td></tr>\n");
  }
  Put("<tr><td>all</td><td>");
  PutGrouped(total);
  Put("</td><td>");
  Put(total > 0 ? "100.0%" : "\u2013");
  Put("</td><td></td></tr>\n</table>\n");
}

void WriteCounts(const Page& page) {
  Put("<section id=\"counts\">\n<h2>Sweeps by component count</h2>\n");
  if (ChartCounts(page) < 1) {
    Put("<p>kmax is ");
    PutInt(page.kmax);
    Put(": the run has no component count, and the sample file is not read.</p>\n</section>\n");
    return;
  }
  Put("<p>The number of sweeps with k components, and their share of the ");
  PutGrouped(TotalSweeps(page));
  Put(" sweeps of ");
  PutCountRange(ChartCounts(page));
  Put(" in the sample file.");
  if (page.kmax > kMaxComps) {
    Put(" kmax is ");
    PutInt(page.kmax);
    Put(", but no count above 12 can have sweeps (a run keeps at most 12 components), so the "
        "chart shows 1 to 12.");
  }
  Put(" A bar leads to its count&#8217;s histograms.</p>\n<div class=\"counts\">\n");
  WriteCountsChart(page);
  WriteCountsTable(page);
  Put("</div>\n</section>\n");
}

/* === Histogram panels === */

constexpr int kPanelW = 400, kPanelH = 200;

// The tallest height among the records of slot s (1..3) of count k.
double SlotTop(const PlotData& plot, int32_t k, int32_t s) {
  double top = 0.0;
  for (int32_t c = 1; c <= k; ++c) {
    const PlotPoint* points = plot.points[plot.firstrecord[k] + 3 * (c - 1) + s - 1];
    for (int32_t i = 0; i < plot.numpoints; ++i)
      if (points[i].y > top) top = points[i].y;
  }
  return top;
}

// The x range a record's panel shows: its points' range with 2% to spare
// on each side; a range of one value gets room around it.
void PanelRange(const PlotPoint* points, int32_t numpoints, double* lo, double* hi) {
  double a = points[0].x, b = points[0].x;
  for (int32_t i = 1; i < numpoints; ++i) {
    if (points[i].x < a) a = points[i].x;
    if (points[i].x > b) b = points[i].x;
  }
  double pad = (b / 2 - a / 2) * 0.04;  // 2% of the range, from halves
  if (!(pad > 0.0)) pad = a != 0.0 ? (a < 0 ? -a : a) * 0.01 : 0.5;
  *lo = a - pad;
  *hi = b + pad;
  if (*lo == a) *lo = a - (a < 0 ? -a : a) * 0.01;  // pad lost in a large magnitude
  if (*hi == b) *hi = b + (b < 0 ? -b : b) * 0.01;
  if (!std::isfinite(*lo)) *lo = -DBL_MAX;  // at the ends of the doubles
  if (!std::isfinite(*hi)) *hi = DBL_MAX;
}

// One invisible rectangle per bar over the plot's height, with the bar's
// numbers as its tooltip: x from, x to and height, from the plot file.
// `bins` of them: a page of 50 bins per histogram spends about 7.5 KB of
// tooltips per panel.
void WriteBarTips(const Plot& p, const PlotPoint* points, int32_t bins, double slottop) {
  for (int32_t b = 1; b <= bins; ++b) {
    const PlotPoint& from = points[2 * b - 1];
    const PlotPoint& to = points[2 * b];
    double x0 = MapX(p, from.x), x1 = MapX(p, to.x);
    if (x1 - x0 < 2) {  // a bar too narrow to point at gets 2 px
      x0 = (x0 + x1) / 2 - 1;
      x1 = x0 + 2;
    }
    Put("<rect class=\"h\" x=\"");
    PutPx(x0);
    Put("\" y=\"");
    PutPx(p.top);
    Put("\" width=\"");
    PutPx(x1 - x0);
    Put("\" height=\"");
    PutPx(p.bottom - p.top);
    Put("\"><title>bar ");
    PutInt(b);
    Put(": x ");
    PutNumber(from.x);
    Put(" to ");
    PutNumber(to.x);
    Put(", height ");
    PutNumber(from.y);
    if (slottop > 0) {
      char text[kNumberTextCap];
      TextFixed(from.y / slottop * 100, 1, text);
      Put(" (");
      Put(text);
      Put("% of the tallest)");
    }
    Put("</title></rect>\n");
  }
}

void WritePolyline(const Plot& p, const PlotPoint* points, int32_t numpoints) {
  Put("<polyline class=\"hist\" points=\"");
  for (int32_t i = 0; i < numpoints; ++i) {
    if (i > 0) Put(" ");
    PutPx(MapX(p, points[i].x));
    Put(",");
    PutPx(MapY(p, points[i].y));
  }
  Put("\"/>\n");
}

void PutDataRange(const char* name, double lo, double hi) {
  char text[kNumberTextCap];
  Put(" ");
  Put(name);
  Put("=\"");
  TextShortest(lo, text);
  Put(text);
  Put(" ");
  TextShortest(hi, text);
  Put(text);
  Put("\"");
}

// The panel of record j of count k. Its data attributes give the mapping
// from data to pixels: data-plot (left top right bottom), data-x, data-y.
void WritePanel(const PlotData& plot, int32_t k, int32_t j, double slottop) {
  const PlotPoint* points = plot.points[plot.firstrecord[k] + j - 1];
  const int32_t c = (j - 1) / 3 + 1, s = (j - 1) % 3 + 1;
  // 5% of room above the tallest bar, where the doubles leave room.
  const double yhi = slottop > 0 ? (slottop * 1.05 < DBL_MAX ? slottop * 1.05 : slottop) : 1.0;
  Plot p{50, 28, kPanelW - 10, kPanelH - 30, 0, 1, 0, yhi};
  PanelRange(points, plot.numpoints, &p.xlo, &p.xhi);
  Put("<figure>\n");
  OpenSvg("panel", kPanelW, kPanelH);
  Put(" data-k=\"");
  PutInt(k);
  Put("\" data-j=\"");
  PutInt(j);
  Put("\" data-plot=\"50 28 390 170\"");
  PutDataRange("data-x", p.xlo, p.xhi);
  PutDataRange("data-y", p.ylo, p.yhi);
  Put(">\n<title>k = ");
  PutInt(k);
  Put(", component ");
  PutInt(c);
  Put(", slot ");
  PutInt(s);
  Put(" (parameter j = ");
  PutInt(j);
  Put(")</title>\n<text class=\"title\" x=\"50\" y=\"18\">component ");
  PutInt(c);
  Put(" \u00b7 slot ");
  PutInt(s);
  Put("</text>\n<text class=\"sub\" x=\"390\" y=\"18\" text-anchor=\"end\">j = ");
  PutInt(j);
  Put("</text>\n");
  WriteYAxis(p, false);
  WritePolyline(p, points, plot.numpoints);
  WriteXAxis(p, kPanelW, kPanelH - 14);
  WriteBarTips(p, points, PlotBins(plot), slottop);
  Put("</svg>\n</figure>\n");
}

void WriteCountSection(const Page& page, int32_t k) {
  const PlotData& plot = *page.plot;
  Put("<section id=\"k");
  PutInt(k);
  Put("\">\n<h2>k = ");
  PutInt(k);
  Put(k == 1 ? " component" : " components");
  if (page.counted && k <= ChartCounts(page)) {
    Put(": ");
    PutGrouped(page.numsweeps[k]);
    Put(page.numsweeps[k] == 1 ? " sweep, " : " sweeps, ");
    PutShare(page.numsweeps[k], TotalSweeps(page));
    Put(" of the run");
  }
  Put("<a class=\"up\" href=\"#top\">\u2191 top</a></h2>\n<div class=\"slots\">\n");
  Put("<div class=\"head\">slot 1: first value</div><div class=\"head\">slot 2: second value</div>"
      "<div class=\"head\">slot 3: third value</div>\n");
  const double tops[3] = {SlotTop(plot, k, 1), SlotTop(plot, k, 2), SlotTop(plot, k, 3)};
  for (int32_t j = 1; j <= 3 * k; ++j) WritePanel(plot, k, j, tops[(j - 1) % 3]);
  Put("</div>\n</section>\n");
}

}  // namespace

void PageNote(Page* page, const char* text) {
  if (page->numnotes == kPageNotes) return;
  char* note = page->notes[page->numnotes++];
  std::strncpy(note, text, kPageNoteCap - 1);
  note[kPageNoteCap - 1] = '\0';
}

void PageWrite(FILE* stream, const Page& page) {
  out = stream;
  WriteHead(page);
  Put("<header id=\"top\">\n");
  WriteHeading(page);
  Put("</header>\n");
  if (page.counted) WriteCounts(page);
  for (int32_t k = 1; k <= kMaxComps; ++k)
    if (HasRecords(page, k)) WriteCountSection(page, k);
  Put("<footer>Made by parhistos-report ");
  PutText(page.version);
  Put(" from the files named above.</footer>\n</main>\n</body>\n</html>\n");
  out = nullptr;
}
