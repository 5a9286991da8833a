// SfxSynth: renders the game's sound effects at start-up from a few lines of synthesis each, so
// the app ships no effect files: clicks, coins, whooshes, glass, the crash, star chimes and the
// countdown beeps. Every sound is deterministic (fixed noise seeds), mono 44.1 kHz, peak-normalised
// and faded at its edges so it never clicks. Rendering all of them takes some 50 ms, once per
// process.
// Needs: AudioClip (FromSamples); SfxManager for Fill. Make may be called from any thread (the
// boot renders them ahead on a thread of its own); made clips are kept and shared between scenes.
#pragma once

#include <memory>
#include <string>

#include "platform/sound/AudioClip.h"

class SfxManager;

class SfxSynth {
 public:
  static constexpr int kRate = 44100;

  enum class Sound {
    Click,
    ClickMenu,
    ClickPlay,
    ClickStart,
    ClickShop,
    ClickShopSelect,
    GoldUp,
    GoldDown,
    GoldNot,
    GoldShow,
    WinClap,
    BoxReward,
    Count,
    Receive,
    CollDie,
    Finish,
    Glass,
    StarEnd,
    ScoreUp,
    StarLine,
    BallDrop,
    EndGame,
    ModeOn,
    Luckydone,
    CountStart,
    CountEnd,
    HitCube,
    PopWin,
    CountScore,
    Star0,
    Star1,
    Star2,
  };
  static constexpr int kSoundCount = static_cast<int>(Sound::Star2) + 1;

  static std::shared_ptr<vt::AudioClip> Make(Sound sound);
  // The clip's name, e.g. "sfx_click".
  static std::string Name(Sound sound);
  // Gives the effect player every clip and the three end-game star sounds.
  static void Fill(SfxManager& sfx);
};
