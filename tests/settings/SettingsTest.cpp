// The settings panel and the rating popup on the real scene builders: the popups' opening and
// closing, the three switches (music mutes without stopping, effects click before they flip,
// vibration confirms only when turned on), the store and privacy links, and the rating popup
// opened by the return counter.
#include "boot/GameManager.h"
#include "menu/MenuTestScene.h"
#include "platform/services/Services.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "tests/sound/TestAudio.h"
#include "ui/SettingManager.h"
#include "ui/ShowPopup.h"

using namespace menutest;

namespace {

class Settings : public ::testing::Test {
 protected:
  MenuScene s{3};
  vt::GameObject* panel = s.Ref("ShowPopup.Settings");
  ShowPopup* popup = panel->GetComponent<ShowPopup>();
  SettingManager* settings = panel->GetComponent<SettingManager>();

  std::string Sprite(const std::string& ref) {
    vt::Image* img = s.Ref(ref)->GetComponent<vt::Image>();
    return img && img->sprite ? img->sprite->name : "<none>";
  }
  void Open() {
    ASSERT_TRUE(s.Click("SettingManager.ShowPopup_Click"));
    s.Seconds(0.3f);
  }
};

}  // namespace

TEST_F(Settings, OpeningPopsThePanelInAndThenTakesInput) {
  ASSERT_FALSE(panel->activeSelf());
  ASSERT_TRUE(s.Clickable("GameMenuManager.ButtonMenuTop(1)"));
  int sounds = s.Sounds();
  ASSERT_TRUE(s.Click("SettingManager.ShowPopup_Click"));  // two frames: press, release
  EXPECT_EQ(s.Sounds(), sounds + 1);
  EXPECT_TRUE(panel->activeSelf());
  // One frame of the 0.15 s opening has run.
  EXPECT_NEAR(popup->canvasG->alpha, 1.f / 60.f / popup->timeShow, 1e-3f);
  EXPECT_NEAR(popup->Popup->localScale.x, 1.f / 60.f / popup->timeShow, 1e-3f);
  EXPECT_FALSE(popup->canvasG->interactable);
  // The popup covers the menu from its first frame.
  EXPECT_FALSE(s.Clickable("GameMenuManager.ButtonMenuTop(1)"));
  EXPECT_FALSE(s.Clickable("SettingManager.Button_Music"));
  s.Frame(8);  // 9 frames = 0.15 s
  EXPECT_FLOAT_EQ(popup->canvasG->alpha, 1.f);
  EXPECT_EQ(popup->Popup->localScale, vt::Vec3(1.f));
  EXPECT_TRUE(popup->canvasG->interactable);
  EXPECT_TRUE(s.Clickable("SettingManager.Button_Music"));
}

