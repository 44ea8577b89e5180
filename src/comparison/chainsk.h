// What the comparison page says about k beyond each chain's shares: the
// chi-square of the chains' distributions of k (models/kevidence.h), in
// the verdict and with its method in the shares' section; with a prior on
// k, the Bayes factors of the chains pooled and of each chain; and in each
// count's section, every parameter's rank histograms chain by chain.
#pragma once

#include <cstdint>

#include "figures/page.h"
#include "numbers/markup.h"

// The verdict's sentence on the chains' distributions of k: the
// chi-square, its degrees of freedom and p-value, and whether they agree.
void WriteKAgreementSentence(Markup* m, const ChainsStats& s);

// The shares' section's part on k: how the chi-square is made, with each
// chain's effective draws; with a prior on k, the pooled chart and table
// of Bayes factors and a table of each chain's.
void WriteChainsK(Markup* m, const ChainsPage& page);

// The rank plots of count k's parameters, one figure per parameter with
// a histogram per chain, where the parameters have an R-hat.
void WriteRankPlots(Markup* m, const ChainsPage& page, const ChainCount& cc, int32_t k);
