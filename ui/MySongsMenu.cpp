/*
 * Runs song imports one at a time from a queue and handles the two-click removal of a song.
 * Dropped and typed paths meet in AddSong, which cleans and queues them; StartNext hands the
 * oldest to the job, and Update polls the job until Finish registers the song with DataManager and
 * the menu. Progress and outcomes share one card, with outcomeLeft above zero while an outcome is
 * on it. Update also follows the selected tab to show the entry panel, and lets an unanswered
 * removal question lapse.
 */
#include "ui/MySongsMenu.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "art/NeonPalette.h"
#include "audio/SfxManager.h"
#include "content/DataManager.h"
#include "platform/device/FilePicker.h"
#include "platform/device/Log.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/songs/SongImportJob.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RecycledList.h"
#include "platform/widgets/TextField.h"
#include "ui/GameMenuManager.h"
#include "ui/InfoLevel.h"

namespace {

// A path as people paste it: quotes around it, a file:// address, ~ for the home folder.
std::string CleanPath(std::string p) {
  while (!p.empty() && (p.back() == '\n' || p.back() == '\r' || p.back() == ' ')) p.pop_back();
  while (!p.empty() && p.front() == ' ') p.erase(0, 1);
  // The quotes go first, because the prefix tests below look only at the start of the string. The
  // size check keeps a lone quote character from counting as a pair.
  if (p.size() >= 2 &&
      ((p.front() == '"' && p.back() == '"') || (p.front() == '\'' && p.back() == '\'')))
    p = p.substr(1, p.size() - 2);
  if (p.rfind("file://", 0) == 0) p = p.substr(7);
  // Only the tilde is replaced, so with HOME=/home/u the path ~/a.mp3 becomes /home/u/a.mp3.
  // Without HOME the path stays as typed.
  if (p.rfind("~/", 0) == 0) {
    if (const char* home = std::getenv("HOME")) p = std::string(home) + p.substr(1);
  }
  return p;
}

std::string FileName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// SongImportJob, and unique_ptr needs the complete type to delete it.
MySongsMenu::MySongsMenu() = default;
MySongsMenu::~MySongsMenu() = default;

bool MySongsMenu::IsImporting() const { return job && job->Busy(); }

void MySongsMenu::AddSong(const std::string& path) {
  std::string clean = CleanPath(path);
  vt::Log::Info("MySongsMenu: adding " + clean);
  lstPending.push_back(clean);
  if (!IsImporting()) StartNext();
}

void MySongsMenu::ButtonAddSong_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (vt::FilePicker::Available()) {
    // Each file picked arrives as a drop in a later frame.
    vt::FilePicker::Open("audio/*");
    return;
  }
  const std::string typed = fieldPath ? fieldPath->value() : std::string();
  // The cleaned text is tested, so blanks or an empty pair of quotes count as nothing typed.
  if (CleanPath(typed).empty()) {
    ShowOutcome("Add song", "Type the path of an audio file, or drop one on the window", true);
    return;
  }
  AddSong(typed);
  if (fieldPath) fieldPath->Clear();
}

void MySongsMenu::StartNext() {
  if (lstPending.empty()) return;
  std::optional<vt::SongLibrary> library = DataManager::Library();
  if (!library) {
    // The whole queue is dropped: a path left in it would make Update call StartNext again on the
    // next frame and renew this message without end.
    lstPending.clear();
    ShowOutcome("Add song", "No data folder: songs cannot be added", true);
    return;
  }
  // The job is kept from song to song and rebuilt only when the library folder has changed.
  if (!job || job->library().Folder() != library->Folder())
    job = std::make_unique<vt::SongImportJob>(*library);
  importing = lstPending.front();
  lstPending.pop_front();
  job->Start(importing);
  outcomeLeft = 0.f;
  if (ProgressCard) ProgressCard->SetActive(true);
  if (txtProgressName) {
    txtProgressName->SetText(FileName(importing));
    txtProgressName->color = vt::NeonPalette::White;
  }
  shownPercent = 0;
  if (txtProgress) {
    txtProgress->SetText("Analysing 0%");
    txtProgress->color = vt::NeonPalette::Cyan;
  }
  if (barProgress) {
    ShowBar(true);
    barProgress->fillAmount = 0.f;
  }
}

void MySongsMenu::Finish() {
  std::optional<vt::SongImportJob::Result> r = job->TakeResult();
  if (!r) return;
  // Released before the result is judged, so a refused file is let go as well as an imported one.
  vt::FilePicker::Release(r->path);
  if (!r->ok) {
    vt::Log::Warn("MySongsMenu: " + r->error);
    ShowOutcome(FileName(r->path), r->error, true);
    return;
  }
  DataManager* data = DataManager::instance;
  // Stays -1 without a DataManager, and then no card is added to the menu.
  int id = -1;
  if (data) id = data->AddMySong(r->entry);
  if (id >= 0 && GameMenuManager::instance) GameMenuManager::instance->AddLevel(id);
  vt::Log::Info("MySongsMenu: added \"" + r->entry.name + "\" as level " + std::to_string(id));
  ShowOutcome(r->entry.name, "Added to MY SONGS", false);
}

