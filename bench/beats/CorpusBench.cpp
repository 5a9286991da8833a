// Beat tracking on real musical material: the validation pieces of the beat corpus that
// scripts/beat-corpus builds (General MIDI pieces rendered through several soundfonts, some on
// recorded drum kits with human timing, transformed), against the beats of each piece's own
// score. In the same run, on the same files, Debian's peers: aubio's beat tracker ("default"
// method, its default window and hop) and libqm-dsp's (its complex-domain detection function and
// TempoTrackV2, as that library's own beat tracker sets them up), when the bench was built with
// it.
//
// Per subset (drums, no drums, swing, rubato, odd metre, tempo changes, cuts, human drummer,
// codecs) and overall, the mean over files of:
//   F      beat F-measure, 70 ms window, beats in the first 5 s left out of both lists;
//   CMLt   the share of true beats tracked continuously at the right level and phase (17.5 %
//          of the beat interval), first 5 s left out;
//   AMLt   the same, also taking double and half time and the off-beats as right;
//   down   downbeat F-measure (70 ms, first 5 s left out);
//   metre  share of files whose beats to the bar come out as in the score (6/8 is two beats
//          of three eighths, 12/8 four);
//   tempo  share of files whose median beat interval is within 4 % of the score's;
// and for the MP3 and Ogg copies: the share of the WAV copy's beats found again within 10 ms,
// and whether the metre and the downbeats stayed.
// Then the cost of analysing a 4-minute song (a validation file played on to four minutes) in a
// child process: CPU seconds and peak memory, for our analysis and for each peer.
//
// Usage: beats_corpus_bench [CORPUS_DIR] [--split valid|train|all] [--only SUBSTRING,...]
//                           [--label NAME] [--no-peers] [--list] [--dump DIR]
//                           [--dump-features DIR [--with-synth]] [--hand-made]
//   CORPUS_DIR defaults to $VT_BEAT_CORPUS, else ~/.cache/velotunnel/beat-corpus.
//   --label names our tracker in the tables (the old tracker's build says "old").
//   --hand-made runs our tracker without its network (stages of BeatTracker.h alone).
//   --list prints every file's figures; --dump writes every tracker's beats and bar starts.
//   --dump-features writes, instead of scoring, the beat network's input for every file of the
//   split (and for MP3 and Ogg copies of every other WAV, made here in memory) to DIR, with
//   DIR/index.tsv naming each one's truth: what tools/beats/train_beats.py trains on, computed
//   by the very code the game runs. --with-synth adds our synthesizer's songs and click tracks.
//   --copies adds, for every other WAV of the split, its MP3 and Ogg copies made here in memory
//   (the training split has no codec files of its own), so stability is measured off the
//   validation files too.
//   VT_BEATS_THREADS (default 4) files at once.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/beats/BeatMatch.h"
#include "platform/analysis/AudioAnalysis.h"
#include "platform/analysis/BeatNet.h"
#include "tools/BeatCorpus.h"
#include "tools/SongSynth.h"

#ifdef VT_HAVE_QMDSP
#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/TempoTrackV2.h>
#endif

using vt::bench::Match;
using vt::bench::Trim;
using vt::format::AudioEncoder;
using vt::format::AudioFile;
using vt::format::AudioFileFormat;
using vt::tools::AnalysisResult;
using vt::tools::AudioAnalysis;
using vt::tools::AudioData;

