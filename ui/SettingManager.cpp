#include "ui/SettingManager.h"

#include "audio/MusicManager.h"
#include "audio/SfxManager.h"
#include "platform/device/Haptics.h"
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
  onRate.Emit();
}

void SettingManager::Button_Privacy() {
  Click();
  onPrivacy.Emit();
}
