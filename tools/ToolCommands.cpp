// ToolCommands: see ToolCommands.h. Messages go to stderr prefixed with the sub-command; the few
// machine-readable results (chart facts, the served address) go to stdout.
#include "tools/ToolCommands.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "platform/analysis/AudioAnalysis.h"
#include "platform/analysis/ChartMaker.h"
#include "platform/format/AudioFile.h"
#include "platform/format/Catalog.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "platform/format/TextEncoding.h"
#include "platform/json/JsonReader.h"
#include "platform/songs/Sha256.h"
#include "platform/songs/SongImporter.h"
#include "platform/songs/SongLibrary.h"
#include "platform/storage/DataFolder.h"
#include "tools/CommandTable.h"
#include "tools/DemoSongs.h"
#include "tools/FileServer.h"
#include "tools/FileUtil.h"
#include "tools/Linter.h"
#include "tools/PromoArt.h"
#include "tools/SongSynth.h"
#include "tools/ToolArgs.h"

namespace vt::tools {

using format::AudioFile;
using format::Catalog;
using format::CatalogEntry;
using format::LevelFile;

namespace {

// Prints the message and hands the status back, so a command can end with "return Fail(...)".
// Commands pass 2 for bad or missing options; the default 1 is for work that was tried and failed.
int Fail(const char* cmd, const std::string& msg, int status = 1) {
  std::fprintf(stderr, "%s: %s\n", cmd, msg.c_str());
  return status;
}

// The command's options come from its row of the command table, which its --help prints.
bool ParseOrFail(const char* cmd, ToolArgs& a, const ToolCommands::Args& args, int& status) {
  std::set<std::string> valued, flags;
  // A command name without a row in the table leaves both sets empty, so Parse would then know no
  // option at all. A new option therefore has to be added to the table row before the command can
  // read it.
  if (const CommandInfo* info = FindCommand(cmd))
    for (const CommandOption& o : info->options) (o.value ? valued : flags).insert(o.name);
  std::string err;
  if (!a.Parse(args, valued, flags, err)) {
    // status is written only on this path; on success it keeps the caller's value. The caller
    // returns it as the exit status.
    status = Fail(cmd, err + " (see velotunnel-tools " + std::string(cmd) + " --help)", 2);
    return false;
  }
  return true;
}

// Prints "name: label 40%" lines at every 20% step; quiet prints nothing.
class ProgressLine {
 public:
  // cmd is kept as a bare pointer, so it must outlive this object; the callers here pass pointers
  // to string literals. The label is owned.
  ProgressLine(const char* cmd, std::string label, bool quiet)
      : cmd_(cmd), label_(std::move(label)), quiet_(quiet) {}
  // The call changes next_, so callers hand this object over through std::ref: copies of the
  // callback then share one step counter instead of each starting again at 0%.
  void operator()(double f) {
    // The small addition keeps rounding from losing a percent: 0.29 * 100 is 28.999999999999996 as
    // a double and would be cut to 28, but counts as 29 here.
    int pct = int(f * 100.0 + 1e-9);
    // A jump over several steps prints one line, not one per step. After the 20% line next_ is 40;
    // a call with 0.67 prints 67% and moves next_ past 60 to 80. Once 100% is printed next_ is
    // 120, so repeated final calls print nothing.
    if (quiet_ || pct < next_) return;
    while (next_ <= pct) next_ += 20;
    std::fprintf(stderr, "%s: %s %d%%\n", cmd_, label_.c_str(), pct);
    std::fflush(stderr);
  }

