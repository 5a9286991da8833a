// SimulatedAdScreen: what the simulated ad network shows over the game — a full-screen ad (make-
// believe advertiser, a countdown with a bar, a close button once closing is allowed) on the
// topmost canvas, where it covers every button of the game, and a banner strip along the
// bottom edge. The objects live at the root of the engine's scene ("SimulatedAd"), are made the
// first time something is shown and again after a scene switch removed them, and only mirror
// the network's ScreenState. Needs: widgets. Main thread only.
#pragma once

#include <string>

#include "platform/adsdk/SimulatedAdNetwork.h"

namespace vt {

class Image;
class Label;

class SimulatedAdScreen {
 public:
  static constexpr int kSortingOrder = 30000;  // above every canvas of the game

  SimulatedAdScreen(SimulatedAdNetwork& network, Engine& engine);
  ~SimulatedAdScreen();
  SimulatedAdScreen(const SimulatedAdScreen&) = delete;
  SimulatedAdScreen& operator=(const SimulatedAdScreen&) = delete;

  void Sync(const SimulatedAdNetwork::ScreenState& state);
  void OnObjectDestroyed(GameObject* obj);

  GameObject* root() const { return root_; }
  GameObject* fullScreen() const { return full_; }
  GameObject* closeButton() const { return close_; }
  GameObject* banner() const { return banner_; }
  // The countdown line as shown ("Reward in 7", "Close in 3", "Reward earned", "").
  static std::string CountdownText(const SimulatedAdNetwork::ScreenState& state);

 private:
  void Build();

  SimulatedAdNetwork& network_;
  Engine& engine_;
  GameObject* root_ = nullptr;
  GameObject* full_ = nullptr;
  GameObject* close_ = nullptr;
  GameObject* banner_ = nullptr;
  Label* badge_ = nullptr;
  Label* advertiser_ = nullptr;
  Label* headline_ = nullptr;
  Label* countdown_ = nullptr;
  Label* bannerText_ = nullptr;
  Image* bar_ = nullptr;
};

}  // namespace vt
