// One component count's turn, as a run whose kmax is that count reaches it:
// the read, then the turns 1..numcomps in order (each prints its sweep-count
// line). For tests and fuzz targets that look at one count at a time.
#pragma once

#include <cstdint>

#include "input/samplefile.h"

inline bool SamplePass(const char* path, int32_t numcomps, ShortRecord* shortrecord,
                       Failure* failure) {
  if (!SampleRead(path, numcomps, shortrecord, failure)) return false;
  for (int32_t k = 1; k <= numcomps; ++k)
    if (!SampleSelect(k, failure)) return false;
  return true;
}
