// The summary tables' rows; see figures/columns.h.
#include "figures/columns.h"

#include <limits>

#include "stats/diagnostics.h"

SummaryValues ValuesOf(const ParamStats& p) {
  const Summary& s = p.summary;
  // The braces fill SummaryValues in its field order, so NaN lands in rhat, which the single page
  // lacks; a field added to the struct must be inserted here at its place.
  return {s.mean, s.sd, p.median, p.q025, p.q975, s.min, s.max, std::numeric_limits<double>::quiet_NaN(),
          p.essbulk, p.esstail, p.mcsemean};
}

SummaryValues ValuesOf(const ChainParam& p) {
  const Summary& s = p.pooled;
  return {s.mean, s.sd, p.median, p.q025, p.q975, s.min, s.max, p.rhat, p.essbulk, p.esstail, p.mcsemean};
}

bool ColumnMarks(const Column& c, double value) {
  if (c.marked == Marked::LowEss) return LowEss(value);
  // Marked::None columns always give false; a NaN R-hat fails the comparison and stays unmarked.
  return c.marked == Marked::HighRhat && value >= kRhatAgree;
}
