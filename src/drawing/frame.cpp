// The pieces every page shares: its head with the common style, its foot
// and notes, the links to and headings of a count's section, and numbers
// as the page shows them; see drawing/frame.h.
#include "drawing/frame.h"

#include <cmath>
#include <cstring>

#include "drawing/figuresave.h"
#include "input/samplecut.h"
#include "numbers/marks.h"
#include "numbers/mixturejson.h"
#include "numbers/pagetext.h"

namespace {

/* === Head and style === */

const char kStyle[] =
    ":root{color-scheme:light}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0;background:#fff;color:#1c2430;"
    "font:15px/1.45 system-ui,\"Segoe UI\",Roboto,\"Helvetica Neue\",Arial,\"DejaVu Sans\",sans-serif}\n"
    "main{max-width:1264px;margin:0 auto;padding:20px 16px 40px}\n"
    "h1{font-size:24px;margin:0 0 12px;overflow-wrap:anywhere}\n"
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
    ".checks{display:flex;flex-wrap:wrap;gap:12px 16px;align-items:flex-start;margin:12px 0}.checks .ess{flex:1 1 480px}\n"
    ".halves caption{text-align:left;font-weight:600;padding:4px 0}.summary{margin:6px 0 2px}\n"
    ".summary td,.summary th{white-space:nowrap;padding:3px 6px;font-size:14px}.summary td:last-child{white-space:normal}.summary td:nth-child(2),.summary th:nth-child(2){text-align:left}.share.halves td:last-child{text-align:right}.method{font-size:13px;color:#4a5563;margin:2px 0 14px}\n"
    ".slots{display:grid;grid-template-columns:repeat(3,minmax(0,400px));gap:6px 16px}\n"
    ".slots .head{font-weight:600;font-size:13px;color:#4a5563;text-align:center}\n"
    "figure{margin:0}\n"
    "svg{display:block;max-width:100%;height:auto}\n"
    "svg text{font-family:inherit;font-size:11px;fill:#3a4452}\n"
    "svg .title{font-size:12px;font-weight:600;fill:#1c2430}\n"
    "svg .sub{fill:#6b7685}\n"
    ".frame{fill:#fbfcfd;stroke:#b8c1cc}\n"
    ".still{fill:#f5e8c8}\n"
    ".grid{stroke:#e6e9ee;fill:none}\n"
    ".tick{stroke:#8a94a3;fill:none}\n"
    ".hist{fill:#a9c8e8;stroke:#2d5f93;stroke-width:1;stroke-linejoin:round}\n"
    ".h rect{fill:#e08a00;fill-opacity:0;pointer-events:all;y:28px;height:142px}\n"
    ".over{fill:#f2b66d;stroke:#b36b00;stroke-dasharray:3 2}.gutter{fill:#ffd9a0}\n"
    "svg .overlabel{font-size:10px;fill:#8a4f00}\n"
    "svg .tiny{font-size:9px;fill:#6b7685}\n"
    ".vtrace{fill:none;stroke:#b4dcc3;stroke-width:2.6}.vline{fill:none;stroke:#2e8b57;stroke-width:1.2}"
    ".vthin{fill:none;stroke:#2e8b57;stroke-width:.9;stroke-linejoin:round}path.far{fill:#e6550d}svg text.far{fill:#8a4f00}\n"
    ".ordered{background:#d9b8f0;padding:1px 4px}\n"
    ".ktrace{fill:none;stroke:#6a3d9a;stroke-width:1}\n"

