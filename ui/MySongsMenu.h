// MySongsMenu: adding the player's own songs in the game. A file dropped on the window, a path
// typed into the "Add song" entry of the MY SONGS tab, or (in a page) a file picked with the
// device's file picker, is imported into the song library on a worker thread (SongImportJob:
// checks, chart maker, level file, catalog) while the menu keeps its frame rate and its music; a
// progress card above the footer shows "Analysing 42%". The song then becomes a normal card at the
// end of the list, tagged new (ALL, NEW and MY SONGS). A refusal (not audio, a folder, unreadable,
// too short, already imported...) shows its one-line reason on the same card and changes nothing.
// Files dropped while one is analysed wait their turn. A player's card offers REMOVE, which asks
// once more before it takes the song out.
//
// Lives on an object that stays active during runs, so an import started in the menu finishes
// while the player plays; its card appears in the menu meanwhile.
// Needs: Input (drops, typed text, keys), SongImportJob, DataManager, GameMenuManager, InfoLevel,
// widgets, Log. Main thread only; the worker thread never touches the scene.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

class InfoLevel;
namespace vt {
class Image;
class Label;
class SongImportJob;
class TextField;
}  // namespace vt

class MySongsMenu : public vt::Manager<MySongsMenu> {
 public:
  // Wired in the scene.
  vt::GameObject* AddPanel = nullptr;      // the "Add song" entry, shown with the MY SONGS tab
  vt::Label* txtPath = nullptr;            // the path being typed, with its caret
  vt::TextField* fieldPath = nullptr;      // the entry's text and caret, drawn in txtPath
  vt::GameObject* ProgressCard = nullptr;  // an import's progress, then its outcome
  vt::Label* txtProgressName = nullptr;    // the file being imported
  vt::Label* txtProgress = nullptr;        // "Analysing 42%", or the outcome
  vt::Image* barProgress = nullptr;        // fill 0..1 of the running import

  std::deque<std::string> lstPending;  // files waiting for their turn, oldest first
  float heightAddPanel = 0.f;          // canvas units the entry takes above the list's rows
  float timeOutcome = 6.f;             // seconds an outcome stays on the progress card
  float timeConfirm = 3.f;             // seconds a REMOVE click waits for its confirmation

  static constexpr int kTabMySongs = 4;  // GameMenuManager's tab id of the player's songs

  MySongsMenu();
  ~MySongsMenu() override;

  // Queues a file for import (a drop, the entry's ADD button, a test).
  void AddSong(const std::string& path);
  // Bound to the entry's ADD button: imports the typed path; where the device has a file picker
  // (a page), opens it instead.
  void ButtonAddSong_Click();
  // From a player's card: the first click asks, a second one within timeConfirm removes.
  void ButtonRemove_Click(InfoLevel* card);

  // Bound to the progress card: a tap puts an outcome away (the card covers part of the list).
  void ButtonProgress_Click();

  // True while a song is being analysed.
  bool IsImporting() const;
  // Whether REMOVE of that level id waits for its confirmation (a card filled for the song
  // shows the question again).
  bool IsRemoveAsked(int idLevel) const { return removeAsked >= 0 && removeAsked == idLevel; }

  void Update() override;

 private:
  void StartNext();
  void Finish();
  void ShowOutcome(const std::string& title, const std::string& text, bool error);
  void PaceHeadless();
  void ShowBar(bool on);

  std::unique_ptr<vt::SongImportJob> job;
  std::string importing;        // the file the job works on
  float outcomeLeft = 0.f;      // seconds the outcome is still shown
  int shownPercent = -1;        // the progress the card shows
  int removeAsked = -1;         // level id whose REMOVE was clicked once
  float listPaddingTop = -1.f;  // the list's own top padding, before the entry was added to it
  double removeAskedAt = 0.;    // when (unscaled seconds)
};
