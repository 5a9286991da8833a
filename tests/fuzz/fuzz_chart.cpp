// libFuzzer target: the chart reader (platform/format's Chart). Any bytes as a level's chart
// text. Both of its readers must survive them; where the quick pass accepts a text the JSON reader
// must read the same entries (the game relies on the two agreeing); and a chart read back from
// what the writer makes of it keeps its rows.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/format/Chart.h"

using vt::format::Chart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Chart scanned, parsed, read;
  std::string error;
  bool scanOk = scanned.Scan(text);
  bool jsonOk = parsed.ParseJson(text, error);
  bool readOk = read.Parse(text, error);
  FUZZ_CHECK(readOk == (scanOk || jsonOk));
  if (scanOk) {
    FUZZ_CHECK(jsonOk);
    FUZZ_CHECK(scanned.entries.size() == parsed.entries.size());
    for (std::size_t i = 0; i < scanned.entries.size(); ++i) {
      FUZZ_CHECK(scanned.entries[i].type == parsed.entries[i].type);
      FUZZ_CHECK(scanned.entries[i].typeothermap == parsed.entries[i].typeothermap);
      FUZZ_CHECK(scanned.entries[i].ypos == parsed.entries[i].ypos);
    }
  }
  if (!readOk) return 0;
  // Written and read again: the same rows (positions are written to 1/100 of a unit).
  bool finite = true;
  for (const auto& e : read.entries) finite = finite && std::isfinite(e.ypos);
  if (!finite) return 0;
  Chart again;
  FUZZ_CHECK(again.Parse(read.ToJson(), error));
  FUZZ_CHECK(again.entries.size() == read.entries.size());
  for (std::size_t i = 0; i < read.entries.size(); ++i) {
    FUZZ_CHECK(again.entries[i].type == read.entries[i].type);
    FUZZ_CHECK(again.entries[i].typeothermap == read.entries[i].typeothermap);
  }
  return 0;
}