namespace {

struct Truth {
  std::vector<double> beats, downbeats;
  std::vector<int> position;  // in the bar, from 1
};

struct Entry {
  std::string split, piece, variant, codec, file, truthFile, font;
  std::set<std::string> subsets;
  int metre = 4;
  bool compound = false;
  bool recode = false;  // file is the WAV: made into codec here, in memory
};

struct Estimate {
  std::vector<double> beats, downbeats;
  int metre = 0;  // 0: the tracker does not say
  bool ok = false;
};

struct Scores {
  double f = 0, cmlt = 0, amlt = 0, down = -1;  // down < 0: not reported
  int metre = -1;                               // -1 not reported, 0 wrong, 1 right
  bool tempo = false;
};

// ---- Measures -----------------------------------------------------------------------------

double FMeasure(const std::vector<double>& estAll, const std::vector<double>& refAll) {
  std::vector<double> est = Trim(estAll), ref = Trim(refAll);
  if (est.empty() || ref.empty()) return 0;
  int hits = Match(est, ref, 0.07);
  double p = double(hits) / double(est.size()), r = double(hits) / double(ref.size());
  return p + r > 0 ? 2 * p * r / (p + r) : 0;
}

// The share of reference beats that are tracked continuously: the nearest estimated beat is
// within 17.5 % of the beat interval, and so is the one before it for the beat before, and the
// estimated interval is within 17.5 % of the true one.
double Continuity(const std::vector<double>& est, const std::vector<double>& ref) {
  if (est.size() < 2 || ref.size() < 2) return 0;
  const double tol = 0.175;
  auto nearest = [&](double t) {
    auto it = std::lower_bound(est.begin(), est.end(), t);
    size_t i = size_t(it - est.begin());
    if (i == est.size() || (i > 0 && t - est[i - 1] < est[i] - t)) --i;
    return i;
  };
  int correct = 0;
  for (size_t i = 1; i < ref.size(); ++i) {
    double interval = ref[i] - ref[i - 1];
    size_t j = nearest(ref[i]), k = nearest(ref[i - 1]);
    if (j == 0 || k != j - 1) continue;
    bool phase = std::fabs(est[j] - ref[i]) < tol * interval &&
                 std::fabs(est[k] - ref[i - 1]) < tol * interval;
    bool period = std::fabs((est[j] - est[k]) - interval) < tol * interval;
    correct += phase && period;
  }
  return double(correct) / double(ref.size());
}

void ContinuityScores(const std::vector<double>& estAll, const std::vector<double>& refAll,
                      double& cmlt, double& amlt) {
  std::vector<double> est = Trim(estAll), ref = Trim(refAll);
  cmlt = Continuity(est, ref);
  // The other readings: off-beats, double time, half time on either beat.
  std::vector<double> off, dbl, odd, even;
  for (size_t i = 0; i < ref.size(); ++i) {
    if (i + 1 < ref.size()) off.push_back(0.5 * (ref[i] + ref[i + 1]));
    dbl.push_back(ref[i]);
    if (i + 1 < ref.size()) dbl.push_back(0.5 * (ref[i] + ref[i + 1]));
    (i % 2 ? odd : even).push_back(ref[i]);
  }
  amlt = cmlt;
  for (const auto* r : {&off, &dbl, &odd, &even}) amlt = std::max(amlt, Continuity(est, *r));
}

double MedianInterval(const std::vector<double>& v) {
  std::vector<double> d;
  for (size_t i = 1; i < v.size(); ++i) d.push_back(v[i] - v[i - 1]);
  if (d.empty()) return 0;
  std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
  return d[d.size() / 2];
}

Scores Score(const Estimate& e, const Truth& t, const Entry& entry) {
  Scores s;
  s.f = FMeasure(e.beats, t.beats);
  ContinuityScores(e.beats, t.beats, s.cmlt, s.amlt);
  if (e.metre > 0) {
    s.down = FMeasure(e.downbeats, t.downbeats);
    s.metre = e.metre == entry.metre;
  }
  double a = MedianInterval(Trim(e.beats)), b = MedianInterval(Trim(t.beats));
  s.tempo = a > 0 && b > 0 && std::fabs(a / b - 1) <= 0.04;
  return s;
}

// The share of the reference copy's beats found again within 10 ms.
double Kept(const std::vector<double>& copy, const std::vector<double>& wav) {
  if (wav.empty()) return copy.empty() ? 1 : 0;
  return double(Match(wav, copy, 0.010)) / double(wav.size());
}

// ---- Trackers -----------------------------------------------------------------------------

// Which of our beat trackers runs (--hand-made: the one without the network).
vt::tools::BeatTracker::Method gMethod = vt::tools::BeatTracker::Method::Learned;

Estimate Ours(const AudioData& audio) {
  Estimate e;
  AnalysisResult a;
  std::string err;
  if (!AudioAnalysis::Analyse(audio, a, nullptr, err, gMethod)) return e;
  e.ok = true;
  e.beats = a.beats;
  for (size_t d : a.downbeats)
    if (d < a.beats.size()) e.downbeats.push_back(a.beats[d]);
  e.metre = a.beatsPerBar;
  return e;
}

Estimate Aubio(const std::vector<float>& mono, int sr) {
  Estimate e;
  e.beats = vt::bench::AubioBeats(mono, sr);
  e.ok = true;
  return e;
}

#ifdef VT_HAVE_QMDSP
Estimate Qm(const std::vector<float>& mono, int sr) {
  Estimate e;
  const unsigned step = unsigned(std::lround(sr * 0.01161)), frame = 2 * step;
  DFConfig config;
  config.stepSize = step;
  config.frameLength = frame;
  config.DFType = DF_COMPLEXSD;
  config.dbRise = 3;
  config.adaptiveWhitening = false;
  config.whiteningRelaxCoeff = -1;
  config.whiteningFloor = -1;
  DetectionFunction df(config);
  std::vector<double> buf(frame), values;
  for (size_t pos = 0; pos + frame <= mono.size(); pos += step) {
    for (unsigned i = 0; i < frame; ++i) buf[i] = mono[pos + i];
    values.push_back(df.processTimeDomain(buf.data()));
  }
  // The first two values see only the start of the file.
  std::vector<double> d(values.begin() + std::min<long>(2, long(values.size())), values.end());
  if (d.size() < 10) return e;
  std::vector<double> period(d.size()), tempi, beats;
  TempoTrackV2 tracker(float(sr), step);
  tracker.calculateBeatPeriod(d, period, tempi, 120.0, false);
  tracker.calculateBeats(d, period, beats, 0.9, 4.0);
  for (double b : beats) e.beats.push_back((b + 2) * step / double(sr));
  e.ok = true;
  return e;
}
#endif

double ThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// ---- Corpus -------------------------------------------------------------------------------

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::stringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

bool ReadTruth(const std::string& path, Truth& t) {
  std::ifstream in(path);
  double time = 0;
  int pos = 0;
  while (in >> time >> pos) {
    t.beats.push_back(time);
    t.position.push_back(pos);
    if (pos == 1) t.downbeats.push_back(time);
  }
  return t.beats.size() >= 8;
}

struct Tracker {
  std::string name;
  std::vector<Scores> scores;        // per entry
  std::vector<Estimate> estimates;   // per entry
  double cpu = 0, audioSeconds = 0;  // summed over files
};

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / double(v.size());
}

