// AdTypes: the small values that travel between the game's ad manager and an ad SDK: the five ad
// formats, banner size and position, errors, requests, the request configuration, rewards and
// paid-event values. Needs: nothing but the standard library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;

// "banner", "interstitial", "rewarded", "rewardedinterstitial", "appopen".
const char* AdFormatName(AdFormat format);
// Parses one of the names above; false when it is none of them.
bool ParseAdFormat(const std::string& name, AdFormat& out);

// Full-width "smart" banner: as wide as the screen, its height chosen by the network.
enum class AdSize { SmartBanner };
enum class AdPosition { Bottom, Top };
enum class ScreenOrientation { Portrait, Landscape };

// What went wrong with a load or a show. `Message()` is the text meant for the log.
struct AdError {
  int code = 0;
  std::string message;
  std::string domain = "sim.ads";

  const std::string& Message() const { return message; }
  // "Code: 3, Message: No fill., Domain: sim.ads" (the form a log line prints).
  std::string ToString() const;
};

// Error codes the network reports.
inline constexpr int kAdErrorInternal = 0;
inline constexpr int kAdErrorNetwork = 2;
inline constexpr int kAdErrorNoFill = 3;
inline constexpr int kAdErrorNotReady = 4;
inline constexpr int kAdErrorAlreadyShowing = 5;
inline constexpr int kAdErrorShowFailed = 6;

// One ad request; every load takes a fresh one.
struct AdRequest {
  std::vector<std::string> keywords;  // targeting keywords
};

enum class ChildDirectedTreatment { Unspecified, True, False };

// Settings that apply to every later request.
struct RequestConfiguration {
  ChildDirectedTreatment childDirected = ChildDirectedTreatment::Unspecified;
  std::vector<std::string> testDeviceIds;  // devices that are served test ads
};

struct AdReward {
  std::string type = "coins";
  double amount = 1.0;
};

// The estimated earnings of one impression.
struct AdValue {
  std::int64_t valueMicros = 0;  // millionths of the currency unit
  std::string currencyCode = "USD";
};

}  // namespace vt
