// Input to photon in a window: how long a drag on the game's window takes to move the car on the
// X server. The real game binary plays level 0 (its chart swapped for rows of five balls and no
// obstacle, so an unsteered car never crashes) in a window of the X server of DISPLAY; the bench
// holds the mouse button down on the window through XTest and moves the pointer sideways, one
// step at a time at random moments, and after each step watches the window's XDamage events,
// reading back a strip of the car after each one until the car stands where the step put it.
// Every time is taken on the steady clock, the one the game's --frame-log stamps its frames on,
// so the log splits each input's wait into the time until a frame starts, that frame's work,
// and the way from the frame's end to the X server.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/input/input_bench
//       [--inputs=N]             (steps measured per build, default 300)
//       [--rounds=N]             (each build is started N times, the builds taking turns, and
//                                 the steps are shared out: a machine whose load changes during
//                                 the run weighs on both alike; default 3)
//       [--baseline=BUILD_DIR]   (first the same on that build's app/velotunnel and assets, as
//                                 "old" beside "new", in one run on one machine state)
//       [--game=PATH] [--assets=PATH]
//       [--keep=DIR]             (the game's files stay in DIR/old.R and DIR/new.R for round R,
//                                 with the frame log and inputs.log: each step's send and its
//                                 photon)
//
// Reports per build the median, 90th percentile and worst of the inputs' times, and the share of
// inputs that waited longer than one frame (1/60 s). Targets in a window: p90 <= 12 ms, median
// <= 9 ms.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/GameProcess.h"

namespace fs = std::filesystem;

namespace {

struct Build {
  std::string name, game, assets;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The build's assets, level 0's chart replaced by rows of five balls (code 5) at the chart's own
// spacing: every row scores wherever the car is, and nothing on the track ends the run.
bool MakeAssets(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from))
    if (e.path().filename() != "level_0.json")
      fs::create_symlink(fs::absolute(e.path()), to / e.path().filename());
  std::ifstream in(from / "level_0.json");
  nlohmann::json chart = nlohmann::json::parse(in, nullptr, false);
  if (!chart.is_object() || !chart["ListNote"].is_array() || chart["ListNote"].size() < 2)
    return false;
  nlohmann::json notes = nlohmann::json::array();
  for (const auto& n : chart["ListNote"]) {
    nlohmann::json row = n;
    if (!notes.empty()) row["type"] = 5;
    notes.push_back(row);
  }
  chart["ListNote"] = notes;
  std::ofstream(to / "level_0.json") << chart.dump();
  return true;
}

struct Game {
  pid_t pid = -1;
  int out = -1;  // the script's answers
  std::string buffered;
  // True once a line starting with `prefix` has come (reads what is there, never blocks).
  bool Saw(const std::string& prefix) {
    char chunk[4096];
    for (;;) {
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) break;
      ssize_t n = read(out, chunk, sizeof chunk);
      if (n <= 0) break;
      buffered.append(chunk, static_cast<std::size_t>(n));
    }
    bool seen = false;
    for (std::size_t nl; (nl = buffered.find('\n')) != std::string::npos;) {
      if (buffered.compare(0, prefix.size(), prefix) == 0) seen = true;
      buffered.erase(0, nl + 1);
    }
    return seen;
  }
  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (out >= 0) close(out);
    pid = -1;
  }
};

Game Launch(const Build& b, const fs::path& dir, const fs::path& assets) {
  // The run starts at once; the steps come while the script's long wait runs frames, paced as
  // a player's are.
  const std::string script =
      "until PlayerController.ButtonStart active timeout 120\n"
      "until Loader.imgLoaderPlay inactive timeout 120\n"
      "click PlayerController.ButtonStart_Click\n"
      "pref bench_started\n"
      "seconds 600\n"
      "quit\n";
  Game g;
  const std::vector<std::string> args = {"--script",     "-",
                                         "--data-dir",   (dir / "data").string(),
                                         "--assets",     assets.string(),
                                         "--ads",        "offline",
                                         "--promo-url",  "http://127.0.0.1:9/",
                                         "--play-level", "0",
                                         "--frame-log",  (dir / "frames.log").string()};
  int toGame = -1;
  g.pid = benchsupport::SpawnGame(b.game, args, toGame, g.out);
  if (g.pid < 0) return g;
  ssize_t w = write(toGame, script.data(), script.size());
  (void)w;
  close(toGame);
  return g;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The top-level window whose _NET_WM_PID is `pid`.
Window FindWindow(Display* dpy, Window at, pid_t pid, Atom pidAtom) {
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, at, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                         &data) == Success &&
      data) {
    const bool match = n == 1 && format == 32 &&
                       *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
    XFree(data);
    if (match) return at;
  }
  Window root, parent, *kids = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, at, &root, &parent, &kids, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(dpy, kids[i], pid, pidAtom);
  if (kids) XFree(kids);
  return found;
}