// A line of /proc/self/status in MiB ("VmRSS:", "VmHWM:").
double ResidentMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

// The cost of one tracker on FILE played on to 240 s, in a fresh process.
int Cost(const std::string& file, const std::string& tracker) {
  AudioData audio;
  std::string err;
  if (!AudioFile::Read(file, audio, err)) return 1;
  const size_t want = size_t(240.0 * audio.sampleRate) * size_t(audio.channels);
  std::vector<float> song;
  song.reserve(want);
  while (song.size() < want)
    song.insert(song.end(), audio.samples.begin(),
                audio.samples.begin() + long(std::min(audio.samples.size(), want - song.size())));
  audio.samples.swap(song);
  std::vector<float>().swap(song);
  // The analysis' own peak: the high-water mark starts again from what is resident now (the
  // song and the program), so decoding and looping the file do not count.
  const double before = ResidentMiB("VmRSS:");
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  double c0 = ThreadCpu();
  Estimate est;
  if (tracker == "aubio") est = Aubio(audio.Mono(), audio.sampleRate);
#ifdef VT_HAVE_QMDSP
  else if (tracker == "qm-dsp")
    est = Qm(audio.Mono(), audio.sampleRate);
#endif
  else
    est = Ours(audio);
  double c1 = ThreadCpu();
  const double peak = ResidentMiB("VmHWM:");
  std::printf(
      "  %-8s %.2f s CPU, peak %.0f MiB resident, %.0f MiB over the %.0f MiB held before "
      "(the song %.0f MiB), %zu beats\n",
      tracker.c_str(), c1 - c0, peak, peak - before, before,
      double(audio.samples.size() * sizeof(float)) / 1048576.0, est.beats.size());
  return 0;
}

// ---- Features for training ----------------------------------------------------------------

bool WriteFeatures(const std::string& path, const vt::tools::BeatFeatures& f) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t head[3] = {0x46425456u /* "VTBF" */, uint32_t(f.frames),
                            uint32_t(vt::tools::BeatFeatures::kDims)};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  out.write(reinterpret_cast<const char*>(f.data.data()),
            std::streamsize(f.data.size() * sizeof(float)));
  return bool(out);
}

