/*
 * Plays the part of an ad SDK without any network: loads, shows, rewards and closings become
 * events in one queue ordered by due time. Advance, called by the engine's clock or directly,
 * moves the time, lets the worker thread run what is due and blocks until that is done. Ads and
 * the shared Core refer to each other weakly, so either may go first. A full-screen ad has to be
 * loaded before it is shown, and one load allows one presentation. Handlers run without the core's
 * mutex, so they may call back in.
 */
#include "platform/adsdk/SimulatedAdNetwork.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/adsdk/SimulatedAdScreen.h"
#include "platform/device/Log.h"

namespace vt {

namespace {

constexpr double kMinDelay = 0.001;  // every answer lands in a later Advance than its request
// Tolerance for summed frame times: an event or countdown that misses its moment by rounding still
// counts as reached. It must stay well below kMinDelay, or a load requested inside a callback
// could fall due in the same Advance.
constexpr double kEpsilon = 1e-9;
constexpr double kRewardAmount = 10.0;

struct Creative {
  const char* advertiser;
  const char* headline;
};
// Make-believe advertisers; which one a show picks comes from the seeded generator.
constexpr Creative kCreatives[] = {
    {"Moon Noodle Bar", "Hot broth in five minutes"},
    {"Pixel Gardens", "Grow a whole city on your phone"},
    {"Starlane Shoes", "Run lighter tonight"},
    {"Cloudberry Bank", "Savings that glow"},
    {"Turbo Tails", "The cat racing game"},
    {"Orbit Coffee", "Beans roasted in low orbit"},
};

int Index(AdFormat f) { return static_cast<int>(f); }

double DurationOf(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial:
      return SimulatedAdNetwork::kInterstitialSeconds;
    case AdFormat::Rewarded:
    case AdFormat::RewardedInterstitial:
      return SimulatedAdNetwork::kRewardedSeconds;
    case AdFormat::AppOpen:
      return SimulatedAdNetwork::kAppOpenSeconds;
    case AdFormat::Banner:
      break;
  }
  return 0.0;
}

}  // namespace

// Everything the network's thread, the main thread and the ad objects share. `m` guards all of
// it except `delivery`, which is held while a callback runs so that WaitIdle can wait for one.
struct SimulatedAdNetwork::Core {
  struct LoadPlan {
    double delay = 0.0;
    bool fills = false;
    AdError error;
  };
  struct Shown {
    // An identity only, compared and not dereferenced. The ad's destructor removes the entry
    // through Release, before the address can be reused.
    const void* owner = nullptr;
    AdFormat format = AdFormat::Interstitial;
    double duration = 0.0;
    double remaining = 0.0;
    bool rewarded = false;
    bool earned = false;
    bool testAd = false;
    std::string advertiser;
    std::string headline;
    std::function<void()> onEarned;  // delivered when the countdown of a rewarded format ends
    std::function<void()> onClosed;  // delivered when the player closes the ad
  };
  struct BannerSlot {
    const void* owner = nullptr;
    bool loaded = false;
    bool visible = true;  // a banner shows itself once loaded unless hidden
    std::string headline;
  };

  // Not recursive: code that holds it must not run a handler, call a public method of the network
  // or drop the last reference to an ad, since each of these may lock it again.
  mutable std::mutex m;
  std::condition_variable wake;  // the thread waits for due work or stop
  std::condition_variable idle;  // Advance waits for the thread to run out of due work
  std::recursive_mutex delivery;
  std::weak_ptr<Core> self;

  bool stop = false;
  bool gate = false;  // Advance is handing the thread time
  // Callbacks taken out of the queue but not finished. An empty queue alone does not mean the work
  // is done, so Advance waits for this to reach 0 as well.
  int delivering = 0;
  double now = 0.0;
  std::uint64_t seq = 0;
  // Keyed by due time, then by order of scheduling, so events due at the same moment run in the
  // order they were added. A reward scheduled before a close therefore arrives before it.
  std::map<std::pair<double, std::uint64_t>, std::function<void()>> events;

  Engine* engine = nullptr;
  std::vector<std::function<void()>> mainActions;  // posted while no engine is attached

  // One generator serves load delays, creatives and paid values, so the results for a given seed
  // depend on the order of all these draws; adding or removing one shifts those after it.
  std::mt19937 rng;
  std::array<Behaviour, kAdFormatCount> behaviour{};
  bool failNextShow = false;
  RequestConfiguration config;
  bool pause = false;
  AdRequest lastRequest;
  std::array<int, kAdFormatCount> loads{};
  std::array<int, kAdFormatCount> shows{};
  std::array<std::string, kAdFormatCount> unitIds;
  int inits = 0;

