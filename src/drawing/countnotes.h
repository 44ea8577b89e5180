// The notes above a count's panels on the single page: the components'
// legend of the overlays, what the panels' scales and traces show, and
// what looks like label switching.
#pragma once

#include <cstdint>

#include "drawing/panelview.h"
#include "figures/page.h"
#include "numbers/markup.h"

// The legend of the overlay panels: each component's colour.
void WriteLegend(Markup* m, const Page& page, int32_t k);

// What the panels show, in one paragraph above them.
void WriteScaleNote(Markup* m, const Page& page, const CountView& cv);

// What looks like label switching in count k, one line per pair.
void WriteSwitched(Markup* m, const Page& page, const CountStats& c);
