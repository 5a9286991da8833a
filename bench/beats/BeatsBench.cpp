// Beat tracking against known beats: every song of the synthesized beat corpus (tools/BeatCorpus)
// in every re-encoding, through the chart maker's analysis (AudioAnalysis + BeatTracker) and,
// as the baseline in the same run, aubio's own beat tracker ("default" method, its default
// window and hop). Prints per song and in total:
//   F        beat F-measure, 70 ms window, beats in the first 5 s left out of both lists;
//   level    the metrical level is right (median beat interval within 6 % of the true local
//            one; for songs with half- or double-time drums the other octave counts too);
//   phase    the level is right and 80 % of the beats sit within 17.5 % of a period of a beat
//            of that level (not on the off-beats);
//   offset   mean signed time of the matched beats against the truth (ms);
//   bars     (ours only) 80 % of the downbeats on true downbeats;
//   stable   (ours only) every re-encoding gives the same grid as the original: the same beats
//            within 5 ms and the same downbeats.
// Then the time to chart a 4-minute song (analysis and chart, one thread).
//
// Environment: VT_BEATS_THREADS (default 4) songs analysed at once; VT_BEATS_ONLY=substring to
// run only the songs whose name contains it; VT_BEATS_DIFF=1 lists the beats on which a
// re-encoding moved the grid; VT_BEATS_LIST=1 the span of the truth and of the found beats;
// VT_BEATS_ERRORS=1 the worst beat of each version and the beats more than 20 ms off.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/beats/BeatMatch.h"
#include "platform/analysis/AudioAnalysis.h"
#include "platform/analysis/ChartMaker.h"
#include "tools/BeatCorpus.h"
#include "tools/DemoSongs.h"
#include "tools/SongSynth.h"

using namespace vt::tools;
using vt::bench::Match;
using vt::bench::Trim;

