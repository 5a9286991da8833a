/*
 * Converts ad formats to their lower-case names and back through one table, and formats an error
 * for the log.
 */
#include "platform/adsdk/AdTypes.h"

namespace vt {

namespace {
// Indexed by AdFormat, so the order must follow the enum: AppOpen is 4, hence "appopen" last.
constexpr const char* kNames[kAdFormatCount] = {"banner", "interstitial", "rewarded",
                                                "rewardedinterstitial", "appopen"};
}

const char* AdFormatName(AdFormat format) {
  int i = static_cast<int>(format);
  return (i >= 0 && i < kAdFormatCount) ? kNames[i] : "unknown";
}

bool ParseAdFormat(const std::string& name, AdFormat& out) {
  for (int i = 0; i < kAdFormatCount; ++i) {
    if (name == kNames[i]) {
      out = static_cast<AdFormat>(i);
      return true;
    }
  }
  return false;
}

std::string AdError::ToString() const {
  return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

}  // namespace vt
