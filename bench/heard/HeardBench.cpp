// heard_bench: the run's timing as a player would hear and see it.
//
//   heard_bench GAME ASSETS [--window] [--audio-lock on|off] [--level N] [--keep DIR]
//
// Starts GAME (the velotunnel binary) for one autoplayed run of level N (default 0) in real time,
// headless (--realtime) or, with --window, in a window (run the bench under xvfb-run), with OpenAL
// Soft's wave-file output and the game's frame log. While the game plays, the bench watches the
// wave file grow: OpenAL Soft's wave writer mixes in real time, so the moments the file reaches
// a size give the clock of the written audio (the earliest moment at which each sample had been
// written, on the same monotonic clock as the frame log). Afterwards it finds where the song
// starts in the written audio (cross-correlation around the frame in which the run began) and, for
// every row of the chart, compares
//   heard:   the moment the row's beat (its chart time) is in the written audio, and
//   arrival: the moment the run's track reaches the row (between the two frames that straddle
//            it; "frame" figures take the first frame at or past it instead).
// It prints the mean, mean |.|, worst |.| and end offset (arrival − heard, ms; positive: the row
// arrives after its beat is heard) and the drift over the song (the fitted slope × the song's
// length). Needs OpenAL Soft (its wave backend) and, with --window, a display.
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Frame {
  double t;        // seconds, steady clock
  double elapsed;  // the run's track time, seconds; < 0 outside a run
};

struct Poll {
  double t;        // seconds, steady clock
  long long size;  // bytes of the wave file
};

double SteadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<float> ReadMono(const std::string& path, int& rate) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    std::cerr << "heard_bench: cannot read " << path << ": " << sf_strerror(nullptr) << "\n";
    std::exit(2);
  }
  std::vector<float> inter(static_cast<std::size_t>(info.frames) * info.channels);
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  std::vector<float> mono(static_cast<std::size_t>(info.frames));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    float s = 0.f;
    for (int c = 0; c < info.channels; ++c) s += inter[i * info.channels + c];
    mono[i] = s / static_cast<float>(info.channels);
  }
  rate = info.samplerate;
  return mono;
}

// `src` at rate `from` resampled to rate `to` (linear; enough for a correlation).
std::vector<float> Resample(const std::vector<float>& src, int from, int to) {
  if (from == to) return src;
  std::vector<float> out(static_cast<std::size_t>(src.size() * static_cast<double>(to) / from));
  for (std::size_t i = 0; i < out.size(); ++i) {
    double x = i * static_cast<double>(from) / to;
    std::size_t k = static_cast<std::size_t>(x);
    double f = x - k;
    float a = src[std::min(k, src.size() - 1)], b = src[std::min(k + 1, src.size() - 1)];
    out[i] = static_cast<float>(a + (b - a) * f);
  }
  return out;
}

// The lag of `wave` (in samples) where `song` from `from` for `len` samples matches best, among
// lo..hi in steps of `step`.
long long BestLag(const std::vector<float>& wave, const std::vector<float>& song, std::size_t from,
                  std::size_t len, long long lo, long long hi, long long step) {
  double best = -1e300;
  long long bestLag = lo;
  for (long long lag = lo; lag <= hi; lag += step) {
    if (lag + static_cast<long long>(from) < 0) continue;
    std::size_t w0 = static_cast<std::size_t>(lag + static_cast<long long>(from));
    if (w0 + len > wave.size() || from + len > song.size()) continue;
    double acc = 0.0;
    for (std::size_t i = 0; i < len; ++i) acc += static_cast<double>(wave[w0 + i]) * song[from + i];
    if (acc > best) {
      best = acc;
      bestLag = lag;
    }
  }
  return bestLag;
}

struct Stats {
  double mean = 0, meanAbs = 0, worst = 0, end = 0, drift = 0;
  std::size_t n = 0;
};

Stats Summarise(const std::vector<double>& at, const std::vector<double>& off) {
  Stats s;
  s.n = off.size();
  if (off.empty()) return s;
  for (double o : off) {
    s.mean += o;
    s.meanAbs += std::abs(o);
    s.worst = std::max(s.worst, std::abs(o));
  }
  s.mean /= off.size();
  s.meanAbs /= off.size();
  std::size_t tail = std::min<std::size_t>(5, off.size());
  for (std::size_t i = off.size() - tail; i < off.size(); ++i) s.end += off[i];
  s.end /= tail;
  double mt = 0, mo = 0;
  for (std::size_t i = 0; i < off.size(); ++i) {
    mt += at[i];
    mo += off[i];
  }
  mt /= off.size();
  mo /= off.size();
  double stt = 0, sto = 0;
  for (std::size_t i = 0; i < off.size(); ++i) {
    stt += (at[i] - mt) * (at[i] - mt);
    sto += (at[i] - mt) * (off[i] - mo);
  }
  if (stt > 0) s.drift = sto / stt * (at.back() - at.front());
  return s;
}

