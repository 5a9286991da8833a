#include "content/AssetBundler.h"

#include <filesystem>
#include <fstream>

#include "audio/MusicManager.h"
#include "audio/SfxManager.h"
#include "content/DataManager.h"
#include "platform/bundle/LevelBundle.h"
#include "platform/device/Log.h"
#include "platform/format/Chart.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/widgets/Label.h"

namespace {

const char* kKeyLevelSelected = "KEY_LEVEL_SELECTED";

}  // namespace

void AssetBundler::GiveMusic(const std::shared_ptr<vt::AudioClip>& clip) {
  clipMusic = clip;
  if (MusicManager::instance) MusicManager::instance->LoadMusic(clip);
}

std::string AssetBundler::UrlLevel(int idLevel) const {
  return urlABN + nameAB + std::to_string(idLevel);
}

std::string AssetBundler::FileLevel(int idLevel) const { return nameAB + std::to_string(idLevel); }

bool AssetBundler::IsChartUsable(const std::string& text, std::string* error,
                                 std::vector<InfoDataNode>* rows) {
  // The spawner's own reader, so a chart accepted here is one the run can use; its rows are
  // kept so that the spawner does not read the text again.
  vt::format::Chart chart;
  std::string why;
  if (rows) rows->clear();
  if (!chart.Parse(text, why)) {
    if (error) *error = why;
    return false;
  }
  if (rows) {
    rows->reserve(chart.entries.size());
    for (const vt::format::ChartEntry& e : chart.entries)
      rows->emplace_back(e.type, static_cast<float>(e.ypos), e.typeothermap == 1);
  }
  return true;
}

void AssetBundler::KeepRows(std::vector<InfoDataNode> rows) {
  chartRows_ = std::move(rows);
  chartRowsKept_ = !chartRows_.empty();
  chartRowsDigest_ = chartRowsKept_ ? std::hash<std::string_view>{}(strData) : 0;
}

const std::vector<InfoDataNode>* AssetBundler::rowsFor(std::string_view text) const {
  if (!chartRowsKept_ || text.size() != strData.size()) return nullptr;
  // strData is public and tests write it directly: the digest tells whether it still holds the
  // chart the rows came from.
  if (std::hash<std::string_view>{}(text) != chartRowsDigest_) return nullptr;
  return &chartRows_;
}

std::optional<AssetBundler::LevelAssets> AssetBundler::OpenLevel(int idLevel,
                                                                 const std::string& path,
                                                                 std::vector<std::uint8_t>* bytes,
                                                                 std::string* error) {
  // The song is decoded as it plays: ready at once, and only its encoded bytes in memory.
  vt::LevelBundleLimits limits;
  limits.streamSongs = true;
  std::unique_ptr<vt::LevelBundle> bundle =
      bytes ? vt::LevelBundle::OpenMemory(std::move(*bytes), path, error, limits)
            : vt::LevelBundle::OpenFile(path, error, limits);
  if (!bundle) return std::nullopt;
  LevelAssets assets;
  assets.song = bundle->LoadAudioClip(nameSong + std::to_string(idLevel), error);
  if (!assets.song) return std::nullopt;
  std::optional<std::string> chart = bundle->LoadText(nameLevel + std::to_string(idLevel), error);
  if (!chart) return std::nullopt;
  if (!IsChartUsable(*chart, error, &assets.rows)) return std::nullopt;
  assets.chart = std::move(*chart);
  // The clip and the text stay valid after the archive is closed.
  bundle->Close();
  return assets;
}

std::optional<AssetBundler::LevelAssets> AssetBundler::OpenMySong(const vt::MySongEntry& song,
                                                                  std::string* error) {
  std::optional<vt::SongLibrary> library = DataManager::Library();
  if (!library) {
    if (error) *error = "no data folder";
    return std::nullopt;
  }
  // The assets inside are named by the library's own id of the song.
  return OpenLevel(song.id, library->LevelPath(song).string(), nullptr, error);
}

void AssetBundler::UseAssets(LevelAssets& assets, Source source) {
  GiveMusic(assets.song);
  strData = std::move(assets.chart);
  KeepRows(std::move(assets.rows));
  lastSource = source;
}

// ---- boot: the menu music ----