    ".pl1,.pl2,.pl3,.pl4{fill:none;stroke-width:10}"
    ".pl1{stroke:#c8d9ed}.pl2{stroke:#8eaed2}.pl3{stroke:#5385b8}.pl4{stroke:#045c9a}\n"
    ".whisker{stroke:#1c2430;stroke-width:1.2}\n"
    ".low{background:#fde2e0}\n"
    ".switched{background:#fbe3f0;border-left-color:#b0306e}.switched ul{margin:4px 0}.switched p{margin:4px 0}\n"
    "section{content-visibility:auto;contain-intrinsic-size:auto 3000px}\n"
    ".h rect:hover{fill-opacity:.28}\n"
    ".bar{fill:#7fa9d6;stroke:#2d5f93}\n"
    "svg .axis{fill:#4a5563}\n"
    "svg .constant{font-size:15px;font-weight:600;fill:#1c2430}\n"
    ".line{fill:none;stroke-width:1.6;stroke-linejoin:round}\n"
    ".c1{stroke:#1f77b4}.c2{stroke:#ff7f0e}.c3{stroke:#2ca02c}.c4{stroke:#d62728}"
    ".c5{stroke:#9467bd}.c6{stroke:#8c564b}.c7{stroke:#e377c2}.c8{stroke:#7f7f7f}"
    ".c9{stroke:#bcbd22}.c10{stroke:#17becf}.c11{stroke:#000000}.c12{stroke:#aec7e8}\n"
    ".legend{list-style:none;margin:6px 0 10px;padding:0;display:flex;flex-wrap:wrap;gap:4px 18px;"
    "font-size:13px}\n"
    ".legend svg{display:inline-block;vertical-align:middle;margin-right:6px}\n"
    ".scale{font-size:13px;color:#4a5563;margin:4px 0}\n"
    "a:hover .bar{fill:#5a8fc8}\n"
    "footer{margin-top:40px;color:#6b7685;font-size:13px}\n"
    ".save{display:block;width:max-content;margin:0 0 0 auto;font-size:12px;line-height:16px}\n"
    "@page{size:landscape;margin:10mm}\n"
    "@media print{body{font-size:11pt}main{max-width:none;padding:0}"
    "h2{break-before:page;border-top:0;margin-top:0}#counts h2{break-before:auto;margin-top:24px}"
    ".counts{flex-wrap:nowrap;gap:16px}.counts .chart,.counts>figure{flex:0 1 640px;min-width:0}"
    "figure,svg,.counts,.facts tr,.summary tr{break-inside:avoid}"
    ".summary td,.summary th{padding:2px 3px;font-size:8.5pt}"
    ".nav,.up,.save{display:none}a{color:inherit;text-decoration:none}}\n";

}  // namespace

