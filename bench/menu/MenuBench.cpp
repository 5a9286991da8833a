// The song menu as a player meets it, measured on the real game binary driven by its automation
// script: a generated catalog of 12, 1,000, 10,000 or 100,000 songs (none downloaded), and the
// 12 shipped songs with a player's library of 20,000 songs of their own (BM_MenuLibrary).
// Each iteration starts the game with a fresh data folder and reports
//   ready_s      seconds from the start of the process until the song list is loaded and the
//                menu takes a click (the boot's own animation is part of it),
//   scroll_fps   frames per second while a finger drags the list up and down for 240 frames,
//                scroll_cpu_ms the CPU time of all the game's threads per frame meanwhile (less
//                at the mercy of other programs on the machine than the frame rate),
//   rss_MB       resident memory once the menu is ready, peak_MB the process's peak,
// and, in a window, the cost of the still menu and of a run:
//   idle_cpu_pct CPU time of all the game's threads over 5 s of an untouched menu, in % of
//                one core (BM_IdleMenu; the game runs without a script there, as a player
//                starts it),
//   run_fps      frames per second of the first 600 frames of a run of level 0 with the bot
//                steering, and its CPU in % of one core (BM_RunWindowed);
// and in either, the peak memory of a whole session: boot, menu, that run to its end screen
// (BM_RunMemory, peak_MB), and the end screen on a catalog of 12 or 100,000 songs: the time it
// takes to open with its list of every song and the memory it costs (BM_EndScreen).
// In a window (DISPLAY set, e.g. under xvfb-run) frames are paced to 60 fps, so scroll_fps and
// run_fps top out there; without one the game draws off-screen (--render) as fast as it can.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench/menu/menu_bench [--game=PATH/velotunnel]
//       [--assets=PATH/assets]   (another build's game and assets instead of this build's)
//       [--baseline=BUILD_DIR]   (also every benchmark on that build, BUILD_DIR/app/velotunnel
//                                 and BUILD_DIR/assets, as "old/..." beside "new/...", so the
//                                 two versions are compared in one run on one machine state)
//
// Needs: the velotunnel binary and the demo assets of the same build (the defaults).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/GameProcess.h"

namespace fs = std::filesystem;

