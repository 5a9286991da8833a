// SongImporter: turns one audio file (Ogg Vorbis, MP3, FLAC, WAV) into a song of the player's
// library: checks it, charts it with the chart maker and packs its level file, then lists it in
// the library's catalog. The command line's `import` and the game's "Add song" both come here.
//
// Every refusal is one line naming the file and the reason — no such file, a folder, unreadable,
// not an audio file, too short to chart, already imported (the same audio bytes, by SHA-256,
// naming the song it already is) — and leaves the library as it was. The level file is written
// in one piece before the catalog, and the catalog in one piece after it, so an import killed at
// any point leaves the old library (at worst an unlisted level file, replaced by the next import
// of the same song).
//
// Prepare is the long part (decoding and analysis take about a second per minute of audio) and
// may run on a worker thread; it writes only the new level file. A song it has to encode is
// encoded on a thread of its own while the analysis runs. Commit lists the song and is
// quick. Any thread; one library write at a time (SongLibrary holds the lock).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/analysis/ChartMaker.h"
#include "platform/format/AudioFile.h"
#include "platform/songs/SongLibrary.h"

namespace vt {

struct SongImportOptions {
  std::string title;   // used when the file has no title tag; else the file name
  std::string artist;  // used when the file has no artist tag; else "Unknown artist"
  int status = 1;      // catalog tag, new by default
  tools::Difficulty difficulty = tools::Difficulty::Normal;
  std::uint32_t seed = 1;
};

class SongImporter {
 public:
  // Shorter songs give too few rows for the three star lines of a run.
  static constexpr double kMinSeconds = 20.0;
  // What the game's level-file reader takes: the song entry's bytes and its decoded samples (all
  // channels), about 18 minutes of stereo at 44.1 kHz.
  static constexpr std::uint64_t kMaxSongBytes = std::uint64_t(64) << 20;
  static constexpr std::uint64_t kMaxSamples = std::uint64_t(96) << 20;

  // fraction 0..1 of the whole import; called on the importing thread.
  using Progress = std::function<void(double fraction)>;

  // Checks, charts and packs `path`; on success `out` is the entry to list (its level file is in
  // place). False with a one-line reason in err, nothing written.
  static bool Prepare(const SongLibrary& library, const std::string& path,
                      const SongImportOptions& options, const Progress& progress, MySongEntry& out,
                      std::string& err);
  // Lists a prepared song under the id it gets inside the library's lock (entry.id is updated,
  // and the level file's assets renamed when it differs from Prepare's). On failure the level
  // file is removed again.
  static bool Commit(const SongLibrary& library, MySongEntry& entry, std::string& err);
  // Prepare, then Commit.
  static bool Import(const SongLibrary& library, const std::string& path,
                     const SongImportOptions& options, const Progress& progress, MySongEntry& out,
                     std::string& err);

  // The two checks of an import, for importers that keep their songs elsewhere (a server's
  // content folder): the file exists, is a readable regular file, and its bytes and their
  // SHA-256; then that the bytes decode as audio of kMinSeconds or more (and, in playsBack,
  // whether this build's player reads those bytes as they are).
  static bool ReadSongFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                           std::string& hash, std::string& err);
  static bool DecodeSong(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         format::AudioData& audio, std::string& err, bool* playsBack = nullptr);

  // The refusal for a song already listed: names the song it already is.
  static std::string AlreadyImported(const std::string& name, const MySongEntry& existing);
};

}  // namespace vt