  std::optional<Shown> shown;
  std::vector<BannerSlot> banners;

  // --- all below: called with `m` held ---

  void Schedule(double delay, std::function<void()> fn) {
    // With now at 2.0 and a delay of 0.5 the event falls due at 2.5. A delay of 0 is due at once
    // but still needs the gate: it runs in the Advance in progress, otherwise in the next one.
    events.emplace(std::make_pair(now + std::max(0.0, delay), seq++), std::move(fn));
    wake.notify_all();
  }
  bool HasDue() const { return !events.empty() && events.begin()->first.first <= now + kEpsilon; }

  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

  // Settles the outcome of a load when it is requested, so a later SetBehaviour does not touch it.
  // A delay given by the behaviour replaces the random one, and then nothing is drawn from the
  // generator for it.
  LoadPlan Plan(AdFormat f, const std::string& unitId, const AdRequest& request) {
    ++loads[Index(f)];
    unitIds[Index(f)] = unitId;
    lastRequest = request;
    const Behaviour& b = behaviour[Index(f)];
    LoadPlan p;
    switch (b.fill) {
      case Fill::Fill:
        p.fills = true;
        p.delay = b.delay >= 0 ? b.delay : kFillDelay + kFillJitter * Uniform();
        break;
      case Fill::NoFill:
        p.delay = b.delay >= 0 ? b.delay : kNoFillDelay + kNoFillJitter * Uniform();
        p.error = {kAdErrorNoFill, "No fill."};
        break;
      case Fill::Offline:
        p.delay = b.delay >= 0 ? b.delay : kOfflineDelay;
        p.error = {kAdErrorNetwork, "Network error: no connection."};
        break;
    }
    // Checked after the behaviour, so an empty id fails even where loads fill, with the delay
    // already chosen. The timeout check comes last and replaces this error too.
    if (unitId.empty()) {
      p.fills = false;
      p.error = {kAdErrorInternal, "Invalid request: empty ad unit id."};
    }
    if (p.delay > kLoadTimeout) {
      p.delay = kLoadTimeout;
      p.fills = false;
      p.error = {kAdErrorNetwork, "Network error: request timed out."};
    }
    // Time stands still while Advance waits for due work. Without this floor, a handler that
    // reloads at once after a load with zero delay would keep the queue due forever, and Advance
    // would not return.
    p.delay = std::max(p.delay, kMinDelay);
    return p;
  }

  // Asked when an ad goes on screen and stored with it, so a configuration set later does not
  // alter the ad being shown.
  bool IsTestDevice() const {
    return std::find(config.testDeviceIds.begin(), config.testDeviceIds.end(), "SIMULATOR") !=
           config.testDeviceIds.end();
  }

  Creative PickCreative() {
    std::size_t n = sizeof(kCreatives) / sizeof(kCreatives[0]);
    return kCreatives[std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)];
  }

  // Clears the ad's screen entry together with its stored reward and close hooks, so Advance and
  // CloseAd can no longer schedule them. An owner that is not in the books changes nothing.
  void Forget(const void* owner) {
    if (shown && shown->owner == owner) shown.reset();
    banners.erase(std::remove_if(banners.begin(), banners.end(),
                                 [&](const BannerSlot& b) { return b.owner == owner; }),
                  banners.end());
  }
  BannerSlot* Banner(const void* owner) {
    for (auto& b : banners)
      if (b.owner == owner) return &b;
    return nullptr;
  }

  ScreenState Screen() const {
    ScreenState s;
    if (shown) {
      s.showing = true;
      s.format = shown->format;
      s.duration = shown->duration;
      s.remaining = shown->remaining;
      s.rewarded = shown->rewarded;
      s.rewardEarned = shown->earned;
      // A rewarded ad may be closed at any time, giving up the reward; the others only when their
      // countdown has run out.
      s.closable = shown->rewarded || shown->remaining <= kEpsilon;
      s.testAd = shown->testAd;
      s.advertiser = shown->advertiser;
      s.headline = shown->headline;
    }
    // Searched from the newest slot back: when several banners are loaded and visible, the one
    // added last is the one reported.
    for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
      if (it->loaded && it->visible) {
        s.bannerVisible = true;
        s.bannerHeadline = it->headline;
        break;
      }
    }
    return s;
  }
};