void MySongsMenu::ShowOutcome(const std::string& title, const std::string& text, bool error) {
  if (ProgressCard) ProgressCard->SetActive(true);
  ShowBar(false);
  if (txtProgressName) {
    txtProgressName->SetText(title);
    txtProgressName->color = vt::NeonPalette::White;
  }
  if (txtProgress) {
    txtProgress->SetText(text);
    txtProgress->color = error ? vt::NeonPalette::Red : vt::NeonPalette::Green;
  }
  outcomeLeft = timeOutcome;
}

void MySongsMenu::ButtonProgress_Click() {
  if (IsImporting() || !ProgressCard) return;
  outcomeLeft = 0.f;
  ProgressCard->SetActive(false);
}

void MySongsMenu::ShowBar(bool on) {
  if (!barProgress) return;
  // The bar is the fill inside its track; both go together.
  vt::GameObject* bar = barProgress->gameObject;
  (bar->parent() ? bar->parent() : bar)->SetActive(on);
}

void MySongsMenu::ButtonRemove_Click(InfoLevel* card) {
  if (!card) return;
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  const int id = card->idLevel;
  // The question belongs to a level id, not to a card, so a click for another song asks anew. With
  // timeConfirm at 3, a second click 2.5 seconds later removes the song, while one after 3.5
  // seconds only asks again.
  const bool confirmed =
      removeAsked == id && vt::Time::unscaledTime - removeAskedAt <= double(timeConfirm);
  if (!confirmed) {
    removeAsked = id;
    removeAskedAt = vt::Time::unscaledTime;
    card->SetRemoveAsked(true);
    return;
  }
  removeAsked = -1;
  std::string error;
  std::string name = card->NAMESONG ? card->NAMESONG->text : std::string();
  if (!DataManager::instance || !DataManager::instance->RemoveMySong(id, error)) {
    card->SetRemoveAsked(false);
    ShowOutcome(name, "Not removed: " + error, true);
    return;
  }
  if (GameMenuManager::instance) GameMenuManager::instance->RemoveLevel(id);
  ShowOutcome(name, "Removed from MY SONGS", false);
}

void MySongsMenu::PaceHeadless() {
  // Headless frames take microseconds, so game time would outrun the worker a thousandfold and
  // every wait in game seconds would end long before the song is analysed. While one is, a
  // headless run keeps its frames to real time, as a window does.
  if (!vt::Services::headless) return;
  using Clock = std::chrono::steady_clock;
  static thread_local Clock::time_point last = Clock::now();
  const auto frame = std::chrono::microseconds(16667);
  auto now = Clock::now();
  // If 2 ms have passed since the last frame, this sleeps for the remaining 14.667 ms. The clock
  // is read again afterwards, so the sleep does not count towards the next frame.
  if (now - last < frame) std::this_thread::sleep_for(frame - (now - last));
  last = Clock::now();
}

void MySongsMenu::Update() {
  for (const std::string& path : vt::Input::droppedFiles()) AddSong(path);

  GameMenuManager* menu = GameMenuManager::instance;
  if (AddPanel) {
    bool show = menu && menu->idMenuToped == kTabMySongs;
    if (AddPanel->activeSelf() != show) {
      AddPanel->SetActive(show);
      if (fieldPath) fieldPath->Show();
      // The rows start below the entry while it is shown, or the first card would cover it.
      if (vt::RecycledList* rows = menu ? menu->List : nullptr) {
        // The list's own padding is saved once, with -1 meaning not yet read, and each switch
        // computes from that value so the additions never pile up. For a padding of 10, a panel
        // height of 80 and a spacing of 5, the rows start at 95 with the entry shown and at 10
        // without it.
        if (listPaddingTop < 0.f) listPaddingTop = rows->paddingTop;
        rows->paddingTop = listPaddingTop + (show ? heightAddPanel + rows->spacing : 0.f);
        rows->SetRowCount(rows->rowCount());
      }
    }
    if (show && AddPanel->activeInHierarchy() && fieldPath) fieldPath->Edit();
  }

  // The exact complement of the test in ButtonRemove_Click: once the question has lapsed here, a
  // click can no longer confirm it.
  if (removeAsked >= 0 && vt::Time::unscaledTime - removeAskedAt > double(timeConfirm)) {
    if (menu) {
      for (InfoLevel* card : menu->Cards())
        if (card && card->idLevel == removeAsked) card->SetRemoveAsked(false);
    }
    removeAsked = -1;
  }

  if (IsImporting()) {
    PaceHeadless();
    const double f = job->Progress();
    // Written only when the number changes, so an idle frame draws nothing new.
    const int percent = static_cast<int>(f * 100.0);
    if (txtProgress && outcomeLeft <= 0.f && percent != shownPercent) {
      txtProgress->SetText("Analysing " + std::to_string(percent) + "%");
      if (barProgress) barProgress->fillAmount = static_cast<float>(f);
      shownPercent = percent;
    }
    // Finish must take the result before StartNext gives the same job another file.
    if (job->Finished()) {
      Finish();
      StartNext();
    }
    return;
  }
  if (!lstPending.empty()) {
    StartNext();
    return;
  }
  if (outcomeLeft > 0.f) {
    outcomeLeft -= vt::Time::unscaledDeltaTime;
    if (outcomeLeft <= 0.f && ProgressCard) ProgressCard->SetActive(false);
  }
}
