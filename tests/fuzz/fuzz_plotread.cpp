// Fuzz target for the report's plot file reader: the input is written to a
// file and read with PlotRead. A file it accepts must be exactly the file the
// programs would write for what it read (line ends aside): kmax, then every
// record's header, point count and points, each written again with the
// programs' own field formatters, must give the input back once CR LF is
// made LF. A file it refuses must give a sane failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "figures/plotread.h"
#include "fuzz_support.h"
#include "histogram/plotformat.h"

namespace {

PlotData plot;  // 3.7 MB: static, as in the program

// The plot file that holds what `plot` holds, with LF line ends.
std::string Written() {
  char field[32];
  std::string text;
  FormatInt(plot.kmax, 0, field);
  text += std::string(field) + "\n";
  for (int32_t k = 1; k <= kMaxComps; ++k) {
    if (plot.firstrecord[k] < 0) continue;
    for (int32_t j = 1; j <= 3 * k; ++j) {
      FormatInt(k, 2, field);
      text += field;
      FormatInt(j, 2, field);
      text += std::string(" ") + field + "\n";
      FormatInt(plot.numpoints, 0, field);
      text += std::string(field) + "\n";
      for (int32_t p = 0; p < plot.numpoints; ++p) {
        const PlotPoint& point = plot.points[plot.firstrecord[k] + j - 1][p];
        FormatE(point.x, field);
        text += std::string(field) + "\t ";
        FormatE(point.y, field);
        text += std::string(field) + "\n";
      }
    }
  }
  return text;
}

// The input with every CR LF made LF.
std::string WithLf(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i)
    if (!(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')) text += static_cast<char>(data[i]);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzPath("ParHistos.d");
  FuzzWrite(path, data, size);
  Failure failure;
  const bool ok = PlotRead(path.c_str(), &plot, &failure);
  if (ok) {
    FUZZ_CHECK(plot.kmax >= 1);
    FUZZ_CHECK(Written() == WithLf(data, size));
  } else {
    FUZZ_CHECK(failure.path != nullptr && path == failure.path);
    FUZZ_CHECK(failure.line >= 1);
    FUZZ_CHECK(failure.message != nullptr && failure.message[0] != '\0');
    FUZZ_CHECK(PrintableToken(failure.token, sizeof failure.token));
  }
  return 0;
}
