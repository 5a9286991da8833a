// LinkNotice: one line over whatever panel is on top, for a few seconds, when a link the player
// pressed could not be opened (RATE US, RATE NOW, the promotion's INSTALL, the privacy policy on
// a desktop with no software centre or browser). It listens to the address opener while it
// exists; it takes no clicks, so the panel under it stays usable.
// Needs: AddressOpener, widgets (Label). Main thread only.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace vt {
class Label;
}

class LinkNotice : public vt::Manager<LinkNotice> {
 public:
  vt::GameObject* Panel = nullptr;  // the strip, hidden until a link fails
  vt::Label* txtNotice = nullptr;   // the line
  float timeShown = 4.f;            // seconds the line stays (unscaled: also while paused)

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void Show(const std::string& line);

 private:
  float left_ = 0.f;
};
