// The posterior of k beside its prior, and the Bayes factors read on Kass
// and Raftery's scale (models/kevidence.h): one chart and one table, the
// single page's and the comparison's pooled chains' alike, and the words
// of the scale and its reference, said here only.
#pragma once

#include <cstdint>

#include "models/kevidence.h"
#include "numbers/markup.h"

// What the Bayes factor `bf` of k against the best-supported count says
// for that count over k, on Kass and Raftery's scale of 1 / bf: "bare
// mention" (1 to 3), "positive" (3 to 20), "strong" (20 to 150), "very
// strong" (above); "best" for 1, "not visited" for 0, "no prior" for NaN.
const char* KassRafteryWords(double bf);

// Writes a Bayes factor and its MCSE: "0.21 ± 0.012" (three significant
// digits, the error two; an en dash where there is none).
void PutBayesFactor(Markup* m, double bf, double mcse);

// The paragraph that says how the Bayes factors are made and read, with
// the reference.
void WriteBayesMethod(Markup* m);

// The chart of each count's posterior share beside its prior, then the
// table of prior, share, Bayes factor with its MCSE and its reading.
void WriteKEvidence(Markup* m, const KEvidence& e);
