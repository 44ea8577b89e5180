// ParHistos.json, written through the page's Markup (its stream and first
// error) with JSON's own escaping.
#include "report/jsonout.h"

#include <cmath>
#include <cstring>

#include "platform/utf8.h"
#include "report/markup.h"
#include "report/pageparts.h"
#include "report/pagetext.h"

namespace {

// A JSON string of the bytes of `text`.
void JsonString(Markup* m, const char* text) {
  static const char kHex[] = "0123456789abcdef";
  const size_t len = std::strlen(text);
  Put(m, "\"");
  // The loop advances by whole characters, not bytes: a quote, a backslash or a control byte takes
  // one byte, and anything else takes the span that Utf8Decode reports through `next`.
  for (size_t pos = 0; pos < len;) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b == '"' || b == '\\') {
      const char escaped[3] = {'\\', static_cast<char>(b), '\0'};
      Put(m, escaped);
      ++pos;
    } else if (b < 0x20) {
      const char escaped[7] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15], '\0'};
      Put(m, escaped);
      ++pos;
    } else {
      size_t next = pos;
      // A sequence that is not valid UTF-8 is replaced by the three bytes of the replacement
      // character, so the output stays UTF-8 whatever the input holds.
      if (Utf8Decode(text, len, &next) == kUtf8Broken) {
        Put(m, "\xef\xbf\xbd");  // U+FFFD
      } else {
        // Five zeroed bytes hold one encoded character of at most four bytes, the longest UTF-8
        // form, and still end in a terminator for Put.
        char character[5] = {};
        std::memcpy(character, text + pos, next - pos);
        Put(m, character);
      }
      pos = next;
    }
  }
  Put(m, "\"");
}

void Key(Markup* m, const char* key) {
  JsonString(m, key);
  Put(m, ":");
}

// A double as "%.17g", or null.
void Number(Markup* m, double value) {
  // JSON has no NaN or infinity, so these become null. Callers rely on this by passing NAN for a
  // value they lack.
  if (!std::isfinite(value)) return Put(m, "null");
  char text[kNumberTextCap];
  // Seventeen significant digits are enough to read back the same double.
  TextSignificant(value, 17, text);
  Put(m, text);
}

void NumberField(Markup* m, const char* key, double value) {
  Key(m, key);
  Number(m, value);
}

void IntField(Markup* m, const char* key, int64_t value) {
  Key(m, key);
  PutInt(m, value);
}

// "edges":[...],"counts":[...],"below":n,"above":n
void BarsFields(Markup* m, const Bars& bars, const BarCounts& counts) {
  // The edges bound the bars, so there is one more edge than there are counts: three bars give
  // four edges and three counts.
  Key(m, "edges");
  Put(m, "[");
  for (int32_t b = 0; b <= bars.count; ++b) {
    if (b > 0) Put(m, ",");
    Number(m, bars.edge[b]);
  }
  Put(m, "],");
  Key(m, "counts");
  Put(m, "[");
  for (int32_t b = 0; b < bars.count; ++b) {
    if (b > 0) Put(m, ",");
    PutInt(m, counts.bar[b]);
  }
  Put(m, "],");
  IntField(m, "below", counts.below);
  Put(m, ",");
  IntField(m, "above", counts.above);
}

void WriteParam(Markup* m, const Page& page, const ParamStats& p, int32_t j) {
  const Summary& s = p.summary;
  Put(m, "{");
  // j counts the parameters from 1, three to a component, so j = 4 is the first parameter of
  // component 2.
  IntField(m, "component", (j - 1) / 3 + 1);
  Put(m, ",");
  IntField(m, "slot", SlotOf(j));
  Put(m, ",");
  Key(m, "name");
  JsonString(m, page.slotnames[SlotOf(j) - 1]);
  Put(m, ",");
  IntField(m, "sweeps", s.n);
  // Keeping each key beside its value lets the ten numbers share one loop. Each is written after a
  // comma, so they must follow "sweeps".
  const struct {
    const char* key;
    double value;
  } fields[] = {{"mean", s.mean},         {"sd", s.sd},           {"median", p.median},
                {"q2.5", p.q025},         {"q97.5", p.q975},      {"min", s.min},
                {"max", s.max},           {"ess_bulk", p.essbulk}, {"ess_tail", p.esstail},
                {"mcse_mean", p.mcsemean}};
  for (const auto& f : fields) {
    Put(m, ",");
    NumberField(m, f.key, f.value);
  }
  Put(m, s.constant ? ",\"constant\":true," : ",\"constant\":false,");
  Key(m, "histogram");
  // A parameter without bars gets a null histogram. This Put also closes the parameter's object,
  // which is why the function returns early.
  if (p.bars.count == 0) {
    Put(m, "null}");
    return;
  }
  Put(m, "{");
  BarsFields(m, p.bars, p.counts);
  Put(m, "}}");
}

