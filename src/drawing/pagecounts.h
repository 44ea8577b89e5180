// The single page's section of the sweeps by component count: the counts
// chart and its table.
#pragma once

#include <cstdint>

#include "figures/page.h"
#include "numbers/markup.h"

// The section of the sweeps by component count: the counts chart and table.
void WriteCounts(Markup* m, const Page& page);
