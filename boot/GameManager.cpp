/*
 * Awake fills the policy address from the service setting only while it is empty; clicks open the
 * current strings.
 */
#include "boot/GameManager.h"

#include "platform/device/AddressOpener.h"
#include "platform/services/Services.h"

void GameManager::Awake() {
  if (urlPolicy.empty()) urlPolicy = vt::Services::policyUrl;
}

void GameManager::RateClick() { vt::AddressOpener::Open(RateAddress()); }

void GameManager::PolicyClick() { vt::AddressOpener::Open(urlPolicy); }
