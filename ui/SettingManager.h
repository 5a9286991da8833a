// SettingManager: the settings panel — three on/off switches (music, sound effects, vibration)
// and two links (the app's store page, the privacy policy). The switches show and flip the
// values of GameSettings (settings::Music, Effects, Vibration), none of which is saved: they are
// all on at every app start and a change lasts until the app closes. The music switch mutes the
// music source without stopping it, so the menu preview and a run's song go on silently and stay
// in step; the effects switch lives in SfxManager::isOn; the vibration switch turns the haptic
// output on or off and confirms with one pulse (felt only when it was just turned on).
// Needs: widgets (Image, Sprite), GameSettings, SfxManager, device Haptics. The two
// links are opened by onRate's and onPrivacy's subscriber, with the addresses GameManager keeps
// (a layer up). Main thread only.
#pragma once

#include "content/GameSettings.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/Sprite.h"

namespace vt {
class Image;
}

class SettingManager : public vt::Component {
 public:
  // Scene references: the three switch buttons (their sprite shows the state) and the two looks.
  vt::Image* ButtonMusic = nullptr;
  vt::Image* ButtonSFX = nullptr;
  vt::Image* ButtonVibra = nullptr;
  vt::SpritePtr ButtonOn;
  vt::SpritePtr ButtonOff;

  bool isVib = true;      // vibration on, as GameSettings has it
  bool isOnMusic = true;  // music on, as GameSettings has it

  // Rate: the app's store page. Privacy: the privacy policy.
  vt::Event<> onRate;
  vt::Event<> onPrivacy;

  void Button_Music();
  void Button_SFX();
  void Button_Vibation();
  void Button_Rate();
  void Button_Privacy();

 private:
  void Show(vt::Image* button, bool on) const;
  // Flips the setting; returns its new value (`current` flipped when the scene has no settings).
  static bool Flip(const Setting<bool>& s, bool current);
};
