// How the mixture is drawn on the single page (--mixture): a room of its
// own above the drawing, on its pieces (drawing/axes.h, drawing/frame.h),
// so that the drawing's folder stays under 3,000 lines; above the
// comparison too, whose chains' colours and legend it uses. The section shows
// the posterior predictive density of the whole run with its 95% band,
// then one small drawing per k with sweeps, each with its own band, all on
// the grid's x range and one density scale, and says how they were made.
// Size: about 8 KB per drawing (two paths of 256 points).
#pragma once

#include "figures/page.h"
#include "numbers/markup.h"

// Writes the section when the page has a predictive density; nothing else.
void WritePredictiveSection(Markup* m, const Page& page);

// The comparison's section: the pooled density with its band and each
// chain's density over it, in the chains' colours; nothing without one.
void WriteChainsPredictiveSection(Markup* m, const ChainsPage& page);
