// AssetBundler: gets a level's song and chart in place. Level 0 ships with the app (Song_1,
// Level_1); every other level is a level file ("datalevel_" + id) downloaded once from the content
// server and cached directly in the private data folder. At boot it also prepares the menu music:
// the song of the level whose end-game screen was shown last. A player's own song (after the
// shipped ones) plays from its level file in the song library, never from a server.
//
// A level file is only ever trusted after it has been opened and both its assets checked: a body
// that fails is never cached, a cached file that fails is deleted and downloaded again, and a
// download that fails or stalls ends on the loading screen's back button.
//
// Needs: DataFolder, HttpClient, KeyValueStore (vt::Services), LevelBundle, chart format, Log,
// MusicManager (LoadMusic), SfxManager (click). The loading bar and the error screen sit a layer
// up: they hear of progress, failure and the back button through the events below.
// Main thread only; the transfer runs in the HTTP client's background and is polled once a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/InfoDataNode.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/sound/AudioClip.h"

namespace vt {
class HttpRequest;
struct MySongEntry;
}  // namespace vt

class AssetBundler : public vt::Manager<AssetBundler> {
 public:
  // Where the last completed load took its assets from (for the log and tests).
  enum class Source { None, BuiltIn, Cache, Download, Library };

  std::string urlABN;  // content server base address, ends with "/"
  // A local content folder holding the same level files as a server (an installed game's own
  // demo songs); when set it is used instead of urlABN.
  std::string dirContent;
  std::string nameAB = "datalevel_";  // level file name prefix, on the server and in the cache
  std::string nameSong = "song_";     // audio asset name prefix
  std::string nameLevel = "level_";   // chart asset name prefix

  // Wired in the scene.
  vt::GameObject* ButtonBack = nullptr;   // loading screen's back button, shown after a failure
  std::string Level_1;                    // chart of level 0
  std::shared_ptr<vt::AudioClip> Song_1;  // song of level 0

  std::string strData;      // chart of the level last loaded (read by the spawner)
  bool isLoadDone = false;  // cleared when a load starts, set when song and chart are in place

  // Seconds to wait after a failed download before the error shows (lets the bar settle).
  float timeErrorDelay = 0.5f;
  // Last download progress reported to the loader, 0..1.
  float perDownload = 0.f;
  Source lastSource = Source::None;
  // The clip last handed to the music player (the menu music at boot, a run's song later).
  std::shared_ptr<vt::AudioClip> clipMusic;

  // A level came from the app, the cache or the song library: the local part of the bar is done.
  vt::Event<> onLoadedLocal;
  // Download progress, 0..1, once a frame while the transfer runs.
  vt::Event<float> onDownloadProgress;
  // The level could not be had; the text says why when there is more to say than the
  // connection error (empty otherwise). The back button is already shown.
  vt::Event<const std::string&> onDownloadFailed;
  // The back button of a failed download was pressed.
  vt::Event<> onBackMenu;

  // Boot's bundle stage: the menu music of the level played last. Completes within the call.
  void LoadAB();
  // Starts loading a level for a run; poll isLoadDone.
  void DownLoadLevel(int idLevel);
  // Bound to ButtonBack.
  void ButtonBackMenu();

  // True while a download is in flight.
  bool IsDownloading() const { return request != nullptr; }

  // The content server address of a level file, and its cache file name.
  std::string UrlLevel(int idLevel) const;
  std::string FileLevel(int idLevel) const;

  // A chart the spawner can run (its own reader accepts it): JSON whose "ListNote" array has an
  // entry after element 0. The rows read, positions at unit ball size, go to `rows` when given.
  static bool IsChartUsable(const std::string& text, std::string* error,
                            std::vector<InfoDataNode>* rows = nullptr);
  // The rows the check read from `text` when it is exactly the chart now in strData, so the
  // spawner does not read the same chart a second time; nullptr otherwise.
  const std::vector<InfoDataNode>* rowsFor(std::string_view text) const;

  AssetBundler();
  ~AssetBundler() override;
  void OnDestroy() override;

 private:
  struct LevelAssets {
    std::shared_ptr<vt::AudioClip> song;
    std::string chart;
    std::vector<InfoDataNode> rows;  // as the check scanned them (empty: not scanned)
  };
  // Keeps the check's rows for the chart that is now strData.
  void KeepRows(std::vector<InfoDataNode> rows);
  std::vector<InfoDataNode> chartRows_;
  std::size_t chartRowsDigest_ = 0;
  bool chartRowsKept_ = false;
  // Opens a level file (on disk when bytes is null) and checks both assets of level idLevel.
  std::optional<LevelAssets> OpenLevel(int idLevel, const std::string& path,
                                       std::vector<std::uint8_t>* bytes, std::string* error);
  // A player's own song, from its level file in the song library.
  std::optional<LevelAssets> OpenMySong(const vt::MySongEntry& song, std::string* error);
  void UseAssets(LevelAssets& assets, Source source);
  void GiveMusic(const std::shared_ptr<vt::AudioClip>& clip);
  vt::Routine LoadLevel(int idLevel);
  // tips: the loading screen's text instead of the connection error (empty: keep it).
  vt::Routine DownloadFailed(std::string tips = "");
  // Takes level idLevel from dirContent as a download would; false when it is missing or broken.
  bool CopyFromContentFolder(int idLevel);
  static constexpr std::uintmax_t kMaxLevelFileBytes = std::uintmax_t(64) << 20;

  std::unique_ptr<vt::HttpRequest> request;
};
