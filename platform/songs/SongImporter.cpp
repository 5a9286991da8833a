#include "platform/songs/SongImporter.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/analysis/AudioAnalysis.h"
#include "platform/format/AudioFile.h"
#include "platform/format/LevelFile.h"
#include "platform/format/TextEncoding.h"
#include "platform/songs/Sha256.h"

namespace vt {

namespace fs = std::filesystem;
using format::AudioData;
using format::AudioFile;
using format::LevelFile;

namespace {

// Paths as the messages and the defaults name them.
std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }
std::string Stem(const std::string& path) { return fs::path(path).stem().string(); }
// Lower case and without the dot: "Song.MP3" gives "mp3", and a name without an extension gives an
// empty string. The cast to unsigned char is needed because std::tolower is undefined for negative
// char values.
std::string Extension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}
bool MakeDirs(const fs::path& dir, std::string& err) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // An error counts only if no directory is there afterwards.
  if (ec && !fs::is_directory(dir)) {
    err = dir.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Shares of the whole import, by how long each step takes on a typical song.
constexpr double kReadShare = 0.05;     // reading and hashing the file
// Each value is the overall progress at the end of its step, not the step's length: decoding runs
// from 0.05 to 0.25, analysis from there to 0.85.
constexpr double kDecodeShare = 0.25;   // decoding it
constexpr double kAnalyseShare = 0.85;  // onset and beat analysis
constexpr double kPackShare = 0.97;     // chart, encoding and the level file

void Report(const SongImporter::Progress& progress, double f) {
  if (progress) progress(f);
}

// The whole file, with errno's reason when it cannot be read.
bool ReadFile(const std::string& path, const std::string& name, std::vector<std::uint8_t>& out,
              std::string& err) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    err = "cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  std::uint8_t buf[65536];
  std::size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before the insert, so out stays within the limit and the rest of an oversized file is
    // not read. A file of exactly the limit passes.
    if (out.size() + n > LevelFile::kMaxEntryBytes) {
      tooLarge = true;
      break;
    }
    out.insert(out.end(), buf, buf + n);
  }
  bool bad = std::ferror(f) != 0;
  // Saved before fclose, which may overwrite errno.
  int readErrno = errno;
  std::fclose(f);
  if (tooLarge) {
    err = name + " is too large for a song (over " +
          std::to_string(LevelFile::kMaxEntryBytes >> 20) + " MB)";
    return false;
  }
  if (bad) {
    err = "cannot read " + name + ": " + std::strerror(readErrno);
    return false;
  }
  return true;
}

}  // namespace

std::string SongImporter::AlreadyImported(const std::string& name, const MySongEntry& existing) {
  return name + " is already in your songs as \"" + existing.name + "\" by " + existing.singer;
}

bool SongImporter::ReadSongFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                std::string& hash, std::string& err) {
  const std::string name = FileName(path);
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (path.empty() || st.type() == fs::file_type::not_found) {
    err = "no such file: " + (path.empty() ? std::string("(no path given)") : path);
    return false;
  }
  if (st.type() == fs::file_type::directory) {
    err = name + " is a folder, not an audio file";
    return false;
  }
  if (ec) {
    err = "cannot read " + name + ": " + ec.message();
    return false;
  }
  if (st.type() != fs::file_type::regular) {
    err = name + " is not a regular file";
    return false;
  }
  // A file whose header already rules it out (a thousand channels, hours long) is refused before
  // its bytes are read: they may be hundreds of megabytes.
  std::string why;
  if (std::unique_ptr<format::AudioInput> in = format::AudioInput::OpenFile(path, nullptr)) {
    if (!AudioFile::CheckHeader(*in, why) && why.rfind("no audio", 0) != 0) {
      err = name + " cannot be used: " + why;
      return false;
    }
  }
  bytes.clear();
  if (!ReadFile(path, name, bytes, err)) return false;
  hash = Sha256::Hex(bytes);
  return true;
}

bool SongImporter::DecodeSong(const std::string& path, const std::vector<std::uint8_t>& bytes,
                              tools::AudioData& audio, std::string& err) {
  const std::string name = FileName(path);
  std::string why;
  std::unique_ptr<format::AudioInput> in =
      bytes.empty() ? nullptr : format::AudioInput::OpenMemory(bytes.data(), bytes.size(), &why);
  if (!in) {
    err = name + " is not an audio file (Ogg, MP3, FLAC or WAV)";
    return false;
  }
  // Audio it is; what stops it now (too many channels, too long, nothing decodable) is said.
  if (!AudioFile::Decode(*in, audio, why)) {
    err = why.rfind("no audio", 0) == 0 ? name + " is not an audio file (Ogg, MP3, FLAC or WAV)"
                                        : name + " cannot be used: " + why;
    return false;
  }
  const double seconds = audio.Seconds();
  if (seconds < kMinSeconds) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " is too short to chart: %.1f s (a song needs %.0f s or more)",
                  seconds, kMinSeconds);
    err = name + buf;
    return false;
  }
  if (audio.samples.size() > kMaxSamples) {
    err = name + " is too long to play (about 18 minutes at most)";
    return false;
  }
  return true;
}