namespace {

using Core = SimulatedAdNetwork::Core;

// Wraps a delivery so that it does nothing once the ad (or the network) is gone or destroyed.
template <class T, class F>
std::function<void()> Deliver(const std::shared_ptr<T>& ad, F fn) {
  // A queued event holds the ad weakly and so does not prolong its life. The strong reference
  // taken on delivery keeps the ad alive until the handler returns, even if the handler drops the
  // owner's last one.
  std::weak_ptr<T> w = ad;
  return [w, fn]() {
    std::shared_ptr<T> s = w.lock();
    if (!s || s->destroyed.load()) return;
    std::shared_ptr<Core> c = s->core.lock();
    if (!c) return;
    fn(*s, *c);
  };
}

// State every simulated full-screen ad shares; guarded by the core's mutex.
struct FullScreenState {
  enum class Stage { New, Loading, Loaded, Used };
  Stage stage = Stage::New;
};

struct ShowHooks {
  std::function<void()> presented;
  std::function<void()> earned;
  std::function<void()> closed;
  std::function<void(const AdError&)> failed;
};

// Under the core's mutex: puts a loaded ad on screen or schedules its show failure.
void BeginShow(Core& c, AdFormat f, const void* owner, FullScreenState& st, ShowHooks hooks) {
  AdError err;
  bool fail = true;
  if (st.stage != FullScreenState::Stage::Loaded) {
    err = {kAdErrorNotReady, "The ad is not ready to be shown."};
  } else if (c.shown) {
    err = {kAdErrorAlreadyShowing, "Another full-screen ad is already showing."};
  } else if (c.failNextShow) {
    // Spent only on an ad that could otherwise have been shown, and that ad is used up. The two
    // refusals above leave the flag and the stage alone, so a loaded ad blocked by another can be
    // tried again later.
    c.failNextShow = false;
    st.stage = FullScreenState::Stage::Used;
    err = {kAdErrorShowFailed, "The ad could not be presented."};
  } else {
    fail = false;
  }
  if (fail) {
    // Scheduled rather than called, because the mutex is held here and the caller may hold a lock
    // of its own.
    if (hooks.failed) c.Schedule(0.0, [failed = hooks.failed, err] { failed(err); });
    return;
  }
  st.stage = FullScreenState::Stage::Used;
  ++c.shows[Index(f)];
  Core::Shown s;
  s.owner = owner;
  s.format = f;
  s.duration = s.remaining = DurationOf(f);
  s.rewarded = f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
  s.testAd = c.IsTestDevice();
  Creative cr = c.PickCreative();
  s.advertiser = cr.advertiser;
  s.headline = cr.headline;
  s.onEarned = std::move(hooks.earned);
  s.onClosed = std::move(hooks.closed);
  c.shown = std::move(s);
  // Interstitial and rewarded ads pass no presented hook, as their interfaces have no such event.
  if (hooks.presented) c.Schedule(0.0, std::move(hooks.presented));
}

class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
 public:
  SimBanner(std::weak_ptr<Core> c, std::string unit)
      : core(std::move(c)), unitId(std::move(unit)) {}
  ~SimBanner() override { Release(); }

  std::weak_ptr<Core> core;
  std::string unitId;
  std::atomic<bool> destroyed{false};

  void LoadAd(const AdRequest& request) override {
    auto c = core.lock();
    if (!c || destroyed) return;
    std::lock_guard<std::mutex> lk(c->m);
    Core::LoadPlan p = c->Plan(AdFormat::Banner, unitId, request);
    // A slot may exist already, from an earlier load or from Show or Hide. It is kept with its
    // visibility, so a banner hidden before its load is answered stays hidden.
    if (!c->Banner(this)) c->banners.push_back({this, false, true, {}});
    std::string headline = c->PickCreative().headline;
    c->Schedule(p.delay, Deliver(shared_from_this(), [p, headline](SimBanner& ad, Core& cc) {
                  // The mutex is held for the slot only and is free again when the handler runs. A
                  // failed load leaves the slot as it was, so a banner loaded earlier stays on
                  // screen.
                  if (p.fills) {
                    {
                      std::lock_guard<std::mutex> l(cc.m);
                      if (Core::BannerSlot* b = cc.Banner(&ad)) {
                        b->loaded = true;
                        b->headline = headline;
                      }
                    }
                    if (ad.OnBannerAdLoaded) ad.OnBannerAdLoaded();
                  } else if (ad.OnBannerAdLoadFailed) {
                    ad.OnBannerAdLoadFailed(p.error);
                  }
                }));
  }
  void Show() override { SetVisible(true); }
  void Hide() override { SetVisible(false); }
  void Destroy() override {
    // Set before Release so that Deliver drops an answer already in the queue; removing the slot
    // alone would not stop it.
    destroyed = true;
    Release();
  }

 private:
  void SetVisible(bool on) {
    auto c = core.lock();
    if (!c || destroyed) return;
    std::lock_guard<std::mutex> lk(c->m);
    if (Core::BannerSlot* b = c->Banner(this)) {
      b->visible = on;
    } else {
      // Show or Hide came before LoadAd: the choice is kept in an unloaded slot, which Screen
      // skips until a load fills it.
      c->banners.push_back({this, false, on, {}});
    }
  }
  void Release() {
    if (auto c = core.lock()) {
      std::lock_guard<std::mutex> lk(c->m);
      c->Forget(this);
    }
  }
};

