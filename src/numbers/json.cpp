// ParHistos.json, written through the page's Markup (its stream and first
// error) with JSON's own escaping.
#include "numbers/json.h"

#include <cmath>

#include "figures/columns.h"
#include "numbers/jsonfields.h"
#include "numbers/markup.h"
#include "numbers/marks.h"
#include "numbers/mixturejson.h"
#include "numbers/pagetext.h"

namespace {

using namespace json;  // the pieces every field is written with

// "counts":[...],"below":n,"above":n
void CountsFields(Markup* m, const Bars& bars, const BarCounts& counts) {
  Key(m, "counts");
  // One count per bar, bars.count of them; BarsFields writes the matching bars.count + 1 edges
  // before this.
  Array(m, bars.count, [&](int32_t b) { PutInt(m, counts.bar[b]); });
  Put(m, ",");
  IntField(m, "below", counts.below);
  Put(m, ",");
  IntField(m, "above", counts.above);
}

// "log":true, for bars of equal width in the logarithm (--log's slot);
// nothing for the others, whose JSON stays as it was.
void LogFlag(Markup* m, bool log) {
  // The comma is part of the flag, so callers write the next key straight after it, and a false
  // flag adds no bytes at all.
  if (log) Put(m, "\"log\":true,");
}

// "edges":[...],"counts":[...],"below":n,"above":n, after "log":true for a
// log slot's bars (their edges are values still)
void BarsFields(Markup* m, const Bars& bars, const BarCounts& counts, bool log) {
  LogFlag(m, log);
  Key(m, "edges");
  // n bars have n + 1 edges: for example, 3 bars give edges e0, e1, e2, e3.
  Array(m, bars.count + 1, [&](int32_t b) { Number(m, bars.edge[b]); });
  Put(m, ",");
  CountsFields(m, bars, counts);
}

// "histogram":{...BarsFields...}, or "histogram":null where there are no bars.
void HistogramField(Markup* m, const Bars& bars, const BarCounts& counts, bool log) {
  Key(m, "histogram");
  // With zero bars the whole object becomes null, so a reader never meets empty edge and count
  // arrays.
  if (bars.count == 0) {
    Put(m, "null");
    return;
  }
  Put(m, "{");
  BarsFields(m, bars, counts, log);
  Put(m, "}");
}

// A parameter's summary fields after its "name": "sweeps", then the
// summary tables' columns (figures/columns.h) of `where`, then "constant"
// for every summary's.
void SummaryFields(Markup* m, const Summary& s, const SummaryValues& values, Where where) {
  // Only the Every pass writes "sweeps", and it writes it without a comma. Each column then brings
  // its own leading comma, so a Comparison pass can follow the Every pass's "constant" field
  // directly.
  if (where == Where::Every) IntField(m, "sweeps", s.n);
  for (const Column& column : kColumns) {
    if (column.where != where) continue;
    Put(m, ",");
    // values.*column.value reads the member that the column's pointer-to-member names, so the keys
    // and their order follow kColumns.
    NumberField(m, column.key, values.*column.value);
  }
  if (where == Where::Every) Put(m, s.constant ? ",\"constant\":true" : ",\"constant\":false");
}

// "component":c,"slot":s,"name":"..."
void ParamKeys(Markup* m, const char* const* slotnames, int32_t j) {
  // Parameters are numbered from 1, three per component. For example, j = 5 gives (5 - 1) / 3 + 1
  // = 2, so it belongs to component 2.
  IntField(m, "component", (j - 1) / 3 + 1);
  Put(m, ",");
  IntField(m, "slot", SlotOf(j));
  Put(m, ",");
  Key(m, "name");
  // slotnames is indexed from 0, while SlotOf counts from 1.
  JsonString(m, slotnames[SlotOf(j) - 1]);
  // The trailing comma lets SummaryFields begin with its first key directly.
  Put(m, ",");
}

// ,"prior":p,"bayes_factor":b,"bayes_factor_mcse":e of count k, where a
// prior on k was given.
void EvidenceFields(Markup* m, const KEvidence& e, int32_t k) {
  // Without a prior on k the three keys are left out entirely rather than written as null.
  if (!e.given) return;
  Put(m, ",");
  NumberField(m, "prior", e.prior[k]);
  Put(m, ",");
  NumberField(m, "bayes_factor", e.bf[k]);
  Put(m, ",");
  NumberField(m, "bayes_factor_mcse", e.bfmcse[k]);
}

// Writes one parameter's object: its component, slot and name, then its summary over every sweep
// of the count, its histogram, and its autocorrelations at kAcfLags lags. The histogram is flagged
// "log" only when this parameter's slot is the --log slot.
void WriteParam(Markup* m, const Page& page, const ParamStats& p, int32_t j) {
  Put(m, "{");
  ParamKeys(m, page.slotnames, j);
  SummaryFields(m, p.summary, ValuesOf(p), Where::Every);
  Put(m, ",");
  HistogramField(m, p.bars, p.counts, SlotOf(j) == page.stats->options.logslot);
  Put(m, ",");
  Key(m, "acf");
  Array(m, kAcfLags, [&](int32_t t) { Number(m, p.acf[t]); });
  Put(m, "}");
}

// For each of the three slots, writes every component's counts over one set of bars shared by that
// slot, so the k histograms of a slot line up on the same edges. A slot whose overlay has no bars
// is skipped, and sep puts commas only between the slots actually written.
void WriteOverlays(Markup* m, const CountStats& c, int32_t k, int32_t logslot) {
  Key(m, "overlays");
  Put(m, "[");
  const char* sep = "";
  for (int32_t s = 1; s <= 3; ++s) {
    const SlotOverlay& o = c.overlay[s];
    if (o.bars.count == 0) continue;
    Put(m, sep);
    sep = ",";
    Put(m, "{");
    IntField(m, "slot", s);
    Put(m, ",");
    LogFlag(m, s == logslot);
    Key(m, "edges");
    Array(m, o.bars.count + 1, [&](int32_t b) { Number(m, o.bars.edge[b]); });
    Put(m, ",");
    Key(m, "components");
    Put(m, "[");
    for (int32_t comp = 1; comp <= k; ++comp) {
      if (comp > 1) Put(m, ",");
      // c.param[3 * (comp - 1) + s] is parameter j of component comp in slot s. Writing null for
      // it keeps one entry per component, so an entry's position still gives its component.
      if (c.param[3 * (comp - 1) + s].bars.count == 0) {
        Put(m, "null");  // constant: a dashed line, no bars
        continue;
      }
      Put(m, "{");
      IntField(m, "component", comp);
      Put(m, ",");
      // o.counts is indexed by the component from 1, and its counts use the overlay's shared bars
      // rather than the parameter's own.
      CountsFields(m, o.bars, o.counts[comp]);
      Put(m, "}");
    }
    Put(m, "]}");
  }
  Put(m, "]");
}

void WriteSwitched(Markup* m, const CountStats& c) {
  Key(m, "switched");
  Put(m, "[");
  // At most kMaxSwitched pairs are listed, while "switched_pairs" gives the full number, so a
  // reader can tell when the list was cut. For example, were kMaxSwitched 20, a numswitched of 30
  // would list 20 pairs and write 30.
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
  // The comma after the array is needed because "switched_pairs" always follows it.
  Put(m, "],");
  IntField(m, "switched_pairs", c.numswitched);
}

void WriteCount(Markup* m, const Page& page, int32_t k) {
  const SweepStats& stats = *page.stats;
  const SeriesChecks& s = stats.series;
  const CountStats& c = stats.count[k];
  // A count that HasSummary rejects is written with 0 sweeps. Its share is then 0, its params
  // array is empty, and the overlays, switched and relabel fields are left out.
  const int32_t n = HasSummary(page, k) ? c.numsweeps : 0;
  Put(m, "{");
  IntField(m, "k", k);
  Put(m, ",");
  IntField(m, "sweeps", n);
  Put(m, ",");
  // An empty series gives the share no value; NaN is written by Number as null.
  NumberField(m, "share", s.length > 0 ? static_cast<double>(n) / s.length : NAN);
  Put(m, ",");
  // sharemcse is divided by 100 to put it on the scale of "share", which is n divided by the
  // series length.
  NumberField(m, "share_mcse", s.sharemcse[k] / 100);
  EvidenceFields(m, s.evidence, k);
  // "halves" compares the count's share in each half of the series, with the standard error of
  // their difference also divided by 100.
  Put(m, ",\"halves\":{");
  NumberField(m, "first", HalfShare(s, 0, k));
  Put(m, ",");
  NumberField(m, "second", HalfShare(s, 1, k));
  Put(m, ",");
  NumberField(m, "difference_se", s.halfse[k] / 100);
  Put(m, "},");
  Key(m, "params");
  Put(m, "[");
  // The n > 0 test in the loop condition writes no parameters for a count without a summary.
  // Otherwise all 3k parameters are written, numbered 1..3k.
  for (int32_t j = 1; n > 0 && j <= 3 * k; ++j) {
    if (j > 1) Put(m, ",");
    WriteParam(m, page, c.param[j], j);
  }
  Put(m, "]");
  if (n > 0) {
    Put(m, ",");
    WriteOverlays(m, c, k, stats.options.logslot);
    Put(m, ",");
    WriteSwitched(m, c);
    // RelabelField writes its own leading comma and uses n as the sweeps its permuted share is
    // taken over.
    if (stats.options.relabel) RelabelField(m, c.relabel, n);
  }
  Put(m, "}");
}

/* === The chains compared === */

void WriteChainParam(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t j) {
  // One parameter across the chains: first the pooled summary and histogram, then for each chain
  // its sweeps, its mean, its counts over the pooled bars and its rank counts.
  const ChainParam& p = cc.param[j];
  Put(m, "{");
  ParamKeys(m, page.slotnames, j);
  const SummaryValues values = ValuesOf(p);
  SummaryFields(m, p.pooled, values, Where::Every);
  SummaryFields(m, p.pooled, values, Where::Comparison);  // the comparison's own: "rhat"
  Put(m, ",");
  // The pooled histogram's bars are the ones every chain's counts below are written against.
  HistogramField(m, p.bars, p.pooledcounts, SlotOf(j) == page.stats->options.logslot);
  Put(m, ",\"chains\":[");
  for (int32_t c = 0; c < page.stats->numchains; ++c) {
    Put(m, c > 0 ? ",{" : "{");
    IntField(m, "sweeps", cc.sweeps[c]);
    Put(m, ",");
    NumberField(m, "mean", p.chainmean[c]);
    // Each chain's counts use the pooled bars, so they are written only when those exist, matching
    // the histogram's null.
    if (p.bars.count > 0) {
      Put(m, ",");
      CountsFields(m, p.bars, p.counts[c]);
    }
    // Rank counts exist only when the chains had sweeps to compare; each chain then gets kRankBars
    // entries.
    if (cc.compared > 0) {
      Put(m, ",");
      Key(m, "ranks");
      Array(m, kRankBars, [&](int32_t b) { PutInt(m, p.ranks[c][b]); });
    }
    Put(m, "}");
  }
  Put(m, "]}");
}

// The slots whose components the chains order differently, with each
// chain's order.
void WriteOrders(Markup* m, const ChainsStats& s, const ChainCount& cc, int32_t k) {
  // Only the slots flagged in orderdiffers are listed. For each one, there is an array per chain,
  // in chain order, of that chain's k component numbers.
  Put(m, "\"labelling_differs\":[");
  const char* sep = "";
  for (int32_t slot = 1; slot <= 3; ++slot) {
    if (!cc.orderdiffers[slot]) continue;
    Put(m, sep);
    sep = ",";
    Put(m, "{");
    IntField(m, "slot", slot);
    Put(m, ",\"orders\":[");
    for (int32_t c = 0; c < s.numchains; ++c) {
      if (c > 0) Put(m, ",");
      Array(m, k, [&](int32_t i) { PutInt(m, cc.order[slot][c].order[i]); });
    }
    Put(m, "]}");
  }
  Put(m, "]");
}

void WriteChainCount(Markup* m, const ChainsPage& page, int32_t k) {
  const ChainsStats& s = *page.stats;
  const ChainCount& cc = s.count[k];
  // The total of all chains' sweeps is kept in int64_t. "share" divides cc.total by it: for
  // example, 300 sweeps of k over two chains of 1000 give 0.15.
  int64_t all = 0;
  for (int32_t c = 0; c < s.numchains; ++c) all += s.length[c];
  Put(m, "{");
  IntField(m, "k", k);
  Put(m, ",");
  IntField(m, "sweeps", cc.total);
  Put(m, ",");
  NumberField(m, "share", static_cast<double>(cc.total) / static_cast<double>(all));
  Put(m, ",");
  NumberField(m, "share_mcse", cc.sharemcse / 100);
  EvidenceFields(m, s.pooled, k);
  Put(m, ",");
  NumberField(m, "rhat", cc.rhat);
  Put(m, ",");
  NumberField(m, "ess_bulk", cc.essbulk);
  Put(m, ",\"chains\":[");
  for (int32_t c = 0; c < s.numchains; ++c) {
    Put(m, c > 0 ? ",{" : "{");
    IntField(m, "sweeps", cc.sweeps[c]);
    Put(m, ",");
    // Each chain's share is taken over its own length, not over the total.
    NumberField(m, "share", static_cast<double>(cc.sweeps[c]) / s.length[c]);
    Put(m, ",");
    NumberField(m, "share_mcse", s.series[c].sharemcse[k] / 100);
    EvidenceFields(m, s.series[c].evidence, k);
    Put(m, "}");
  }
  Put(m, "],");
  Key(m, "compared_sweeps");
  // The value is null rather than 0 when no sweeps were compared.
  if (cc.compared > 0) PutInt(m, cc.compared);
  else Put(m, "null");
  Put(m, ",");
  // kWhy is indexed by cc.norhat's value. Index 0 writes null; indexes 1 and 2 write a reason as a
  // ready JSON string with its quotes.
  static const char* const kWhy[] = {"null", "\"a chain has no sweeps of k\"", "\"a chain has too few sweeps of k\""};
  Key(m, "no_rhat");
  Put(m, kWhy[static_cast<int>(cc.norhat)]);
  Put(m, ",\"params\":[");
  // Parameters are written only when some chain has sweeps of k, with ",\n" putting each on its
  // own line.
  for (int32_t j = 1; cc.total > 0 && j <= 3 * k; ++j) {
    if (j > 1) Put(m, ",\n");
    WriteChainParam(m, page, cc, j);
  }
  Put(m, "],");
  WriteOrders(m, s, cc, k);
  // The count's sweeps are narrowed to int32_t to serve as RelabelField's n.
  if (s.options.relabel && cc.total > 0) RelabelField(m, cc.relabel, static_cast<int32_t>(cc.total));
  Put(m, "}");
}

// The verdict's worst quantity: {"k", "component", "slot"} (component and
// slot null for a share of k) and its value.
void WriteWorst(Markup* m, const char* key, const Worst& w) {
  Key(m, key);
  // w.k == 0 means there is no worst quantity, written as null. w.j == 0 means the worst quantity
  // is a share of k, so component and slot are written as null.
  if (w.k == 0) return Put(m, "null");
  Put(m, "{");
  IntField(m, "k", w.k);
  Put(m, ",");
  Key(m, "component");
  // Decoding w.j into a component uses the same rule as ParamKeys.
  if (w.j > 0) PutInt(m, (w.j - 1) / 3 + 1);
  else Put(m, "null");
  Put(m, ",");
  Key(m, "slot");
  if (w.j > 0) PutInt(m, SlotOf(w.j));
  else Put(m, "null");
  Put(m, ",");
  NumberField(m, "value", w.value);
  Put(m, "}");
}

// "k_agreement":{...}: the chi-square of the chains' distributions of k.
void WriteKAgreement(Markup* m, const ChainsStats& s) {
  const KAgreement& a = s.kagree;
  Put(m, "\"k_agreement\":{");
  NumberField(m, "chi_square", a.test.statistic);
  Put(m, ",");
  Key(m, "df");
  // A df of 0 or less is written as null instead of a number.
  if (a.test.df > 0) PutInt(m, a.test.df);
  else Put(m, "null");
  Put(m, ",");
  NumberField(m, "p", a.test.p);
  Put(m, ",");
  // The threshold is written beside p, so a reader can judge "differ" without the program's
  // constant.
  NumberField(m, "p_below", kKAgreeP);
  Put(m, a.differ ? ",\"differ\":true," : ",\"differ\":false,");
  Key(m, "effective_draws");
  // One effective draw count per chain, in the folders' order.
  Array(m, s.numchains, [&](int32_t c) { Number(m, a.effective[c]); });
  Put(m, "}");
}

// "warnings":[...]: the notes at the top of the page, the same texts.
void WarningsField(Markup* m, const PageNotes* notes) {
  Key(m, "warnings");
  // A null notes pointer gives n = 0, so Array never calls the lambda and notes is not read.
  Array(m, notes != nullptr ? notes->count : 0, [&](int32_t i) { JsonString(m, notes->text[i]); });
}

// "bars" and "order_by": the options the numbers were computed with; and
// "log_slot" where --log gave one.
void OptionFields(Markup* m, const StatsOptions& options) {
  IntField(m, "bars", options.numbars);
  Put(m, ",");
  Key(m, "order_by");
  // An order_by of 0 or less is written as null.
  if (options.orderby > 0) PutInt(m, options.orderby);
  else Put(m, "null");
  // log_slot is written only when --log gave a slot, so other reports keep their bytes.
  if (options.logslot == 0) return;
  Put(m, ",");
  IntField(m, "log_slot", options.logslot);
}

}  // namespace