void Print(const char* what, const Stats& s) {
  std::printf(
      "%-22s rows %4zu  mean %+7.2f ms  mean|.| %6.2f ms  worst %6.2f ms  end %+7.2f ms  drift "
      "%+7.2f ms\n",
      what, s.n, s.mean * 1e3, s.meanAbs * 1e3, s.worst * 1e3, s.end * 1e3, s.drift * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: heard_bench GAME ASSETS [--window] [--audio-lock on|off] [--level N] "
                 "[--keep DIR]\n";
    return 2;
  }
  std::string game = argv[1], assets = argv[2], lock = "on", keep;
  bool window = false;
  int level = 0;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--window")
      window = true;
    else if (a == "--audio-lock" && i + 1 < argc)
      lock = argv[++i];
    else if (a == "--level" && i + 1 < argc)
      level = std::atoi(argv[++i]);
    else if (a == "--keep" && i + 1 < argc)
      keep = argv[++i];
    else {
      std::cerr << "heard_bench: unknown argument " << a << "\n";
      return 2;
    }
  }

  fs::path dir = keep.empty()
                     ? fs::temp_directory_path() / ("heard_bench." + std::to_string(getpid()))
                     : fs::path(keep);
  fs::create_directories(dir / "data");
  const fs::path wav = dir / "heard.wav", conf = dir / "alsoft.conf", frames = dir / "frames.log";
  fs::remove(wav);
  {
    std::ofstream c(conf);
    c << "[general]\ndrivers = wave\n[wave]\nfile = " << wav.string() << "\n";
  }

  std::vector<std::string> args = {game,
                                   "--ads",
                                   "offline",
                                   "--data-dir",
                                   (dir / "data").string(),
                                   "--assets",
                                   assets,
                                   "--play-level",
                                   std::to_string(level),
                                   "--autoplay",
                                   "--frame-log",
                                   frames.string(),
                                   "--audio-lock",
                                   lock};
  if (!window) {
    args.push_back("--headless");
    args.push_back("--realtime");
  }

  // The rows.
  std::ifstream chartIn(fs::path(assets) / ("level_" + std::to_string(level) + ".json"));
  nlohmann::json chart = nlohmann::json::parse(chartIn, nullptr, false);
  if (!chart.is_object() || !chart["ListNote"].is_array()) {
    std::cerr << "heard_bench: no chart for level " << level << " in " << assets << "\n";
    return 1;
  }
  std::vector<double> rowTimes;
  const auto& notes = chart["ListNote"];
  for (std::size_t k = 1; k < notes.size(); ++k)
    rowTimes.push_back(notes[k]["ypos"].get<double>() / 10.0);

  std::vector<Poll> polls;
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    std::vector<char*> av;
    for (auto& s : args) av.push_back(s.data());
    av.push_back(nullptr);
    execv(game.c_str(), av.data());
    _exit(127);
  }
  // In a window the bot leaves the game running after the finish: the bench ends it once the
  // whole song has surely been played (boot, the run, the finish).
  const double deadline = SteadyNow() + 20.0 + (rowTimes.empty() ? 0.0 : rowTimes.back()) + 8.0;
  bool ended = false;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (!ended && window && SteadyNow() > deadline) {
      kill(pid, SIGTERM);
      ended = true;
    }
    struct stat st {};
    if (stat(wav.c_str(), &st) == 0)
      polls.push_back({SteadyNow(), static_cast<long long>(st.st_size)});
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (!ended && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    std::cerr << "heard_bench: the game failed (status " << status << ")\n";
    return 1;
  }

  // The frame log.
  std::vector<Frame> log;
  std::vector<double> rawSong;  // the song position each frame reported (debug figures)
  {
    std::ifstream in(frames);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      long long ns = 0;
      double unscaled = 0, elapsed = -1;
      double song = -1;
      ls >> ns >> unscaled >> elapsed >> song;
      log.push_back({ns * 1e-9, elapsed});
      rawSong.push_back(song);
    }
  }

  // The wave file: format from its header, its clock from the polls.
  int waveRate = 0, songRate = 0;
  std::vector<float> wave = ReadMono(wav.string(), waveRate);
  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  sf_close(f);
  const long long dataBytes = [&] {
    // Header size: the file's size less the sample data.
    std::error_code ec;
    return static_cast<long long>(fs::file_size(wav, ec));
  }();
  const int bytesPerFrame = [&] {
    int sub = info.format & SF_FORMAT_SUBMASK;
    int b = sub == SF_FORMAT_PCM_U8   ? 1
            : sub == SF_FORMAT_PCM_16 ? 2
            : sub == SF_FORMAT_PCM_24 ? 3
                                      : 4;
    return b * info.channels;
  }();
  const long long header = dataBytes - static_cast<long long>(info.frames) * bytesPerFrame;
  // Each poll saw at most what had been written by then, so every poll gives an upper bound of
  // the writer's start; the smallest is the closest.
  double t0 = 1e300;
  for (const Poll& p : polls) {
    long long samples = (p.size - header) / bytesPerFrame;
    if (samples <= 0) continue;
    t0 = std::min(t0, p.t - static_cast<double>(samples) / waveRate);
  }
  if (t0 > 1e299) {
    std::cerr << "heard_bench: the wave file never grew\n";
    return 1;
  }

  // The run's song in the written audio.
  std::vector<float> song =
      ReadMono((fs::path(assets) / ("song_" + std::to_string(level) + ".ogg")).string(), songRate);
  song = Resample(song, songRate, waveRate);
  double runStart = -1;
  for (std::size_t j = 0; j < log.size(); ++j)
    if (log[j].elapsed >= 0) {
      runStart = log[j].t;
      break;
    }
  if (runStart < 0) {
    std::cerr << "heard_bench: no run in the frame log\n";
    return 1;
  }
  // The song starts in the frame the run starts, give or take the output's buffering; the search
  // stays well inside a beat of that, since a made song repeats itself bar after bar and a wider
  // search could match the same pattern a beat away.
  long long coarse = static_cast<long long>((runStart - t0) * waveRate);
  const std::size_t from = static_cast<std::size_t>(5.0 * waveRate);
  const long long reach = static_cast<long long>(0.15 * waveRate);
  long long lag = BestLag(wave, song, from, waveRate, coarse - reach, coarse + reach, 4);
  lag = BestLag(wave, song, from, 3 * waveRate, lag - 16, lag + 16, 1);
  const double songStart = t0 + static_cast<double>(lag) / waveRate;

  {
    // How far behind the written audio the song's reported position runs (what the lock corrects).
    double sum = 0, lo = 1e9, hi = -1e9;
    int n = 0;
    for (std::size_t j = 0; j < log.size(); ++j) {
      if (log[j].elapsed < 1.0 || rawSong[j] < 1.0) continue;
      const double d = rawSong[j] - (log[j].t - songStart);
      sum += d;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
      ++n;
    }
    std::printf(
        "reported song position minus the written audio at each frame: "
        "mean %.2f ms, %.2f..%.2f ms over %d frames\n",
        sum / n * 1e3, lo * 1e3, hi * 1e3, n);
  }

  std::vector<double> at, offInterp, offFrame;
  for (double s : rowTimes) {
    const double heard = songStart + s;
    for (std::size_t j = 1; j < log.size(); ++j) {
      const Frame& a = log[j - 1];
      const Frame& b = log[j];
      if (a.elapsed < 0 || b.elapsed < s || a.elapsed >= s) continue;
      const double u = b.elapsed > a.elapsed ? (s - a.elapsed) / (b.elapsed - a.elapsed) : 1.0;
      at.push_back(s);
      offInterp.push_back(a.t + u * (b.t - a.t) - heard);
      offFrame.push_back(b.t - heard);
      break;
    }
  }
  std::printf(
      "heard_bench: level %d, %s, audio lock %s, output %d Hz, song heard %.1f ms after the run's "
      "first frame\n",
      level, window ? "window" : "headless real time", lock.c_str(), waveRate,
      (songStart - runStart) * 1e3);
  Print("arrival (between frames)", Summarise(at, offInterp));
  Print("arrival (frame shown)", Summarise(at, offFrame));
  if (keep.empty()) fs::remove_all(dir);
  return 0;
}