// What every simulated full-screen ad shares: its network and unit, its stage, the load through
// the network's thread and the teardown that drops it from the network's books.
template <class Self, class Iface>
class SimFullScreenAd : public Iface, public std::enable_shared_from_this<Self> {
 public:
  SimFullScreenAd(std::weak_ptr<Core> c, std::string unit)
      : core(std::move(c)), unitId(std::move(unit)) {}
  ~SimFullScreenAd() override { Release(); }

  std::weak_ptr<Core> core;
  std::string unitId;
  std::atomic<bool> destroyed{false};
  FullScreenState st;

  void Destroy() override {
    destroyed = true;
    Release();
  }

 protected:
  // The answer arrives on the network's thread through OnAdLoaded / OnAdFailedToLoad.
  void LoadAs(AdFormat format, const AdRequest& request) {
    auto c = core.lock();
    if (!c || destroyed) return;
    std::lock_guard<std::mutex> lk(c->m);
    Core::LoadPlan p = c->Plan(format, unitId, request);
    // A new load takes even a loaded or used ad back to Loading, so it cannot be shown until the
    // answer comes; a failure then returns it to New.
    st.stage = FullScreenState::Stage::Loading;
    c->Schedule(p.delay, Deliver(this->shared_from_this(), [p](Self& ad, Core& cc) {
                  {
                    std::lock_guard<std::mutex> l(cc.m);
                    ad.st.stage =
                        p.fills ? FullScreenState::Stage::Loaded : FullScreenState::Stage::New;
                  }
                  if (p.fills) {
                    if (ad.OnAdLoaded) ad.OnAdLoaded();
                  } else if (ad.OnAdFailedToLoad) {
                    ad.OnAdFailedToLoad(p.error);
                  }
                }));
  }
  // Calls one of the ad's own handlers on the network's thread, unless the ad (or the network)
  // is gone by then.
  std::function<void()> Notify(std::function<void()> Iface::*handler) {
    // The handler is looked up on delivery, not when the show starts, so one attached in between
    // is still called. Building the event takes no lock, which lets Show do it with the mutex
    // held.
    return Deliver(this->shared_from_this(), [handler](Self& ad, Core&) {
      if (ad.*handler) (ad.*handler)();
    });
  }
  // The show-failure hook: reaches the ad's handler unless the ad is gone or destroyed.
  std::function<void(const AdError&)> FailHook(
      std::function<void(const AdError&)> Iface::*handler) {
    // Deliver makes functions without arguments, but the error is known only when BeginShow
    // refuses, so the returned function checks the ad by itself.
    std::weak_ptr<Self> w = this->shared_from_this();
    return [w, handler](const AdError& e) {
      auto s = w.lock();
      if (!s || s->destroyed) return;
      if ((*s).*handler) ((*s).*handler)(e);
    };
  }
  // What the network's books know this ad by: the address of this part of it, which needs no
  // cast to Self (Release runs from this destructor, when the object is no longer a Self).
  const void* Key() const { return this; }
  bool Loaded() const {
    auto c = core.lock();
    if (!c || destroyed) return false;
    // Locked because the network's thread writes the stage when a load is answered.
    std::lock_guard<std::mutex> lk(c->m);
    return st.stage == FullScreenState::Stage::Loaded;
  }

 private:
  void Release() {
    if (auto c = core.lock()) {
      std::lock_guard<std::mutex> lk(c->m);
      c->Forget(Key());
    }
  }
};

class SimInterstitial final : public SimFullScreenAd<SimInterstitial, InterstitialAd> {
 public:
  using SimFullScreenAd::SimFullScreenAd;

  void LoadAd(const AdRequest& request) override { this->LoadAs(AdFormat::Interstitial, request); }
  bool IsLoaded() const override { return this->Loaded(); }
  void Show() override {
    auto c = core.lock();
    if (!c || destroyed) return;
    std::lock_guard<std::mutex> lk(c->m);
    ShowHooks h;
    h.closed = Notify(&InterstitialAd::OnAdClosed);
    h.failed = FailHook(&InterstitialAd::OnAdFailedToShow);
    BeginShow(*c, AdFormat::Interstitial, Key(), st, std::move(h));
  }
};

class SimRewarded final : public SimFullScreenAd<SimRewarded, RewardedAd> {
 public:
  using SimFullScreenAd::SimFullScreenAd;

