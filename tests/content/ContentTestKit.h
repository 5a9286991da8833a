// Shared by the content and boot tests: a temporary install (data folder with the SQLite store in
// its "prefs/" sub-folder, an assets folder with a catalog and level 0), vt::Services pointed at
// it, real charts, catalogs and level files written by the content formats' writers, and a frame
// pump for routines that wait on the network.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/format/Catalog.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "platform/sound/AudioWriter.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/tween/Tweens.h"
#include "tests/bundle/TestZip.h"
#include "tests/sound/TestAudio.h"

namespace contentkit {

// A chart with `rows` entries after the placeholder element 0.
inline std::string Chart(int rows) {
  vt::format::Chart chart;
  for (int i = 1; i <= rows; ++i) chart.entries.push_back({1, i * 10.0, 0});
  return chart.ToJson();
}

// WAV bytes of a tone; the length tells songs apart in the assertions.
inline std::vector<uint8_t> SongBytes(double seconds) {
  auto clip = testaudio::Tone(seconds, 8000, 1);
  return vt::AudioWriter::WriteMemory(*clip, vt::AudioFileFormat::Wav);
}

inline int64_t SongFrames(double seconds) { return static_cast<int64_t>(seconds * 8000); }

// The bytes of a level file for level `id`.
inline std::vector<uint8_t> LevelFile(const testaudio::TempDir& scratch, int id, double seconds,
                                      const std::string& chart) {
  std::string path = scratch.File("pack_" + std::to_string(id));
  std::string err;
  if (!vt::format::LevelFile::Write(path, id, SongBytes(seconds), chart, err)) return {};
  return testzip::ReadFile(path);
}

inline std::string Catalog(int songs) {
  vt::format::Catalog catalog;
  for (int i = 0; i < songs; ++i)
    catalog.entries.push_back({i, "Song " + std::to_string(i), "Band", 60.5, i % 3, 2});
  return catalog.ToJson();
}

// A fresh install: empty data folder, assets with catalog.json, level_0.json and song_0.ogg.
class Install {
 public:
  static constexpr double kSong0Seconds = 0.5;

  testaudio::TempDir root;
  std::filesystem::path dataDir;
  std::filesystem::path assetsDir;
  std::unique_ptr<vt::DataFolder> folder;
  std::unique_ptr<vt::KeyValueStore> prefs;
  std::unique_ptr<vt::HttpClient> http;

  explicit Install(int songs = 5, vt::HttpOptions options = {}) {
    dataDir = root.path() / "data";
    assetsDir = root.path() / "assets";
    std::filesystem::create_directories(dataDir);
    std::filesystem::create_directories(assetsDir);
    WriteAsset("catalog.json", Catalog(songs));
    WriteAsset("level_0.json", Chart(8));
    auto song0 = testaudio::Tone(kSong0Seconds, 8000, 1);
    vt::AudioWriter::WriteFile((assetsDir / "song_0.ogg").string(), *song0,
                               vt::AudioFileFormat::OggVorbis);
    http = std::make_unique<vt::HttpClient>(options);
    Open();
    vt::Time::Reset();
    vt::Log::SetEcho(false);
    vt::Log::Drain();
  }
  ~Install() {
    vt::Services::Reset();
    vt::Log::SetEcho(true);
  }

  // (Re)opens the store and folder, as a new launch of the app would.
  void Open() {
    vt::Services::Reset();
    prefs.reset();
    folder = std::make_unique<vt::DataFolder>(dataDir);
    prefs = vt::SqliteKeyValueStore::OpenForDataFolder(*folder);
    vt::Services::prefs = prefs.get();
    vt::Services::dataFolder = folder.get();
    vt::Services::http = http.get();
    vt::Services::assetsDir = assetsDir.string();
  }

  void WriteAsset(const std::string& name, const std::string& text) {
    std::ofstream(assetsDir / name, std::ios::binary) << text;
  }
  void WriteData(const std::string& name, const std::vector<uint8_t>& bytes) {
    testzip::WriteFile((dataDir / name).string(), bytes);
  }
};

// Steps frames until `done` holds, pacing them a little so loopback transfers can move; gives up
// after `maxFrames` frames or ten seconds of wall-clock time. Returns whether `done` held.
inline bool PumpUntil(vt::Engine& engine, const std::function<bool()>& done, int maxFrames = 2000,
                      int sleepMs = 1) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine.Step(vt::Engine::kHeadlessStep);
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    if (std::chrono::steady_clock::now() > limit) break;
  }
  return done();
}

inline void Frames(vt::Engine& engine, int n) {
  for (int i = 0; i < n; ++i) engine.Step(vt::Engine::kHeadlessStep);
}

inline bool LogHas(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace contentkit
