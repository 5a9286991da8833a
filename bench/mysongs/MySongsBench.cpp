// Adding a player's own song: a four-minute MP3 from the drop to a playable level, and the
// menu's frame rate in a window while it is analysed.
//
//   ImportFourMinuteMp3     SongImporter::Import in-process (checks, decode, analysis, chart,
//                           level file, catalog): what the worker thread does after a drop
//   OpenImportedLevel       opening that level file as a run does (zip, decode, chart)
//   DropToPlayable/window:0|1
//                           the game binary, headless or in a window: from the `drop` to
//                           "Complete!" on the loading screen of the new song (the card
//                           appeared, Play was pressed)
//   MenuFps/idle, MenuFps/analysing
//                           the game binary in a window (needs DISPLAY, e.g. under xvfb-run):
//                           windows of 5 frames on the menu, idle, and while the MP3 is being
//                           analysed (the windows until the card says it is done); counters
//                           fps (mean), fps_worst (the slowest window), music_playing
//
// The song is rendered once by velotunnel-tools (demo song 3, 240 s, MP3). Binaries are found
// beside this program's build folder (build/app, build/tools) or under VT_BUILD_DIR.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bundle/LevelBundle.h"
#include "platform/format/AudioFile.h"
#include "platform/songs/SongImporter.h"
#include "platform/songs/SongLibrary.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path BuildDir() {
  if (const char* d = std::getenv("VT_BUILD_DIR")) return d;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : exe.parent_path().parent_path().parent_path();
}

fs::path Scratch() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vt_mysongs_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The four-minute MP3, made once per run: a demo song (about 70 s) played over until 240 s.
const fs::path& Mp3() {
  static fs::path song = [] {
    fs::path demo = Scratch() / "demo.wav";
    std::string cmd = "'" + (BuildDir() / "tools" / "velotunnel-tools").string() +
                      "' synth --quiet --demo 3 -o '" + demo.string() + "'";
    vt::format::AudioData one, four;
    std::string err;
    if (std::system(cmd.c_str()) != 0 || !vt::format::AudioFile::Read(demo.string(), one, err))
      return fs::path();
    four.sampleRate = one.sampleRate;
    four.channels = one.channels;
    four.title = "Four Minutes";
    four.artist = "The Benchmark";
    const std::size_t want = std::size_t(240.0 * one.sampleRate) * std::size_t(one.channels);
    while (four.samples.size() < want)
      four.samples.insert(
          four.samples.end(), one.samples.begin(),
          one.samples.begin() +
              std::ptrdiff_t(std::min(one.samples.size(), want - four.samples.size())));
    fs::path out = Scratch() / "four minutes.mp3";
    if (!vt::format::AudioFile::Write(out.string(), four, 0.5, 1, err)) return fs::path();
    return out;
  }();
  return song;
}

// Runs the game with a script; returns each answer line with the seconds since the start at
// which it was read (the driver flushes every answer).
struct Line {
  double t;
  std::string text;
};
std::vector<Line> RunGame(const std::string& script, const std::string& args,
                          const fs::path& data) {
  fs::path file = Scratch() / "script.txt";
  std::ofstream(file) << script;
  std::string cmd = "'" + (BuildDir() / "app" / "velotunnel").string() + "' " + args +
                    " --ads offline --data-dir '" + data.string() + "' --script '" + file.string() +
                    "' 2>/dev/null";
  std::vector<Line> lines;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return lines;
  auto t0 = Clock::now();
  char buf[8192];
  while (std::fgets(buf, sizeof buf, pipe)) {
    std::string s(buf);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    if (!s.empty() && s[0] == '{')
      lines.push_back({std::chrono::duration<double>(Clock::now() - t0).count(), s});
  }
  pclose(pipe);
  return lines;
}

int ShippedSongs() {
  std::ifstream in(BuildDir() / "assets" / "catalog.json");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int n = 0;
  for (std::size_t p = 0; (p = all.find("\"timesong\"", p)) != std::string::npos; ++p) ++n;
  return n;
}

void ImportFourMinuteMp3(benchmark::State& state) {
  if (Mp3().empty()) {
    state.SkipWithError("cannot render the MP3 (is velotunnel-tools built, MP3 supported?)");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path data = Scratch() / ("import" + std::to_string(round++));
    fs::remove_all(data);
    state.ResumeTiming();
    vt::MySongEntry e;
    std::string err;
    if (!vt::SongImporter::Import(vt::SongLibrary::InDataFolder(data), Mp3().string(), {}, nullptr,
                                  e, err))
      state.SkipWithError(err.c_str());
  }
}