int ChainsJsonWrite(FILE* stream, const ChainsPage& page) {
  // The Markup, with its kMarkupBuffer-byte buffer, lives in this frame; err and used start at 0.
  // Every Put below only gathers bytes until the buffer fills.
  Markup markup{stream, 0, 0, {}};
  Markup* m = &markup;
  const ChainsStats& s = *page.stats;
  Put(m, "{");
  // kJsonMark ends with its own comma and must stay the first member after "{", because the
  // report's own files are recognised by it.
  Put(m, kJsonMark);
  Key(m, "version");
  JsonString(m, page.version);
  Put(m, ",\"folders\":");
  Array(m, s.numchains, [&](int32_t c) { JsonString(m, page.folder[c]); });
  Put(m, ",");
  WarningsField(m, page.notes);
  Put(m, ",");
  IntField(m, "kmax", page.kmax);
  Put(m, ",\"sweeps\":");
  Array(m, s.numchains, [&](int32_t c) { PutInt(m, s.length[c]); });
  Put(m, ",");
  // The comparison uses the first s.shortest sweeps of each chain.
  IntField(m, "compared_sweeps", s.shortest);
  Put(m, ",");
  OptionFields(m, s.options);
  // MixtureOptionFields brings its own leading commas and writes nothing when the options are
  // unset.
  MixtureOptionFields(m, s.options);
  Put(m, ",\"burn_in\":");
  Array(m, s.numchains, [&](int32_t c) { PutInt(m, s.burnin[c]); });
  Put(m, ",");
  IntField(m, "thin", s.thin);
  // Line breaks go only before the large parts, so the file stays mostly one line per count.
  Put(m, ",\n\"verdict\":{");
  Put(m, s.agree ? "\"agree\":true," : "\"agree\":false,");
  IntField(m, "rhats", s.rhats);
  Put(m, ",");
  NumberField(m, "rhat_below", kRhatAgree);
  Put(m, ",");
  NumberField(m, "ess_above", kEssEnough);
  Put(m, ",");
  WriteWorst(m, "largest_rhat", s.worstrhat);
  Put(m, ",");
  WriteWorst(m, "smallest_ess_bulk", s.leastess);
  Put(m, ",");
  WriteKAgreement(m, s);
  Put(m, "},\n\"k\":[\n");
  for (int32_t k = 1; k <= s.numcounts; ++k) {
    if (k > 1) Put(m, ",\n");
    WriteChainCount(m, page, k);
  }
  Put(m, "],\n\"k_series\":[");
  for (int32_t c = 0; c < s.numchains; ++c) {
    const Ess& e = s.series[c].ess;
    Put(m, c > 0 ? ",{" : "{");
    IntField(m, "sweeps", s.length[c]);
    Put(m, ",");
    // ess and tau become NaN, and so null, unless the ESS state is Ok.
    NumberField(m, "ess", e.state == EssState::Ok ? e.ess : NAN);
    Put(m, ",");
    NumberField(m, "tau", e.state == EssState::Ok ? e.tau : NAN);
    Put(m, "}");
  }
  Put(m, "]");
  // No comma precedes this call because ChainsPredictiveField writes its own, or nothing when
  // there is no predictive.
  ChainsPredictiveField(m, s.predictive, s.numchains);
  Put(m, "}\n");
  // MarkupEnd must be the last call: it writes the gathered bytes and returns the first write
  // error.
  return MarkupEnd(&markup);
}

