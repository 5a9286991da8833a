// SceneEndGame: the screen that closes every run. It shows the song's title, reveals the stars
// earned one by one (each lands with a sound, a shake of the whole screen and a punch), counts
// the score up, announces the gold bonus (score / 100 + 10 per star) and credits it, and shows
// the banner. Home goes back to the song menu, Replay plays the same song again without
// loading, and a list of song cards (every song of the catalog, built on the first showing and
// refreshed on each) starts, or unlocks, any other song.
//
// The reveal runs as a routine of the screen's object: hiding the screen ends it, so a player
// who leaves before the credit step forfeits that run's bonus (the best stars are saved as the
// screen opens). A finished run's gold is already saved (GamePlayManager::SaveFinish): for it
// the credit step only counts the label up to the balance.
//
// Needs: widgets (Image, Label, RecycledList), tween, engine routines; InfoLevel (the cards),
// DataManager
// (SetDataEndGame, SetGoldEG, listLevels), GamePlayManager (ResetDataGamePlay), AdsManager
// (banner), SpawnNode, TubeController, PlayerController, CameraFollow (replay), SfxManager. The
// play loader sits a layer up: Home and Replay reach it through onHome and onReplay. Main thread
// only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "run/GamePlayManager.h"

namespace vt {
class GameObject;
class Image;
class Label;
class Transform;
}  // namespace vt

class InfoLevel;

namespace vt {
class RecycledList;
}

class SceneEndGame : public vt::Manager<SceneEndGame> {
 public:
  // Scene references.
  vt::GameObject* PanelActive = nullptr;  // hidden when the score count-up ends
  std::vector<vt::Image*> lstStarOn;      // the three lit stars, in star order
  vt::Label* txtScore_EG = nullptr;
  vt::Label* txtNameSong = nullptr;
  vt::Label* txtGoldPlus = nullptr;
  vt::Template LevelPrefab;              // the end-game card, carrying an InfoLevel
  vt::Transform* Content = nullptr;      // the card list's container
  vt::RecycledList* List = nullptr;      // on Content: the cards of the rows near the view
  std::vector<InfoLevel*> lstInfoLevel;  // the cards made so far, whatever song each shows now
  bool isLoadDone = false;               // every song has its row
  // Home: back to the song menu. Replay: the same chart and song again, without loading.
  vt::Event<> onHome;
  vt::Event<> onReplay;

  // Tuning, seconds unless said.
  static constexpr float kStarTime = 0.25f;  // a star fades and shrinks in
  static constexpr float kStarFrom = 3.f;    // its starting scale
  static constexpr float kStarGap = 0.5f;    // from one star to the next
  static constexpr float kShakeTime = 1.f;
  static constexpr float kShakeStrength = 1.2f;
  static constexpr int kShakeVibrato = 10;
  static constexpr float kShakeRandomness = 90.f;
  static constexpr float kPunch = 0.25f;  // added scale
  static constexpr float kPunchTime = 0.25f;
  static constexpr int kPunchVibrato = 20;
  static constexpr float kPunchElasticity = 1.f;
  static constexpr float kScorePerSecond = 2000.f;  // count-up speed
  static constexpr float kCreditDelay = 0.25f;      // after the count ends

  // Derived values of one showing.
  static float TimeUpScore(int iScore) { return static_cast<float>(iScore) / kScorePerSecond; }
  static int GoldPlus(int iScore, int iStar) { return GamePlayManager::GoldOfRun(iScore, iStar); }
  // "<sprite=0>+" followed by the bonus.
  static std::string GoldPlusText(int iGoldPlus);

  // Shows the screen for the run just ended; the star reveal starts after `timedelay` seconds.
  void ShowEndGame(int idLevel, int iScore, int iStar, float timedelay);
  // Clears and hides the screen (the play loader, once its cover is in).
  void ResetEndGame();
  void Home_Click();
  void Replay_Click();

  vt::Routine ShowStar(int iScore, int iStar, float timeUpScore, int iGoldPlus, float timeDelay);
  vt::Routine SpawnLevel();
  void UpdateLevel();

  // The card showing level id now; null while its row is away from the view.
  InfoLevel* CardOf(int id) const;
  // The card of level id, its row scrolled into view (as little as needed); null for an id
  // without a row or before the list is listed. This is how the automation driver reaches any
  // song of the list by index.
  InfoLevel* Reveal(int id);

 private:
  // Stops the reveal's animations and puts what they moved back to rest.
  void StopReveal();
  // A new card under Content; null when the template fails.
  vt::GameObject* MakeCard();
  // The rows: every level id of the catalog in order, but the player's songs removed meanwhile.
  void ListRows();
  std::vector<int> rows_;
  bool warnedTemplate_ = false;
  vt::Vec3 restPosition_{0.f};
  bool hasRest_ = false;
};
