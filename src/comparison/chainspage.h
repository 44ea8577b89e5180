// The comparison's drawing (src/comparison), the report's room above the
// drawing, whose pieces it uses: this page, a count's section
// (comparison/chainscount.h) and the chains' names (comparison/chainpieces.h).
//
// The comparison page of several runs of one model (chains): one HTML5
// file that is also well-formed XML, drawn with the single page's style
// and pieces (drawing/frame.h, drawing/summarycells.h, drawing/barlines.h).
// It shows the verdict first (whether every R-hat is below 1.01 and every
// bulk ESS above 400, naming the worst quantity), the facts and a note on
// each chain's cut-off sample file, the shares of k of each chain and
// pooled with their Monte Carlo errors in one chart and a table with each k's
// R-hat, the traces of k of the chains one above the other on one sweep
// axis, and for each count k the pooled summary of every parameter with
// its R-hat and bulk and tail ESS across the chains, what looks like
// chains settled on different labellings, and one panel per parameter with
// each chain's histogram over the pooled bars, one colour per chain.
//
// Size: about 6 KB per parameter's panel with four chains, and a summary
// row of about 700 bytes: some 2 MB for four chains of the benchmark run.
// Writing: as PageWrite, to a stream the caller owns; it prints nothing.
// Its numbers as JSON are numbers/json.h's ChainsJsonWrite.
#pragma once

#include <cstdio>

#include "figures/page.h"
#include "numbers/markup.h"

// Writes the comparison page to `stream`. Returns the first write error's
// number (0: none).
int ChainsPageWrite(FILE* stream, const ChainsPage& page);

// A section that a room above the comparison writes into its page after
// the traces of k (the mixture's, src/mixture), or nullptr for none.
using ChainsPageSection = void (*)(Markup* m, const ChainsPage& page);

// ChainsPageWrite with the section `extra` after the traces of k.
int ChainsPageWriteWith(FILE* stream, const ChainsPage& page, ChainsPageSection extra);