namespace {

// The build a benchmark runs: its game binary and its demo assets.
struct Build {
  std::string game;
  std::string assets;
};
Build gNew{VT_GAME_BINARY, VT_ASSETS_DIR};
Build gOld;  // empty unless --baseline is given
// The build of the benchmark running now.
const Build* gBuild = &gNew;

using Clock = std::chrono::steady_clock;

// A temporary folder removed with its contents.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "vt_menubench_XXXXXX").string();
    path = mkdtemp(t.data()) ? fs::path(t) : fs::path();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// The build's assets with the catalog replaced by `songs` generated entries (level files are
// not needed: cards of songs that were never downloaded show their unlock buttons).
fs::path MakeAssets(const fs::path& dir, int songs) {
  fs::path out = dir / "assets";
  fs::create_directories(out);
  for (const auto& e : fs::directory_iterator(gBuild->assets))
    if (e.path().filename() != "catalog.json")
      fs::create_symlink(fs::absolute(e.path()), out / e.path().filename());
  std::ofstream c(out / "catalog.json");
  c << "{\n  \"Level\": [\n";
  for (int i = 1; i <= songs; ++i) {
    c << "    {\"id\": " << i << ", \"name\": \"Generated Song " << i
      << "\", \"singer\": \"Bench Artist " << (i % 97) << "\", \"timesong\": " << 60 + i % 120
      << ".5, \"status\": " << i % 3 << ", \"sizeball\": " << 4 + i % 2 << "}"
      << (i < songs ? "," : "") << "\n";
  }
  c << "  ]\n}\n";
  return out;
}

struct Line {
  double at;  // seconds since the start
  std::string text;
};

struct Run {
  std::vector<Line> lines;
  double cpuSeconds = 0;  // user + system of the child, all threads
  double peakMB = 0;
  int status = -1;
  pid_t pid = -1;
};

// CPU seconds a live process has used so far (all threads).
double ProcessCpu(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream in(s.substr(close + 2));
  std::string field;
  double ut = 0, st = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) ut = std::atof(field.c_str());
    if (i == 15) st = std::atof(field.c_str());
  }
  return (ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RssMB(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// Runs the game with `args` and `script` on its standard input; `onLine` sees every output line
// as it arrives (with the child still running) and may look at the process.
template <typename OnLine>
Run RunGame(const std::vector<std::string>& args, const std::string& script, OnLine onLine,
            double timeoutS = 600) {
  Run r;
  auto start = Clock::now();
  int toGame = -1, fromGame = -1;
  const pid_t pid = benchsupport::SpawnGame(gBuild->game, args, toGame, fromGame);
  if (pid < 0) return r;
  r.pid = pid;
  // The script is short: it fits the pipe, and the game reads it line by line as it goes.
  ssize_t w = write(toGame, script.data(), script.size());
  (void)w;
  close(toGame);
  std::string buf;
  char chunk[4096];
  for (;;) {
    pollfd p{fromGame, POLLIN, 0};
    double left = timeoutS - std::chrono::duration<double>(Clock::now() - start).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(&p, 1, static_cast<int>(left * 1000)) <= 0) continue;
    ssize_t n = read(fromGame, chunk, sizeof chunk);
    if (n <= 0) break;
    double at = std::chrono::duration<double>(Clock::now() - start).count();
    buf.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = buf.find('\n')) != std::string::npos;) {
      r.lines.push_back({at, buf.substr(0, nl)});
      buf.erase(0, nl + 1);
      onLine(r.lines.back(), pid);
    }
  }
  close(fromGame);
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  r.status = status;
  r.cpuSeconds =
      u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  r.peakMB = u.ru_maxrss / 1024.0;
  return r;
}

bool Windowed() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

std::vector<std::string> GameArgs(const fs::path& dir, const fs::path& assets) {
  std::vector<std::string> a = {
      "--script",      "-",     "--data-dir", (dir / "data").string(), "--assets",
      assets.string(), "--ads", "offline",    "--promo-url",           "http://127.0.0.1:9/"};
  if (!Windowed()) {
    a.push_back("--headless");
    a.push_back("--render");
  }
  return a;
}

// Waits for the song list and for the menu to take clicks (the settings button is clickable only
// once the boot's cover is gone), then prints a marker line. The first card's name answers once
// the list is loaded: the list is loaded in one step, whether every card is made then (as the
// game once did) or only those in view.
std::string ReadyScript() {
  std::ostringstream s;
  s << "until GameMenuManager.lstInfoLevel[0] active timeout 300\n";
  s << "until Loader.imgLoaderMenu inactive timeout 300\n";
  s << "pref bench_ready\n";
  return s.str();
}

// A player's library of `songs` songs of their own in the data folder: its catalog and a level
// file for each (nearly empty: no card opens its file, and the boot only checks it is there).
void MakeLibrary(const fs::path& data, int songs) {
  fs::path dir = data / "songs";
  fs::create_directories(dir);
  std::ofstream c(dir / "catalog.json");
  c << "{\n  \"Level\": [\n";
  for (int i = 1; i <= songs; ++i) {
    char hash[65];
    std::snprintf(hash, sizeof hash, "%016x%048d", i, 0);
    const std::string file = "mysong_" + std::string(hash, 16);
    std::ofstream(dir / file).put('\n');
    c << "    {\"id\": " << i << ", \"name\": \"My Song " << i
      << "\", \"singer\": \"Me\", \"timesong\": 120.5, \"status\": 1, \"sizeball\": 5, "
      << "\"hash\": \"" << hash << "\", \"file\": \"" << file << "\"}" << (i < songs ? "," : "")
      << "\n";
  }
  c << "  ]\n}\n";
}