void AssetBundler::LoadAB() {
  gameObject->SetActive(true);
  isLoadDone = false;
  int s = vt::Services::prefs ? vt::Services::prefs->GetInt(kKeyLevelSelected, 0) : 0;
  if (const vt::MySongEntry* mine = DataManager::GetMySong(s)) {
    // The player's own song: its level file lives in the song library.
    std::string error;
    if (auto assets = OpenMySong(*mine, &error))
      GiveMusic(assets->song);
    else
      vt::Log::Warn("AssetBundler: your song \"" + mine->name + "\" cannot be opened: " + error);
  } else if (s == 0) {
    if (Song_1)
      GiveMusic(Song_1);
    else
      vt::Log::Error("AssetBundler: the song of level 0 is missing from the app's assets");
  } else if (vt::DataFolder* folder = vt::Services::dataFolder) {
    std::string name = FileLevel(s);
    vt::Log::Info(folder->PathOf(name).string());
    if (folder->Exists(name)) {
      std::string error;
      if (auto assets = OpenLevel(s, folder->PathOf(name).string(), nullptr, &error)) {
        GiveMusic(assets->song);
      } else {
        // Left in place it would fail again at the level's next play; that load downloads anew.
        vt::Log::Warn("AssetBundler: cached level file " + name + " is unusable (" + error +
                      "); deleting it");
        folder->Delete(name);
      }
    }
  }
  isLoadDone = true;
}

// ---- a run's level ----

void AssetBundler::DownLoadLevel(int idLevel) {
  isLoadDone = false;
  // A new load replaces one still running (its request is dropped, which stops the transfer).
  StopCoroutine("LoadLevel");
  StopCoroutine("DownloadFailed");
  request.reset();
  if (!gameObject->activeSelf()) gameObject->SetActive(true);
  if (!StartCoroutine("LoadLevel", LoadLevel(idLevel)))
    vt::Log::Error("AssetBundler: cannot load level " + std::to_string(idLevel) +
                   ": its object is inactive");
}