// The file through a lossy codec and back, in memory, as a player's own MP3 or Ogg would be.
bool Recode(const AudioData& audio, AudioFileFormat format, AudioData& out, std::string& err) {
  auto enc = AudioEncoder::OpenMemory(format, audio.sampleRate, audio.channels, &err);
  if (!enc) return false;
  enc->SetQuality(0.2);
  // In blocks: libvorbis takes a whole write on the stack.
  const int64_t frames = int64_t(audio.samples.size()) / audio.channels, block = 4096;
  for (int64_t at = 0; at < frames; at += block)
    if (!enc->Write(audio.samples.data() + at * audio.channels, std::min(block, frames - at))) {
      err = enc->ErrorText();
      return false;
    }
  if (!enc->Finish()) {
    err = enc->ErrorText();
    return false;
  }
  std::vector<uint8_t> bytes = enc->TakeBytes();
  return AudioFile::ReadMemory(bytes, out, err);
}

// Our own material beside the corpus: the synthesizer's songs (BeatCorpus's recipes on other
// seeds than the synthesized bench's and the tests') and click tracks at many tempos, as a
// player's own charting of a click track or an electronic song would meet them. Written with
// split "extra": trained on, never part of the inner check.
struct Extra {
  std::string name;
  AudioData audio;
  vt::tools::BeatTruth truth;
};

Extra MakeExtra(size_t i) {
  const std::vector<vt::tools::CorpusSong> songs = vt::tools::BeatCorpus::Songs();
  Extra x;
  if (i < songs.size()) {
    vt::tools::CorpusSong song = songs[i];
    song.recipe.seed += 1000;
    x.name = "synth-" + song.name;
    vt::tools::BeatCorpus::Render(song, x.audio);
    x.truth = vt::tools::BeatCorpus::Truth(song);
    return x;
  }
  const double bpm = 66 + 9.0 * double(i - songs.size()), first = 0.1 * double(i % 7);
  x.name = "click-" + std::to_string(int(bpm));
  vt::tools::SongSynth::RenderClick(bpm, 40, first, x.audio);
  for (double t = first; t < 40 - 1e-9; t += 60 / bpm) {
    if (x.truth.beats.size() % 4 == 0) x.truth.downbeats.push_back(t);
    x.truth.beats.push_back(t);
  }
  return x;
}
constexpr size_t kClickTracks = 16;