bool IsMarker(const Line& l) { return l.text.rfind("{\"value\"", 0) == 0; }

void BM_MenuCatalog(benchmark::State& state) {
  const int songs = static_cast<int>(state.range(0));
  double ready = 0, fps = 0, rss = 0, peak = 0, cpuMs = 0;
  for (auto _ : state) {
    TempDir dir;
    fs::path assets = MakeAssets(dir.path, songs);
    std::ostringstream s;
    s << ReadyScript();
    // A finger drags the list: 60 frames up, 60 down, twice; the ends are printed.
    s << "pointer down 270 860\nframes 1\n";
    s << "pref bench_scroll_start\n";
    for (int k = 0; k < 240; ++k) {
      int phase = (k / 60) % 2;
      int y = phase == 0 ? 860 - (k % 60) * 6 : 500 + (k % 60) * 6;
      s << "pointer move 270 " << y << "\nframes 1\n";
    }
    s << "pref bench_scroll_end\npointer up\nframes 1\nquit\n";
    std::vector<double> marks, cpus;
    double rssAtReady = 0;
    Run r = RunGame(GameArgs(dir.path, assets), s.str(), [&](const Line& l, pid_t pid) {
      if (!IsMarker(l)) return;
      marks.push_back(l.at);
      cpus.push_back(ProcessCpu(pid));
      if (marks.size() == 1) rssAtReady = RssMB(pid);
    });
    if (marks.size() < 3) {
      state.SkipWithError("the game did not reach the menu (see the script's output)");
      for (auto& l : r.lines) std::fprintf(stderr, "%s\n", l.text.c_str());
      return;
    }
    ready = marks[0];
    fps = 240.0 / (marks[2] - marks[1]);
    cpuMs = 1000.0 * (cpus[2] - cpus[1]) / 240.0;
    rss = rssAtReady;
    peak = r.peakMB;
  }
  state.counters["ready_s"] = ready;
  state.counters["scroll_fps"] = fps;
  state.counters["scroll_cpu_ms"] = cpuMs;
  state.counters["rss_MB"] = rss;
  state.counters["peak_MB"] = peak;
  state.SetLabel(Windowed() ? "window" : "off-screen");
}

// The 12 shipped songs and a library of the player's own: the boot reads the library and lists
// every song of it after the shipped ones.
void BM_MenuLibrary(benchmark::State& state) {
  const int songs = static_cast<int>(state.range(0));
  double ready = 0, rss = 0, peak = 0;
  for (auto _ : state) {
    TempDir dir;
    fs::path assets = MakeAssets(dir.path, 12);
    MakeLibrary(dir.path / "data", songs);
    double rssAtReady = 0;
    bool seen = false;
    Run r = RunGame(GameArgs(dir.path, assets), ReadyScript() + "quit\n",
                    [&](const Line& l, pid_t pid) {
                      if (!IsMarker(l) || seen) return;
                      seen = true;
                      ready = l.at;
                      rssAtReady = RssMB(pid);
                    });
    if (!seen) {
      state.SkipWithError("the game did not reach the menu (see the script's output)");
      for (auto& l : r.lines) std::fprintf(stderr, "%s\n", l.text.c_str());
      return;
    }
    rss = rssAtReady;
    peak = r.peakMB;
  }
  state.counters["ready_s"] = ready;
  state.counters["rss_MB"] = rss;
  state.counters["peak_MB"] = peak;
  state.SetLabel(Windowed() ? "window" : "off-screen");
}