int JsonWrite(FILE* stream, const Page& page) {
  Markup markup{stream, 0, 0, {}};
  Markup* m = &markup;
  Put(m, "{");
  Put(m, kJsonMark);
  Key(m, "version");
  JsonString(m, page.version);
  Put(m, ",");
  Key(m, "folder");
  JsonString(m, page.folder);
  Put(m, ",");
  Key(m, "kmax");
  // Without a kmax the page writes null here.
  if (page.haskmax) PutInt(m, page.kmax);
  else Put(m, "null");
  Put(m, ",");
  WarningsField(m, page.notes);
  Put(m, ",");
  // The tail written here repeats the main top-level keys of a full report as null, with an empty
  // "k" array, and closes the object, so a reader finds the same keys either way.
  if (page.stats == nullptr) {  // no sample file's numbers
    Put(m, "\"sweeps\":null,\"bars\":null,\"order_by\":null,\"burn_in\":null,\"thin\":null,\"k\":[],\"k_series\":null}\n");
    return MarkupEnd(&markup);
  }
  const SweepStats& stats = *page.stats;
  IntField(m, "sweeps", stats.series.length);
  Put(m, ",");
  OptionFields(m, stats.options);
  MixtureOptionFields(m, stats.options);
  Put(m, ",");
  IntField(m, "burn_in", stats.burnin);
  Put(m, ",");
  IntField(m, "thin", stats.thin);
  Put(m, ",\n\"k\":[\n");
  // ChartCounts(page) gives how many counts are written, numbered from 1.
  for (int32_t k = 1; k <= ChartCounts(page); ++k) {
    if (k > 1) Put(m, ",\n");
    WriteCount(m, page, k);
  }
  Put(m, "],\n\"k_series\":{");
  IntField(m, "sweeps", stats.series.length);
  Put(m, ",");
  const Ess& e = stats.series.ess;
  NumberField(m, "ess", e.state == EssState::Ok ? e.ess : NAN);
  Put(m, ",");
  NumberField(m, "tau", e.state == EssState::Ok ? e.tau : NAN);
  Put(m, ",\"halves\":{");
  // The lengths of the two halves behind each count's "halves" shares.
  IntField(m, "first", stats.series.halflength[0]);
  Put(m, ",");
  IntField(m, "second", stats.series.halflength[1]);
  Put(m, "}}");
  // PredictiveField adds its own leading comma, or nothing.
  PredictiveField(m, stats.predictive);
  Put(m, "}\n");
  return MarkupEnd(&markup);
}