// Where the car is across a strip of rows of the window: the mean x of its pink body's pixels
// in the middle of the window (the tube's own pink edges stay outside), or nothing.
struct Strip {
  int x = 0, y = 0, w = 0, h = 0;
};

bool CarPixel(unsigned long px, const XImage* img) {
  auto channel = [px](unsigned long mask) {
    if (!mask) return 0.0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return static_cast<double>((px & mask) >> shift) / static_cast<double>(mask >> shift);
  };
  const double r = channel(img->red_mask), g = channel(img->green_mask),
               b = channel(img->blue_mask);
  return r > 0.75 && b > 0.55 && g < 0.45;
}

std::optional<double> CarX(Display* dpy, Window win, const Strip& s) {
  XImage* img = XGetImage(dpy, win, s.x, s.y, static_cast<unsigned>(s.w),
                          static_cast<unsigned>(s.h), AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  double sum = 0;
  int count = 0;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      if (CarPixel(XGetPixel(img, x, y), img)) {
        sum += x;
        ++count;
      }
  XDestroyImage(img);
  if (count < 8) return std::nullopt;
  return s.x + sum / count;
}

struct Frame {
  double end = 0, start = 0, carX = 0, elapsed = -1;
};

std::vector<Frame> ReadFrameLog(const fs::path& file) {
  std::vector<Frame> frames;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    long long endNs = 0, startNs = 0;
    double unscaled, elapsed, song, latency, carX = 0;
    if (!(ls >> endNs >> unscaled >> elapsed >> song >> latency)) continue;
    // Older builds log neither the frame's start nor the car.
    if (!(ls >> startNs >> carX)) startNs = 0;
    frames.push_back({endNs * 1e-9, startNs * 1e-9, carX, elapsed});
  }
  return frames;
}

struct Input {
  double sent = 0;
  double shown = -1;  // the damage event that showed the car moved; < 0: never seen
};

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

struct Result {
  std::vector<double> ms;  // input to photon
  int lost = 0;            // steps whose move never showed
  // From the frame log, where it says when frames start: send to frame start, the frame, its
  // end to the damage event.
  std::vector<double> waitMs, frameMs, showMs;
};

