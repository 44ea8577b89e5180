// --burn-in and --thin: their values read strictly, the burn-in resolved
// against the run's records, and the console line; see input/samplecut.h.
#include "input/samplecut.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kBurnIn[] = "--burn-in";
constexpr char kThin[] = "--thin";

// Reads the digits text[0..len) into *value, held at kCutNumberMax. False
// unless there is at least one digit and nothing else.
bool ReadDigits(const char* text, size_t len, int64_t* value) {
  // An empty run of digits fails, so a burn-in of "%" alone is refused.
  if (len == 0) return false;
  int64_t v = 0;
  for (size_t i = 0; i < len; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Once v passes kCutNumberMax / 10, every later digit leaves it at kCutNumberMax. For example,
    // 10^17 followed by the digit 9 gives 10^18 + 9, which the final check brings back to
    // kCutNumberMax.
    v = v > kCutNumberMax / 10 ? kCutNumberMax : v * 10 + (text[i] - '0');  // v <= 10^17: v * 10 + 9 fits
  }
  *value = v > kCutNumberMax ? kCutNumberMax : v;
  return true;
}

// The value as a message shows it: at most 40 bytes of it.
void Problem(char* problem, const char* option, const char* value, const char* what) {
  // A value longer than 40 bytes is shown by its first 40, followed by "...".
  std::snprintf(problem, kCutTextCap, "%s %.40s%s: %s", option, value, std::strlen(value) > 40 ? "..." : "", what);
}

}  // namespace

bool IsCutOption(const char* option) { return std::strcmp(option, kBurnIn) == 0 || std::strcmp(option, kThin) == 0; }

bool SampleCutTake(const char* option, const char* value, SampleCut* cut, char* problem) {
  const bool burnin = std::strcmp(option, kBurnIn) == 0;
  if (value == nullptr || value[0] == '\0') {
    std::snprintf(problem, kCutTextCap, "%s needs a value: %s", option,
                  burnin ? "a number of sweeps, as 2000, or a percentage, as 10%" : "a whole number of 1 or more");
    return false;
  }
  // A leading '-' gets its own message, instead of the general one that the digit check would
  // give.
  if (value[0] == '-') {
    Problem(problem, option, value, "cannot be negative");
    return false;
  }
  size_t len = std::strlen(value);
  // len is at least 1 here, since an empty value returned above. Only --burn-in takes '%', so
  // "10%" for --thin fails the digit check.
  const bool percent = burnin && value[len - 1] == '%';
  if (percent) --len;
  int64_t number = 0;
  if (!ReadDigits(value, len, &number)) {
    Problem(problem, option, value,
            burnin ? "takes a number of sweeps, as 2000, or a percentage, as 10%" : "takes a whole number of 1 or more");
    return false;
  }
  // 0% is accepted, so the range is 0..100.
  if (percent && number > 100) {
    Problem(problem, option, value, "a percentage above 100");
    return false;
  }
  // A burn-in of 0 is accepted, but a thin of 0 is not.
  if (!burnin && number == 0) {
    Problem(problem, option, value, "keeps no sweep; 1 keeps every one");
    return false;
  }
  // Each option sets only its own fields, so both options can be given, in either order.
  cut->given = true;
  if (burnin) {
    cut->burnin = number;
    cut->percent = percent;
  } else {
    cut->thin = number;
  }
  return true;
}

bool SampleCutResolve(int64_t records, const char* path, SampleCut* cut, char* problem) {
  cut->records = records;
  // Example: 10% of 2345 records gives 23450 / 100 = 234.
  cut->dropped = cut->percent ? records * cut->burnin / 100 : cut->burnin;  // rounded down; fits: see kCutNumberMax
  // A number of sweeps fails only when it is above 0 and reaches the record count, so 0 on an
  // empty file passes. A percentage fails only at 100, which includes 100% of 0 records.
  const bool none = cut->percent ? cut->burnin == 100 : cut->dropped > 0 && cut->dropped >= records;
  if (!none) return true;
  std::snprintf(problem, kCutTextCap, "%s %lld%s leaves no sweep: %.60s%s has %lld", kBurnIn,
                static_cast<long long>(cut->burnin), cut->percent ? "%" : "", path,
                std::strlen(path) > 60 ? "..." : "", static_cast<long long>(records));
  // This appends " sweep" or " sweeps" within the room left in the buffer.
  std::strncat(problem, records == 1 ? " sweep" : " sweeps", kCutTextCap - std::strlen(problem) - 1);
  return false;
}

void CutOrdinal(int64_t n, char* text) {
  // The tens 11..13 take "th", so 112 gives "112th" while 22 gives "22nd".
  const int64_t tens = n % 100, units = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
  std::snprintf(text, 24, "%lld%s", static_cast<long long>(n), suffix);
}

void SampleCutLine(const SampleCut& cut, char* text) {
  const int n = std::snprintf(text, kCutTextCap, "burn-in: %lld sweep%s dropped", static_cast<long long>(cut.dropped),
                              cut.dropped == 1 ? "" : "s");
  // A thin of 1 keeps every sweep, so the line gets no thin part.
  if (cut.thin > 1) {
    char nth[24];
    CutOrdinal(cut.thin, nth);
    std::snprintf(text + n, kCutTextCap - static_cast<size_t>(n), "; thin: every %s kept", nth);
  }
  std::strncat(text, "\n", kCutTextCap - std::strlen(text) - 1);
}