  void LoadAd(const AdRequest& request) override { this->LoadAs(AdFormat::Rewarded, request); }
  bool IsLoaded() const override { return this->Loaded(); }
  void Show() override {
    auto c = core.lock();
    if (!c || destroyed) return;
    std::lock_guard<std::mutex> lk(c->m);
    auto self = shared_from_this();
    ShowHooks h;
    // Reward and close are separate events: the end of the countdown or WatchToEnd schedules this
    // one, CloseAd the other. Closing early discards this hook with the screen entry, so only
    // OnAdClosed comes.
    h.earned = Deliver(self, [](SimRewarded& ad, Core&) {
      if (ad.OnUserEarnedReward) ad.OnUserEarnedReward(AdReward{"coins", kRewardAmount});
    });
    h.closed = Notify(&RewardedAd::OnAdClosed);
    h.failed = FailHook(&RewardedAd::OnAdFailedToShow);
    BeginShow(*c, AdFormat::Rewarded, Key(), st, std::move(h));
  }
};

// Handed out already loaded by the network's load call.
class SimAppOpen final : public SimFullScreenAd<SimAppOpen, AppOpenAd> {
 public:
  SimAppOpen(std::weak_ptr<Core> c, std::string unit)
      : SimFullScreenAd(std::move(c), std::move(unit)) {
    // The object is created only after a successful load, and its interface has no LoadAd, so it
    // can be presented once.
    st.stage = FullScreenState::Stage::Loaded;
  }

  void Show() override {
    auto c = core.lock();
    if (!c || destroyed) return;
    std::lock_guard<std::mutex> lk(c->m);
    auto self = shared_from_this();
    // From 1000 to 4999 millionths of the currency unit: a draw of 0.5 gives 1000 + 2000 = 3000.
    // It is drawn before BeginShow, so a refused show uses up a random number too.
    std::int64_t micros = 1000 + static_cast<std::int64_t>(c->Uniform() * 4000.0);
    ShowHooks h;
    // Presented, then the impression and its paid value, in that order.
    h.presented = Deliver(self, [micros](SimAppOpen& ad, Core&) {
      if (ad.OnAdDidPresentFullScreenContent) ad.OnAdDidPresentFullScreenContent();
      if (ad.OnAdDidRecordImpression) ad.OnAdDidRecordImpression();
      if (ad.OnAdPaid) ad.OnAdPaid(AdValue{micros, "USD"});
    });
    h.closed = Notify(&AppOpenAd::OnAdDidDismissFullScreenContent);
    h.failed = FailHook(&AppOpenAd::OnAdFailedToPresentFullScreenContent);
    BeginShow(*c, AdFormat::AppOpen, Key(), st, std::move(h));
  }
};

