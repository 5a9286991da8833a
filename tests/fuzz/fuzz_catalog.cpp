// libFuzzer target: the song catalog reader (platform/format's Catalog) and the game's use of it
// (DataManager::ParseCatalog). Any bytes as catalog.json: a list or a refusal with a reason, never
// a crash; a refusal leaves the game's list as it was; a catalog read back from what the writer
// makes of it keeps its songs.
#include <cstdint>
#include <string>
#include <vector>

#include "content/DataManager.h"
#include "fuzz/FuzzSupport.h"
#include "platform/format/Catalog.h"

using vt::format::Catalog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<InfoDataLevel> levels(1);
  std::string error;
  if (!DataManager::ParseCatalog(text, levels, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(levels.size() == 1);
  }
  Catalog catalog;
  if (!catalog.Parse(text, error)) return 0;
  Catalog again;
  FUZZ_CHECK(again.Parse(catalog.ToJson(), error));
  FUZZ_CHECK(again.entries.size() == catalog.entries.size());
  for (std::size_t i = 0; i < catalog.entries.size(); ++i) {
    FUZZ_CHECK(again.entries[i].id == catalog.entries[i].id);
    FUZZ_CHECK(again.entries[i].status == catalog.entries[i].status);
  }
  return 0;
}