 private:
  const char* cmd_;
  std::string label_;
  bool quiet_;
  int next_ = 0;
};

// What MakeChart produces. The decoded audio stays in it because Import still needs its tags, and
// its samples when the song has to be encoded again.
struct ChartJob {
  Chart chart;
  std::vector<ChartSection> sections;
  AudioData audio;
};

// Decodes, analyses and charts one file, for both Chart and Import, so the same file, difficulty
// and seed go through the same steps in either command. On false err holds the message, and job
// may be partly filled, for instance with audio but no chart, so it must not be used.
bool MakeChart(const char* cmd, const std::string& path, Difficulty diff, uint32_t seed, bool quiet,
               ChartJob& job, std::string& err) {
  if (!quiet) std::fprintf(stderr, "%s: decoding %s\n", cmd, path.c_str());
  if (!AudioFile::Read(path, job.audio, err)) return false;
  AnalysisResult analysis;
  ProgressLine progress(cmd, "analysing " + FileUtil::FileName(path), quiet);
  if (!AudioAnalysis::Analyse(job.audio, analysis, std::ref(progress), err)) {
    err = path + ": " + err;
    return false;
  }
  ChartOptions opt;
  opt.difficulty = diff;
  opt.seed = seed;
  if (!ChartMaker::Make(analysis, opt, job.chart, &job.sections, err)) {
    err = path + ": " + err;
    return false;
  }
  return true;
}

// A missing option means normal. An unknown name is reported here and puts 2 in status, so the
// caller only has to return it.
bool ReadDifficulty(const char* cmd, const ToolArgs& a, Difficulty& d, int& status) {
  std::string name = a.Get("difficulty", "normal");
  if (!ChartMaker::ParseDifficulty(name, d)) {
    status = Fail(cmd, "--difficulty is easy, normal or hard, not \"" + name + "\"", 2);
    return false;
  }
  return true;
}

// Space-separated name=value pairs for scripts, printed by Chart as they are and by Import after
// "level=N". Changing a name, the order or the number of decimals changes what those scripts read.
std::string FactsLine(const Chart& c) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "timesong=%.3f sizeball=%d entries=%zu bpm=%.2f", c.timesong,
                c.sizeball, c.entries.size(), c.bpm);
  return buf;
}

// A signal handler receives nothing but the signal number, so the running server has to be
// reachable through a global. It is null except while Serve runs, and OnSignal does nothing then.
FileServer* gServer = nullptr;
void OnSignal(int) {
  if (gServer) gServer->Stop();
}

}  // namespace

// The list is built from the command table, so a new row shows up without a change here. The
// caller picks the stream, which lets the same text serve as an answer or as an error message.
void ToolCommands::Usage(std::FILE* to) {
  std::fprintf(to, "usage: velotunnel-tools <command> [options]\n");
  for (const CommandInfo& c : Commands()) std::fprintf(to, "  %s %s\n", c.name, c.synopsis);
  std::fprintf(to,
               "velotunnel-tools COMMAND --help describes a command and its options;\n"
               "velotunnel-tools --version prints the version.\n");
}

