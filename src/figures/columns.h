// The columns of the summary tables: each parameter's numbers after its
// sweeps, one row of kColumns each. The single page's and the comparison's
// tables (their headings and cells), the CSV of a count and both JSONs all
// read this one table, so a column more is one row here and its
// computation in figures/sweepstats.h or figures/chains.h.
//
// Order: a column's place is its place in every writer. The single page,
// its CSV and its JSON show the columns for every summary (Where::Every);
// the comparison's page shows all in order, its JSON the comparison's own
// (Where::Comparison) after the summary's "constant".
#pragma once

#include <cstdint>

#include "figures/chains.h"
#include "figures/sweepstats.h"

// How a summary cell shows its number: seven significant digits, a whole
// number (an ESS), two significant digits (an MCSE) or three decimals (an
// R-hat; "&#8734;" for an infinite one).
enum class Shown { Seven, Whole, Two, Three };

// Which values a cell marks with an asterisk and a tint: none, a low bulk
// ESS (LowEss), an R-hat at or above kRhatAgree.
enum class Marked { None, LowEss, HighRhat };

// Which tables have a column: every summary, or the comparison's alone.
enum class Where { Every, Comparison };

// The numbers of one parameter's summary row, whatever its table; NaN
// where there is none (a constant's ESS, the single page's R-hat).
struct SummaryValues {
  double mean, sd, median, q025, q975, min, max, rhat, essbulk, esstail, mcsemean;
};

struct Column {
  const char* key;      // the cell's data-s, the JSON's and the CSV's name
  const char* heading;  // the page's column heading
  const char* title;    // the heading's tooltip; nullptr: none
  Shown shown;
  Marked marked;
  Where where;
  double SummaryValues::*value;
};

inline constexpr Column kColumns[] = {
    {"mean", "mean", nullptr, Shown::Seven, Marked::None, Where::Every, &SummaryValues::mean},
    {"sd", "sd", nullptr, Shown::Seven, Marked::None, Where::Every, &SummaryValues::sd},
    {"median", "median", nullptr, Shown::Seven, Marked::None, Where::Every, &SummaryValues::median},
    {"q2.5", "2.5%", nullptr, Shown::Seven, Marked::None, Where::Every, &SummaryValues::q025},
    {"q97.5", "97.5%", nullptr, Shown::Seven, Marked::None, Where::Every, &SummaryValues::q975},
    {"min", "min", nullptr, Shown::Seven, Marked::None, Where::Every, &SummaryValues::min},
    {"max", "max", nullptr, Shown::Seven, Marked::None, Where::Every, &SummaryValues::max},
    {"rhat", "R-hat", nullptr, Shown::Three, Marked::HighRhat, Where::Comparison, &SummaryValues::rhat},
    {"ess_bulk", "bulk ESS", nullptr, Shown::Whole, Marked::LowEss, Where::Every, &SummaryValues::essbulk},
    {"ess_tail", "tail ESS", nullptr, Shown::Whole, Marked::None, Where::Every, &SummaryValues::esstail},
    {"mcse_mean", "MCSE", "Monte Carlo standard error of the mean", Shown::Two, Marked::None, Where::Every,
     &SummaryValues::mcsemean},
};

// The row of parameter `p` on the single page (no R-hat).
SummaryValues ValuesOf(const ParamStats& p);

// The row of parameter `p` compared across chains, of its pooled values.
SummaryValues ValuesOf(const ChainParam& p);

// Whether column `c` marks `value` (Marked).
bool ColumnMarks(const Column& c, double value);