// Handed out already loaded by the network's load call.
class SimRewardedInterstitial final
    : public SimFullScreenAd<SimRewardedInterstitial, RewardedInterstitialAd> {
 public:
  SimRewardedInterstitial(std::weak_ptr<Core> c, std::string unit)
      : SimFullScreenAd(std::move(c), std::move(unit)) {
    st.stage = FullScreenState::Stage::Loaded;
  }

  void Show(std::function<void(const AdReward&)> onReward) override {
    auto c = core.lock();
    if (!c || destroyed) return;
    std::lock_guard<std::mutex> lk(c->m);
    auto self = shared_from_this();
    ShowHooks h;
    h.presented = Notify(&RewardedInterstitialAd::OnAdDidPresentFullScreenContent);
    // The reward arrives only while the ad exists. The caller must keep its reference until the ad
    // is closed, since releasing it takes the ad off screen and drops this hook.
    h.earned = Deliver(self, [onReward](SimRewardedInterstitial&, Core&) {
      if (onReward) onReward(AdReward{"coins", kRewardAmount});
    });
    h.closed = Notify(&RewardedInterstitialAd::OnAdDidDismissFullScreenContent);
    h.failed = FailHook(&RewardedInterstitialAd::OnAdFailedToPresentFullScreenContent);
    BeginShow(*c, AdFormat::RewardedInterstitial, Key(), st, std::move(h));
  }
};

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(std::uint32_t seed) : core_(std::make_shared<Core>()) {
  core_->self = core_;
  core_->rng.seed(seed);
  // Started last, when the core is ready to use. The thread then sleeps until an Advance opens the
  // gate.
  thread_ = std::thread([this] { ThreadMain(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  // Comes first so that the engine's clock is unhooked and no frame can call Advance during the
  // teardown. Events still queued after the thread has stopped are dropped without running.
  Detach();
  {
    std::lock_guard<std::mutex> lk(core_->m);
    core_->stop = true;
    core_->wake.notify_all();
  }
  thread_.join();
  // Pending deliveries may hold the last reference to an ad whose destructor locks the core.
  std::map<std::pair<double, std::uint64_t>, std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lk(core_->m);
    dropped.swap(core_->events);
    core_->shown.reset();
  }
}

void SimulatedAdNetwork::ThreadMain() {
  Core& c = *core_;
  std::unique_lock<std::mutex> lk(c.m);
  for (;;) {
    // Due work alone does not wake the thread: the gate is open only inside Advance, so callbacks
    // run only while a caller waits there. Stop wins over due work.
    c.wake.wait(lk, [&] { return c.stop || (c.gate && c.HasDue()); });
    if (c.stop) return;
    auto it = c.events.begin();
    std::function<void()> fn = std::move(it->second);
    c.events.erase(it);
    // Counted before the mutex is released; otherwise Advance could find the queue empty and
    // return while this callback had still to run.
    ++c.delivering;
    lk.unlock();
    {
      std::lock_guard<std::recursive_mutex> d(c.delivery);
      fn();
      fn = nullptr;  // captured ads may be released here, and they lock the core
    }
    lk.lock();
    --c.delivering;
    c.idle.notify_all();
  }
}

// Owned by the engine. Whichever goes first, the network or the engine, unhooks the other.
class SimulatedAdNetwork::Clock : public EngineSystem {
 public:
  explicit Clock(SimulatedAdNetwork& network) : network_(&network) {}
  // The frame's unscaled step moves the network's time.
  void Step() override {
    if (network_) network_->Advance(Time::unscaledDeltaTime);
  }
  void OnObjectDestroyed(GameObject* obj) override {
    if (network_ && network_->view_) network_->view_->OnObjectDestroyed(obj);
  }
  void OnEngineTeardown() override {
    SimulatedAdNetwork* network = network_;
    // Both links are cut before Detach runs: with clock_ null it does not try to remove the clock
    // from an engine that is itself going down.
    network_ = nullptr;
    if (!network) return;
    network->clock_ = nullptr;
    network->Detach();
  }

  SimulatedAdNetwork* network_;
};

void SimulatedAdNetwork::Attach(Engine& engine) {
  if (engine_ == &engine) return;
  Detach();
  engine_ = &engine;
  clock_ = &engine.Add(std::make_unique<Clock>(*this), Slot::AdNetwork);
  {
    std::lock_guard<std::mutex> lk(core_->m);
    // The engine is published and the waiting actions handed over under one lock, so an action
    // posted from another thread at this moment cannot overtake the older ones.
    core_->engine = &engine;
    for (auto& a : core_->mainActions) engine.Post(std::move(a));
    core_->mainActions.clear();
  }
  view_ = std::make_unique<SimulatedAdScreen>(*this, engine);
}

void SimulatedAdNetwork::Detach() {
  if (!engine_) return;
  view_.reset();
  {
    std::lock_guard<std::mutex> lk(core_->m);
    // From here on RunOnMainLoop collects its actions in mainActions, for the next Attach or
    // Advance to pick up.
    core_->engine = nullptr;
  }
  // Still hooked into a live engine (a going engine clears clock_ before it calls here).
  if (clock_) {
    clock_->network_ = nullptr;
    std::unique_ptr<Clock> clock = engine_->Remove(*clock_);
    clock_ = nullptr;
  }
  engine_ = nullptr;
}

// Must not be called from a callback: it waits for delivering to reach 0, which cannot happen
// while that callback runs. Likewise a callback must not wait for the thread that is in here, and
// the caller must not hold a lock that handlers take.
void SimulatedAdNetwork::Advance(double seconds) {
  std::vector<std::function<void()>> actions;
  {
    std::lock_guard<std::mutex> lk(core_->m);
    actions.swap(core_->mainActions);
  }
  // Run without the mutex, since an action may call the network. With no engine attached, actions
  // added by callbacks later in this Advance wait for the next one.
  for (auto& a : actions) a();

  ScreenState state;
  {
    Core& c = *core_;
    std::unique_lock<std::mutex> lk(c.m);
    if (std::isfinite(seconds) && seconds > 0) c.now += seconds;
    if (c.shown) {
      // With 0.25 s left and a step of 0.5 the result is 0, not -0.25. A rewarded ad then
      // schedules its reward, just once because of earned; another ad merely becomes closable.
      c.shown->remaining = std::max(0.0, c.shown->remaining - std::max(0.0, seconds));
      if (c.shown->rewarded && !c.shown->earned && c.shown->remaining <= kEpsilon) {
        c.shown->earned = true;
        if (c.shown->onEarned) c.Schedule(0.0, c.shown->onEarned);
      }
    }
    c.gate = true;
    c.wake.notify_all();
    // Events that callbacks schedule without delay are due as well and run before this returns.
    c.idle.wait(lk, [&] { return !c.HasDue() && c.delivering == 0; });
    c.gate = false;
    state = c.Screen();
  }
  if (view_) view_->Sync(state);
}

double SimulatedAdNetwork::now() const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->now;
}

void SimulatedAdNetwork::SetBehaviour(Behaviour b) {
  std::lock_guard<std::mutex> lk(core_->m);
  core_->behaviour.fill(b);
}

void SimulatedAdNetwork::SetBehaviour(AdFormat format, Behaviour b) {
  std::lock_guard<std::mutex> lk(core_->m);
  core_->behaviour[Index(format)] = b;
}

SimulatedAdNetwork::Behaviour SimulatedAdNetwork::behaviour(AdFormat format) const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->behaviour[Index(format)];
}