// Renders either a demo song or a click track into one buffer, then encodes it through a shared
// tail. --list is answered first, before -o is demanded, since it writes no file.
int ToolCommands::Synth(const Args& args) {
  const char* cmd = "synth";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  const auto& songs = DemoSongs::All();
  if (a.Has("list")) {
    // Tab-separated, one song per line. The first column is the index that --demo takes, counted
    // from 0.
    for (size_t i = 0; i < songs.size(); ++i) {
      const SongRecipe& r = songs[i];
      std::printf("%zu\t%s\t%s\t%s\t%.0f BPM\t%s\tstatus %d\n", i, r.title.c_str(),
                  r.artist.c_str(), DemoSongs::StyleName(r.style), r.bpm, DemoSongs::KeyName(r),
                  r.status);
    }
    return 0;
  }
  std::string out = a.Get("out");
  if (out.empty()) return Fail(cmd, "-o OUT is required", 2);
  std::string err;
  // seconds = 0 means no length was asked for: a demo song then keeps its recipe's own length,
  // while --click refuses it.
  double seconds = 0, quality = 0.4, first = 0.5;
  if (!a.GetDouble("seconds", 0, 0, 600, seconds, err) ||
      !a.GetDouble("quality", 0.4, 0, 1, quality, err) ||
      !a.GetDouble("first", 0.5, 0, 60, first, err))
    return Fail(cmd, err, 2);
  bool quiet = a.Has("quiet");
  AudioData audio;
  // The low bits are filled in below from the request, so the same command always passes the same
  // number to AudioFile::Write: --demo 3 gives 0x56540004 and --click 120 gives 0x56540078. The
  // largest tempo, 300, still fits in the lower 16 bits.
  uint32_t serial = 0x56540000u;
  auto started = std::chrono::steady_clock::now();
  // --click is tested first, so it wins when --demo is given as well.
  if (a.Has("click")) {
    double bpm = 0;
    if (!a.GetDouble("click", 120, 30, 300, bpm, err)) return Fail(cmd, err, 2);
    // A click track has no recipe to take a length from, so the length must come from the option.
    if (seconds <= 0) return Fail(cmd, "--click needs --seconds", 2);
    SongSynth::RenderClick(bpm, seconds, first, audio);
    serial |= uint32_t(bpm);
  } else if (a.Has("demo")) {
    long long index = 0;
    // The upper limit follows the song list, so the index used below is within it; with 10 songs,
    // 0 to 9 are accepted.
    if (!a.GetInt("demo", 0, 0, (long long)songs.size() - 1, index, err)) return Fail(cmd, err, 2);
    const SongRecipe& r = songs[size_t(index)];
    char label[256];
    std::snprintf(label, sizeof label, "\"%s\" (%s, %.0f BPM, %s)", r.title.c_str(),
                  DemoSongs::StyleName(r.style), r.bpm, DemoSongs::KeyName(r));
    ProgressLine progress(cmd, std::string("rendering ") + label, quiet);
    SongSynth::Render(r, seconds, audio, std::ref(progress));
    serial |= uint32_t(index + 1);
  } else {
    return Fail(cmd, "give --demo N or --click BPM (or --list)", 2);
  }
  if (!quiet)
    std::fprintf(stderr, "%s: encoding %s (%.1f s of audio)\n", cmd, out.c_str(), audio.Seconds());
  if (!AudioFile::Write(out, audio, quality, serial, err)) return Fail(cmd, err);
  if (!quiet) {
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "%s: wrote %s in %.1f s\n", cmd, out.c_str(), took);
  }
  return 0;
}

// All options are checked before the file is decoded, so a wrong value is reported at once and not
// after the whole analysis.
int ToolCommands::Chart(const Args& args) {
  const char* cmd = "chart";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  if (a.positional.size() != 1) return Fail(cmd, "give exactly one audio file", 2);
  std::string out = a.Get("out");
  if (out.empty()) return Fail(cmd, "-o OUT.json is required", 2);
  Difficulty diff;
  if (!ReadDifficulty(cmd, a, diff, status)) return status;
  long long seed = 1;
  std::string err;
  // The range is exactly that of 32 unsigned bits, so the later cast to uint32_t cannot change the
  // seed.
  if (!a.GetInt("seed", 1, 0, 0xffffffffLL, seed, err)) return Fail(cmd, err, 2);
  bool quiet = a.Has("quiet");
  ChartJob job;
  if (!MakeChart(cmd, a.positional[0], diff, uint32_t(seed), quiet, job, err))
    return Fail(cmd, err);
  // Sections go to stderr, which leaves the facts line as the only output on stdout.
  if (a.Has("sections")) {
    for (const ChartSection& s : job.sections)
      std::fprintf(stderr, "%s: section %7.2f - %7.2f s  %-5s  %.1f dB\n", cmd, s.start, s.end,
                   s.label.c_str(), s.energyDb);
  }
  if (!FileUtil::WriteText(out, job.chart.ToJson(), err)) return Fail(cmd, err);
  std::printf("%s\n", FactsLine(job.chart).c_str());
  if (!quiet)
    std::fprintf(
        stderr,
        "%s: wrote %s: %zu entries; the catalog entry needs \"timesong\": %.3f, \"sizeball\": %d\n",
        cmd, out.c_str(), job.chart.entries.size(), job.chart.timesong, job.chart.sizeball);
  return 0;
}