bool Measure(const Build& b, int inputs, const fs::path& keep, int round, Result& res) {
  const std::string name = b.name + "." + std::to_string(round);
  const fs::path dir = keep.empty()
                           ? fs::temp_directory_path() / ("input_bench." + std::to_string(getpid()))
                           : keep / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  if (!MakeAssets(b.assets, dir / "assets")) {
    std::cerr << "input_bench: no level 0 chart in " << b.assets << "\n";
    return false;
  }
  Display* dpy = XOpenDisplay(nullptr);
  int evBase, errBase, major, minor, dmgEvent, dmgError;
  if (!dpy || !XTestQueryExtension(dpy, &evBase, &errBase, &major, &minor) ||
      !XDamageQueryExtension(dpy, &dmgEvent, &dmgError)) {
    std::cerr << "input_bench: needs an X server with XTest and DAMAGE (run under xvfb-run)\n";
    return false;
  }
  XSetErrorHandler(IgnoreXError);
  Game game = Launch(b, dir, dir / "assets");
  const double bootBy = Now() + 180;
  while (!game.Saw("{\"value\"")) {
    if (Now() > bootBy || waitpid(game.pid, nullptr, WNOHANG) != 0) {
      std::cerr << "input_bench: " << b.name << ": the run did not start\n";
      game.Stop();
      XCloseDisplay(dpy);
      return false;
    }
    usleep(20000);
  }
  // The car takes a drag only once the run moves: the finger goes down after that.
  auto running = [&] {
    const std::vector<Frame> f = ReadFrameLog(dir / "frames.log");
    return !f.empty() && f.back().elapsed > 0.5;
  };
  while (!running()) {
    if (Now() > bootBy || waitpid(game.pid, nullptr, WNOHANG) != 0) {
      std::cerr << "input_bench: " << b.name << ": the run did not move\n";
      game.Stop();
      XCloseDisplay(dpy);
      return false;
    }
    game.Saw("");
    usleep(50000);
  }
  const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
  const Window win = FindWindow(dpy, DefaultRootWindow(dpy), game.pid, pidAtom);
  XWindowAttributes wa{};
  if (!win || !XGetWindowAttributes(dpy, win, &wa)) {
    std::cerr << "input_bench: " << b.name << ": no game window\n";
    game.Stop();
    XCloseDisplay(dpy);
    return false;
  }
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
  const Damage damage = XDamageCreate(dpy, win, XDamageReportNonEmpty);

  // The car's rows: the band in the lower middle of the window with the most of its pink.
  Strip band{wa.width / 5, wa.height / 2, wa.width * 3 / 5, wa.height / 4};
  Strip strip = band;
  {
    XImage* img = XGetImage(dpy, win, band.x, band.y, static_cast<unsigned>(band.w),
                            static_cast<unsigned>(band.h), AllPlanes, ZPixmap);
    int best = -1, bestCount = 0;
    for (int y = 0; img && y < band.h; ++y) {
      int count = 0;
      for (int x = 0; x < band.w; ++x) count += CarPixel(XGetPixel(img, x, y), img);
      if (count > bestCount) bestCount = count, best = y;
    }
    if (img) XDestroyImage(img);
    if (best < 0) {
      std::cerr << "input_bench: " << b.name << ": no car on screen\n";
      game.Stop();
      XCloseDisplay(dpy);
      return false;
    }
    strip = {band.x, band.y + std::max(0, best - 2), band.w, 5};
  }

  // The finger goes down in the lower middle, below the car, and steps sideways by `step` px.
  const int step = std::max(20, wa.width / 9);
  const int fingerX = rootX + wa.width / 2, fingerY = rootY + wa.height * 4 / 5;
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), fingerX, fingerY, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XFlush(dpy);

  // Damage events drained meanwhile; `until` is on the steady clock. Calls `seen` after each.
  const int xfd = ConnectionNumber(dpy);
  auto pump = [&](double until, auto&& seen) {
    for (;;) {
      while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == dmgEvent + XDamageNotify) {
          const double at = Now();
          XDamageSubtract(dpy, damage, None, None);
          if (seen(at)) return true;
        }
      }
      const double left = until - Now();
      if (left <= 0) return false;
      pollfd p{xfd, POLLIN, 0};
      poll(&p, 1, std::max(1, static_cast<int>(std::ceil(left * 1000))));
      game.Saw("");  // keeps the script's answers from filling the pipe
    }
  };
  auto settle = [&](double seconds) { pump(Now() + seconds, [](double) { return false; }); };
  settle(0.5);

  std::mt19937 rng(31);
  std::uniform_real_distribution<double> gap(0.02, 0.07);
  std::vector<Input> sent;
  int side = 1;
  for (int i = 0; i < inputs + 4; ++i) {
    settle(gap(rng));
    const std::optional<double> before = CarX(dpy, win, strip);
    side = -side;
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), fingerX + side * step / 2, fingerY, CurrentTime);
    XFlush(dpy);
    Input in{Now(), -1};
    // Moved: a third of the step's way in its direction (the car follows the finger one to one
    // in world units; on screen its move is a little smaller than the finger's).
    pump(in.sent + 0.3, [&](double at) {
      const std::optional<double> x = CarX(dpy, win, strip);
      if (!x || !before || (*x - *before) * side < step / 3.0) return false;
      in.shown = at;
      return true;
    });
    // The first steps find the car still settling into its place.
    if (i >= 4) sent.push_back(in);
  }
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  settle(0.2);
  XDamageDestroy(dpy, damage);
  game.Stop();
  XCloseDisplay(dpy);

  const std::vector<Frame> frames = ReadFrameLog(dir / "frames.log");
  for (const Input& in : sent) {
    if (in.shown < 0) {
      ++res.lost;
      continue;
    }
    res.ms.push_back((in.shown - in.sent) * 1e3);
    // The frame that first shows the move: the first one ending after the send where the car
    // jumps (a step moves it about a world unit; the camera following it drifts it by a few
    // hundredths a frame).
    std::size_t k = 0;
    while (k < frames.size() && frames[k].end <= in.sent) ++k;
    if (k == 0 || k >= frames.size() || frames[k].start <= 0) continue;
    while (k < frames.size() && std::fabs(frames[k].carX - frames[k - 1].carX) < 0.2) ++k;
    if (k >= frames.size() || frames[k].end > in.shown) continue;
    res.waitMs.push_back((frames[k].start - in.sent) * 1e3);
    res.frameMs.push_back((frames[k].end - frames[k].start) * 1e3);
    res.showMs.push_back((in.shown - frames[k].end) * 1e3);
  }
  if (keep.empty()) {
    fs::remove_all(dir);
  } else {
    // Beside the frame log, on its clock: each step's send and the damage that showed it.
    std::ofstream out(dir / "inputs.log");
    out << "# sent_ns shown_ns (-1: never shown)\n";
    for (const Input& in : sent)
      out << static_cast<long long>(in.sent * 1e9) << " "
          << (in.shown < 0 ? -1LL : static_cast<long long>(in.shown * 1e9)) << "\n";
  }
  return true;
}

