// libFuzzer target: the level-file reader: any bytes as a level file, every entry loaded as
// text and as audio under small caps. It must never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/bundle/LevelBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  vt::LevelBundleLimits limits;
  limits.maxAudioBytes = 1 << 20;
  limits.maxTextBytes = 1 << 20;
  limits.decode.maxSamples = 1 << 22;
  std::string error;
  auto bundle =
      vt::LevelBundle::OpenMemory(std::vector<uint8_t>(data, data + size), "fuzz", &error, limits);
  if (!bundle) return 0;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    bundle->LoadText(name, &error);
    bundle->LoadAudioClip(name, &error);
  }
  bundle->LoadText("level_1", &error);
  bundle->Close();
  return 0;
}
