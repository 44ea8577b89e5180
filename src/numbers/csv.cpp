// The summary's values as CSV, embedded in the page as a data: address;
// see numbers/csv.h.
#include "numbers/csv.h"

#include <cstring>

#include "figures/columns.h"
#include "numbers/pagetext.h"

namespace {

// A number of the CSV: as the JSON's (TextData), empty where there is none.
void PutCsvNumber(Markup* m, double value) {
  char text[kNumberTextCap];
  TextData(value, text);
  Put(m, text);
}

// Text in a data: address: every byte but letters, digits and "-._~,+"
// percent-encoded.
void PutAddressText(Markup* m, const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* c = text; *c != '\0'; ++c) {
    const unsigned char b = static_cast<unsigned char>(*c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       std::strchr("-._~,+", b) != nullptr;
    const char encoded[4] = {'%', kHex[b >> 4], kHex[b & 15], '\0'};
    if (plain) {
      const char one[2] = {*c, '\0'};
      Put(m, one);
    } else {
      Put(m, encoded);
    }
  }
}

}  // namespace

// The link to count k's summary as CSV: a data: address that holds the
// table's values in full, one row per parameter, the slot's name quoted.
void WriteCsvLink(Markup* m, const Page& page, const CountStats& c, int32_t k) {
  Put(m, "<a class=\"csv\" download=\"ParHistos-k");
  PutInt(m, k);
  Put(m, ".csv\" href=\"data:text/csv;charset=utf-8,");
  PutAddressText(m, "component,slot,name,sweeps");
  for (const Column& column : kColumns) {
    if (column.where != Where::Every) continue;
    PutAddressText(m, ",");
    PutAddressText(m, column.key);
  }
  PutAddressText(m, "\n");
  for (int32_t j = 1; j <= 3 * k; ++j) {
    const ParamStats& p = c.param[j];
    PutInt(m, (j - 1) / 3 + 1);
    Put(m, ",");
    PutInt(m, SlotOf(j));
    Put(m, ",%22");
    char quoted[2 * 64 + 1];  // a slot's name, its quotes doubled
    size_t n = 0;
    for (const char* at = page.slotnames[SlotOf(j) - 1]; *at != '\0' && n + 2 < sizeof quoted; ++at) {
      if (*at == '"') quoted[n++] = '"';
      quoted[n++] = *at;
    }
    quoted[n] = '\0';
    PutAddressText(m, quoted);
    Put(m, "%22,");
    PutInt(m, p.summary.n);
    const SummaryValues values = ValuesOf(p);
    for (const Column& column : kColumns) {
      if (column.where != Where::Every) continue;
      Put(m, ",");
      PutCsvNumber(m, values.*column.value);
    }
    Put(m, "%0A");
  }
  Put(m, "\">the table&#8217;s values as CSV</a>");
}
