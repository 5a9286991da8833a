// libFuzzer target: the song catalog reader. Any bytes as catalog.json: a list or a refusal with
// a reason, never a crash; a refusal leaves the list as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "content/DataManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<InfoDataLevel> levels(1);
  std::string error;
  if (!DataManager::ParseCatalog(text, levels, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(levels.size() == 1);
  }
  return 0;
}
