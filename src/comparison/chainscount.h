// The comparison page's section of one count k (comparison/chainspage.h).
#pragma once

#include <cstdint>

#include "figures/page.h"
#include "numbers/markup.h"

// Writes the section of count k (with sweeps in some chain): its heading,
// the chains compared, the labellings, the pooled summary and the panels.
void WriteChainsCount(Markup* m, const ChainsPage& page, int32_t k);
