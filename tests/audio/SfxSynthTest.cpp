// The synthesised effects: every sound exists, is short, sits at a sane level, starts and ends in
// silence (no clicks), and no two sounds are the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "audio/SfxManager.h"
#include "audio/SfxSynth.h"

namespace {

using Sound = SfxSynth::Sound;

TEST(SfxSynthTest, EverySoundIsAShortCleanMonoClip) {
  for (int i = 0; i < SfxSynth::kSoundCount; ++i) {
    auto sound = static_cast<Sound>(i);
    SCOPED_TRACE(SfxSynth::Name(sound));
    auto clip = SfxSynth::Make(sound);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->frequency, SfxSynth::kRate);
    EXPECT_GT(clip->length, 0.02f);
    EXPECT_LT(clip->length, 1.7f);
    int peak = 0;
    for (int16_t v : clip->data) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // Loud enough to hear over the music, never at full scale.
    EXPECT_GT(peak, 32767 * 0.25);
    EXPECT_LT(peak, 32767 * 0.8);
    EXPECT_LT(std::abs(clip->data.front()), 200);
    EXPECT_LT(std::abs(clip->data.back()), 200);
  }
}

TEST(SfxSynthTest, SoundsAreDistinctAndTheOftenPlayedOnesAreShort) {
  std::set<std::string> seen;
  for (int i = 0; i < SfxSynth::kSoundCount; ++i) {
    auto clip = SfxSynth::Make(static_cast<Sound>(i));
    std::string bytes(reinterpret_cast<const char*>(clip->data.data()), clip->data.size() * 2);
    EXPECT_TRUE(seen.insert(bytes).second) << SfxSynth::Name(static_cast<Sound>(i));
  }
  // A ball is hit several times a second and the score count ticks every 0.08 s.
  EXPECT_LT(SfxSynth::Make(Sound::HitCube)->length, 0.2f);
  EXPECT_LT(SfxSynth::Make(Sound::CountScore)->length, 0.08f);
  EXPECT_LT(SfxSynth::Make(Sound::Click)->length, 0.1f);
}

TEST(SfxSynthTest, FillGivesTheEffectPlayerEveryClip) {
  SfxManager sfx;
  SfxSynth::Fill(sfx);
  const SfxManager::Clip* all[] = {
      &sfx.Click,           &sfx.ClickMenu, &sfx.ClickPlay,  &sfx.ClickStart,    &sfx.ClickShop,
      &sfx.ClickShopSelect, &sfx.GoldUp,    &sfx.GoldDown,   &sfx.GoldNot,       &sfx.GoldShow,
      &sfx.WinClap,         &sfx.BoxReward, &sfx.Count,      &sfx.Receive,       &sfx.CollDie,
      &sfx.Finish,          &sfx.Glass,     &sfx.StarEnd,    &sfx.ScoreUp,       &sfx.StarLine,
      &sfx.BallDrop,        &sfx.EndGame,   &sfx.ModeOn,     &sfx.Luckydone,     &sfx.CountStart,
      &sfx.CountEnd,        &sfx.HitCube,   &sfx.clipPopWin, &sfx.clipCountScore};
  std::set<const vt::AudioClip*> distinct;
  for (const auto* c : all) {
    ASSERT_TRUE(*c);
    distinct.insert(c->get());
  }
  EXPECT_EQ(distinct.size(), std::size(all));
  ASSERT_EQ(sfx.lstClipStarEG.size(), 3u);
  for (const auto& c : sfx.lstClipStarEG) EXPECT_TRUE(c);
}

}  // namespace
