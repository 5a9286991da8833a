// The automation driver's `ads ...` command, applied to the simulated ad network:
//   ads fill on|off [FORMAT]   loads fill / find no fill (with the usual latency)
//   ads slow S [FORMAT]        loads fill after S seconds (beyond the load timeout: a timeout)
//   ads offline [FORMAT]       loads fail at once with a network error
//   ads reward                 the rewarded ad on screen is watched to its end
//   ads close                  the full-screen ad on screen is closed
//   ads fail-show              the next show of a full-screen ad fails to present
// FORMAT is banner, interstitial, rewarded, rewardedinterstitial or appopen; without it every
// format changes. New outcomes apply to loads requested afterwards. Needs: SimulatedAdNetwork.
#pragma once

#include <string>
#include <vector>

namespace vt {

class AdNetwork;

// Returns "" when done, otherwise the error text for the script's {"error": ...} line.
std::string HandleAdsCommand(AdNetwork& network, const std::vector<std::string>& args);

}  // namespace vt
