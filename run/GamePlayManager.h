// GamePlayManager: the score keeper of a run and its overlay. It counts points, the combo and
// its rising bonus, steps the star-line progress bar once for every "wallspawn" object the car
// meets, lights the three stars, plays the hit and miss effects, starts the run when the camera's
// intro ends and hands the run's results to the finish and end-game screens through its two
// events (it sits below them and never calls them itself). It decides nothing about how a run
// ends; the car and the spawner tell it what happened. A run that reaches the finish is saved
// there and then (best stars and the end-game gold), so a game closed on the finish or end-game
// screen keeps it; those screens then only add what comes on top.
// Needs: engine, tween, widgets (Label, Image); DataManager, PlayerController, SpawnNode,
// ParticeControl.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

namespace vt {
class Image;
class Label;
}  // namespace vt
class ParticeControl;
class SceneEndGame;
class SceneFinish;

class GamePlayManager : public vt::Manager<GamePlayManager> {
 public:
  // Scene references to the result screens, kept for the wiring: the screens sit a layer up, so
  // the manager never calls them; the subscriber of the events below does (scene/LayerWiring),
  // through their instances when these are not wired.
  SceneFinish* sceneFinish = nullptr;
  SceneEndGame* scnEndGame = nullptr;
  // ShowFinish: the run was won; the finish screen opens with the score.
  vt::Event<std::int32_t> onShowFinish;
  // ShowEndGame: the end-game screen opens for the level, score and stars after the delay (s).
  vt::Event<std::int32_t, std::int32_t, std::int32_t, float> onShowEndGame;
  vt::Label* txtScore_OG = nullptr;    // "<sprite=1>" then the score
  vt::Label* txtCombo = nullptr;       // "Combo x" then the combo
  vt::Label* txtComboPlus = nullptr;   // the bonus popup, "+" then the bonus
  std::vector<vt::Image*> lstStarOn;   // earned stars, one per star line, in star-line order
  std::vector<vt::Image*> lstStarOff;  // not-yet-reached stars, same order
  vt::Image* LineStarOn = nullptr;     // the star-line progress bar (fill 0..1)
  ParticeControl* EffPerfect = nullptr;
  ParticeControl* EffMiss = nullptr;

  std::int32_t idLevel = 0;       // the level of the run; the spawner reads it
  std::int32_t numTotalNode = 0;  // chart entries, written by the spawner
  std::int32_t iScore = 0;
  std::int32_t iCombo = 0;     // rows hit in a row
  std::int32_t idStar = 0;     // star lines passed
  std::int32_t iStar = 0;      // stars collected, 0..3
  std::int32_t countColl = 0;  // "wallspawn" objects the car has met
  // Gold of this run already in the saved balance (saved at the finish); 0 before, and cleared
  // with the run's counters.
  std::int32_t iGoldSaved = 0;
  float yOldTextComboPlus = 0.f;  // the popup's resting local y, taken once
  const std::string spriteText = "<sprite=1>";

  // Tuning.
  static constexpr int kComboStep = 30;         // rows of combo per bonus step
  static constexpr int kBonusPerStep = 10;      // points per bonus step
  static constexpr float kPopupSeconds = 1.f;   // rise and fade of the popup
  static constexpr float kPopupRise = 20.f;     // canvas units
  static constexpr float kStarSeconds = 0.25f;  // star pop and star-off fade
  static constexpr float kStarPopScale = 3.f;
  static constexpr int kMaxStars = 3;
  static constexpr int kScorePerGold = 100;  // the end-game gold: a gold per 100 points...
  static constexpr int kGoldPerStar = 10;    // ...and 10 per star

  void LoadData(int idLevel);
  void START_GAMEPLAY();
  void EffectPerfect();
  void ScorePlus();
  void EffectMiss();
  void SetLineStar();
  void ShakeStar();
  void StarLineOff();
  // The car has crossed the finish: the level becomes the last one played, its best stars go up
  // to this run's, and the run's gold (GoldOfRun) is added to the balance, in one saved change.
  void SaveFinish();
  void ShowFinish();
  void ShowEndGame(float timedelay);
  void ResetDataGamePlay();

  // The bonus that the hit making the combo `combo` earns: 10 per full 30 of combo, computed in
  // single precision and truncated, as the score rules have always done it.
  static std::int32_t BonusFor(std::int32_t combo);
  // The gold a run earns on the end-game screen: score / 100 (remainder dropped) + 10 per star.
  static std::int32_t GoldOfRun(std::int32_t score, std::int32_t stars) {
    return score / kScorePerGold + kGoldPerStar * stars;
  }

  void Awake() override;

 private:
  // Takes the popup's resting y the first time it is needed (the scene wires the popup after
  // the component exists, so Awake may be too early).
  void CaptureRest();
  void ShowScore();
  bool isRestTaken_ = false;
};
