#include "scene/BootWarmup.h"

#include <system_error>

#include "art/SpriteFactory.h"
#include "audio/SfxSynth.h"
#include "scene/MenuArt.h"

using vt::SpriteFactory;

namespace {

void MakeSounds() {
  for (int i = 0; i < SfxSynth::kSoundCount; ++i) SfxSynth::Make(static_cast<SfxSynth::Sound>(i));
}

}  // namespace

BootWarmup::BootWarmup(vt::WarmupQueue& pictures) {
  // The effect player takes every effect when the play scene is built.
  try {
    sounds_ = std::thread(MakeSounds);
  } catch (const std::system_error&) {
    pictures.Add(MakeSounds);  // no thread to be had: they wait their turn with the pictures
  }
  // The play scene's panels, buttons, bars and icons...
  for (auto style : {vt::ButtonStyle::Dark, vt::ButtonStyle::Magenta, vt::ButtonStyle::Green,
                     vt::ButtonStyle::Cyan, vt::ButtonStyle::Yellow})
    pictures.Add([style] { SpriteFactory::ButtonBackground(style); });
  for (auto make : {SpriteFactory::Coin, SpriteFactory::White, SpriteFactory::Panel,
                    SpriteFactory::ScoreIcon, SpriteFactory::VideoIcon, SpriteFactory::Glow,
                    SpriteFactory::BarBack, SpriteFactory::BarFill, SpriteFactory::Vignette,
                    SpriteFactory::Frame, SpriteFactory::CarIcon})
    pictures.Add([make] { make(); });
  for (bool on : {true, false}) {
    pictures.Add([on] { SpriteFactory::Star(on); });
    pictures.Add([on] { SpriteFactory::Heart(on); });
  }
  for (auto make : {menuart::Gear, menuart::GlassShine, menuart::SwitchOn, menuart::SwitchOff,
                    menuart::MusicIcon, menuart::Disc, menuart::SpeakerIcon, menuart::VibrateIcon})
    pictures.Add([make] { make(); });
  // ...then the song cards of the menu stage, a few dozen frames later.
  for (auto make :
       {menuart::Padlock, SpriteFactory::BadgeNew, SpriteFactory::BadgeHot, menuart::LockedStars})
    pictures.Add([make] { make(); });
  for (int stars = 0; stars <= 3; ++stars)
    pictures.Add([stars] { SpriteFactory::BestStars(stars); });
}

BootWarmup::~BootWarmup() {
  if (sounds_.joinable()) sounds_.join();
}
