/*
 * Plays the game's effects as one-shots through a single gate, PlayOne, which the named
 * operations, the star sounds and the score ticks share. The on/off state is static, so it
 * outlives a manager, and Start applies it to the source again. The score count runs as a
 * coroutine that plays a precomputed number of ticks.
 */
#include "audio/SfxManager.h"

#include <string>

#include "platform/device/Log.h"

void SfxManager::Start() {
  if (aSource) aSource->SetMute(!isOn);
}

// A missing source or an empty clip is skipped silently, so callers need no check of their own.
void SfxManager::PlayOne(const Clip& clip) {
  if (aSource && clip) aSource->PlayOneShot(clip);
}

void SfxManager::SFX_Click() { PlayOne(Click); }
void SfxManager::SFX_Click_Status() { PlayOne(ClickMenu); }
void SfxManager::SFX_Play() { PlayOne(ClickPlay); }
void SfxManager::SFX_Start() { PlayOne(ClickStart); }
void SfxManager::SFX_ClickShop() { PlayOne(ClickShop); }
void SfxManager::SFX_ClickShop_select() { PlayOne(ClickShopSelect); }
void SfxManager::SFX_GoldUp() { PlayOne(GoldUp); }
void SfxManager::SFX_GoldDown() { PlayOne(GoldDown); }
void SfxManager::SFX_GoldNot() { PlayOne(GoldNot); }
void SfxManager::SFX_GoldShow() { PlayOne(GoldShow); }
void SfxManager::SFX_WinClap() { PlayOne(WinClap); }
void SfxManager::SFX_BoxReward() { PlayOne(BoxReward); }
void SfxManager::SFX_Count() { PlayOne(Count); }
void SfxManager::SFX_Receive() { PlayOne(Receive); }
void SfxManager::SFX_CollDie() { PlayOne(CollDie); }
void SfxManager::SFX_Finish() { PlayOne(Finish); }
void SfxManager::SFX_Glass() { PlayOne(Glass); }
void SfxManager::SFX_StarEnd() { PlayOne(StarEnd); }
void SfxManager::SFX_ScoreUp() { PlayOne(ScoreUp); }
void SfxManager::SFX_StarLine() { PlayOne(StarLine); }
void SfxManager::SFX_BallDrop() { PlayOne(BallDrop); }
void SfxManager::SFX_EndGame() { PlayOne(EndGame); }
void SfxManager::SFX_ModeOn() { PlayOne(ModeOn); }
void SfxManager::SFX_LuckyDone() { PlayOne(Luckydone); }
void SfxManager::SFX_CountStart() { PlayOne(CountStart); }
void SfxManager::SFX_CountEnd() { PlayOne(CountEnd); }
void SfxManager::SFX_HitCube() { PlayOne(HitCube); }
void SfxManager::SFX_PopWin() { PlayOne(clipPopWin); }

void SfxManager::SFXSettingClick() {
  isOn = !isOn;
  if (aSource) aSource->SetMute(!isOn);
}

bool SfxManager::isSetSFX() {
  isOn = !isOn;
  if (aSource) aSource->SetVolume(isOn ? 1.f : 0.f);
  return isOn;
}

void SfxManager::SFX_StarEG(int id) {
  // An index outside the list is logged and dropped, while an empty clip inside it just stays
  // silent.
  if (id < 0 || static_cast<std::size_t>(id) >= lstClipStarEG.size()) {
    vt::Log::Error("SfxManager.SFX_StarEG: no star sound " + std::to_string(id) +
                   " (the scene has " + std::to_string(lstClipStarEG.size()) + ")");
    return;
  }
  PlayOne(lstClipStarEG[static_cast<std::size_t>(id)]);
}

int SfxManager::CountScoreTicks(float time) {
  // Single precision and truncation, so the tick count matches the count-up it fills.
  float q = time / kCountScoreStep;
  // A float must fit in an int before the cast, or the result is undefined; NaN fails both
  // comparisons too and ends up as one tick. A time of 1.0 gives 12.5, so 12 ticks.
  int n = (q >= 1.f && q < 2147483520.f) ? static_cast<int>(q) : 0;
  return n < 2 ? 1 : n;
}

void SfxManager::SFX_CountScore(float time) {
  // Unnamed: a second count runs beside the first.
  StartCoroutine(CountScore(CountScoreTicks(time)));
}

vt::Routine SfxManager::CountScore(int ticks) {
  for (int i = 0; i < ticks; ++i) {
    // The tick comes before the wait, so 12 ticks span about 0.88 s from first to last.
    PlayOne(clipCountScore);
    co_await vt::Seconds{kCountScoreStep};
  }
}