void OpenImportedLevel(benchmark::State& state) {
  fs::path data = Scratch() / "open";
  vt::SongLibrary library = vt::SongLibrary::InDataFolder(data);
  vt::MySongEntry e;
  std::string err;
  if (Mp3().empty() || !vt::SongImporter::Import(library, Mp3().string(), {}, nullptr, e, err)) {
    state.SkipWithError(("import failed: " + err).c_str());
    return;
  }
  for (auto _ : state) {
    auto bundle = vt::LevelBundle::OpenFile(library.LevelPath(e).string(), &err);
    auto clip = bundle ? bundle->LoadAudioClip("song_" + std::to_string(e.id), &err) : nullptr;
    auto chart = bundle ? bundle->LoadText("level_" + std::to_string(e.id), &err) : std::nullopt;
    if (!clip || !chart) state.SkipWithError(err.c_str());
    benchmark::DoNotOptimize(clip);
  }
}

void DropToPlayable(benchmark::State& state) {
  if (Mp3().empty()) {
    state.SkipWithError("no MP3");
    return;
  }
  const bool window = state.range(0) == 1;
  if (window && !std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run or in a desktop session");
    return;
  }
  const std::string card = "GameMenuManager.lstInfoLevel[" + std::to_string(ShippedSongs()) + "]";
  int round = 0;
  for (auto _ : state) {
    fs::path data = Scratch() / ("drop" + std::to_string(round++));
    fs::remove_all(data);
    auto lines = RunGame(
        "until Loader.imgLoaderMenu inactive timeout 30\n"
        "click GameMenuManager.ButtonMenuTop(4)\n"
        "active MENUGAME\n"
        "drop " +
            Mp3().string() +
            "\n"
            "until " +
            card +
            " active timeout 60\n"
            "click " +
            card +
            ".Button_Play_Click\n"
            "until Loader.txtLoading text=Complete! timeout 60\n"
            "active Loader.cgSceneLoad\n"
            "quit\n",
        "--headless", data);
    if (lines.size() != 2 || lines[1].text != "{\"active\":true}") {
      std::string all;
      for (auto& l : lines) all += l.text + " ";
      state.SkipWithError(("the script did not get through: " + all).c_str());
      return;
    }
    state.SetIterationTime(lines[1].t - lines[0].t);
    state.counters["seconds"] = lines[1].t - lines[0].t;
  }
}

void MenuFps(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run or in a desktop session");
    return;
  }
  const bool analysing = state.range(0) == 1;
  if (analysing && Mp3().empty()) {
    state.SkipWithError("no MP3");
    return;
  }
  const int windows = analysing ? 150 : 60, frames = 5;
  for (auto _ : state) {
    fs::path data = Scratch() / (analysing ? "fps_analysing" : "fps_idle");
    fs::remove_all(data);
    std::string script = "until Loader.imgLoaderMenu inactive timeout 30\nseconds 1\n";
    if (analysing) script += "drop " + Mp3().string() + "\nframes 2\n";
    script += "text MySongsMenu.txtProgress\n";
    for (int i = 0; i < windows; ++i)
      script += "frames " + std::to_string(frames) + "\ntext MySongsMenu.txtProgress\n";
    script += "get MusicManager.aSource playing\nquit\n";
    auto lines = RunGame(script, "", data);
    if (lines.size() != std::size_t(windows) + 2) {
      state.SkipWithError("the script did not get through (no window?)");
      return;
    }
    // Only the windows that end with the song still being analysed count (all of them idle).
    double worst = 1e9, seconds = 0;
    int counted = 0;
    for (int i = 1; i <= windows; ++i) {
      if (analysing && lines[std::size_t(i)].text.find("Analysing") == std::string::npos) break;
      const double dt = lines[std::size_t(i)].t - lines[std::size_t(i) - 1].t;
      worst = std::min(worst, frames / dt);
      seconds += dt;
      ++counted;
    }
    if (counted == 0) {
      state.SkipWithError("the analysis ended before the first window");
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["fps"] = counted * frames / seconds;
    state.counters["fps_worst"] = worst;
    state.counters["frames"] = counted * frames;
    // How long the analysis took with the menu running beside it.
    if (analysing && counted < windows) state.counters["analysis_s"] = seconds;
    state.counters["music_playing"] = lines.back().text.find("true") != std::string::npos ? 1 : 0;
  }
}

}  // namespace

BENCHMARK(ImportFourMinuteMp3)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(OpenImportedLevel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DropToPlayable)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(MenuFps)
    ->ArgName("analysing")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Scratch(), ec);
  return 0;
}
