// libFuzzer target: the promotion logo's check (AdsSystem::CheckLogo, before anything decodes
// it). Any bytes as ad_logo.png: refused, or a PNG within the body and size caps that then
// decodes within them; never a crash, never an allocation beyond the caps.
#include <cstdint>
#include <string>

#include "ads/AdsSystem.h"
#include "fuzz/FuzzSupport.h"
#include "platform/net/ImageDecoder.h"
#include "platform/net/RgbaImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string error;
  if (!AdsSystem::CheckLogo(data, size, &error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(size <= AdsSystem::kMaxLogoBytes);
  vt::RgbaImage picture;
  if (!vt::ImageDecoder::DecodePng(data, size, AdsSystem::kMaxLogoBytes, AdsSystem::kMaxLogoSide,
                                   picture, &error))
    return 0;
  FUZZ_CHECK(picture.width > 0 && picture.height > 0);
  FUZZ_CHECK(picture.width <= AdsSystem::kMaxLogoSide && picture.height <= AdsSystem::kMaxLogoSide);
  FUZZ_CHECK(picture.pixels.size() == static_cast<std::size_t>(picture.width) * picture.height * 4);
  return 0;
}
