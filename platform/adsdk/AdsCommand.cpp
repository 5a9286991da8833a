/*
 * Turns the words of one `ads` command into calls on the simulated network. Commands that set load
 * outcomes build a Behaviour and hand it to Apply, which picks the formats it covers; the others
 * act on the ad on screen or on the next show.
 */
#include "platform/adsdk/AdsCommand.h"

#include <cmath>
#include <cstdlib>

#include "platform/adsdk/SimulatedAdNetwork.h"

namespace vt {

namespace {

const char* kUsage =
    "ads: fill on|off [FORMAT] | slow S [FORMAT] | offline [FORMAT] | reward | close | fail-show";

// Applies `b` to the format named at args[at], or to every format when there is none.
std::string Apply(SimulatedAdNetwork& net, const std::vector<std::string>& args, std::size_t at,
                  SimulatedAdNetwork::Behaviour b) {
  // `at` is where the optional format would stand. With at = 2, {"fill", "off"} changes every
  // format, {"fill", "off", "banner"} only banners, and a fourth word gets the usage text.
  if (args.size() > at + 1) return kUsage;
  if (args.size() == at + 1) {
    AdFormat f;
    if (!ParseAdFormat(args[at], f))
      return "ads: unknown format " + args[at] +
             " (banner, interstitial, rewarded, rewardedinterstitial, appopen)";
    net.SetBehaviour(f, b);
  } else {
    net.SetBehaviour(b);
  }
  return "";
}

}  // namespace

std::string HandleAdsCommand(AdNetwork& network, const std::vector<std::string>& args) {
  auto* net = dynamic_cast<SimulatedAdNetwork*>(&network);
  if (!net) return "ads: the ad network is not the simulated one";
  if (args.empty()) return kUsage;
  const std::string& cmd = args[0];
  using B = SimulatedAdNetwork::Behaviour;
  using F = SimulatedAdNetwork::Fill;
  if (cmd == "fill") {
    if (args.size() < 2 || (args[1] != "on" && args[1] != "off")) return kUsage;
    // A negative delay means no fixed delay, so the network uses its own latency for that outcome.
    return Apply(*net, args, 2, B{args[1] == "on" ? F::Fill : F::NoFill, -1.0});
  }
  if (cmd == "slow") {
    if (args.size() < 2) return kUsage;
    char* end = nullptr;
    double s = std::strtod(args[1].c_str(), &end);
    // The end check refuses trailing text such as "5s", and isfinite refuses "inf" and "nan",
    // which strtod accepts.
    if (args[1].empty() || !end || *end != '\0' || !std::isfinite(s) || s <= 0 || s > 3600)
      return "ads: slow takes a number of seconds above 0 and at most 3600";
    return Apply(*net, args, 2, B{F::Fill, s});
  }
  if (cmd == "offline") return Apply(*net, args, 1, B{F::Offline, -1.0});
  std::string error;
  if (cmd == "reward") {
    if (args.size() != 1) return kUsage;
    return net->WatchToEnd(&error) ? "" : "ads reward: " + error;
  }
  if (cmd == "close") {
    if (args.size() != 1) return kUsage;
    return net->CloseAd(&error) ? "" : "ads close: " + error;
  }
  if (cmd == "fail-show") {
    if (args.size() != 1) return kUsage;
    net->FailNextShow();
    return "";
  }
  return kUsage;
}

}  // namespace vt