// The game started as a player starts it (no script: a script's frames are paced as frames),
// left alone for the boot, then its CPU time is sampled over 5 s of the untouched menu.
void BM_IdleMenu(benchmark::State& state) {
  if (!Windowed()) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  double pct = 0;
  for (auto _ : state) {
    TempDir dir;
    fs::path assets = MakeAssets(dir.path, 12);
    std::vector<std::string> args = GameArgs(dir.path, assets);
    args.erase(args.begin(), args.begin() + 2);  // no --script
    pid_t pid = fork();
    if (pid == 0) {
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(gBuild->game.c_str()));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(gBuild->game.c_str(), argv.data());
      _exit(127);
    }
    sleep(12);  // the boot, with room for a loaded machine
    double cpu0 = ProcessCpu(pid);
    auto t0 = Clock::now();
    sleep(5);
    double cpu1 = ProcessCpu(pid);
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pct = 100.0 * (cpu1 - cpu0) / secs;
  }
  state.counters["idle_cpu_pct"] = pct;
}

// A run of level 0 with the bot steering, straight after the boot, on the 12-song catalog.
std::vector<std::string> RunArgs(const fs::path& dir) {
  std::vector<std::string> args = GameArgs(dir, MakeAssets(dir, 12));
  args.insert(args.end(), {"--play-level", "0", "--autoplay"});
  return args;
}

void BM_RunWindowed(benchmark::State& state) {
  if (!Windowed()) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  double fps = 0, pct = 0;
  for (auto _ : state) {
    TempDir dir;
    std::vector<std::string> args = RunArgs(dir.path);
    // The run starts straight after the boot; 5 s after the boot, 600 frames are timed.
    std::string script =
        "until Loader.imgLoaderMenu inactive timeout 120\nseconds 5\npref a\nframes 600\npref "
        "b\nquit\n";
    double cpu0 = 0, cpu1 = 0, t0 = 0, t1 = 0;
    int seen = 0;
    RunGame(args, script, [&](const Line& l, pid_t pid) {
      if (!IsMarker(l)) return;
      ++seen;
      if (seen == 1) cpu0 = ProcessCpu(pid), t0 = l.at;
      if (seen == 2) cpu1 = ProcessCpu(pid), t1 = l.at;
    });
    if (seen < 2) {
      state.SkipWithError("the run did not start");
      return;
    }
    fps = 600.0 / (t1 - t0);
    pct = 100.0 * (cpu1 - cpu0) / (t1 - t0);
  }
  state.counters["run_fps"] = fps;
  state.counters["run_cpu_pct"] = pct;
}

// The process's peak memory over a whole session: the boot, the menu, a run of level 0 with the
// bot steering to its end, and the end screen (in a window the song plays in real time).
void BM_RunMemory(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    TempDir dir;
    std::vector<std::string> args = RunArgs(dir.path);
    std::string script =
        "until Loader.imgLoaderMenu inactive timeout 120\n"
        "until SceneFinish.ButtonNoThank_Click active timeout 600\n"
        "click SceneFinish.ButtonNoThank_Click\n"
        "until SceneEndGame.Replay_Click active timeout 60\n"
        "seconds 2\npref done\nquit\n";
    bool done = false;
    Run r = RunGame(args, script, [&](const Line& l, pid_t) { done = done || IsMarker(l); });
    if (!done) {
      state.SkipWithError("the run did not reach the end screen");
      for (auto& l : r.lines) std::fprintf(stderr, "%s\n", l.text.c_str());
      return;
    }
    peak = r.peakMB;
  }
  state.counters["peak_MB"] = peak;
  state.SetLabel(Windowed() ? "window" : "off-screen");
}

