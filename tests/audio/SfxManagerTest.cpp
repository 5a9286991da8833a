// The effect player: each operation plays its own clip once as a one-shot, sounds overlap, the
// score count's ticks, the star sounds, and the effects switch.
#include <cmath>
#include <functional>
#include <limits>

#include "AudioTestScene.h"
#include "audio/SfxManager.h"

using audiotest::AudioScene;
using audiotest::SilentClip;

namespace {

// Drives the effect player on a stepped engine and judges it by its audio source: how many
// one-shots were started, how many still sound, and whether the source is muted or turned down.
// The fixture builds one player with its own source, and each test supplies the clips it needs.
// The on/off switch is static, so it is shared by all players and outlives a test; the fixture
// sets it before building the player and again on the way out. Timed checks count frames of 1/60
// s.
class SfxManagerTest : public AudioScene {
 protected:
  void SetUp() override {
    AudioScene::SetUp();
    SfxManager::isOn = true;
    vt::GameObject* obj = engine->CreateObject("SfxManager");
    sfx = obj->AddComponent<SfxManager>();
    sfx->aSource = MakeSource(obj);
    source = sfx->aSource;
    // The source is assigned before this first frame, so the player is complete when the engine
    // first steps it.
    Frames(1);
  }
  void TearDown() override {
    // Restored here and not in the tests, so a test that fails halfway cannot leave effects off
    // for the next one.
    SfxManager::isOn = true;
    AudioScene::TearDown();
  }

  // Both pointers refer into objects held by the engine and are dead once the base TearDown resets
  // it.
  SfxManager* sfx = nullptr;
  vt::AudioSource* source = nullptr;
};

// Pairs an operation with the clip it should play, through pointers to members, so one loop can
// test them all.
struct SoundCase {
  const char* name;
  void (SfxManager::*play)();
  SfxManager::Clip SfxManager::*clip;
};

// The pairs can't be derived from the names: SFX_Click_Status plays ClickMenu, for example.
// SFX_CountScore and SFX_StarEG take an argument, don't fit the pointer type, and have tests of
// their own.
const SoundCase kSounds[] = {
    {"SFX_Click", &SfxManager::SFX_Click, &SfxManager::Click},
    {"SFX_Click_Status", &SfxManager::SFX_Click_Status, &SfxManager::ClickMenu},
    {"SFX_Play", &SfxManager::SFX_Play, &SfxManager::ClickPlay},
    {"SFX_Start", &SfxManager::SFX_Start, &SfxManager::ClickStart},
    {"SFX_ClickShop", &SfxManager::SFX_ClickShop, &SfxManager::ClickShop},
    {"SFX_ClickShop_select", &SfxManager::SFX_ClickShop_select, &SfxManager::ClickShopSelect},
    {"SFX_GoldUp", &SfxManager::SFX_GoldUp, &SfxManager::GoldUp},
    {"SFX_GoldDown", &SfxManager::SFX_GoldDown, &SfxManager::GoldDown},
    {"SFX_GoldNot", &SfxManager::SFX_GoldNot, &SfxManager::GoldNot},
    {"SFX_GoldShow", &SfxManager::SFX_GoldShow, &SfxManager::GoldShow},
    {"SFX_WinClap", &SfxManager::SFX_WinClap, &SfxManager::WinClap},
    {"SFX_BoxReward", &SfxManager::SFX_BoxReward, &SfxManager::BoxReward},
    {"SFX_Count", &SfxManager::SFX_Count, &SfxManager::Count},
    {"SFX_Receive", &SfxManager::SFX_Receive, &SfxManager::Receive},
    {"SFX_CollDie", &SfxManager::SFX_CollDie, &SfxManager::CollDie},
    {"SFX_Finish", &SfxManager::SFX_Finish, &SfxManager::Finish},
    {"SFX_Glass", &SfxManager::SFX_Glass, &SfxManager::Glass},
    {"SFX_StarEnd", &SfxManager::SFX_StarEnd, &SfxManager::StarEnd},
    {"SFX_ScoreUp", &SfxManager::SFX_ScoreUp, &SfxManager::ScoreUp},
    {"SFX_StarLine", &SfxManager::SFX_StarLine, &SfxManager::StarLine},
    {"SFX_BallDrop", &SfxManager::SFX_BallDrop, &SfxManager::BallDrop},
    {"SFX_EndGame", &SfxManager::SFX_EndGame, &SfxManager::EndGame},
    {"SFX_ModeOn", &SfxManager::SFX_ModeOn, &SfxManager::ModeOn},
    {"SFX_LuckyDone", &SfxManager::SFX_LuckyDone, &SfxManager::Luckydone},
    {"SFX_CountStart", &SfxManager::SFX_CountStart, &SfxManager::CountStart},
    {"SFX_CountEnd", &SfxManager::SFX_CountEnd, &SfxManager::CountEnd},
    {"SFX_HitCube", &SfxManager::SFX_HitCube, &SfxManager::HitCube},
    {"SFX_PopWin", &SfxManager::SFX_PopWin, &SfxManager::clipPopWin},
};

TEST_F(SfxManagerTest, EachOperationPlaysItsOwnClipAndNoOther) {
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.name);
    // Every other clip present, this one missing: nothing may sound.
    for (const SoundCase& o : kSounds) sfx->*(o.clip) = SilentClip(0.2f, o.name);
    sfx->*(c.clip) = nullptr;
    // The count is a running total that does not drop when a sound ends, so the checks compare
    // against this starting value.
    int before = source->oneShotCount();
    std::invoke(c.play, *sfx);
    EXPECT_EQ(source->oneShotCount(), before);
    // Only this one present: exactly one one-shot.
    for (const SoundCase& o : kSounds) sfx->*(o.clip) = nullptr;
    sfx->*(c.clip) = SilentClip(0.2f, c.name);
    std::invoke(c.play, *sfx);
    // The silent call above added nothing, so the same starting value still serves.
    EXPECT_EQ(source->oneShotCount(), before + 1);
  }
}