// The beat grid the chart is built on: a facts line, then one line per beat with its time, the
// tempo from it to the next beat, and its place as bar.beat (bar starts are x.1).
int ToolCommands::Beats(const Args& args) {
  const char* cmd = "beats";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  if (a.positional.size() != 1) return Fail(cmd, "give exactly one audio file", 2);
  const std::string& path = a.positional[0];
  bool quiet = a.Has("quiet");
  std::string err;
  AudioData audio;
  if (!quiet) std::fprintf(stderr, "%s: decoding %s\n", cmd, path.c_str());
  if (!AudioFile::Read(path, audio, err)) return Fail(cmd, err);
  AnalysisResult r;
  ProgressLine progress(cmd, "analysing " + FileUtil::FileName(path), quiet);
  if (!AudioAnalysis::Analyse(audio, r, std::ref(progress), err))
    return Fail(cmd, path + ": " + err);
  std::printf("bpm=%.2f beats=%zu bars=%zu metre=%d tempo=%s\n", r.bpm, r.beats.size(),
              r.downbeats.size(), r.beatsPerBar, r.steady ? "steady" : "varying");
  // next walks through downbeats, which hold indexes into beats, not times. One pass is enough as
  // long as those indexes ascend.
  size_t next = 0;
  // Beats ahead of the first bar start are counted in bar 0. With downbeats at indexes 2 and 6,
  // the first seven beats are printed as 0.1, 0.2, 1.1, 1.2, 1.3, 1.4 and 2.1.
  int bar = 0, beat = 0;
  for (size_t i = 0; i < r.beats.size(); ++i) {
    if (next < r.downbeats.size() && r.downbeats[next] == i) {
      ++next;
      ++bar;
      beat = 1;
    } else {
      ++beat;
    }
    // A beat without a tempo entry of its own gets the song's overall tempo instead.
    std::printf("%.4f\t%.2f\t%d.%d\n", r.beats[i], i < r.tempo.size() ? r.tempo[i] : r.bpm, bar,
                beat);
  }
  return 0;
}

// Writes the level file as the last step, after the chart has been linted and the song decoded, so
// a failed check leaves nothing at the output path.
int ToolCommands::Pack(const Args& args) {
  const char* cmd = "pack";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  std::string err;
  long long id = -1;
  // Has is tested first, so a missing --id leaves err empty; that is how the next line tells it
  // from a bad number, for which GetInt sets err.
  if (!a.Has("id") || !a.GetInt("id", 0, 0, 999999, id, err))
    return Fail(cmd, err.empty() ? "--id N is required" : err, 2);
  std::string songPath = a.Get("song"), chartPath = a.Get("chart"), out = a.Get("out");
  if (songPath.empty() || chartPath.empty() || out.empty())
    return Fail(cmd, "--song, --chart and -o are required", 2);
  std::vector<uint8_t> song;
  std::string chart;
  if (!FileUtil::ReadBytes(songPath, song, err, LevelFile::kMaxEntryBytes) ||
      !FileUtil::ReadText(chartPath, chart, err))
    return Fail(cmd, err);
  // A level file the game cannot play is worse than none: check both assets first.
  Linter lint;
  lint.LintChart(FileUtil::FileName(chartPath), chart);
  AudioData audio;
  // Decoding only proves that the song can be read. The samples are dropped, and the level file
  // receives the original bytes unchanged.
  if (!AudioFile::ReadMemory(song, audio, err))
    return Fail(cmd, songPath + ": the song does not decode: " + err);
  // Warnings neither stop the packing nor get printed; only errors do.
  if (lint.Errors() > 0) {
    for (const LintIssue& i : lint.issues)
      if (!i.warning) std::fprintf(stderr, "%s: %s\n", cmd, i.ToString().c_str());
    return Fail(cmd, "the chart has errors; nothing written");
  }
  if (!LevelFile::Write(out, int(id), song, chart, err)) return Fail(cmd, err);
  return 0;
}

