// How the comparison page names and keys its chains, in its heading and
// in every count's section.
#pragma once

#include <cstdint>

#include "figures/page.h"
#include "numbers/markup.h"

// Writes "chain 2 (runs/b)": chain c (from 0) and its folder, escaped.
void PutChain(Markup* m, const ChainsPage& page, int32_t c);

// Writes the legend of the chains' colours: a swatch and the folder of
// each, and the pooled one's where `pooled`.
void WriteChainLegend(Markup* m, const ChainsPage& page, bool pooled);