bool SimulatedAdNetwork::ApplyMode(const std::string& mode, std::string* error) {
  Behaviour b;
  if (mode == "online") {
    b.fill = Fill::Fill;
  } else if (mode == "offline") {
    b.fill = Fill::Offline;
  } else if (mode == "nofill") {
    b.fill = Fill::NoFill;
  } else if (mode.rfind("slow:", 0) == 0) {
    const std::string v = mode.substr(5);
    char* end = nullptr;
    double s = std::strtod(v.c_str(), &end);
    // All of the text after the colon must be a number: "slow:2.5" gives 2.5, while "slow:2s"
    // stops at the s and is refused. A delay above kLoadTimeout is accepted here and turned into a
    // timeout by Plan.
    if (v.empty() || !end || *end != '\0' || !std::isfinite(s) || s <= 0 || s > 3600) {
      if (error) *error = "slow:S takes a number of seconds above 0 and at most 3600";
      return false;
    }
    b.fill = Fill::Fill;
    b.delay = s;
  } else {
    if (error) *error = "the ad mode is online, offline, nofill or slow:S";
    return false;
  }
  SetBehaviour(b);
  return true;
}

void SimulatedAdNetwork::FailNextShow() {
  std::lock_guard<std::mutex> lk(core_->m);
  core_->failNextShow = true;
}

SimulatedAdNetwork::ScreenState SimulatedAdNetwork::screen() const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->Screen();
}

bool SimulatedAdNetwork::WatchToEnd(std::string* error) {
  std::lock_guard<std::mutex> lk(core_->m);
  Core& c = *core_;
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!c.shown) return fail("no ad is on screen");
  if (!c.shown->rewarded) return fail("the ad on screen gives no reward");
  if (c.shown->earned) return fail("the reward of this ad was already earned");
  // Ends the countdown as if the ad had been watched. The ad stays on screen and still has to be
  // closed, and earned keeps Advance from paying a second time.
  c.shown->remaining = 0.0;
  c.shown->earned = true;
  if (c.shown->onEarned) c.Schedule(0.0, c.shown->onEarned);
  return true;
}

bool SimulatedAdNetwork::CloseAd(std::string* error) {
  std::function<void()> closed;
  {
    std::lock_guard<std::mutex> lk(core_->m);
    Core& c = *core_;
    if (!c.shown) {
      if (error) *error = "no ad is on screen";
      return false;
    }
    // Saved before the entry is cleared. The screen is free for another ad at once, before the
    // close event is delivered. Whether the ad is closable is not checked here; OnBackKey asks
    // first.
    closed = std::move(c.shown->onClosed);
    c.shown.reset();
    if (closed) c.Schedule(0.0, std::move(closed));
  }
  return true;
}

bool SimulatedAdNetwork::OnBackKey() {
  // A copy, because CloseAd locks the mutex itself. The key counts as handled even when the ad
  // cannot be closed yet.
  const ScreenState s = screen();
  if (!s.showing) return false;
  if (s.closable) CloseAd();
  return true;
}

int SimulatedAdNetwork::loadCount(AdFormat format) const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->loads[Index(format)];
}

int SimulatedAdNetwork::showCount(AdFormat format) const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->shows[Index(format)];
}

int SimulatedAdNetwork::initializeCount() const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->inits;
}

bool SimulatedAdNetwork::pauseWhileCovered() const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->pause;
}

RequestConfiguration SimulatedAdNetwork::requestConfiguration() const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->config;
}

AdRequest SimulatedAdNetwork::lastRequest() const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->lastRequest;
}

std::string SimulatedAdNetwork::lastUnitId(AdFormat format) const {
  std::lock_guard<std::mutex> lk(core_->m);
  return core_->unitIds[Index(format)];
}

void SimulatedAdNetwork::SetAppPauseWhileCovered(bool pause) {
  std::lock_guard<std::mutex> lk(core_->m);
  core_->pause = pause;
}