void WriteOverlays(Markup* m, const CountStats& c, int32_t k) {
  Key(m, "overlays");
  Put(m, "[");
  // A skipped slot writes nothing, so the separator becomes a comma only after an overlay has been
  // written, giving commas between entries only.
  const char* sep = "";
  for (int32_t s = 1; s <= 3; ++s) {
    const SlotOverlay& o = c.overlay[s];
    if (o.bars.count == 0) continue;
    Put(m, sep);
    sep = ",";
    Put(m, "{");
    IntField(m, "slot", s);
    Put(m, ",");
    Key(m, "edges");
    Put(m, "[");
    for (int32_t b = 0; b <= o.bars.count; ++b) {
      if (b > 0) Put(m, ",");
      Number(m, o.bars.edge[b]);
    }
    Put(m, "],");
    Key(m, "components");
    Put(m, "[");
    // There is one entry per component, in order, with null keeping the place of a component
    // without bars, so entry comp - 1 is always component comp.
    for (int32_t comp = 1; comp <= k; ++comp) {
      if (comp > 1) Put(m, ",");
      // 3 * (comp - 1) + s is WriteParam's j: component 2, slot 1 gives param[4].
      if (c.param[3 * (comp - 1) + s].bars.count == 0) {
        Put(m, "null");  // constant: a dashed line, no bars
        continue;
      }
      Put(m, "{");
      IntField(m, "component", comp);
      Put(m, ",");
      Key(m, "counts");
      Put(m, "[");
      for (int32_t b = 0; b < o.bars.count; ++b) {
        if (b > 0) Put(m, ",");
        PutInt(m, o.counts[comp].bar[b]);
      }
      Put(m, "],");
      IntField(m, "below", o.counts[comp].below);
      Put(m, ",");
      IntField(m, "above", o.counts[comp].above);
      Put(m, "}");
    }
    Put(m, "]}");
  }
  Put(m, "]");
}

void WriteSwitched(Markup* m, const CountStats& c) {
  Key(m, "switched");
  Put(m, "[");
  // Only the first kMaxSwitched pairs are listed. switched_pairs still gives the full count, so a
  // reader can tell that the list was cut.
  const int32_t listed = c.numswitched < kMaxSwitched ? c.numswitched : kMaxSwitched;
  for (int32_t i = 0; i < listed; ++i) {
    const Switched& w = c.switched[i];
    Put(m, i > 0 ? ",{" : "{");
    IntField(m, "slot", w.slot);
    Put(m, ",\"components\":[");
    PutInt(m, w.first);
    Put(m, ",");
    PutInt(m, w.second);
    Put(m, "],");
    NumberField(m, "swapped", w.swapped);
    Put(m, "}");
  }
  Put(m, "],");
  IntField(m, "switched_pairs", c.numswitched);
}

void WriteCount(Markup* m, const Page& page, int32_t k) {
  const SweepStats& stats = *page.stats;
  const SeriesChecks& s = stats.series;
  const CountStats& c = stats.count[k];
  // A count without a summary is written with zero sweeps, an empty params list, and no overlays
  // or switched pairs.
  const int32_t n = HasSummary(page, k) ? c.numsweeps : 0;
  Put(m, "{");
  IntField(m, "k", k);
  Put(m, ",");
  IntField(m, "sweeps", n);
  Put(m, ",");
  // The share is a fraction of all sweeps: 250 of 1000 gives 0.25. With a series of length 0, NAN
  // makes it null.
  NumberField(m, "share", s.length > 0 ? static_cast<double>(n) / s.length : NAN);
  Put(m, ",");
  NumberField(m, "share_mcse", s.sharemcse[k] / 100);
  Put(m, ",\"halves\":{");
  NumberField(m, "first", HalfShare(s, 0, k));
  Put(m, ",");
  NumberField(m, "second", HalfShare(s, 1, k));
  Put(m, ",");
  NumberField(m, "difference_se", s.halfse[k] / 100);
  Put(m, "},");
  Key(m, "params");
  Put(m, "[");
  // The n > 0 test leaves params empty for a count without a summary; otherwise k = 2 writes j =
  // 1..6.
  for (int32_t j = 1; n > 0 && j <= 3 * k; ++j) {
    if (j > 1) Put(m, ",");
    WriteParam(m, page, c.param[j], j);
  }
  Put(m, "]");
  if (n > 0) {
    Put(m, ",");
    WriteOverlays(m, c, k);
    Put(m, ",");
    WriteSwitched(m, c);
  }
  Put(m, "}");
}

}  // namespace

int JsonWrite(FILE* stream, const Page& page) {
  // err starts at 0 and keeps the first write error, which is what the caller gets back.
  Markup markup{stream, 0};
  Markup* m = &markup;
  Put(m, "{");
  Key(m, "version");
  JsonString(m, page.version);
  Put(m, ",");
  Key(m, "folder");
  JsonString(m, page.folder);
  Put(m, ",");
  Key(m, "kmax");
  if (page.haskmax) PutInt(m, page.kmax);
  else Put(m, "null");
  Put(m, ",");
  if (page.stats == nullptr) {  // no sample file's numbers
    // The same keys as the full document, each null or empty, so a reader finds every key in both
    // cases.
    Put(m, "\"sweeps\":null,\"bars\":null,\"order_by\":null,\"k\":[],\"k_series\":null}\n");
    return markup.err;
  }
  const SweepStats& stats = *page.stats;
  IntField(m, "sweeps", stats.series.length);
  Put(m, ",");
  IntField(m, "bars", stats.options.numbars);
  Put(m, ",");
  Key(m, "order_by");
  if (stats.options.orderby > 0) PutInt(m, stats.options.orderby);
  else Put(m, "null");
  // Each count's object goes on its own line.
  Put(m, ",\n\"k\":[\n");
  for (int32_t k = 1; k <= ChartCounts(page); ++k) {
    if (k > 1) Put(m, ",\n");
    WriteCount(m, page, k);
  }
  Put(m, "],\n\"k_series\":{");
  IntField(m, "sweeps", stats.series.length);
  Put(m, ",");
  const Ess& e = stats.series.ess;
  // An estimate that is not Ok is written as null by way of Number.
  NumberField(m, "ess", e.state == EssState::Ok ? e.ess : NAN);
  Put(m, ",");
  NumberField(m, "tau", e.state == EssState::Ok ? e.tau : NAN);
  Put(m, ",\"halves\":{");
  IntField(m, "first", stats.series.halflength[0]);
  Put(m, ",");
  IntField(m, "second", stats.series.halflength[1]);
  Put(m, "}}}\n");
  return markup.err;
}
