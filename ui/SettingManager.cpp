#include "ui/SettingManager.h"

#include "audio/MusicManager.h"
#include "audio/SfxManager.h"
#include "boot/GameManager.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Haptics.h"
#include "platform/device/Log.h"
#include "platform/widgets/Image.h"

namespace {

void Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
}

}  // namespace

void SettingManager::Show(vt::Image* button, bool on) const {
  if (button) button->sprite = on ? ButtonOn : ButtonOff;
}

void SettingManager::Button_Music() {
  Click();
  isOnMusic = !isOnMusic;
  if (MusicManager::instance && MusicManager::instance->aSource)
    MusicManager::instance->aSource->SetMute(!isOnMusic);
  Show(ButtonMusic, isOnMusic);
}

void SettingManager::Button_SFX() {
  // The click comes first, so switching effects off still clicks and switching them on is silent.
  Click();
  if (SfxManager::instance) SfxManager::instance->SFXSettingClick();
  Show(ButtonSFX, SfxManager::isOn);
}

void SettingManager::Button_Vibation() {
  isVib = !isVib;
  Click();
  // Output is switched before the pulse, so the pulse is felt only when vibration just came on.
  vt::Haptics::SetEnabled(isVib);
  vt::Haptics::PlayRigidImpact();
  Show(ButtonVibra, isVib);
}

void SettingManager::Button_Rate() {
  Click();
  if (!GameManager::instance) {
    vt::Log::Error(
        "SettingManager.Button_Rate: no GameManager in the scene; no store page to open");
    return;
  }
  vt::AddressOpener::Open(GameManager::instance->Pack + GameManager::instance->idRate);
}

void SettingManager::Button_Privacy() {
  Click();
  if (!GameManager::instance) {
    vt::Log::Error("SettingManager.Button_Privacy: no GameManager in the scene; no policy to open");
    return;
  }
  vt::AddressOpener::Open(GameManager::instance->urlPolicy);
}