// Writes the doctype and an <html> element with the XHTML namespace, so the page parses as XML
// too. It then writes the head and opens <body><main>; WritePageFoot must follow on the same
// Markup to close main, body and html.
void WritePageHead(Markup* m, const char* name, const char* title, const char* style) {
  Put(m, "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\"/>\n");
  Put(m, kPageMark);
  Put(m, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>");
  PutText(m, name);
  // `name` goes through PutText but `title` through Put, so `title` must already be valid markup.
  // The single page passes ": ParHistos report" after its escaped folder; the comparison passes an
  // empty name and its own title.
  Put(m, title);
  Put(m, "</title>\n<style>\n");
  Put(m, kStyle);
  // The page's own style follows the shared one in one sheet, so its rules of equal specificity
  // win: kChainsStyle's ".summary td,.summary th{padding:3px 3px}" replaces the 3px 6px given
  // here.
  Put(m, style);
  Put(m, "</style>\n</head>\n<body>\n<main>\n");
}

void WritePageFoot(Markup* m, const char* version) {
  Put(m, "<footer>Made by parhistos-report ");
  PutText(m, version);
  Put(m, " from the files named above.</footer>\n</main>\n");
  // The figure script goes after </main> and before </body>, so every figure above it is already
  // in the document when it runs.
  WriteFigureScript(m);
  Put(m, "</body>\n</html>\n");
}

void WriteNotes(Markup* m, const PageNotes* notes) {
  // The null check sits in the loop condition, so a null `notes` or a count of 0 writes nothing;
  // each text becomes a <p class="note">.
  for (int i = 0; notes != nullptr && i < notes->count; ++i) Element(m, "p", "note", notes->text[i]);
}

// Only n == 1 takes the singular; every other n reads "1 to n components", so callers rule out a
// kmax of 0 first (WriteSweepsFact in page.cpp checks NoCounts).
void PutCountRange(Markup* m, int32_t n) {
  if (n == 1) return Put(m, "1 component");
  Put(m, "1 to ");
  PutInt(m, n);
  Put(m, " components");
}

void PutGrouped(Markup* m, int64_t value) {
  char text[kNumberTextCap];
  TextGrouped(value, text);
  Put(m, text);
}

// Unlike PutGrouped's plain Put, the share's text is escaped through PutText.
void PutShare(Markup* m, int64_t part, int64_t whole) {
  char text[kNumberTextCap];
  TextShare(part, whole, text);
  PutText(m, text);
}

// Only a text that is exactly "inf" becomes the entity &#8734;; any other text, a signed one
// included, is written as TextDecimals gave it.
void PutDecimals(Markup* m, double value, int decimals) {
  char text[kNumberTextCap];
  TextDecimals(value, decimals, text);
  Put(m, std::strcmp(text, "inf") == 0 ? "&#8734;" : text);
}

// NaN gives a lone en dash with no sign; any other value gets "±" before its two-digit text, so
// 6.34 reads "±6.3".
void PutPointsError(Markup* m, double points) {
  if (std::isnan(points)) return Put(m, "\u2013");
  char text[kNumberTextCap];
  TextTwoDigits(points, text);
  Put(m, "\u00b1");
  Put(m, text);
}

// The buffer starts as "#k" and TextInt writes the count from index 2, over the terminator, with
// room for kNumberTextCap more. For example, k = 3 gives "#k3", the id that StartCountHeading(m,
// "k", 3, "") opens.
void AttrCountHref(Markup* m, int32_t k) {
  char href[kNumberTextCap + 2] = "#k";
  TextInt(k, href + 2);
  Attr(m, "href", href);
}

void PutCountLink(Markup* m, int32_t k) {
  // Tag leaves the start tag open for attributes, which is why the ">" is written together with
  // the link's text.
  Tag(m, "a");
  AttrCountHref(m, k);
  Put(m, ">k = ");
  PutInt(m, k);
  Close(m, "a");
}

// `id` and `attributes` are written raw, so a non-empty `attributes` must start with a space. The
// <h2> stays open so the caller can add text (the comparison's ": N sweeps…") before
// EndCountHeading, and the caller closes the <section>.
void StartCountHeading(Markup* m, const char* id, int32_t k, const char* attributes) {
  Put(m, "<section id=\"");
  Put(m, id);
  PutInt(m, k);
  Put(m, "\"");
  Put(m, attributes);
  Put(m, ">\n<h2>k = ");
  PutInt(m, k);
  Put(m, k == 1 ? " component" : " components");
}

// The "up" link is hidden in print by the shared style and targets id "top", the <header> that
// both pages open.
void EndCountHeading(Markup* m) { Put(m, "<a class=\"up\" href=\"#top\">\u2191 top</a></h2>\n"); }

void PutExact(Markup* m, double value) {
  char text[kNumberTextCap];
  TextShortest(value, text);
  Put(m, text);
}

// Only exactly 1 is singular; 0 reads "0 sweeps".
void PutSweeps(Markup* m, int64_t sweeps) {
  PutGrouped(m, sweeps);
  Put(m, sweeps == 1 ? " sweep" : " sweeps");
}

// CutOrdinal fills `nth` before either form is chosen. With burn-in 2,000 of 12,000 and thin 1 the
// result is "the first 2,000 sweeps of 12,000 (--burn-in)", with no thinning clause.
void PutCut(Markup* m, int64_t burnin, int64_t records, int64_t thin) {
  char nth[24];
  CutOrdinal(thin, nth);
  Put(m, "<b class=\"cut\">");
  if (burnin == 0 && thin > 1) {  // thinned only
    Put(m, "all but every ");
    Put(m, nth);
    Put(m, " of ");
    // In this form PutSweeps puts "sweeps" after the run's length; the burn-in form puts it after
    // the burn-in and writes `records` bare.
    PutSweeps(m, records);
    Put(m, " (--thin)</b>");
    return;
  }
  Put(m, "the first ");
  PutSweeps(m, burnin);
  Put(m, " of ");
  PutGrouped(m, records);
  Put(m, " (--burn-in)");
  if (thin > 1) {
    Put(m, ", then all but every ");
    Put(m, nth);
    Put(m, " of the rest (--thin)");
  }
  Put(m, "</b>");
}

// `scope` and kRelabelMethod are written raw; the sentence ends after the bound of passes, and
// PutRelabelCount appends one clause per count.
void PutRelabelOpening(Markup* m, const char* scope) {
  Put(m, "<b class=\"ordered\">relabelled by whole components</b> (--relabel)");
  Put(m, scope);
  Put(m, " for this page only: ");
  Put(m, kRelabelMethod);
  Put(m, ", at most ");
  PutInt(m, kRelabelRounds);
  Put(m, " passes.");
}

void PutRelabelCount(Markup* m, int32_t k, const ComponentRelabel& relabel, int64_t sweeps) {
  Put(m, " k = ");
  PutInt(m, k);
  Put(m, ": ");
  PutInt(m, relabel.rounds);
  // There are three forms: settled after one pass gives "1 pass, ", settled after more gives "N
  // passes, ", and unsettled always gives "N passes, not settled, ", even after one pass.
  Put(m, relabel.settled ? (relabel.rounds == 1 ? " pass, " : " passes, ") : " passes, not settled, ");
  PutShare(m, relabel.permuted, sweeps);
  Put(m, " of its sweeps permuted;");
}