namespace {

struct Score {
  double f = 0;
  bool level = false, phase = false, bars = false;
  double offsetMs = 0;
  int matched = 0;
};

// The true beat period around time t.
double LocalPeriod(const std::vector<double>& ref, double t) {
  auto it = std::lower_bound(ref.begin(), ref.end(), t);
  size_t i = size_t(std::clamp<long>(long(it - ref.begin()), 1, long(ref.size()) - 1));
  return ref[i] - ref[i - 1];
}

Score Evaluate(const std::vector<double>& estAll, const std::vector<double>& downAll,
               const BeatTruth& truth, bool ambiguous) {
  Score s;
  std::vector<double> est = Trim(estAll, 5.0), ref = Trim(truth.beats, 5.0);
  if (est.empty() || ref.size() < 2) return s;
  double off = 0;
  int hits = Match(est, ref, 0.07, &off);
  double p = double(hits) / double(est.size()), r = double(hits) / double(ref.size());
  s.f = p + r > 0 ? 2 * p * r / (p + r) : 0;
  s.matched = hits;
  s.offsetMs = hits > 0 ? off / hits * 1000 : 0;
  // Level: median of (estimated interval / true local period).
  std::vector<double> ratios;
  for (size_t i = 1; i < est.size(); ++i)
    ratios.push_back((est[i] - est[i - 1]) / LocalPeriod(truth.beats, est[i - 1]));
  if (ratios.empty()) return s;
  std::nth_element(ratios.begin(), ratios.begin() + long(ratios.size() / 2), ratios.end());
  double ratio = ratios[ratios.size() / 2];
  double level = 0;
  if (std::fabs(ratio - 1) < 0.06) level = 1;
  if (ambiguous && std::fabs(ratio - 2) < 0.12) level = 2;
  if (ambiguous && std::fabs(ratio - 0.5) < 0.03) level = 0.5;
  s.level = level > 0;
  if (!s.level) return s;
  // Phase: the beats of the estimated level (true beats, every other one, or with half-beats).
  std::vector<double> grid;
  for (size_t i = 0; i < truth.beats.size(); ++i) {
    if (level == 2 && i % 2 == 1) continue;
    grid.push_back(truth.beats[i]);
    if (level == 0.5 && i + 1 < truth.beats.size())
      grid.push_back(0.5 * (truth.beats[i] + truth.beats[i + 1]));
  }
  if (level == 2) {
    // Either half of the beats is a fair reading of half-time: take the better one.
    std::vector<double> other;
    for (size_t i = 1; i < truth.beats.size(); i += 2) other.push_back(truth.beats[i]);
    if (Match(est, Trim(other, 5.0), 0.07, nullptr) > Match(est, Trim(grid, 5.0), 0.07, nullptr))
      grid = other;
  }
  int on = 0;
  for (double e : est) {
    auto it = std::lower_bound(grid.begin(), grid.end(), e);
    double d = 1e9;
    if (it != grid.end()) d = std::min(d, *it - e);
    if (it != grid.begin()) d = std::min(d, e - *(it - 1));
    on += d <= 0.175 * LocalPeriod(truth.beats, e) * level;
  }
  s.phase = on >= 0.8 * double(est.size());
  if (level == 1 && !downAll.empty()) {
    std::vector<double> down = Trim(downAll, 5.0);
    int good = Match(down, Trim(truth.downbeats, 5.0), 0.07, nullptr);
    s.bars = !down.empty() && good >= 0.8 * double(down.size());
  }
  return s;
}

std::vector<double> AubioBeats(const AudioData& audio) {
  return vt::bench::AubioBeats(audio.Mono(), audio.sampleRate);
}

struct Row {
  std::string song;
  bool changes = false;
  std::vector<Score> ours, aubio;  // per version
  bool stable = true;
  double maxShiftMs = 0;
  double bpm = 0, aubioBpm = 0, trueBpm = 0;
  int metre = 4, trueMetre = 4;
};

bool SameGrid(const AnalysisResult& a, const AnalysisResult& b, double& maxShift) {
  if (std::getenv("VT_BEATS_DIFF")) {
    std::fprintf(stderr, "beats %zu vs %zu, downbeats %zu vs %zu, steady %d vs %d\n",
                 a.beats.size(), b.beats.size(), a.downbeats.size(), b.downbeats.size(), a.steady,
                 b.steady);
    for (size_t i = 0; i < std::min(a.beats.size(), b.beats.size()); ++i)
      if (std::fabs(a.beats[i] - b.beats[i]) > 0.005)
        std::fprintf(stderr, "  beat %zu: %.4f vs %.4f\n", i, a.beats[i], b.beats[i]);
  }
  if (a.beats.size() != b.beats.size() || a.downbeats != b.downbeats) {
    maxShift = 1e9;
    return false;
  }
  for (size_t i = 0; i < a.beats.size(); ++i)
    maxShift = std::max(maxShift, std::fabs(a.beats[i] - b.beats[i]) * 1000);
  return maxShift <= 5.0;
}

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / double(v.size());
}

}  // namespace