void SimulatedAdNetwork::SetRequestConfiguration(const RequestConfiguration& config) {
  std::lock_guard<std::mutex> lk(core_->m);
  core_->config = config;
}

void SimulatedAdNetwork::Initialize(std::function<void()> onComplete) {
  std::lock_guard<std::mutex> lk(core_->m);
  ++core_->inits;
  // The fill behaviour plays no part here, so completion comes in offline mode too.
  core_->Schedule(kInitDelay, [fn = std::move(onComplete)] {
    if (fn) fn();
  });
}

void SimulatedAdNetwork::RunOnMainLoop(std::function<void()> action) {
  if (!action) return;
  std::lock_guard<std::mutex> lk(core_->m);
  // Tested and used under one lock, so Detach cannot clear the pointer in between.
  if (core_->engine) {
    core_->engine->Post(std::move(action));
  } else {
    core_->mainActions.push_back(std::move(action));
  }
}

std::shared_ptr<BannerView> SimulatedAdNetwork::CreateBanner(const std::string& unitId, AdSize,
                                                             AdPosition) {
  // Size and position are ignored. The banner enters the core's list only with its first LoadAd,
  // Show or Hide.
  return std::make_shared<SimBanner>(core_, unitId);
}

std::shared_ptr<InterstitialAd> SimulatedAdNetwork::CreateInterstitial(const std::string& unitId) {
  return std::make_shared<SimInterstitial>(core_, unitId);
}

std::shared_ptr<RewardedAd> SimulatedAdNetwork::CreateRewarded(const std::string& unitId) {
  return std::make_shared<SimRewarded>(core_, unitId);
}

void SimulatedAdNetwork::LoadAppOpenAd(const std::string& unitId, ScreenOrientation,
                                       const AdRequest& request, AppOpenLoadCallback onResult) {
  std::lock_guard<std::mutex> lk(core_->m);
  Core::LoadPlan p = core_->Plan(AdFormat::AppOpen, unitId, request);
  std::weak_ptr<Core> wc = core_;
  // Not wrapped in Deliver, as no ad exists yet: the callback runs even if the requester has gone,
  // so its captures must allow for that. The core is captured weakly because it owns this event,
  // and a strong reference would form a cycle.
  core_->Schedule(p.delay, [wc, p, unitId, fn = std::move(onResult)] {
    if (!fn) return;
    if (p.fills) {
      fn(std::make_shared<SimAppOpen>(wc, unitId), nullptr);
    } else {
      // Points into the event's own copy of the plan, so it is valid only during the callback.
      fn(nullptr, &p.error);
    }
  });
}

void SimulatedAdNetwork::LoadRewardedInterstitialAd(const std::string& unitId,
                                                    const AdRequest& request,
                                                    RewardedInterstitialLoadCallback onResult) {
  std::lock_guard<std::mutex> lk(core_->m);
  Core::LoadPlan p = core_->Plan(AdFormat::RewardedInterstitial, unitId, request);
  std::weak_ptr<Core> wc = core_;
  // As with an app-open load, the ad is made on the network's thread once the load fills. It is
  // destroyed right after the callback if that keeps no reference.
  core_->Schedule(p.delay, [wc, p, unitId, fn = std::move(onResult)] {
    if (!fn) return;
    if (p.fills) {
      fn(std::make_shared<SimRewardedInterstitial>(wc, unitId), nullptr);
    } else {
      fn(nullptr, &p.error);
    }
  });
}

void SimulatedAdNetwork::OpenAdInspector(std::function<void(const AdError* error)> onClosed) {
  std::ostringstream line;
  {
    std::lock_guard<std::mutex> lk(core_->m);
    line << "Ad inspector:";
    for (int i = 0; i < kAdFormatCount; ++i) {
      const Behaviour& b = core_->behaviour[i];
      const char* fill = b.fill == Fill::Fill     ? "fill"
                         : b.fill == Fill::NoFill ? "no fill"
                                                  : "offline";
      line << " " << AdFormatName(static_cast<AdFormat>(i)) << "=" << fill;
      if (b.delay >= 0) line << "/" << b.delay << "s";
      line << " (" << core_->loads[i] << " loads, " << core_->shows[i] << " shows)";
    }
    // No view is opened, so there is nothing to fail: the callback gets null for the error, and
    // the summary goes to the log.
    core_->Schedule(0.0, [fn = std::move(onClosed)] {
      if (fn) fn(nullptr);
    });
  }
  Log::Info(line.str());
}

// The thread holds this mutex while a callback runs, so locking it waits for that callback to end.
// It is recursive so that a callback can get through here itself.
void SimulatedAdNetwork::WaitIdle() { std::lock_guard<std::recursive_mutex> d(core_->delivery); }

}  // namespace vt