TEST_F(SfxManagerTest, TwoQuickClicksOverlap) {
  sfx->Click = SilentClip(0.3f);
  sfx->SFX_Click();
  Frames(2);
  sfx->SFX_Click();
  EXPECT_EQ(source->ActiveOneShots(), 2);
  // The clip lasts 18 frames. The first click is now 19 frames old and over; the second is 17
  // frames old and has one left.
  Frames(17);  // the first has ended, the second still sounds
  EXPECT_EQ(source->ActiveOneShots(), 1);
}

TEST_F(SfxManagerTest, ScoreCountTickCount) {
  struct Case {
    float time;
    int ticks;
  };
  // One tick per full 0.08 s, rounded down, but at least one: 0.2 / 0.08 = 2.5 gives 2, and 0.159
  // falls just short of two. Zero, negative and NaN times also give a single tick.
  const Case cases[] = {
      {4.f, 50}, {0.2f, 2}, {0.16f, 2}, {0.159f, 1},
      {0.1f, 1}, {0.f, 1},  {-3.f, 1},  {std::numeric_limits<float>::quiet_NaN(), 1},
      {1.f, 12}};
  for (const Case& c : cases) EXPECT_EQ(SfxManager::CountScoreTicks(c.time), c.ticks) << c.time;
}

TEST_F(SfxManagerTest, ScoreCountTicksEveryEightyMillisecondsAndCountsBesideAnother) {
  sfx->clipCountScore = SilentClip(0.03f);
  sfx->SFX_CountScore(0.2f);
  EXPECT_EQ(source->oneShotCount(), 1);  // the first tick at once
  Frames(5);                             // 0.083 s
  EXPECT_EQ(source->oneShotCount(), 2);
  // A further second passes to show that the count has ended and no third tick follows.
  Frames(60);
  EXPECT_EQ(source->oneShotCount(), 2);

  // 0.4 / 0.08 = 5 ticks, the last at 0.32 s, well inside the 60 frames below. The second call
  // must not cancel the first, or the total would fall short of 8.
  sfx->SFX_CountScore(0.4f);  // 5 ticks
  sfx->SFX_CountScore(0.1f);  // 1 tick, beside it
  Frames(60);
  EXPECT_EQ(source->oneShotCount(), 2 + 5 + 1);
}

TEST_F(SfxManagerTest, StarSoundsByPositionAndABadPositionPlaysNothing) {
  sfx->lstClipStarEG = {SilentClip(0.5f), SilentClip(0.5f), SilentClip(0.5f)};
  for (int id = 0; id < 3; ++id) sfx->SFX_StarEG(id);
  EXPECT_EQ(source->oneShotCount(), 3);
  // Positions 0 to 2 exist; 3 is one past the end and -1 one before the start.
  sfx->SFX_StarEG(3);
  sfx->SFX_StarEG(-1);
  EXPECT_EQ(source->oneShotCount(), 3);
}

TEST_F(SfxManagerTest, EffectsSwitchMutesTheSourceAndBringsEverySoundBack) {
  sfx->Click = SilentClip(0.5f);
  sfx->SFX_Click();
  sfx->SFXSettingClick();
  EXPECT_FALSE(SfxManager::isOn);
  EXPECT_TRUE(source->IsMuted());  // the click already sounding falls silent with it
  sfx->SFXSettingClick();
  EXPECT_TRUE(SfxManager::isOn);
  EXPECT_FALSE(source->IsMuted());
  int before = source->oneShotCount();
  sfx->SFX_Click();
  EXPECT_EQ(source->oneShotCount(), before + 1);
}

TEST_F(SfxManagerTest, AnEffectPlayerMadeWhileEffectsAreOffStartsMuted) {
  // Switched off before the player exists, so the mute has to come from the player's own start and
  // not from a click on the switch.
  SfxManager::isOn = false;
  vt::GameObject* obj = engine->CreateObject("SfxManager2");
  auto* second = obj->AddComponent<SfxManager>();
  second->aSource = MakeSource(obj);
  Frames(1);
  EXPECT_TRUE(second->aSource->IsMuted());
}

TEST_F(SfxManagerTest, IsSetSfxSwitchesThroughTheVolume) {
  // Each call flips the state and returns the new one, so these expectations are steps too and
  // their order matters. This switch works on the volume and leaves the mute flag alone.
  EXPECT_FALSE(sfx->isSetSFX());
  EXPECT_FLOAT_EQ(source->volume(), 0.f);
  EXPECT_FALSE(source->IsMuted());
  EXPECT_TRUE(sfx->isSetSFX());
  EXPECT_FLOAT_EQ(source->volume(), 1.f);
}

}  // namespace