int DumpFeatures(const std::vector<Entry>& entries, const std::string& dir, int threads,
                 bool extra) {
  std::filesystem::create_directories(dir);
  const size_t extras = extra ? vt::tools::BeatCorpus::Songs().size() + kClickTracks : 0;
  std::vector<std::string> rows(entries.size() + extras);
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  std::mutex lock;
  auto worker = [&]() {
    for (size_t i = next++; i < entries.size() + extras; i = next++) {
      if (i >= entries.size()) {
        Extra x = MakeExtra(i - entries.size());
        const std::string file = x.name + ".wav.feat", truth = x.name + ".beats";
        if (!WriteFeatures(dir + "/" + file,
                           vt::tools::ComputeBeatFeatures(x.audio.Mono(), x.audio.sampleRate)))
          ++failed;
        std::ofstream out(dir + "/" + truth);
        int position = 0;
        for (double b : x.truth.beats) {
          bool down = std::any_of(x.truth.downbeats.begin(), x.truth.downbeats.end(),
                                  [&](double d) { return std::fabs(d - b) < 1e-6; });
          position = down ? 1 : position + 1;
          out << b << '\t' << std::max(1, position) << '\n';
        }
        rows[i] = "extra\t" + x.name + "\tplain\twav\t4\t0\tsynth\t" + file + "\t" + dir + "/" +
                  truth + "\n";
        continue;
      }
      const Entry& e = entries[i];
      AudioData audio;
      std::string err;
      if (!AudioFile::Read(e.file, audio, err)) {
        std::lock_guard<std::mutex> l(lock);
        std::fprintf(stderr, "%s: cannot read (%s)\n", e.file.c_str(), err.c_str());
        ++failed;
        continue;
      }
      std::string subsets;
      for (const std::string& s : e.subsets) subsets += (subsets.empty() ? "" : ",") + s;
      const std::string name = e.piece + "__" + e.variant;
      auto emit = [&](const AudioData& a, const std::string& codec) {
        const std::string file = name + "." + codec + ".feat";
        if (!WriteFeatures(dir + "/" + file,
                           vt::tools::ComputeBeatFeatures(a.Mono(), a.sampleRate)))
          ++failed;
        rows[i] += e.split + "\t" + e.piece + "\t" + e.variant + "\t" + codec + "\t" +
                   std::to_string(e.metre) + "\t" + (e.compound ? "1" : "0") + "\t" + subsets +
                   "\t" + file + "\t" + e.truthFile + "\n";
      };
      emit(audio, e.codec);
      if (e.codec == "wav" && i % 2 == 1) {
        for (auto [format, codec] : {std::pair{AudioFileFormat::Mp3, "mp3"},
                                     std::pair{AudioFileFormat::OggVorbis, "ogg"}}) {
          AudioData copy;
          if (Recode(audio, format, copy, err)) {
            emit(copy, codec);
          } else {
            std::lock_guard<std::mutex> l(lock);
            std::fprintf(stderr, "%s: no %s copy (%s)\n", e.file.c_str(), codec, err.c_str());
          }
        }
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  std::ofstream index(dir + "/index.tsv");
  index << "split\tpiece\tvariant\tcodec\tmetre\tcompound\tsubsets\tfeatures\ttruth\n";
  for (const std::string& r : rows) index << r;
  std::printf("features of %zu files in %s\n", entries.size() + extras, dir.c_str());
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--cost") {
    if (argc == 5 && std::string(argv[4]) == "--hand-made")
      gMethod = vt::tools::BeatTracker::Method::HandMade;
    return Cost(argv[2], argv[3]);
  }
  std::string dir, split = "valid", only, label = "ours", dump, dumpFeatures;
  bool peers = true, list = false, withExtra = false, copies = false;
  if (const char* env = std::getenv("VT_BEAT_CORPUS")) dir = env;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--split" && i + 1 < argc)
      split = argv[++i];
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--label" && i + 1 < argc)
      label = argv[++i];
    else if (a == "--with-synth")
      withExtra = true;
    else if (a == "--hand-made")
      gMethod = vt::tools::BeatTracker::Method::HandMade;
    else if (a == "--no-peers")
      peers = false;
    else if (a == "--copies")
      copies = true;
    else if (a == "--list")
      list = true;
    else if (a == "--dump" && i + 1 < argc)
      dump = argv[++i];
    else if (a == "--dump-features" && i + 1 < argc)
      dumpFeatures = argv[++i];
    else if (!a.empty() && a[0] != '-')
      dir = a;
    else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (dir.empty())
    dir = std::string(std::getenv("HOME") ? std::getenv("HOME") : ".") +
          "/.cache/velotunnel/beat-corpus";
  std::ifstream manifest(dir + "/manifest.tsv");
  if (!manifest) {
    std::fprintf(stderr, "no beat corpus in %s: run scripts/beat-corpus first\n", dir.c_str());
    return 1;
  }
  std::vector<Entry> entries;
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 10) continue;
    Entry e;
    e.split = f[0];
    e.piece = f[1];
    e.variant = f[2];
    for (const std::string& s : Split(f[3], ',')) e.subsets.insert(s);
    e.codec = f[4];
    e.metre = std::atoi(f[5].c_str());
    e.compound = f[6] == "1";
    e.font = f[7];
    e.file = dir + "/" + f[8];
    e.truthFile = dir + "/" + f[9];
    if (split != "all" && e.split != split) continue;
    if (!only.empty()) {
      bool wanted = false;
      for (const std::string& o : Split(only, ','))
        wanted = wanted || (e.piece + "__" + e.variant).find(o) != std::string::npos;
      if (!wanted) continue;
    }
    if (e.codec != "wav") e.subsets = {"codecs"};
    entries.push_back(e);
  }
  if (copies) {
    const size_t files = entries.size();
    for (size_t i = 1; i < files; i += 2) {
      if (entries[i].codec != "wav") continue;
      for (const char* codec : {"mp3", "ogg"}) {
        Entry c = entries[i];
        c.codec = codec;
        c.recode = true;
        c.subsets = {"codecs"};
        entries.push_back(c);
      }
    }
  }
  if (entries.empty()) {
    std::fprintf(stderr, "no %s files in %s\n", split.c_str(), dir.c_str());
    return 1;
  }

  int threads = std::getenv("VT_BEATS_THREADS") ? std::atoi(std::getenv("VT_BEATS_THREADS")) : 4;
  threads = std::clamp(threads, 1, 16);
  if (!dumpFeatures.empty()) return DumpFeatures(entries, dumpFeatures, threads, withExtra);

  std::vector<Tracker> trackers = {{label, {}, {}, 0, 0}};
  if (peers) {
    trackers.push_back({"aubio", {}, {}, 0, 0});
#ifdef VT_HAVE_QMDSP
    trackers.push_back({"qm-dsp", {}, {}, 0, 0});
#endif
  }
  for (Tracker& t : trackers) {
    t.scores.resize(entries.size());
    t.estimates.resize(entries.size());
  }
  std::vector<Truth> truths(entries.size());
  std::atomic<size_t> next{0};
  std::mutex lock;
  auto worker = [&]() {
    for (size_t i = next++; i < entries.size(); i = next++) {
      const Entry& e = entries[i];
      AudioData audio;
      std::string err;
      if (!ReadTruth(e.truthFile, truths[i]) || !AudioFile::Read(e.file, audio, err)) {
        std::lock_guard<std::mutex> l(lock);
        std::fprintf(stderr, "%s: cannot read (%s)\n", e.file.c_str(), err.c_str());
        continue;
      }
      if (e.recode) {
        AudioData copy;
        if (!Recode(audio, e.codec == "mp3" ? AudioFileFormat::Mp3 : AudioFileFormat::OggVorbis,
                    copy, err)) {
          std::lock_guard<std::mutex> l(lock);
          std::fprintf(stderr, "%s: no %s copy (%s)\n", e.file.c_str(), e.codec.c_str(),
                       err.c_str());
          continue;
        }
        audio = std::move(copy);
      }
      const std::vector<float> mono = audio.Mono();
      for (Tracker& t : trackers) {
        double c0 = ThreadCpu();
        Estimate est;
        if (t.name == "aubio")
          est = Aubio(mono, audio.sampleRate);
#ifdef VT_HAVE_QMDSP
        else if (t.name == "qm-dsp")
          est = Qm(mono, audio.sampleRate);
#endif
        else
          est = Ours(audio);
        double c1 = ThreadCpu();
        std::lock_guard<std::mutex> l(lock);
        t.cpu += c1 - c0;
        t.audioSeconds += audio.Seconds();
        t.scores[i] = Score(est, truths[i], e);
        t.estimates[i] = std::move(est);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();

  // Every tracker's beats, a line each: seconds, and 1 where a bar starts.
  if (!dump.empty()) {
    std::filesystem::create_directories(dump);
    for (size_t i = 0; i < entries.size(); ++i)
      for (const Tracker& t : trackers) {
        const Entry& e = entries[i];
        std::ofstream out(dump + "/" + e.piece + "__" + e.variant + "." + e.codec + "." + t.name +
                          ".txt");
        const Estimate& est = t.estimates[i];
        for (double b : est.beats)
          out << b << '\t'
              << (std::find(est.downbeats.begin(), est.downbeats.end(), b) != est.downbeats.end())
              << '\n';
      }
  }

  // The WAV copy of each codec file, for grid stability.
  std::map<std::string, size_t> wavOf;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].codec == "wav") wavOf[entries[i].piece + "/" + entries[i].variant] = i;

  if (list) {
    std::printf("%-44s %-5s %5s", "file", "metre", "");
    for (const Tracker& t : trackers) std::printf(" | %-24s", t.name.c_str());
    std::printf("\n");
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      std::string name = e.piece + "__" + e.variant + "." + e.codec;
      std::printf("%-44.44s %d%-4s %5.1f", name.c_str(), e.metre, e.compound ? "c" : "",
                  60.0 / std::max(1e-3, MedianInterval(Trim(truths[i].beats))));
      for (const Tracker& t : trackers) {
        const Scores& s = t.scores[i];
        const Estimate& est = t.estimates[i];
        std::printf(" | F %.2f A %.2f %5.1f", s.f, s.amlt,
                    60.0 / std::max(1e-3, MedianInterval(Trim(est.beats))));
        if (est.metre > 0) std::printf(" m%d d%.2f", est.metre, s.down);
      }
      std::printf("\n");
    }
    std::printf("\n");
  }

  const std::vector<std::string> subsets = {"drums", "nodrums", "swing", "rubato", "oddmetre",
                                            "tempo", "cuts",    "human", "codecs"};
  std::printf("beat corpus %s, %s split: %zu files of %zu pieces\n", dir.c_str(), split.c_str(),
              entries.size(), [&] {
                std::set<std::string> p;
                for (const Entry& e : entries) p.insert(e.piece);
                return p.size();
              }());
  std::printf("%-10s %-8s %5s %6s %6s %6s %6s %6s %6s\n", "subset", "tracker", "files", "F", "CMLt",
              "AMLt", "down F", "metre", "tempo");
  auto row = [&](const std::string& subset) {
    for (const Tracker& t : trackers) {
      std::vector<double> f, cmlt, amlt, down, metre, tempo;
      for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        bool in = subset == "all" ? e.codec == "wav" : e.subsets.count(subset) > 0;
        if (!in || truths[i].beats.empty()) continue;
        const Scores& s = t.scores[i];
        f.push_back(s.f);
        cmlt.push_back(s.cmlt);
        amlt.push_back(s.amlt);
        tempo.push_back(s.tempo);
        if (s.down >= 0) down.push_back(s.down);
        if (s.metre >= 0) metre.push_back(s.metre);
      }
      if (f.empty()) continue;
      char downText[16] = "     -", metreText[16] = "     -";
      if (!down.empty()) std::snprintf(downText, sizeof downText, "%6.3f", Mean(down));
      if (!metre.empty()) std::snprintf(metreText, sizeof metreText, "%5.0f%%", 100 * Mean(metre));
      std::printf("%-10s %-8s %5zu %6.3f %6.3f %6.3f %s %s %5.0f%%\n", subset.c_str(),
                  t.name.c_str(), f.size(), Mean(f), Mean(cmlt), Mean(amlt), downText, metreText,
                  100 * Mean(tempo));
    }
  };
  row("all");
  for (const std::string& s : subsets) row(s);

  // Grid stability of the lossy copies against their WAV.
  std::printf(
      "\nMP3/Ogg copies against their WAV (beats within 10 ms; metre and downbeats kept)\n");
  for (const Tracker& t : trackers)
    for (const char* codec : {"mp3", "ogg"}) {
      std::vector<double> kept;
      int sameMetre = 0, sameDown = 0, n = 0;
      for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.codec != codec) continue;
        auto w = wavOf.find(e.piece + "/" + e.variant);
        if (w == wavOf.end()) continue;
        const Estimate &copy = t.estimates[i], &wav = t.estimates[w->second];
        kept.push_back(Kept(copy.beats, wav.beats));
        sameMetre += copy.metre == wav.metre;
        sameDown += Kept(copy.downbeats, wav.downbeats) >= 0.95;
        ++n;
      }
      if (n == 0) continue;
      std::printf("  %-8s %s: %5.1f%% of beats kept over %d files", t.name.c_str(), codec,
                  100 * Mean(kept), n);
      if (t.estimates[0].metre > 0)
        std::printf(", metre kept on %d, downbeats on %d", sameMetre, sameDown);
      std::printf("\n");
    }

  std::printf("\nCPU per minute of audio, over the whole run:\n");
  for (const Tracker& t : trackers)
    std::printf("  %-8s %.3f s\n", t.name.c_str(), t.cpu / std::max(1e-9, t.audioSeconds) * 60);

  // Cost of a 4-minute song, each tracker in its own process so the peak is its own: the
  // decoded song plus what the analysis holds.
  std::string longest;
  double longestSeconds = 0;
  for (const Entry& e : entries)
    if (e.codec == "wav") {
      std::error_code ec;
      double bytes = double(std::filesystem::file_size(e.file, ec));
      if (!ec && bytes > longestSeconds) {
        longestSeconds = bytes;
        longest = e.file;
      }
    }
  std::printf("\nA 4-minute song (%s played on to 240 s), one core, own process:\n",
              std::filesystem::path(longest).filename().c_str());
  for (const Tracker& t : trackers) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      const bool handMade = gMethod == vt::tools::BeatTracker::Method::HandMade;
      execl("/proc/self/exe", argv[0], "--cost", longest.c_str(), t.name.c_str(),
            handMade ? "--hand-made" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return 0;
}