// All paths report into one Linter, so the issues and counts at the end cover the whole run. A
// file that cannot be read becomes an issue too, and the remaining paths are still checked.
int ToolCommands::Lint(const Args& args) {
  const char* cmd = "lint";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  if (a.positional.empty()) return Fail(cmd, "give at least one file or folder", 2);
  std::string kind = a.Get("kind");
  if (!kind.empty() && kind != "catalog" && kind != "chart" && kind != "level")
    return Fail(cmd, "--kind is catalog, chart or level", 2);
  // -1 lies outside the accepted range, so it can only mean that no --id was given when it reaches
  // LintLevelFile.
  long long id = -1;
  std::string err;
  if (!a.GetInt("id", -1, 0, 999999, id, err)) return Fail(cmd, err, 2);
  Linter lint;
  lint.fullDecode = a.Has("full");
  int files = 0;
  for (const std::string& path : a.positional) {
    ++files;
    std::string name = FileUtil::FileName(path);
    if (FileUtil::IsDirectory(path)) {
      // A folder goes to the linter whole, so --kind has no effect on it.
      lint.LintDirectory(path);
      continue;
    }
    std::vector<uint8_t> bytes;
    if (!FileUtil::ReadBytes(path, bytes, err, LevelFile::kMaxEntryBytes)) {
      LintIssue i;
      i.file = name;
      i.rule = "read";
      i.message = err;
      lint.issues.push_back(i);
      continue;
    }
    std::string k = kind;
    if (k.empty()) {
      // Zip archives start with the letters PK, so a level file is recognised under any name. A
      // name starting with "datalevel_" counts as well, so a damaged one is checked as a level and
      // not reported as broken JSON. The size test comes first because the file may be empty.
      bool zip = bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K';
      if (zip || name.rfind("datalevel_", 0) == 0) {
        k = "level";
      } else {
        // The members are looked at before j.ok, so a file whose root still shows "Level" or
        // "ListNote" goes to the matching check even when parsing failed. A file with both counts
        // as a catalog.
        JsonParseResult j = JsonReader::Parse(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (j.root.HasMember("Level"))
          k = "catalog";
        else if (j.root.HasMember("ListNote"))
          k = "chart";
        else if (!j.ok)
          k = "json-broken";
        else
          k = "unknown";
      }
    }
    std::string text(bytes.begin(), bytes.end());
    if (k == "level") {
      lint.LintLevelFile(path, int(id));
    } else if (k == "catalog") {
      // With either folder given, the linter takes the path and looks at the levels' content too;
      // otherwise it checks just the text already read.
      if (a.Has("assets") || a.Has("content"))
        lint.LintCatalogWithContent(path, a.Get("assets"), a.Get("content"));
      else
        lint.LintCatalog(name, text);
    } else if (k == "chart") {
      lint.LintChart(name, text);
    } else {
      // Reached only when the kind was guessed, since a given --kind is one of the three handled
      // above.
      LintIssue i;
      i.file = name;
      i.rule = k == "json-broken" ? "json" : "kind";
      i.message = k == "json-broken"
                      ? "not valid JSON"
                      : "no \"Level\" or \"ListNote\" array: neither a catalog nor a chart";
      lint.issues.push_back(i);
    }
  }
  // Quiet hides the warning lines, but the summary still counts them. The exit status depends on
  // errors alone.
  bool quiet = a.Has("quiet");
  for (const LintIssue& i : lint.issues)
    if (!quiet || !i.warning) std::printf("%s\n", i.ToString().c_str());
  std::fprintf(stderr, "%s: %d path(s), %d error(s), %d warning(s)\n", cmd, files, lint.Errors(),
               lint.Warnings());
  return lint.Errors() > 0 ? 1 : 0;
}

namespace {

// The level already holding these exact audio bytes in a server catalog, or -1. Songs that
// import re-encoded (FLAC, WAV) cannot be recognised this way.
int FindSameSong(const Catalog& catalog, const std::string& contentDir,
                 const std::string& assetsDir, const std::string& hash) {
  // The position in the catalog is the level id. Level 0 is a loose file in the assets folder, the
  // others sit inside level files. A level that cannot be read is skipped and so cannot match.
  // Every song is read in full until one matches, so the time grows with the catalog.
  for (std::size_t k = 0; k < catalog.entries.size(); ++k) {
    std::vector<uint8_t> song;
    std::string err;
    if (k == 0) {
      if (assetsDir.empty() ||
          !FileUtil::ReadBytes(FileUtil::Join(assetsDir, "song_0.ogg"), song, err))
        continue;
    } else {
      std::map<std::string, std::vector<uint8_t>> entries;
      if (!LevelFile::ReadAll(FileUtil::Join(contentDir, LevelFile::FileName(int(k))), entries,
                              err))
        continue;
      auto it = entries.find(LevelFile::SongName(int(k)));
      if (it == entries.end()) continue;
      song = std::move(it->second);
    }
    if (Sha256::Hex(song) == hash) return int(k);
  }
  return -1;
}

}  // namespace

// Works in two modes. Without --content and --catalog the song goes into the player's own library
// and SongImporter does the work. With them, this method charts the song itself, writes a new
// level and appends it to the server's catalog.
int ToolCommands::Import(const Args& args) {
  const char* cmd = "import";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  if (a.positional.size() != 1)
    return Fail(cmd, "give exactly one audio file (see velotunnel-tools import --help)", 2);
  std::string src = a.positional[0], contentDir = a.Get("content"), catalogPath = a.Get("catalog");
  // Either option alone selects server mode, so giving just one is reported as an error instead of
  // quietly adding the song to the player's library.
  const bool serverMode = a.Has("content") || a.Has("catalog");
  if (serverMode && (contentDir.empty() || catalogPath.empty()))
    return Fail(cmd, "--content DIR and --catalog FILE go together", 2);
  if (serverMode && a.Has("data-dir"))
    return Fail(cmd, "--data-dir is for your own songs; --content and --catalog for a server's", 2);
  Difficulty diff;
  if (!ReadDifficulty(cmd, a, diff, status)) return status;
  std::string err;
  long long tag = 1, seed = 1;
  if (!a.GetInt("status", 1, 0, 2, tag, err) || !a.GetInt("seed", 1, 0, 0xffffffffLL, seed, err))
    return Fail(cmd, err, 2);
  bool quiet = a.Has("quiet");

  if (!serverMode) {
    // The player's own library, in the game's data folder.
    SongLibrary library = SongLibrary::InDataFolder(DataFolder::ResolvePath(a.Get("data-dir")));
    SongImportOptions options;
    options.title = a.Get("title");
    options.artist = a.Get("artist");
    options.status = int(tag);
    options.difficulty = diff;
    options.seed = uint32_t(seed);
    ProgressLine progress(cmd, "analysing " + FileUtil::FileName(src), quiet);
    MySongEntry entry;
    if (!SongImporter::Import(library, src, options, std::ref(progress), entry, err))
      return Fail(cmd, err);
    std::printf("hash=%s timesong=%.3f sizeball=%d\n", entry.hash.c_str(), entry.timesong,
                entry.sizeball);
    if (!quiet)
      std::fprintf(stderr, "%s: added \"%s\" by %s to your songs (%s)\n", cmd, entry.name.c_str(),
                   entry.singer.c_str(), library.Folder().string().c_str());
    return 0;
  }

  Catalog catalog;
  // A catalog file that does not exist yet is not an error: the catalog starts empty, and the song
  // becomes level 0.
  if (FileUtil::Exists(catalogPath)) {
    std::string text;
    if (!FileUtil::ReadText(catalogPath, text, err)) return Fail(cmd, err);
    if (!Linter::WholeNumbersFit(text, true, err) || !catalog.Parse(text, err))
      return Fail(cmd, catalogPath + ": " + err + "; nothing changed");
  }
  const int level = int(catalog.entries.size());  // the level id is the position in the catalog
  std::string assetsDir = a.Get("assets");
  if (level == 0 && assetsDir.empty())
    return Fail(cmd,
                "the catalog is empty, so this song becomes level 0, which ships with the app: "
                "give --assets DIR");

  // The same checks as for the player's songs, before any work.
  {
    // These live in their own block so that the file's bytes and the decoded probe are freed
    // before MakeChart decodes the song again.
    std::vector<uint8_t> bytes;
    std::string hash;
    AudioData probe;
    if (!SongImporter::ReadSongFile(src, bytes, hash, err) ||
        !SongImporter::DecodeSong(src, bytes, probe, err))
      return Fail(cmd, err);
    int same = FindSameSong(catalog, contentDir, assetsDir, hash);
    if (same >= 0)
      return Fail(cmd, FileUtil::FileName(src) + " is already in " + catalogPath + " as \"" +
                           catalog.entries[size_t(same)].name + "\" (level " +
                           std::to_string(same) + ")");
  }

  ChartJob job;
  if (!MakeChart(cmd, src, diff, uint32_t(seed), quiet, job, err)) return Fail(cmd, err);
  std::string chartText = job.chart.ToJson();
  // Title and artist: the file's own tags when it has them, else the options, else the file name.
  // Tags are UTF-8 already; a file name or an option may come in any encoding.
  std::string title = format::AsUtf8(
      !job.audio.title.empty() ? job.audio.title : a.Get("title", FileUtil::Stem(src)));
  std::string artist = format::AsUtf8(
      !job.audio.artist.empty() ? job.audio.artist : a.Get("artist", "Unknown artist"));

  // Level files take Ogg Vorbis and MP3 as they are and anything else encoded to Ogg Vorbis;
  // the built-in level 0 is always an Ogg file, song_0.ogg.
  std::string ext = FileUtil::Extension(src);
  // Keeping the bytes is also what lets FindSameSong recognise the song later. An MP3 goes into
  // level 3 unchanged, but as level 0 it is encoded and its hash no longer matches the source.
  bool keepBytes = ext == "ogg" || ext == "oga" || (ext == "mp3" && level > 0);
  std::vector<uint8_t> song;
  if (keepBytes) {
    if (!FileUtil::ReadBytes(src, song, err, LevelFile::kMaxEntryBytes)) return Fail(cmd, err);
  } else {
    std::string tmp = FileUtil::Join(level == 0 ? assetsDir : contentDir,
                                     ".import-" + std::to_string(level) + ".ogg");
    if (!quiet) std::fprintf(stderr, "%s: encoding %s to Ogg Vorbis\n", cmd, src.c_str());
    // The copy carries the final title and artist, so the encoded file's tags agree with the
    // catalog entry.
    AudioData tagged = job.audio;
    tagged.title = title;
    tagged.artist = artist;
    // Only the low byte varies with the level, so level 5 gives 0x56544905. Reading back is tried
    // only if the encoding worked.
    bool ok = AudioFile::Write(tmp, tagged, 0.5, 0x56544900u | uint32_t(level & 0xff), err) &&
              FileUtil::ReadBytes(tmp, song, err, LevelFile::kMaxEntryBytes);
    // The encoder writes to a path, so the temporary file is just a way to get its bytes. It is
    // removed before ok is tested, so neither outcome leaves it behind.
    std::remove(tmp.c_str());
    if (!ok) return Fail(cmd, err);
  }
  std::string written;
  if (level == 0) {
    written = FileUtil::Join(assetsDir, "song_0.ogg");
    if (!FileUtil::WriteBytes(written, song.data(), song.size(), err) ||
        !FileUtil::WriteText(FileUtil::Join(assetsDir, "level_0.json"), chartText, err))
      return Fail(cmd, err);
  } else {
    written = FileUtil::Join(contentDir, LevelFile::FileName(level));
    if (!FileUtil::MakeDirs(contentDir, err) ||
        !LevelFile::Write(written, level, song, chartText, err))
      return Fail(cmd, err);
  }
  CatalogEntry e;
  // The entry's id comes from the catalog, while the file names above use level, the position; the
  // two numbers must not be swapped.
  e.id = catalog.NextId();
  e.name = title;
  e.singer = artist;
  e.timesong = job.chart.timesong;
  e.status = int(tag);
  e.sizeball = job.chart.sizeball;
  catalog.entries.push_back(e);
  // The catalog is written last, after the song and chart are in place, so a failure earlier on
  // does not leave an entry pointing to a level that was not written.
  if (!FileUtil::WriteText(catalogPath, catalog.ToJson(), err)) return Fail(cmd, err);
  std::printf("level=%d %s\n", level, FactsLine(job.chart).c_str());
  if (!quiet)
    std::fprintf(stderr, "%s: level %d \"%s\" by %s -> %s, catalog %s\n", cmd, level, title.c_str(),
                 artist.c_str(), written.c_str(), catalogPath.c_str());
  return 0;
}

int ToolCommands::Serve(const Args& args) {
  const char* cmd = "serve";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  long long port = 8080;
  std::string err;
  if (!a.GetInt("port", 8080, 0, 65535, port, err)) return Fail(cmd, err, 2);
  // --dir wins over the positional folder, and with neither the current folder is served.
  std::string dir = a.Get("dir", a.positional.empty() ? "." : a.positional[0]);
  std::string bind = a.Get("bind", "127.0.0.1");
  FileServer server;
  if (a.Has("web") && !server.SetWebDir(a.Get("web"), err)) return Fail(cmd, err);
  // Port 0 is accepted too, which is why the address below is printed from server.port() and not
  // from the option.
  if (!server.Start(dir, bind, int(port), err)) return Fail(cmd, err);
  // Set before the handlers are installed, so a signal that arrives right afterwards already finds
  // the server.
  gServer = &server;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Writing to a connection the other side has closed raises SIGPIPE, which would end the process
  // by default; ignored, the write just returns an error.
  std::signal(SIGPIPE, SIG_IGN);
  if (server.webRoot().empty())
    std::printf("serving %s on http://%s:%d/\n", server.root().c_str(), bind.c_str(),
                server.port());
  else  // the page's address: open it in a browser
    std::printf("serving %s and %s on http://%s:%d/\n", server.webRoot().c_str(),
                server.root().c_str(), bind.c_str(), server.port());
  // Serve blocks, and stdout is buffered when it goes to a pipe or file, so without the flush a
  // script waiting for the address would not see it.
  std::fflush(stdout);
  server.Serve();
  // server is a local variable, so the pointer must be cleared before this method returns and
  // destroys it.
  gServer = nullptr;
  return 0;
}

// Pairs the charts with the demo songs by position: the first chart gets the title, artist and
// status of song 0. Charts given in another order would be listed under the wrong titles.
int ToolCommands::DemoCatalog(const Args& args) {
  const char* cmd = "demo-catalog";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  std::string out = a.Get("out");
  if (out.empty() || a.positional.empty())
    return Fail(cmd, "give -o catalog.json and the charts in level order", 2);
  const auto& songs = DemoSongs::All();
  if (a.positional.size() > songs.size())
    return Fail(cmd, "only " + std::to_string(songs.size()) + " demo songs exist");
  Catalog catalog;
  std::string err;
  for (size_t k = 0; k < a.positional.size(); ++k) {
    std::string text;
    format::Chart chart;
    if (!FileUtil::ReadText(a.positional[k], text, err) ||
        !Linter::WholeNumbersFit(text, false, err) || !chart.Parse(text, err))
      return Fail(cmd, a.positional[k] + ": " + err);
    // A file that parses but holds no entries or no positive sizeball is refused, so it cannot
    // become a catalog entry.
    if (chart.entries.empty() || chart.sizeball <= 0)
      return Fail(cmd, a.positional[k] + ": not a chart made by chart");
    CatalogEntry e;
    // Ids start at 1 while positions start at 0: the entry for level 0 has id 1.
    e.id = int(k) + 1;
    e.name = songs[k].title;
    e.singer = songs[k].artist;
    e.timesong = chart.RunTime();
    e.status = songs[k].status;
    e.sizeball = chart.sizeball;
    catalog.entries.push_back(e);
  }
  // Written once, after every chart has been accepted, so one bad chart means no catalog is
  // written at all.
  if (!FileUtil::WriteText(out, catalog.ToJson(), err)) return Fail(cmd, err);
  return 0;
}

int ToolCommands::Promo(const Args& args) {
  const char* cmd = "promo";
  ToolArgs a;
  int status = 0;
  if (!ParseOrFail(cmd, a, args, status)) return status;
  std::string out = a.Get("out");
  if (out.empty()) return Fail(cmd, "--out DIR is required", 2);
  std::string err;
  // The logo comes first, and if it fails the caption is not tried; if only the caption fails, the
  // logo stays in the folder.
  if (!PromoArt::WriteLogo(FileUtil::Join(out, "ad_logo.png"), err) ||
      !PromoArt::WriteCaption(FileUtil::Join(out, "ad_content.txt"),
                              a.Get("caption", "Try our puzzle game!"),
                              a.Get("package", "com.velotunnel.puzzle"), err))
    return Fail(cmd, err);
  return 0;
}

}  // namespace vt::tools