TEST_F(Settings, ClosingIsImmediateAndLeavesTheInputFlagSet) {
  Open();
  int sounds = s.Sounds();
  ASSERT_TRUE(s.Click("SettingManager.HidePopup_Click"));
  EXPECT_EQ(s.Sounds(), sounds + 1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FLOAT_EQ(popup->canvasG->alpha, 0.f);
  EXPECT_EQ(popup->Popup->localScale, vt::Vec3(0.f));
  EXPECT_TRUE(popup->canvasG->interactable);
  EXPECT_TRUE(s.Clickable("GameMenuManager.ButtonMenuTop(1)"));
  // A close and an open in the same frame end open.
  popup->HidePopupNoSound();
  popup->ShowPopupNoSound();
  s.Seconds(0.3f);
  EXPECT_EQ(popup->Popup->localScale, vt::Vec3(1.f));
  EXPECT_FLOAT_EQ(popup->canvasG->alpha, 1.f);
}

TEST_F(Settings, AllSwitchesStartOn) {
  EXPECT_TRUE(settings->isOnMusic);
  EXPECT_TRUE(settings->isVib);
  EXPECT_TRUE(SfxManager::isOn);
  for (const char* ref :
       {"SettingManager.ButtonMusic", "SettingManager.ButtonSFX", "SettingManager.ButtonVibra"})
    EXPECT_EQ(Sprite(ref), "switch_on") << ref;
}

TEST_F(Settings, MusicMutesTheSourceWithoutStoppingIt) {
  vt::AudioSource* music = MusicManager::instance->aSource;
  music->SetClip(testaudio::Tone(20.0, 8000, 1));
  music->Play();
  Open();
  int sounds = s.Sounds();
  ASSERT_TRUE(s.Click("SettingManager.Button_Music"));
  EXPECT_EQ(s.Sounds(), sounds + 1);
  EXPECT_FALSE(settings->isOnMusic);
  EXPECT_TRUE(music->IsMuted());
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(Sprite("SettingManager.ButtonMusic"), "switch_off");
  ASSERT_TRUE(s.Click("SettingManager.Button_Music"));
  EXPECT_TRUE(settings->isOnMusic);
  EXPECT_FALSE(music->IsMuted());
  EXPECT_EQ(Sprite("SettingManager.ButtonMusic"), "switch_on");
}

TEST_F(Settings, EffectsClickBeforeTheyFlip) {
  Open();
  vt::AudioSource* sfx = SfxManager::instance->aSource;
  int sounds = s.Sounds();
  ASSERT_TRUE(s.Click("SettingManager.Button_SFX"));
  EXPECT_FALSE(SfxManager::isOn);
  EXPECT_TRUE(sfx->IsMuted());
  EXPECT_EQ(Sprite("SettingManager.ButtonSFX"), "switch_off");
  // The click was started while the source could still be heard: it sounds on, now silenced.
  EXPECT_EQ(s.Sounds(), sounds + 1);
  ASSERT_TRUE(s.Click("SettingManager.Button_SFX"));
  EXPECT_TRUE(SfxManager::isOn);
  EXPECT_FALSE(sfx->IsMuted());
  EXPECT_EQ(Sprite("SettingManager.ButtonSFX"), "switch_on");
}

TEST_F(Settings, VibrationPulsesOnlyWhenTurnedOn) {
  Open();
  ASSERT_TRUE(s.Click("SettingManager.Button_Vibation"));
  EXPECT_FALSE(settings->isVib);
  EXPECT_FALSE(vt::Haptics::IsEnabled());
  EXPECT_EQ(vt::Haptics::pulseCount(), 0);
  EXPECT_EQ(Sprite("SettingManager.ButtonVibra"), "switch_off");
  ASSERT_TRUE(s.Click("SettingManager.Button_Vibation"));
  EXPECT_TRUE(settings->isVib);
  EXPECT_TRUE(vt::Haptics::IsEnabled());
  EXPECT_EQ(vt::Haptics::pulseCount(), 1);
  EXPECT_EQ(Sprite("SettingManager.ButtonVibra"), "switch_on");
}

TEST_F(Settings, RateAndPrivacyOpenTheirAddresses) {
  Open();
  int sounds = s.Sounds();
  ASSERT_TRUE(s.Click("SettingManager.Button_Rate"));
  ASSERT_TRUE(s.Click("SettingManager.Button_Privacy"));
  EXPECT_EQ(s.Sounds(), sounds + 2);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(vt::AddressOpener::opened(),
            (std::vector<std::string>{"market://details?id=" + GameManager::instance->idRate,
                                      vt::Services::policyUrl}));
}

TEST(RatingPopup, TheReturnCounterOpensItAndItsButtonsCloseIt) {
  MenuScene s(2);
  vt::GameObject* rate = s.Ref("DataManager.puRate");
  ASSERT_NE(rate, nullptr);
  ASSERT_EQ(s.data->puRate, rate->GetComponent<ShowPopup>());
  ASSERT_EQ(s.ctx.ratePopup, rate);
  int sounds = s.Sounds();
  s.data->CheckShowRate();  // a fresh install: the first return shows it, silently
  EXPECT_TRUE(rate->activeSelf());
  EXPECT_EQ(s.Sounds(), sounds);
  s.Seconds(0.3f);
  ASSERT_TRUE(s.Click("DataManager.puRate.HidePopup_Click"));  // later
  EXPECT_FALSE(rate->activeSelf());
  s.data->CheckShowRate();  // the next one is two returns away
  EXPECT_FALSE(rate->activeSelf());
  s.data->CheckShowRate();
  s.data->CheckShowRate();
  EXPECT_TRUE(rate->activeSelf());
  s.Seconds(0.3f);
  ASSERT_TRUE(s.Click("DataManager.puRate.Button_Rate"));
  EXPECT_FALSE(rate->activeSelf());
  ASSERT_EQ(vt::AddressOpener::opened().size(), 1u);
  EXPECT_EQ(vt::AddressOpener::opened()[0].rfind("market://details?id=", 0), 0u);
}