void Report(const std::string& name, const Result& r) {
  const double frame = 1000.0 / 60.0;
  const std::size_t over = static_cast<std::size_t>(
      std::count_if(r.ms.begin(), r.ms.end(), [frame](double v) { return v > frame; }));
  std::printf(
      "%-4s inputs %4zu  median %6.2f ms  p90 %6.2f ms  worst %6.2f ms  over one frame %5.1f %%"
      "  lost %d\n",
      name.c_str(), r.ms.size(), Quantile(r.ms, 0.5), Quantile(r.ms, 0.9),
      r.ms.empty() ? 0.0 : *std::max_element(r.ms.begin(), r.ms.end()),
      r.ms.empty() ? 0.0 : 100.0 * static_cast<double>(over) / static_cast<double>(r.ms.size()),
      r.lost);
  if (!r.waitMs.empty())
    std::printf(
        "     medians: send to frame start %5.2f ms, the frame %5.2f ms, its end to the X "
        "server %5.2f ms (p90 %5.2f / %5.2f / %5.2f)\n",
        Quantile(r.waitMs, 0.5), Quantile(r.frameMs, 0.5), Quantile(r.showMs, 0.5),
        Quantile(r.waitMs, 0.9), Quantile(r.frameMs, 0.9), Quantile(r.showMs, 0.9));
}

}  // namespace

int main(int argc, char** argv) {
  Build fresh{"new", VT_GAME_BINARY, VT_ASSETS_DIR};
  std::optional<Build> old;
  int inputs = 300, rounds = 3;
  fs::path keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--game=", 0) == 0) {
      fresh.game = a.substr(7);
    } else if (a.rfind("--assets=", 0) == 0) {
      fresh.assets = a.substr(9);
    } else if (a.rfind("--baseline=", 0) == 0) {
      const fs::path d = a.substr(11);
      old = Build{"old", (d / "app" / "velotunnel").string(), (d / "assets").string()};
    } else if (a.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(a.c_str() + 9));
    } else if (a.rfind("--inputs=", 0) == 0) {
      inputs = std::max(10, std::atoi(a.c_str() + 9));
    } else if (a.rfind("--keep=", 0) == 0) {
      keep = fs::absolute(a.substr(7));
    } else {
      std::cerr << "usage: input_bench [--inputs=N] [--rounds=N] [--baseline=BUILD_DIR] "
                   "[--game=PATH] "
                   "[--assets=PATH] [--keep=DIR]\n";
      return 2;
    }
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::cerr << "input_bench: needs a display (run under xvfb-run)\n";
    return 2;
  }
  std::vector<Build> builds;
  if (old) builds.push_back(*old);
  builds.push_back(fresh);
  std::vector<Result> results(builds.size());
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < builds.size(); ++i) {
      const int share = inputs / rounds + (round < inputs % rounds ? 1 : 0);
      if (!Measure(builds[i], share, keep, round, results[i])) return 1;
    }
  for (std::size_t i = 0; i < builds.size(); ++i) Report(builds[i].name, results[i]);
  return 0;
}
