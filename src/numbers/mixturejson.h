// The mixture's numbers in ParHistos.json, each part written only with its
// option, so that a report without them keeps its bytes:
//   ,"relabel":true,"mixture":{"weight":S,"mean":S,"variance"|"sd":S}
//     beside "order_by" (the options);
//   ,"relabel":{"method","rounds","settled","permuted","permuted_share"}
//     in each k with sweeps;
//   ,"predictive":{"x","density","lo","hi","sweeps","band_sweeps",
//     "by_k":[{"k","sweeps","band_sweeps","density","lo","hi"}]}
//     at the end, after "k_series".
// Doubles as the rest of the JSON writes them ("%.17g", null where not
// finite). Nothing here fails: the Markup keeps the first write error.
#pragma once

#include "figures/sweepstats.h"
#include "numbers/markup.h"

// The method's one-line name, as the page and the JSON say it.
extern const char kRelabelMethod[];

// The options' fields, each with its leading comma; none without them.
void MixtureOptionFields(Markup* m, const StatsOptions& options);

// A count's "relabel" field with its leading comma, for n sweeps.
void RelabelField(Markup* m, const ComponentRelabel& r, int32_t n);

// The "predictive" field with its leading comma; none when not made.
void PredictiveField(Markup* m, const Predictive& p);

// The comparison's "predictive" field with its leading comma, none when not
// made: {"x","sweeps","band_sweeps","density","lo","hi" (pooled),
// "chains":[{"sweeps","density"}]} in the folders' order.
void ChainsPredictiveField(Markup* m, const ChainsPredictive& p, int32_t chains);
