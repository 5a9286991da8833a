#include "boot/GameManager.h"

#include "platform/device/AddressOpener.h"
#include "platform/services/Services.h"

void GameManager::Awake() {
  if (urlPolicy.empty()) urlPolicy = vt::Services::policyUrl;
  // On a desktop the rate buttons' store page is the software centre's page of the game.
  if (vt::Services::desktopStore) vt::AddressOpener::UseDesktopStore(idRate, VT_APP_ID);
}

void GameManager::RateClick() { vt::AddressOpener::Open(RateAddress()); }

void GameManager::PolicyClick() { vt::AddressOpener::Open(urlPolicy); }