vt::Routine AssetBundler::LoadLevel(int idLevel) {
  perDownload = 0.f;
  if (const vt::MySongEntry* mine = DataManager::GetMySong(idLevel)) {
    // The player's own song plays from its level file in the song library; no server has it.
    // (First: with an unreadable shipped catalog a player's song may be level 0.)
    std::string error;
    if (auto assets = OpenMySong(*mine, &error)) {
      UseAssets(*assets, Source::Library);
      onLoadedLocal.Emit();
      isLoadDone = true;
      co_return;
    }
    vt::Log::Error("AssetBundler: your song \"" + mine->name + "\" cannot be opened: " + error);
    // Nothing was downloaded: say what is wrong instead of the connection error.
    StartCoroutine("DownloadFailed", DownloadFailed("YOUR SONG'S FILE IS DAMAGED"));
    co_return;
  }

  if (idLevel == 0) {
    std::string error;
    std::vector<InfoDataNode> rows;
    if (!Song_1) {
      vt::Log::Error("AssetBundler: the song of level 0 is missing from the app's assets");
    } else if (!IsChartUsable(Level_1, &error, &rows)) {
      vt::Log::Error("AssetBundler: the chart of level 0 in the app's assets is unusable: " +
                     error);
    } else {
      GiveMusic(Song_1);
      strData = Level_1;
      KeepRows(std::move(rows));
      lastSource = Source::BuiltIn;
      onLoadedLocal.Emit();
      isLoadDone = true;
      co_return;
    }
    StartCoroutine("DownloadFailed", DownloadFailed());
    co_return;
  }

  vt::DataFolder* folder = vt::Services::dataFolder;
  std::string name = FileLevel(idLevel);
  if (folder) {
    std::string path = folder->PathOf(name).string();
    vt::Log::Info(path);
    if (folder->Exists(name)) {
      std::string error;
      if (auto assets = OpenLevel(idLevel, path, nullptr, &error)) {
        UseAssets(*assets, Source::Cache);
        onLoadedLocal.Emit();
        isLoadDone = true;
        co_return;
      }
      vt::Log::Warn("AssetBundler: cached level file " + name + " is unusable (" + error +
                    "); deleting it and downloading it again");
      folder->Delete(name);
    }
  } else {
    vt::Log::Warn("AssetBundler: no data folder; level " + std::to_string(idLevel) +
                  " is downloaded without caching");
  }

  if (!dirContent.empty()) {
    if (!CopyFromContentFolder(idLevel)) StartCoroutine("DownloadFailed", DownloadFailed());
    co_return;
  }
  if (urlABN.empty()) {
    vt::Log::Warn("AssetBundler: cannot download level " + std::to_string(idLevel) +
                  ": no content server configured");
    StartCoroutine("DownloadFailed", DownloadFailed());
    co_return;
  }
  if (!vt::Services::http) {
    vt::Log::Error("AssetBundler: no HTTP client; cannot download level " +
                   std::to_string(idLevel));
    StartCoroutine("DownloadFailed", DownloadFailed());
    co_return;
  }
  request = vt::Services::http->Get(UrlLevel(idLevel));
  for (;;) {
    request->Poll();
    if (request->IsFinished()) break;
    perDownload = request->Progress();
    onDownloadProgress.Emit(perDownload);
    co_await vt::NextFrame{};
  }

  if (!request->IsSuccess()) {
    std::string why = request->IsHttpError()
                          ? "HTTP status " + std::to_string(request->ResponseCode())
                          : request->Error();
    vt::Log::Warn("AssetBundler: download of " + request->Url() + " failed: " + why);
    request.reset();
    StartCoroutine("DownloadFailed", DownloadFailed());
    co_return;
  }

  vt::Log::Info("Complete");
  // The body becomes the cache file only once it has been opened and both assets checked;
  // otherwise the cache would hand out a broken file on every later play.
  std::vector<std::uint8_t> body = request->Bytes();
  std::string error;
  std::optional<LevelAssets> assets = OpenLevel(idLevel, request->Url(), &body, &error);
  if (!assets) {
    vt::Log::Warn("AssetBundler: downloaded level file " + name + " is unusable (" + error +
                  "); not caching it");
    request.reset();
    StartCoroutine("DownloadFailed", DownloadFailed());
    co_return;
  }
  // Written in one piece (temporary file, then rename) so a crash never leaves half a file.
  if (folder && !folder->WriteFile(name, request->Bytes()))
    vt::Log::Warn("AssetBundler: could not cache " + name +
                  "; it will be downloaded again next time");
  UseAssets(*assets, Source::Download);
  isLoadDone = true;
  request.reset();
}

bool AssetBundler::CopyFromContentFolder(int idLevel) {
  // The same checks as a download: the file is opened and both assets read before it is cached
  // and used, so a broken file in the folder ends like a failed download.
  const std::string name = FileLevel(idLevel);
  const std::filesystem::path path = std::filesystem::path(dirContent) / name;
  std::vector<std::uint8_t> body;
  std::string error;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "not in the content folder " + dirContent;
  } else if (size > kMaxLevelFileBytes) {
    error = "larger than " + std::to_string(kMaxLevelFileBytes >> 20) + " MB";
  } else {
    std::ifstream in(path, std::ios::binary);
    body.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(body.size())))
      error = "cannot be read";
  }
  // Opening takes the bytes it is given; the cache gets its own copy.
  const std::vector<std::uint8_t> bytes = body;
  std::optional<LevelAssets> assets;
  if (error.empty()) assets = OpenLevel(idLevel, path.string(), &body, &error);
  if (!assets) {
    vt::Log::Warn("AssetBundler: level file " + name + " " + error);
    return false;
  }
  vt::Log::Info("Complete");
  vt::DataFolder* folder = vt::Services::dataFolder;
  if (folder && !folder->WriteFile(name, bytes))
    vt::Log::Warn("AssetBundler: could not cache " + name);
  UseAssets(*assets, Source::Download);
  isLoadDone = true;
  return true;
}

vt::Routine AssetBundler::DownloadFailed(std::string tips) {
  co_await vt::Seconds{timeErrorDelay};
  if (ButtonBack) ButtonBack->SetActive(true);
  onDownloadFailed.Emit(tips);
}

void AssetBundler::ButtonBackMenu() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (ButtonBack) ButtonBack->SetActive(false);
  onBackMenu.Emit();
}

AssetBundler::AssetBundler() = default;
AssetBundler::~AssetBundler() = default;

void AssetBundler::OnDestroy() { request.reset(); }