bool SongImporter::Prepare(const SongLibrary& library, const std::string& path,
                           const SongImportOptions& options, const Progress& progress,
                           MySongEntry& out, std::string& err) {
  const std::string name = FileName(path);
  std::vector<std::uint8_t> bytes;
  std::string hash;
  if (!ReadSongFile(path, bytes, hash, err)) return false;
  library.SweepLeftovers();
  std::vector<MySongEntry> existing;
  std::vector<std::string> problems;
  if (!library.Load(existing, &problems)) {
    err = problems.empty() ? "the song library is unusable" : problems.front();
    return false;
  }
  if (const MySongEntry* same = SongLibrary::FindByHash(existing, hash)) {
    err = AlreadyImported(name, *same);
    return false;
  }
  Report(progress, kReadShare);

  AudioData audio;
  std::string why;
  if (!DecodeSong(path, bytes, audio, err)) return false;
  Report(progress, kDecodeShare);

  out = MySongEntry();
  out.hash = hash;
  out.file = SongLibrary::LevelFileName(hash);
  out.id = SongLibrary::NextId(existing);
  // Tags are UTF-8 already (AudioInput); a file name or an option may come in any encoding.
  out.name = format::AsUtf8(!audio.title.empty()     ? audio.title
                            : !options.title.empty() ? options.title
                                                     : Stem(path));
  out.singer = format::AsUtf8(!audio.artist.empty()     ? audio.artist
                              : !options.artist.empty() ? options.artist
                                                        : std::string("Unknown artist"));
  out.status = options.status;

  // Ogg Vorbis and MP3 go into the level file as they are; anything else (FLAC, WAV) would be
  // large, so it is encoded to Ogg Vorbis. So is an MP3 where the game cannot play one back (the
  // page, whose player reads Ogg Vorbis only).
  const std::string ext = Extension(path);
  format::AudioFileFormat kept = format::AudioFileFormat::OggVorbis;
  const bool asItIs = (ext == "ogg" || ext == "oga" || ext == "mp3") &&
                      format::AudioEncoder::FormatForExtension(ext, kept) &&
                      format::AudioInput::PlaysBack(kept);
  std::vector<std::uint8_t> song;
  bool encoded = true;
  std::string encodeWhy;
  std::thread encoder;
  // Whatever way Prepare ends, an encoding under way is waited for (it reads `audio`).
  struct Join {
    std::thread& thread;
    ~Join() {
      if (thread.joinable()) thread.join();
    }
  } join{encoder};
  if (!asItIs) {
    std::string folderErr;
    if (!MakeDirs(library.Folder(), folderErr)) {
      err = "cannot create the song library: " + folderErr;
      return false;
    }
    // The encoding takes about as long as the analysis, and both only read the decoded audio,
    // so they run side by side.
    audio.title = out.name;
    audio.artist = out.singer;
    auto encode = [&library, &out, &audio, &song, &encoded, &encodeWhy] {
      const std::string tmp = (library.Folder() / (".encode-" + out.ShortHash() + ".ogg")).string();
      encoded = AudioFile::Write(tmp, audio, 0.5, 0x56544900u, encodeWhy) &&
                ReadFile(tmp, FileName(tmp), song, encodeWhy);
      std::error_code ec;
      fs::remove(tmp, ec);
    };
    try {
      encoder = std::thread(encode);
    } catch (const std::system_error&) {
      encode();  // no thread to be had: one after the other
    }
  }

  tools::AnalysisResult analysis;
  auto analysing = [&](double f) {
    Report(progress, kDecodeShare + (kAnalyseShare - kDecodeShare) * f);
  };
  if (!tools::AudioAnalysis::Analyse(audio, analysis, analysing, why)) {
    err = name + " cannot be analysed: " + why;
    return false;
  }
  tools::ChartOptions chartOptions;
  chartOptions.difficulty = options.difficulty;
  chartOptions.seed = options.seed;
  tools::Chart chart;
  if (!tools::ChartMaker::Make(analysis, chartOptions, chart, nullptr, why)) {
    err = name + " gives no chart: " + why;
    return false;
  }
  Report(progress, kAnalyseShare);
  out.timesong = chart.timesong;
  out.sizeball = chart.sizeball;

  if (encoder.joinable()) encoder.join();
  if (asItIs) {
    song = std::move(bytes);
  } else if (!encoded) {
    err = name + " cannot be encoded to Ogg Vorbis: " + encodeWhy;
    return false;
  }
  if (song.size() > kMaxSongBytes) {
    err = name + " is too large to play (" + std::to_string(song.size() >> 20) + " MB, at most " +
          std::to_string(kMaxSongBytes >> 20) + " MB)";
    return false;
  }
  Report(progress, kPackShare);

  std::string folderErr;
  if (!MakeDirs(library.Folder(), folderErr)) {
    err = "cannot create the song library: " + folderErr;
    return false;
  }
  if (!LevelFile::Write(library.LevelPath(out).string(), out.id, song, chart.ToJson(), why)) {
    err = "cannot write the level file of " + name + ": " + why;
    return false;
  }
  Report(progress, 1.0);
  return true;
}

bool SongImporter::Commit(const SongLibrary& library, MySongEntry& entry, std::string& err) {
  // The id is only known for sure under the library's lock (another import may have listed a
  // song since Prepare looked); when it changed, the level file's assets are renamed to match.
  auto renumber = [&](int from, int to, std::string& why) {
    return LevelFile::Renumber(library.LevelPath(entry).string(), from, to, why);
  };
  if (library.Add(entry, err, renumber)) return true;
  std::error_code ec;
  // Another import of the same song may have listed it meanwhile; its level file is this one.
  std::vector<MySongEntry> now;
  if (library.Load(now) && SongLibrary::FindByHash(now, entry.hash)) return false;
  fs::remove(library.LevelPath(entry), ec);
  return false;
}

bool SongImporter::Import(const SongLibrary& library, const std::string& path,
                          const SongImportOptions& options, const Progress& progress,
                          MySongEntry& out, std::string& err) {
  if (!Prepare(library, path, options, progress, out, err)) return false;
  if (!Commit(library, out, err)) {
    // The library's reason gets the file name in front; messages from Prepare are passed on as
    // they are.
    err = FileName(path) + " was not added: " + err;
    return false;
  }
  return true;
}

}  // namespace vt
