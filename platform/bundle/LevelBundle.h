// LevelBundle: the game's view of a level file (platform/format's LevelFile: a zip archive whose
// entries are named exactly by asset name, "song_N" the song, "level_N" the chart text): assets
// by name, the song as an AudioClip (decoded or streamed; once, then shared), texts byte for byte,
// each under its size cap. Nothing is extracted or written anywhere. Every failure (not a zip,
// truncated, missing entry, entry over the size cap, undecodable audio) comes back as an error
// message, never a crash; callers log it.
// Needs: LevelFile, AudioClip. Main thread only (one bundle per thread is fine).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/format/LevelFile.h"
#include "platform/sound/AudioClip.h"

namespace vt {

struct LevelBundleLimits {
  uint64_t maxAudioBytes = 64ull * 1024 * 1024;  // an audio entry, uncompressed size in the zip
  uint64_t maxTextBytes = 8ull * 1024 * 1024;    // a text entry
  AudioDecodeLimits decode;                      // the decoded PCM
  // Songs come back after their first segment and finish decoding while they play (see
  // AudioClip::LoadMemoryWhilePlaying); only for callers that read the clip through progress().
  bool decodeWhilePlaying = false;
  // Songs keep only their encoded bytes and decode as they are read (AudioClip::StreamMemory);
  // wins over decodeWhilePlaying.
  bool streamSongs = false;
};

class LevelBundle {
 public:
  // Opens read-only, with the archive's consistency checked. nullptr and a message on failure.
  static std::unique_ptr<LevelBundle> OpenFile(const std::string& path,
                                               std::string* error = nullptr,
                                               const LevelBundleLimits& limits = {});
  // Opens bytes in memory; the bundle keeps them until Close.
  static std::unique_ptr<LevelBundle> OpenMemory(std::vector<uint8_t> bytes, std::string label,
                                                 std::string* error = nullptr,
                                                 const LevelBundleLimits& limits = {});
  ~LevelBundle();
  LevelBundle(const LevelBundle&) = delete;
  LevelBundle& operator=(const LevelBundle&) = delete;

  bool IsOpen() const { return file_ && file_->IsOpen(); }
  bool Contains(const std::string& name) const;
  std::vector<std::string> GetAllAssetNames() const;

  // The decoded clip named exactly `name`; the same clip again on a second call.
  std::shared_ptr<AudioClip> LoadAudioClip(const std::string& name, std::string* error = nullptr);
  // The text of the entry named exactly `name`, byte for byte.
  std::optional<std::string> LoadText(const std::string& name, std::string* error = nullptr);

  // Closes the archive and frees its bytes. Clips and texts already loaded stay valid.
  void Close();

 private:
  LevelBundle() = default;
  bool ReadEntry(const std::string& name, uint64_t cap, std::vector<uint8_t>& out,
                 std::string* error) const;

  std::unique_ptr<vt::format::LevelFile> file_;
  std::string label_;  // the path, or the label given to OpenMemory, for messages
  LevelBundleLimits limits_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
};

}  // namespace vt
