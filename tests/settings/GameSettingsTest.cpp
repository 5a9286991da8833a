// The settings model on a real SQLite store: what is saved survives a new store on the same file
// and what is not saved does not, numbers stay in range, the change notice comes once per real
// change, and a value written to the store by something else is the one in force.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/SfxManager.h"
#include "content/GameSettings.h"
#include "platform/engine/Engine.h"
#include "platform/services/Services.h"
#include "platform/storage/SqliteKeyValueStore.h"

namespace fs = std::filesystem;

class GameSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vt_settings_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Reopen();
  }
  void TearDown() override {
    engine_.reset();
    vt::Services::prefs = nullptr;
    store_.reset();
    SfxManager::isOn = true;
    fs::remove_all(dir_);
  }
  // A fresh app on the same data: a new store on the file, a new scene with new settings.
  void Reopen() {
    engine_.reset();
    vt::Services::prefs = nullptr;
    store_ = vt::SqliteKeyValueStore::Open(dir_ / "prefs.db");
    ASSERT_TRUE(store_);
    vt::Services::prefs = store_.get();
    engine_ = std::make_unique<vt::Engine>();
    model_ = engine_->CreateObject("GameSettings")->AddComponent<GameSettings>();
    model_->onChanged.Subscribe([this](std::string_view name) { changes_.emplace_back(name); });
  }

  fs::path dir_;
  std::unique_ptr<vt::SqliteKeyValueStore> store_;
  std::unique_ptr<vt::Engine> engine_;
  GameSettings* model_ = nullptr;
  std::vector<std::string> changes_;
};

TEST_F(GameSettingsTest, SavedOnesSurviveANewStartAndUnsavedOnesStartAgain) {
  model_->Set(settings::AudioOffsetMs, 35);
  model_->Set(settings::VisualOffsetMs, -20);
  model_->Set(settings::Music, false);
  model_->Set(settings::Vibration, false);
  EXPECT_EQ(store_->GetInt("AudioOffsetMs"), 35);
  EXPECT_EQ(store_->GetInt("VisualOffsetMs"), -20);
  EXPECT_FALSE(model_->Get(settings::Music));

  Reopen();
  EXPECT_EQ(model_->Get(settings::AudioOffsetMs), 35);
  EXPECT_EQ(model_->Get(settings::VisualOffsetMs), -20);
  EXPECT_TRUE(model_->Get(settings::Music)) << "the switches are on at every start";
  EXPECT_TRUE(model_->Get(settings::Vibration));
  // Nothing but the two offsets went into the store.
  for (const char* key : {"Music", "Effects", "Vibration"}) EXPECT_FALSE(store_->HasKey(key));
}

TEST_F(GameSettingsTest, NumbersStayInTheirRangeWrittenAndRead) {
  struct Case {
    int set;
    int got;
  };
  for (Case c : {Case{250, 200}, Case{-201, -200}, Case{-200, -200}, Case{7, 7}}) {
    model_->Set(settings::AudioOffsetMs, c.set);
    EXPECT_EQ(model_->Get(settings::AudioOffsetMs), c.got) << c.set;
    EXPECT_EQ(store_->GetInt("AudioOffsetMs"), c.got) << c.set;
  }
  // A value out of range in the store (an older build, a hand edit) is read in range.
  store_->SetInt("VisualOffsetMs", 9000);
  EXPECT_EQ(model_->Get(settings::VisualOffsetMs), 200);
}

TEST_F(GameSettingsTest, TheNoticeComesOncePerRealChange) {
  model_->Set(settings::AudioOffsetMs, 0);  // never set: 0 is what it was
  model_->Set(settings::AudioOffsetMs, 10);
  model_->Set(settings::AudioOffsetMs, 10);
  EXPECT_TRUE(model_->Toggle(settings::Music) == false);
  model_->Set(settings::Music, false);
  model_->Set(settings::Effects, false);
  EXPECT_FALSE(SfxManager::isOn) << "the effects switch keeps its process-wide home";
  model_->Set(settings::Effects, false);
  EXPECT_EQ(changes_, (std::vector<std::string>{"AudioOffsetMs", "Music", "Effects"}));
  EXPECT_TRUE(store_->HasKey("AudioOffsetMs")) << "an equal write still writes the key";
}

TEST_F(GameSettingsTest, AValueWrittenToTheStoreByAnythingElseIsTheOneInForce) {
  store_->SetInt("AudioOffsetMs", -45);
  EXPECT_EQ(model_->Get(settings::AudioOffsetMs), -45);
  SfxManager::isOn = false;
  EXPECT_FALSE(model_->Get(settings::Effects));
}
