// Plot file against sample file: proportions of heights and counts.
#include "figures/plotmatch.h"

#include <cmath>

bool RecordMatches(const PlotPoint* points, int32_t bins, const int32_t* counts) {
  int32_t top = 1;
  for (int32_t b = 1; b <= bins; ++b)
    if (points[2 * b - 1].y > points[2 * top - 1].y) top = b;
  const double htop = points[2 * top - 1].y, ctop = counts[top];
  for (int32_t b = 1; b <= bins; ++b) {
    const double h = points[2 * b - 1].y, c = counts[b];
    if ((h > 0) != (c > 0)) return false;
    // c / ctop == h / htop, cross-multiplied: no division by a zero top.
    if (std::fabs(c * htop - h * ctop) > kPlotMatchTolerance * h * ctop) return false;
  }
  return true;
}

bool CountMatches(const PlotData& plot, const SweepStats& stats, int32_t k) {
  const int32_t bins = PlotBins(plot);
  if (k > stats.numcounts || stats.numbins != bins || stats.count[k].numsweeps == 0) return false;
  for (int32_t j = 1; j <= 3 * k; ++j)
    if (!RecordMatches(plot.points[plot.firstrecord[k] + j - 1], bins, stats.count[k].param[j].plotbins))
      return false;
  return true;
}
