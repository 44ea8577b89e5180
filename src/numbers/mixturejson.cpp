// The mixture's parts of ParHistos.json; see numbers/mixturejson.h.
#include "numbers/mixturejson.h"

#include "numbers/pagetext.h"

const char kRelabelMethod[] =
    "whole components: each sweep's permutation of least total squared distance to a reference (Hungarian "
    "method), each slot divided by its spread about it, the reference and spreads re-estimated from the "
    "relabelled sweeps until they stay";

namespace {

// The same rule as json::Number: null where TextData gives no text.
void Number(Markup* m, double value) {
  char text[kNumberTextCap];
  Put(m, TextData(value, text) > 0 ? text : "null");
}

// "[v0,v1,...]" of the grid's values.
void Values(Markup* m, const double* v) {
  Put(m, "[");
  // Each grid array has kGridPoints values, one per point of x.
  for (int32_t g = 0; g < kGridPoints; ++g) {
    if (g > 0) Put(m, ",");
    Number(m, v[g]);
  }
  Put(m, "]");
}

// "sweeps":n,"band_sweeps":m,"density":[...],"lo":[...],"hi":[...]
void BandFields(Markup* m, const DensityBand& d) {
  Put(m, "\"sweeps\":");
  PutInt(m, d.sweeps);
  Put(m, ",\"band_sweeps\":");
  PutInt(m, d.bandsweeps);
  Put(m, ",\"density\":");
  Values(m, d.density);
  Put(m, ",\"lo\":");
  Values(m, d.lo);
  Put(m, ",\"hi\":");
  Values(m, d.hi);
}

}  // namespace

void MixtureOptionFields(Markup* m, const StatsOptions& options) {
  // "relabel":true is written whether or not mixture roles are given. A weight of 0 means no
  // roles, so the mixture object is left out.
  if (options.relabel) Put(m, ",\"relabel\":true");
  const MixtureRoles& r = options.mixture;
  if (r.weight == 0) return;
  Put(m, ",\"mixture\":{\"weight\":");
  PutInt(m, r.weight);
  Put(m, ",\"mean\":");
  PutInt(m, r.mean);
  // r.sd picks the key, "sd" or "variance", under which r.spread is written.
  Put(m, r.sd ? ",\"sd\":" : ",\"variance\":");
  PutInt(m, r.spread);
  Put(m, "}");
}

void RelabelField(Markup* m, const ComponentRelabel& r, int32_t n) {
  Put(m, ",\"relabel\":{\"method\":\"");
  Put(m, kRelabelMethod);  // plain ASCII, nothing to escape
  Put(m, "\",\"rounds\":");
  PutInt(m, r.rounds);
  Put(m, r.settled ? ",\"settled\":true,\"permuted\":" : ",\"settled\":false,\"permuted\":");
  PutInt(m, r.permuted);
  Put(m, ",\"permuted_share\":");
  // For example, 250 permuted sweeps with n = 1000 give 0.25.
  Number(m, static_cast<double>(r.permuted) / n);
  Put(m, "}");
}

void PredictiveField(Markup* m, const Predictive& p) {
  // Without a predictive nothing is written, not even the comma.
  if (!p.made) return;
  Put(m, ",\n\"predictive\":{\"x\":");
  Values(m, p.x);
  Put(m, ",");
  BandFields(m, p.all);
  Put(m, ",\"by_k\":[");
  const char* sep = "";
  // by_k lists only the counts with sweeps, from 1 to kMaxComps. sep gives commas only between the
  // entries written, and each entry starts on a new line.
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    if (p.byk[k].sweeps == 0) continue;
    Put(m, sep);
    Put(m, "\n{\"k\":");
    PutInt(m, k);
    Put(m, ",");
    BandFields(m, p.byk[k]);
    Put(m, "}");
    sep = ",";
  }
  Put(m, "]}");
}

void ChainsPredictiveField(Markup* m, const ChainsPredictive& p, int32_t chains) {
  if (!p.made) return;
  Put(m, ",\n\"predictive\":{\"x\":");
  Values(m, p.x);
  Put(m, ",");
  BandFields(m, p.pooled);
  Put(m, ",\"chains\":[");
  for (int32_t c = 0; c < chains; ++c) {
    // One entry per chain, each on its own line; chains have a density but no band.
    Put(m, c > 0 ? ",\n{\"sweeps\":" : "\n{\"sweeps\":");
    PutInt(m, p.sweeps[c]);
    Put(m, ",\"density\":");
    Values(m, p.density[c]);
    Put(m, "}");
  }
  Put(m, "]}");
}
