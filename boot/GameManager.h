// GameManager: the app's store page and privacy-policy addresses, opened through the platform's
// address opener by the rate and privacy buttons (the settings panel reads the same fields).
// Needs: device AddressOpener, vt::Services (the privacy address setting).
#pragma once

#include <string>

#include "platform/engine/Component.h"

class GameManager : public vt::Manager<GameManager> {
 public:
  std::string idRate = "com.zandrel.velotunnel";  // store package identifier
  std::string Pack = "market://details?id=";      // store-page address prefix
  std::string urlPolicy;                          // privacy page; the app's setting when empty

  void Awake() override;

  // Pack + idRate: the app's own store page.
  std::string RateAddress() const { return Pack + idRate; }

  void RateClick();
  void PolicyClick();
};
