// SimulatedAdNetwork: an ad network that needs no server, for the desktop build, automation and
// tests. It implements AdNetwork honestly: loads that fill, find no fill, fail for want of a
// network or time out, each after a latency; callbacks delivered from its own thread; one
// full-screen ad at a time shown over the game with a countdown and a close button, and a banner
// strip along the bottom edge (SimulatedAdScreen draws both); rewards only when the countdown of
// a rewarded format has run out.
//
// Clock: the network's time is the game's frame clock. Attach() gives the engine a system (slot
// AdNetwork) that advances it by each frame's unscaled step (headless: exactly 1/60 s); its thread
// delivers callbacks only while Advance() hands it time, and Advance() returns once every callback
// that is due has been delivered. A scripted run therefore sees every load, reward and close in the
// same frame each time, and a test can drive the network with Advance() alone. Randomness
// (latency jitter, which make-believe advertiser is shown) comes from the seed.
//
// Outcomes per format are set by SetBehaviour / ApplyMode ("--ads online|offline|nofill|slow:S")
// and by the automation's `ads` command (HandleAdsCommand); a load's outcome is fixed when it is
// requested. Needs: engine (frame hook, main-loop queue), widgets (through SimulatedAdScreen).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/adsdk/AdNetwork.h"
#include "platform/engine/Engine.h"

namespace vt {

class SimulatedAdScreen;
class Sprite;

class SimulatedAdNetwork : public AdNetwork {
 public:
  enum class Fill {
    Fill,     // loads succeed
    NoFill,   // the network answers, without an ad
    Offline,  // no connection: loads fail quickly with a network error
  };
  struct Behaviour {
    Fill fill = Fill::Fill;
    double delay = -1.0;  // seconds until the load's answer; < 0: the network's usual latency
  };

  // Latencies and countdowns, seconds of network time.
  static constexpr double kInitDelay = 0.1;
  static constexpr double kFillDelay = 0.3;  // plus up to kFillJitter
  static constexpr double kFillJitter = 0.5;
  static constexpr double kNoFillDelay = 0.2;  // plus up to kNoFillJitter
  static constexpr double kNoFillJitter = 0.3;
  static constexpr double kOfflineDelay = 0.05;
  static constexpr double kLoadTimeout = 8.0;          // a slower answer ends as a timeout error
  static constexpr double kInterstitialSeconds = 5.0;  // close button after this
  static constexpr double kRewardedSeconds = 10.0;     // reward earned after this
  static constexpr double kAppOpenSeconds = 3.0;       // close button after this

  // What is on screen, for the view, the automation and tests.
  struct ScreenState {
    bool showing = false;  // a full-screen ad covers the game
    AdFormat format = AdFormat::Interstitial;
    double duration = 0.0;   // seconds of countdown
    double remaining = 0.0;  // seconds left, 0 when the countdown has run out
    bool rewarded = false;   // a rewarded format: the countdown earns the reward
    bool rewardEarned = false;
    bool closable = false;  // the close button is shown (rewarded formats: always; closing
                            // before the end forfeits the reward)
    bool testAd = false;    // this device is on the test-device list
    std::string advertiser;
    std::string headline;
    bool bannerVisible = false;
    std::string bannerHeadline;
  };

  explicit SimulatedAdNetwork(std::uint32_t seed = 1);
  ~SimulatedAdNetwork() override;
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  // Adds the network to the engine's frame (Advance once per frame), makes RunOnMainLoop post
  // to it and shows the ads in it. Detach() undoes that; so does the engine when it goes first
  // (it tells its systems). Without an engine, main-loop actions run at the start of the next
  // Advance.
  void Attach(Engine& engine);
  void Detach();
  // Main thread only. Moves network time on, runs the countdown of the ad on screen and
  // returns when every callback due by then has been delivered on the network's thread.
  void Advance(double seconds);
  double now() const;

  void SetBehaviour(Behaviour b);  // every format
  void SetBehaviour(AdFormat format, Behaviour b);

  // The sliced picture behind the full-screen ad's close button: the app hands in one in its own
  // button style, the way an ad SDK takes the host's theme. Without one the button is a plain
  // dark square. Set before the first ad shows.
  void SetCloseButtonSprite(std::shared_ptr<Sprite> sprite) { closeSprite_ = std::move(sprite); }
  const std::shared_ptr<Sprite>& closeButtonSprite() const { return closeSprite_; }
  Behaviour behaviour(AdFormat format) const;
  // "online", "offline", "nofill" or "slow:S" (S seconds, 0 < S <= 3600) for every format.
  bool ApplyMode(const std::string& mode, std::string* error = nullptr);
  // The next show of a full-screen ad fails to present.
  void FailNextShow();

  ScreenState screen() const;
  // The player watches the rewarded ad on screen to its end (its reward comes at the next
  // Advance). False, with the reason, when no rewarded ad is on screen or it already paid.
  bool WatchToEnd(std::string* error = nullptr);
  // The player closes the full-screen ad on screen (the close button, or waiting out an
  // interstitial's countdown and closing it). screen() stops showing it at once; the picture
  // goes and its closed event comes at the next Advance. Main thread only, as is WatchToEnd.
  bool CloseAd(std::string* error = nullptr);
  bool OnBackKey() override;

  // Records, for tests and the ad inspector.
  int loadCount(AdFormat format) const;  // loads requested
  int showCount(AdFormat format) const;  // shows that presented
  int initializeCount() const;
  bool pauseWhileCovered() const;
  RequestConfiguration requestConfiguration() const;
  AdRequest lastRequest() const;
  std::string lastUnitId(AdFormat format) const;

  // AdNetwork
  void SetAppPauseWhileCovered(bool pause) override;
  void SetRequestConfiguration(const RequestConfiguration& config) override;
  void Initialize(std::function<void()> onComplete) override;
  void RunOnMainLoop(std::function<void()> action) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId) override;
  void LoadAppOpenAd(const std::string& unitId, ScreenOrientation orientation,
                     const AdRequest& request, AppOpenLoadCallback onResult) override;
  void LoadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                  RewardedInterstitialLoadCallback onResult) override;
  void OpenAdInspector(std::function<void(const AdError* error)> onClosed) override;
  void WaitIdle() override;

  struct Core;  // shared with the ad objects, defined in SimulatedAdNetwork.cpp

 private:
  class Clock;  // the engine's system that drives the network: Advance, object deaths, teardown

  void ThreadMain();

  std::shared_ptr<Core> core_;
  std::thread thread_;
  std::unique_ptr<SimulatedAdScreen> view_;
  std::shared_ptr<Sprite> closeSprite_;
  Engine* engine_ = nullptr;  // main thread's copy; the core keeps its own for posting
  Clock* clock_ = nullptr;    // owned by engine_
};

}  // namespace vt
