// libFuzzer target: the promotion's text (ad_content.txt from the promotion server). Any bytes:
// either refused, or a caption within its limit that is whole UTF-8 when the text was, and a
// store id that passes its own check.
#include <cstdint>
#include <string>

#include "ads/AdsSystem.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool IsUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string caption, packageId;
  if (!AdsSystem::ReadPromotionText(text, caption, packageId)) return 0;
  FUZZ_CHECK(caption.size() <= AdsSystem::kMaxCaptionBytes);
  FUZZ_CHECK(AdsSystem::IsValidPackageId(packageId));
  FUZZ_CHECK(text.compare(0, caption.size(), caption) == 0);
  if (IsUtf8(text)) FUZZ_CHECK(IsUtf8(caption));
  return 0;
}