// The end screen on a catalog of `songs`: level 0's chart swapped for rows with an obstacle in
// the lane of a car nobody steers, so the run crashes at once; the continue offer is declined and
// the end screen opens with its list of every song. show_s is the time from the decline to the
// screen taking clicks (its list built in that time), end_rss_MB the resident memory a second
// later, end_growth_MB how much that is above the memory at the offer.
void BM_EndScreen(benchmark::State& state) {
  const int songs = static_cast<int>(state.range(0));
  double show = 0, rss = 0, growth = 0, peak = 0;
  for (auto _ : state) {
    TempDir dir;
    std::vector<std::string> args = GameArgs(dir.path, MakeAssets(dir.path, songs));
    const fs::path chart = dir.path / "assets" / "level_0.json";
    fs::remove(chart);
    std::ofstream c(chart);
    c << "{\"timesong\": 60, \"sizeball\": 4, \"bpm\": 128, \"ListNote\": [\n"
      << "  {\"type\": 0, \"ypos\": 0, \"typeothermap\": 0}";
    for (int i = 1; i <= 12; ++i)
      c << ",\n  {\"type\": -10, \"ypos\": " << 10 * i << ", \"typeothermap\": 0}";
    c << "\n]}\n";
    c.close();
    args.insert(args.end(), {"--play-level", "0"});
    const std::string script =
        "until PlayerController.ButtonStart active timeout 300\n"
        "until Loader.imgLoaderPlay inactive timeout 300\n"
        "click PlayerController.ButtonStart_Click\n"
        "until SceneContinues.ButtonClose_Click active timeout 300\n"
        "pref bench_offer\n"
        "click SceneContinues.ButtonClose_Click\n"
        "until SceneEndGame.Home_Click active timeout 600\n"
        "pref bench_end\n"
        "seconds 1\n"
        "pref bench_settled\n"
        "quit\n";
    std::vector<double> marks, rssAt;
    Run r = RunGame(args, script, [&](const Line& l, pid_t pid) {
      if (!IsMarker(l)) return;
      marks.push_back(l.at);
      rssAt.push_back(RssMB(pid));
    });
    if (marks.size() < 3) {
      state.SkipWithError("the run did not reach the end screen (see the script's output)");
      for (auto& l : r.lines) std::fprintf(stderr, "%s\n", l.text.c_str());
      return;
    }
    show = marks[1] - marks[0];
    rss = rssAt[2];
    growth = rssAt[2] - rssAt[0];
    peak = r.peakMB;
  }
  state.counters["show_s"] = show;
  state.counters["end_rss_MB"] = rss;
  state.counters["end_growth_MB"] = growth;
  state.counters["peak_MB"] = peak;
  state.SetLabel(Windowed() ? "window" : "off-screen");
}

// Each benchmark, on one build.
template <typename Fn>
benchmark::internal::Benchmark* On(const std::string& name, const Build* build, Fn fn) {
  return benchmark::RegisterBenchmark(name.c_str(), [build, fn](benchmark::State& state) {
    gBuild = build;
    fn(state);
    gBuild = &gNew;
  });
}

void Register(const std::string& prefix, const Build* b) {
  On(prefix + "BM_MenuCatalog", b, BM_MenuCatalog)
      ->Arg(12)
      ->Arg(1000)
      ->Arg(10000)
      ->Arg(100000)
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  On(prefix + "BM_MenuLibrary", b, BM_MenuLibrary)
      ->Arg(20000)
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  On(prefix + "BM_EndScreen", b, BM_EndScreen)
      ->Arg(12)
      ->Arg(100000)
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  On(prefix + "BM_IdleMenu", b, BM_IdleMenu)->Unit(benchmark::kSecond)->Iterations(1);
  On(prefix + "BM_RunWindowed", b, BM_RunWindowed)->Unit(benchmark::kSecond)->Iterations(1);
  On(prefix + "BM_RunMemory", b, BM_RunMemory)->Unit(benchmark::kSecond)->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--game=", 0) == 0) {
      gNew.game = a.substr(7);
    } else if (a.rfind("--assets=", 0) == 0) {
      gNew.assets = a.substr(9);
    } else if (a.rfind("--baseline=", 0) == 0) {
      const fs::path dir = a.substr(11);
      gOld = {(dir / "app" / "velotunnel").string(), (dir / "assets").string()};
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (!gOld.game.empty()) Register("old/", &gOld);
  Register(gOld.game.empty() ? "" : "new/", &gNew);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