int main() {
  const char* only = std::getenv("VT_BEATS_ONLY");
  int threads = std::getenv("VT_BEATS_THREADS") ? std::atoi(std::getenv("VT_BEATS_THREADS")) : 4;
  threads = std::clamp(threads, 1, 16);
  std::vector<CorpusSong> songs;
  for (const CorpusSong& s : BeatCorpus::Songs())
    if (!only || s.name.find(only) != std::string::npos) songs.push_back(s);
  const std::vector<std::string> versions = BeatCorpus::Versions();
  std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("vt_beats_" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);

  std::vector<Row> rows(songs.size());
  std::atomic<size_t> next{0};
  std::mutex printLock;
  auto worker = [&]() {
    for (size_t i = next++; i < songs.size(); i = next++) {
      const CorpusSong& song = songs[i];
      Row& row = rows[i];
      row.song = song.name;
      row.changes = song.tempoChanges;
      row.trueBpm = song.recipe.bpm;
      row.trueMetre = song.recipe.beatsPerBar;
      BeatTruth truth = BeatCorpus::Truth(song);
      AudioData original;
      BeatCorpus::Render(song, original);
      AnalysisResult first;
      for (size_t v = 0; v < versions.size(); ++v) {
        AudioData audio;
        std::string err;
        std::string path = (scratch / (song.name + ".ogg")).string();
        if (!BeatCorpus::Reencode(original, versions[v], path, audio, err)) {
          std::lock_guard<std::mutex> l(printLock);
          std::fprintf(stderr, "%s %s: %s\n", song.name.c_str(), versions[v].c_str(), err.c_str());
          continue;
        }
        AnalysisResult a;
        if (!AudioAnalysis::Analyse(audio, a, nullptr, err)) a = AnalysisResult();
        std::vector<double> down;
        for (size_t d : a.downbeats)
          if (d < a.beats.size()) down.push_back(a.beats[d]);
        row.ours.push_back(Evaluate(a.beats, down, truth, song.octaveAmbiguous));
        if (v == 0 && std::getenv("VT_BEATS_LIST")) {
          std::lock_guard<std::mutex> l(printLock);
          std::fprintf(stderr, "%s: truth %.3f..%.3f (%zu), ours %.3f..%.3f (%zu)\n",
                       song.name.c_str(), truth.beats.front(), truth.beats.back(),
                       truth.beats.size(), a.beats.empty() ? 0 : a.beats.front(),
                       a.beats.empty() ? 0 : a.beats.back(), a.beats.size());
        }
        if (std::getenv("VT_BEATS_ERRORS")) {
          // Each found beat against the nearest true one: the worst and how many are off.
          double worst = 0;
          int off20 = 0;
          std::string where;
          for (double b : a.beats) {
            if (b < 5.0) continue;
            auto it = std::lower_bound(truth.beats.begin(), truth.beats.end(), b);
            double d = 1e9;
            if (it != truth.beats.end()) d = std::min(d, *it - b);
            if (it != truth.beats.begin()) d = std::min(d, b - *(it - 1));
            if (d > worst) worst = d;
            if (d > 0.02) {
              off20++;
              char buf[32];
              std::snprintf(buf, sizeof buf, " %.2f", b);
              where += buf;
            }
          }
          std::lock_guard<std::mutex> l(printLock);
          std::fprintf(stderr, "%s %s: worst %.1f ms, %d beats over 20 ms:%s\n", song.name.c_str(),
                       versions[v].c_str(), worst * 1000, off20, where.c_str());
        }
        std::vector<double> ab = AubioBeats(audio);
        row.aubio.push_back(Evaluate(ab, {}, truth, song.octaveAmbiguous));
        if (v == 0) {
          first = a;
          row.bpm = a.bpm;
          row.metre = a.beatsPerBar;
          if (ab.size() > 1) row.aubioBpm = 60.0 * double(ab.size() - 1) / (ab.back() - ab.front());
        } else {
          double shift = 0;
          if (!SameGrid(first, a, shift)) row.stable = false;
          row.maxShiftMs = std::max(row.maxShiftMs, shift);
        }
      }
      std::lock_guard<std::mutex> l(printLock);
      std::fprintf(stderr, "analysed %s\n", song.name.c_str());
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  std::filesystem::remove_all(scratch);

  std::printf("%-26s %6s %6s %6s | %5s %5s %5s %7s %4s %6s | %5s %5s %5s %7s\n", "song", "true",
              "ours", "aubio", "F", "level", "phase", "off ms", "bars", "stable", "F", "level",
              "phase", "off ms");
  std::printf("%-26s %6s %6s %6s | %s | %s\n", "", "BPM", "BPM", "BPM",
              "ours (mean over the 4 versions)           ", "aubio");
  struct Totals {
    std::vector<double> f, level, phase, offset, absOffset, bars;
  } ours[2], base[2];  // [0] steady, [1] tempo changes
  int stable = 0;
  for (const Row& r : rows) {
    auto add = [&](Totals& t, const std::vector<Score>& s, double& f, double& lv, double& ph,
                   double& off, double& bars) {
      f = lv = ph = off = bars = 0;
      for (const Score& x : s) {
        f += x.f;
        lv += x.level;
        ph += x.phase;
        off += x.offsetMs;
        bars += x.bars;
      }
      double n = double(std::max<size_t>(1, s.size()));
      f /= n;
      lv /= n;
      ph /= n;
      off /= n;
      bars /= n;
      t.f.push_back(f);
      t.level.push_back(lv);
      t.phase.push_back(ph);
      t.offset.push_back(off);
      t.absOffset.push_back(std::fabs(off));
      t.bars.push_back(bars);
    };
    double f, lv, ph, off, bars, bf, blv, bph, boff, bbars;
    add(ours[r.changes], r.ours, f, lv, ph, off, bars);
    add(base[r.changes], r.aubio, bf, blv, bph, boff, bbars);
    stable += r.stable;
    char metre[16];
    std::snprintf(metre, sizeof metre, "%d/%d", r.metre, r.trueMetre);
    std::printf(
        "%-26s %6.1f %6.1f %6.1f | %5.3f %5.2f %5.2f %7.1f %4.2f %3s %2.0f | %5.3f %5.2f "
        "%5.2f %7.1f\n",
        r.song.c_str(), r.trueBpm, r.bpm, r.aubioBpm, f, lv, ph, off, bars, r.stable ? "yes" : "NO",
        std::min(99.0, r.maxShiftMs), bf, blv, bph, boff);
  }
  auto summary = [&](const char* label, const std::vector<Totals*>& parts) {
    std::vector<double> f, lv, ph, off, abs, bars;
    for (Totals* t : parts) {
      f.insert(f.end(), t->f.begin(), t->f.end());
      lv.insert(lv.end(), t->level.begin(), t->level.end());
      ph.insert(ph.end(), t->phase.begin(), t->phase.end());
      off.insert(off.end(), t->offset.begin(), t->offset.end());
      abs.insert(abs.end(), t->absOffset.begin(), t->absOffset.end());
      bars.insert(bars.end(), t->bars.begin(), t->bars.end());
    }
    std::printf(
        "%-22s songs %2zu  F %.3f  level %3.0f%%  phase %3.0f%%  offset %+5.1f ms  "
        "|offset| %4.1f ms  bars %3.0f%%\n",
        label, f.size(), Mean(f), 100 * Mean(lv), 100 * Mean(ph), Mean(off), Mean(abs),
        100 * Mean(bars));
  };
  std::printf("\n");
  summary("ours, steady", {&ours[0]});
  summary("ours, tempo changes", {&ours[1]});
  summary("ours, all", {&ours[0], &ours[1]});
  summary("aubio, steady", {&base[0]});
  summary("aubio, tempo changes", {&base[1]});
  summary("aubio, all", {&base[0], &base[1]});
  std::printf("grids identical across re-encodings: %d of %zu songs\n", stable, rows.size());

  // Charting time of a 4-minute song, one thread: the longest demo arrangement, played on
  // until four minutes are full.
  if (!only) {
    AudioData one, song;
    SongSynth::Render(DemoSongs::All()[0], 240, one, nullptr);
    song = one;
    song.samples.clear();
    const size_t want = size_t(240 * one.sampleRate * one.channels);
    while (song.samples.size() < want)
      song.samples.insert(
          song.samples.end(), one.samples.begin(),
          one.samples.begin() + long(std::min(one.samples.size(), want - song.samples.size())));
    auto t0 = std::chrono::steady_clock::now();
    AnalysisResult a;
    std::string err;
    Chart chart;
    bool ok = AudioAnalysis::Analyse(song, a, nullptr, err) &&
              ChartMaker::Make(a, ChartOptions(), chart, nullptr, err);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("charting a %.0f s song: %.2f s (%s)\n", song.Seconds(), took,
                ok ? "ok" : err.c_str());
  }
  return 0;
}
