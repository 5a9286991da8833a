#include "ui/SettingManager.h"

#include "audio/SfxManager.h"
#include "content/GameSettings.h"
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

bool SettingManager::Flip(const Setting<bool>& s, bool current) {
  // The players follow the settings' change notice (the music source's mute, the effects
  // source's mute, the haptic output).
  return GameSettings::instance ? GameSettings::instance->Toggle(s) : !current;
}

void SettingManager::Button_Music() {
  Click();
  isOnMusic = Flip(settings::Music, isOnMusic);
  Show(ButtonMusic, isOnMusic);
}

void SettingManager::Button_SFX() {
  // The click comes first, so switching effects off still clicks and switching them on is silent.
  Click();
  Show(ButtonSFX, Flip(settings::Effects, SfxManager::isOn));
}

void SettingManager::Button_Vibation() {
  // Output is switched (with the setting) before the pulse, so the pulse is felt only when
  // vibration just came on.
  isVib = Flip(settings::Vibration, isVib);
  Click();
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
