// libFuzzer target: the chart reader. Any bytes as a level's chart text. Both readers must
// survive them, and where the quick scanner accepts a text the JSON reader must read the same
// entries (the game relies on the two agreeing).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "run/SpawnNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The catalog's scale factors run from 1 to 8; which one comes from the input's length.
  for (float sizeball : {static_cast<float>(1 + size % 8)}) {
    std::vector<InfoDataNode> scanned, parsed, read;
    std::string error;
    bool scanOk = SpawnNode::ScanChart(text, sizeball, scanned);
    bool jsonOk = SpawnNode::ReadChartJson(text, sizeball, parsed, error);
    bool readOk = SpawnNode::ReadChart(text, sizeball, read, error);
    FUZZ_CHECK(readOk == (scanOk || jsonOk));
    if (!scanOk) continue;
    FUZZ_CHECK(jsonOk);
    FUZZ_CHECK(scanned.size() == parsed.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) {
      FUZZ_CHECK(scanned[i].type == parsed[i].type);
      FUZZ_CHECK(scanned[i].isTubeLight == parsed[i].isTubeLight);
      FUZZ_CHECK(scanned[i].zpos == parsed[i].zpos ||
                 (std::isnan(scanned[i].zpos) && std::isnan(parsed[i].zpos)));
    }
  }
  return 0;
}
