// ChartMaker: see ChartMaker.h. Make runs named stages in order: loudness per beat, bars from the
// downbeats, sections cut, labelled, crescendos handed back and builds found, rows placed,
// patterns, section markers, fairness, star-line guard.
#include "platform/analysis/ChartMaker.h"

#include <algorithm>
#include <cmath>

#include "platform/analysis/LaneModel.h"
#include "platform/analysis/SynthDsp.h"

namespace vt::tools {

namespace {

enum class Label { Low, Mid, High, Build };

struct Row {
  double t = 0;
  bool offbeat = false;
  int posInBar = 0;  // beat within the bar, 0 = downbeat
  int segment = 0;
  Label label = Label::Mid;
  int type = 13;
  int light = 0;
  bool special = false;  // pane or section marker: keep its place
};

struct Segment {
  int firstBar = 0, endBar = 0;
  float energy = 0;
  Label label = Label::Mid;
};

float MeanDb(const std::vector<float>& db, size_t from, size_t to) {
  if (to <= from) return -120.0f;
  double p = 0;
  for (size_t i = from; i < to; ++i) p += std::pow(10.0, db[i] / 10.0);
  return float(10.0 * std::log10(p / double(to - from) + 1e-12));
}

float Percentile(std::vector<float> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = size_t(std::clamp(q, 0.0, 1.0) * double(v.size() - 1));
  return v[i];
}

// Density settings per difficulty: rows per beat by section kind, and the minimum gap.
struct Density {
  double low, mid, high,
      build;            // 0.5: every other beat, 1: every beat, 2: beats and busy off-beats
  double minGap;        // seconds between rows
  float obstacleShare;  // how often a phrase may use obstacles
};

Density DensityFor(Difficulty d, int boost) {
  Density out;
  switch (d) {
    case Difficulty::Easy:
      out = {0.5, 0.5, 1, 1, 0.42, 0.25f};
      break;
    case Difficulty::Hard:
      out = {1, 1, 2, 2, 0.17, 0.65f};
      break;
    case Difficulty::Normal:
      out = {0.5, 1, 2, 1, 0.24, 0.45f};
      break;
  }
  for (int i = 0; i < boost; ++i) {
    out.low = std::min(2.0, out.low * 2);
    out.mid = std::min(2.0, out.mid * 2);
    out.minGap = std::max(0.15, out.minGap * 0.8);
  }
  return out;
}

class Patterns {
 public:
  Patterns(std::vector<Row>& rows, Difficulty d, uint32_t seed, float obstacleShare)
      : rows_(rows), diff_(d), rng_(seed), obstacleShare_(obstacleShare) {}

  void Run() {
    size_t i = 0;
    while (i < rows_.size()) {
      // A phrase: up to 8 rows of one segment.
      size_t end = i;
      while (end < rows_.size() && end - i < 8 && rows_[end].segment == rows_[i].segment) ++end;
      Phrase(i, end);
      i = end;
    }
  }

 private:
  enum class Kind { Singles, Center, Sweep, RunAcross, Pairs, Side, Gate, Slalom };

  Kind Choose(Label label, bool first) {
    bool obstacles = diff_ != Difficulty::Easy || label == Label::High;
    bool wantObstacle = obstacles && !first && rng_.Uniform() < obstacleShare_;
    switch (label) {
      case Label::Low: {
        int r = rng_.Range(0, 5);
        return r < 2 ? Kind::Singles : r < 4 ? Kind::Center : Kind::Sweep;
      }
      case Label::Build:
        return rng_.Chance(0.6f) ? Kind::RunAcross : Kind::Center;
      case Label::Mid:
        if (wantObstacle) return rng_.Chance(0.6f) ? Kind::Side : Kind::Gate;
        return rng_.Chance(0.5f) ? Kind::RunAcross
                                 : (rng_.Chance(0.5f) ? Kind::Pairs : Kind::Sweep);
      case Label::High:
        if (wantObstacle) {
          int r = rng_.Range(0, 2);
          return r == 0 ? Kind::Side : r == 1 ? Kind::Gate : Kind::Slalom;
        }
        return rng_.Chance(0.55f) ? Kind::RunAcross : Kind::Pairs;
    }
    return Kind::Singles;
  }

  void Ball(Row& r, int slot) {
    slot = std::clamp(slot, 0, 4);
    r.type = LaneModel::SingleBall(slot);
    lane_ = slot;
  }

  void Phrase(size_t from, size_t to) {
    bool first = from == 0 || rows_[from - 1].segment != rows_[from].segment;
    Kind kind = Choose(rows_[from].label, first && rows_[from].segment > 0);
    int dir = lane_ <= 2 ? 1 : -1;
    bool left = lane_ <= 2;
    int step = 0;
    for (size_t k = from; k < to; ++k, ++step) {
      Row& r = rows_[k];
      if (r.special) continue;
      bool onBeat = !r.offbeat;
      switch (kind) {
        case Kind::Singles:
          Ball(r, lane_ + (rng_.Chance(0.5f) ? 1 : -1) * (rng_.Chance(0.7f) ? 1 : 0));
          if (lane_ == 0 || lane_ == 4) Ball(r, 2);
          break;
        case Kind::Center:
          if (onBeat && r.posInBar == 0) {
            r.type = 3;
            lane_ = 2;
          } else {
            Ball(r, 1 + (step % 3));
          }
          break;
        case Kind::Sweep:
          // The sweeping ball alone, then a gentle walk away from the middle it crosses.
          if (step == 0) {
            r.type = 10;
            lane_ = 2;
          } else {
            Ball(r, 2 + (step % 4 == 1   ? 0
                         : step % 4 == 2 ? (left ? -1 : 1)
                         : step % 4 == 3 ? (left ? -2 : 2)
                                         : (left ? -1 : 1)));
          }
          break;
        case Kind::RunAcross:
          if (r.label == Label::High && onBeat && r.posInBar == 0 && step > 0 &&
              rng_.Chance(0.35f)) {
            r.type = 5;
            break;
          }
          Ball(r, lane_ + (step == 0 ? 0 : dir));
          if (lane_ == 0) dir = 1;
          if (lane_ == 4) dir = -1;
          break;
        case Kind::Pairs:
          if (r.label == Label::High && onBeat && r.posInBar == 0 && rng_.Chance(0.3f)) {
            r.type = 5;
            lane_ = 2;
          } else {
            bool l = (step % 2 == 0) == left;
            r.type = l ? 20 : 21;
            lane_ = l ? 1 : 3;
          }
          break;
        case Kind::Side: {
          // Balls on one side while the other side is closed, then the mirror image.
          int cycle = (step / 4) % 2;
          bool side = cycle == 0 ? left : !left;
          static const int leftSeq[4] = {12, -11, 20, 22};
          static const int rightSeq[4] = {14, -12, 21, 23};
          int code = side ? leftSeq[step % 4] : rightSeq[step % 4];
          if (code < 0 && !onBeat) code = side ? 12 : 14;
          r.type = code;
          lane_ = side ? 1 : 3;
          break;
        }
        case Kind::Gate: {
          // Approach ball, gate, ball in the gap; the gap moves between gates.
          int phase = step % 3;
          int gate = (step / 3) % 3;
          static const int gateCodes[3] = {-22, -20, -21};
          static const int gapSlot[3] = {0, 2, 4};
          int g = left ? gate : 2 - gate;
          if (phase == 1 && onBeat) {
            r.type = gateCodes[g];
          } else {
            Ball(r, gapSlot[g]);
          }
          break;
        }
        case Kind::Slalom: {
          int phase = step % 4;
          bool l = ((step / 4) % 2 == 0) == left;
          if (phase == 1 && onBeat) {
            r.type = l ? -22 : -21;
          } else if (phase == 3 && onBeat && diff_ == Difficulty::Hard) {
            r.type = -10;
          } else {
            Ball(r, phase == 3 ? (l ? 4 : 0) : (l ? 0 : 4));
          }
          break;
        }
      }
    }
  }

  std::vector<Row>& rows_;
  Difficulty diff_;
  dsp::Rng rng_;
  float obstacleShare_;
  int lane_ = 2;
};

bool SlotsFree(int ballCode, int obstacleCode) {
  std::array<bool, LaneModel::kSlots> free = LaneModel::FreeSlots(obstacleCode);
  std::vector<int> balls = LaneModel::BallSlots(ballCode);
  if (balls.empty()) return true;
  for (int s : balls)
    if (!free[size_t(s)]) return false;
  return true;
}

int NearestFreeSingle(int obstacleCode, int wantSlot) {
  std::array<bool, LaneModel::kSlots> free = LaneModel::FreeSlots(obstacleCode);
  int best = -1;
  for (int s = 0; s < LaneModel::kSlots; ++s)
    if (free[size_t(s)] && (best < 0 || std::abs(s - wantSlot) < std::abs(best - wantSlot)))
      best = s;
  return LaneModel::SingleBall(best < 0 ? 2 : best);
}

int MainSlot(int code) {
  std::vector<int> s = LaneModel::BallSlots(code);
  return s.empty() ? 2 : s[s.size() / 2];
}

// Keeps every obstacle row fair: a ball row just before or after it lies in its open lanes, and
// two obstacle rows in quick succession share an open lane.
void Enforce(std::vector<Row>& rows) {
  for (size_t k = 0; k < rows.size(); ++k) {
    if (!LaneModel::HasObstacle(rows[k].type)) continue;
    int obstacle = rows[k].type;
    for (size_t j : {k - 1, k + 1}) {
      if (j >= rows.size() || rows[j].special) continue;
      if (std::fabs(rows[j].t - rows[k].t) > 0.6) continue;
      int c = rows[j].type;
      if (LaneModel::HasObstacle(c) && !LaneModel::IsScoring(c)) {
        std::array<bool, 5> a = LaneModel::FreeSlots(obstacle), b = LaneModel::FreeSlots(c);
        bool shared = false;
        for (int s = 0; s < 5; ++s) shared = shared || (a[size_t(s)] && b[size_t(s)]);
        if (!shared || j == k + 1) rows[j].type = NearestFreeSingle(obstacle, 2);
        continue;
      }
      if (!SlotsFree(c, obstacle)) rows[j].type = NearestFreeSingle(obstacle, MainSlot(c));
    }
  }
}

// What the stages below learn about the song, in the order they learn it.
struct SongPlan {
  const AnalysisResult& a;
  std::vector<float> beatDb;     // loudness per beat
  std::vector<size_t> barStart;  // beat index of each bar's first beat, then the beat count
  std::vector<float> barDb, barBusy;
  std::vector<Segment> segs;
  std::vector<int> segOfBar;
  int firstDrop = -1;
  size_t Bars() const { return barStart.size() - 1; }
  double Period() const { return 60.0 / std::max(1.0, a.bpm); }
};

// Loudness per beat.
void BeatLoudness(SongPlan& p) {
  const AnalysisResult& a = p.a;
  const std::vector<double>& B = a.beats;
  const size_t nb = B.size();
  auto frameOf = [&](double t) {
    return std::min(a.energyDb.size(), size_t(std::max(0.0, t) / a.frameSeconds));
  };
  p.beatDb.resize(nb);
  for (size_t i = 0; i < nb; ++i) {
    double end = i + 1 < nb ? B[i + 1] : B[i] + p.Period();
    p.beatDb[i] = MeanDb(a.energyDb, frameOf(B[i]), std::max(frameOf(B[i]) + 1, frameOf(end)));
  }
}

// Bars: [barStart[k], barStart[k + 1]) in beat indices, from the tracker's downbeats; beats
// before the first downbeat form a pickup bar.
void Bars(SongPlan& p) {
  const AnalysisResult& a = p.a;
  const size_t nb = a.beats.size();
  p.barStart.clear();
  std::vector<size_t> starts;
  for (size_t d : a.downbeats)
    if (d < nb && (starts.empty() || d > starts.back())) starts.push_back(d);
  if (starts.empty())
    for (size_t i = 0; i < nb; i += 4) starts.push_back(i);
  if (starts.front() > 0) p.barStart.push_back(0);
  p.barStart.insert(p.barStart.end(), starts.begin(), starts.end());
  p.barStart.push_back(nb);
  const size_t nbars = p.Bars();
  p.barDb.assign(nbars, 0.0f);
  p.barBusy.assign(nbars, 0.0f);
  for (size_t k = 0; k < nbars; ++k) {
    p.barDb[k] = MeanDb(p.beatDb, p.barStart[k], p.barStart[k + 1]);
    double t0 = a.beats[p.barStart[k]],
           t1 = p.barStart[k + 1] < nb ? a.beats[p.barStart[k + 1]] : a.beats[nb - 1] + p.Period();
    int count = 0;
    for (const Onset& o : a.onsets) count += (o.time >= t0 && o.time < t1) ? 1 : 0;
    p.barBusy[k] = float(count) / float(std::max<size_t>(1, p.barStart[k + 1] - p.barStart[k]));
  }
}

// Sections: cut where the loudness of two bars differs from the two before by 2 dB or more,
// strongest cuts first, no section shorter than two bars.
void CutSections(SongPlan& p) {
  const size_t nbars = p.Bars();
  const std::vector<float>& barDb = p.barDb;
  std::vector<std::pair<float, int>> cuts;
  for (size_t k = 1; k < nbars; ++k) {
    float before = MeanDb(barDb, k >= 2 ? k - 2 : 0, k);
    float after = MeanDb(barDb, k, std::min(nbars, k + 2));
    float jump = std::fabs(after - before);
    if (jump >= 2.0f) cuts.push_back({jump, int(k)});
  }
  std::sort(cuts.begin(), cuts.end(), [](auto& x, auto& y) {
    return x.first > y.first || (x.first == y.first && x.second < y.second);
  });
  std::vector<int> accepted;
  for (auto [jump, bar] : cuts) {
    bool near = bar < 2 || bar > int(nbars) - 2;
    for (int b : accepted) near = near || std::abs(b - bar) < 2;
    if (!near) accepted.push_back(bar);
  }
  std::sort(accepted.begin(), accepted.end());
  int start = 0;
  accepted.push_back(int(nbars));
  for (int cut : accepted) {
    Segment s;
    s.firstBar = start;
    s.endBar = cut;
    s.energy = MeanDb(barDb, size_t(start), size_t(cut));
    p.segs.push_back(s);
    start = cut;
  }
}

// Loudness relative to the loudest section: within 3 dB of it is a drop or chorus, more than
// 12 dB below (or in the lower part of the song's range) is a quiet part.
void LabelSections(SongPlan& p) {
  float lo = Percentile(p.barDb, 0.1), hi = -200.0f;
  for (const Segment& s : p.segs) hi = std::max(hi, s.energy);
  lo = std::min(lo, hi);
  for (Segment& s : p.segs) {
    float below = hi - s.energy;
    float rel = hi - lo > 3.0f ? (s.energy - lo) / (hi - lo) : 1.0f;
    s.label = below <= 3.0f                    ? Label::High
              : (below > 12.0f || rel < 0.45f) ? Label::Low
                                               : Label::Mid;
  }
}

// A crescendo that reaches full loudness only in its last bar gets cut as part of the loud
// section after it; give leading bars clearly below a loud section's median back to the
// section before.
void ReturnCrescendos(SongPlan& p) {
  std::vector<Segment>& segs = p.segs;
  const std::vector<float>& barDb = p.barDb;
  for (size_t i = 1; i < segs.size(); ++i) {
    Segment& s = segs[i];
    if (s.label != Label::High) continue;
    std::vector<float> bars(barDb.begin() + s.firstBar, barDb.begin() + s.endBar);
    float median = Percentile(bars, 0.5);
    bool moved = false;
    while (s.endBar - s.firstBar > 2 && barDb[size_t(s.firstBar)] < median - 2.0f) {
      ++s.firstBar;
      ++segs[i - 1].endBar;
      moved = true;
    }
    if (moved) {
      s.energy = MeanDb(barDb, size_t(s.firstBar), size_t(s.endBar));
      Segment& q = segs[i - 1];
      q.energy = MeanDb(barDb, size_t(q.firstBar), size_t(q.endBar));
    }
  }
}

// A build: the bars before a loud section that grow louder towards it. A long section whose
// last bars rise is split, since a crescendo has no edge for the cut above to find.
void FindBuilds(SongPlan& p) {
  std::vector<Segment>& segs = p.segs;
  const std::vector<float>& barDb = p.barDb;
  for (size_t i = 0; i + 1 < segs.size(); ++i) {
    Segment& s = segs[i];
    if (s.label == Label::High || segs[i + 1].label != Label::High) continue;
    int len = s.endBar - s.firstBar;
    for (int tail : {4, 2}) {
      if (len < tail) continue;
      int from = s.endBar - tail, half = from + tail / 2;
      float first = MeanDb(barDb, size_t(from), size_t(half));
      float second = MeanDb(barDb, size_t(half), size_t(s.endBar));
      if (second < first + 1.2f) continue;
      if (len >= tail + 2 && i > 0) {
        Segment b = s;
        b.firstBar = from;
        b.energy = MeanDb(barDb, size_t(from), size_t(s.endBar));
        b.label = Label::Build;
        s.endBar = from;
        s.energy = MeanDb(barDb, size_t(s.firstBar), size_t(from));
        segs.insert(segs.begin() + long(i) + 1, b);
        ++i;
      } else if (i > 0) {
        s.label = Label::Build;
      }
      break;
    }
  }
  // The first drop: the first loud section that follows a quieter one.
  for (size_t i = 1; i < segs.size() && p.firstDrop < 0; ++i)
    if (segs[i].label == Label::High && segs[i - 1].label != Label::High) p.firstDrop = int(i);
  if (p.firstDrop < 0 && segs.size() > 1) p.firstDrop = 1;
  p.segOfBar.assign(p.Bars(), 0);
  for (size_t k = 0; k < segs.size(); ++k)
    for (int b = segs[k].firstBar; b < segs[k].endBar; ++b) p.segOfBar[size_t(b)] = int(k);
}

// Rows on the beats, denser where the section is louder, and on the busy off-beats where the
// difficulty asks for them; denser again while the chart is too short to show every star line.
std::vector<Row> PlaceRows(const SongPlan& p, Difficulty difficulty) {
  const AnalysisResult& a = p.a;
  const std::vector<double>& B = a.beats;
  const size_t nb = B.size(), nbars = p.Bars();
  // Where rows may go: not before the player has had a moment, not in the fade at the end.
  float maxDb = *std::max_element(p.beatDb.begin(), p.beatDb.end());
  double firstAllowed = 1.5;
  size_t lastBeat = nb - 1;
  while (lastBeat > 0 && (p.beatDb[lastBeat] < maxDb - 24.0f || B[lastBeat] > a.duration - 0.25))
    --lastBeat;
  float onsetMedian = 0;
  {
    std::vector<float> st;
    for (const Onset& o : a.onsets) st.push_back(o.strength);
    onsetMedian = Percentile(st, 0.5);
  }
  // The densities are per beat of a beat near 120 BPM. The tracker follows the level the music
  // suggests, which may be a fast one (a 190 BPM pulse) or a slow one (a 65 BPM ballad): rows
  // stay on that grid, but every other beat of a fast one and the half-beats of a slow one
  // (where the music plays them), so the rows per second fit the difficulty whatever the level.
  const double level = a.bpm > 165 ? 0.5 : a.bpm > 0 && a.bpm < 75 ? 2.0 : 1.0;
  std::vector<Row> rows;
  for (int boost = 0; boost < 3; ++boost) {
    Density dens = DensityFor(difficulty, boost);
    if (level > 1) {
      dens.low = std::min(2.0, dens.low * level);
      dens.mid = std::min(2.0, dens.mid * level);
      dens.high = std::min(2.0, dens.high * level);
      dens.build = std::min(2.0, dens.build * level);
    }
    rows.clear();
    size_t bar = 0;
    size_t oi = 0;
    for (size_t i = 0; i <= lastBeat; ++i) {
      while (bar + 1 < nbars && p.barStart[bar + 1] <= i) ++bar;
      if (B[i] < firstAllowed || p.beatDb[i] < maxDb - 45.0f) continue;
      int posInBar = int(i - p.barStart[bar]);
      const Segment& seg = p.segs[size_t(p.segOfBar[bar])];
      double perBeat = seg.label == Label::Low    ? dens.low
                       : seg.label == Label::Mid  ? dens.mid
                       : seg.label == Label::High ? dens.high
                                                  : dens.build;
      bool busy = p.barBusy[bar] >= 1.5f || level > 1;
      // On a fast level the odd beats are the off-beats of the pulse the densities mean: they
      // get rows only where those would (busy bars of dense sections), and nothing between.
      const int stride = (perBeat >= 1 ? 1 : int(std::lround(1.0 / perBeat))) * (level < 1 ? 2 : 1);
      const bool offPulse = level < 1 && posInBar % stride == stride / 2 && perBeat >= 2 && busy;
      if (posInBar % stride == 0 || offPulse) {
        Row r;
        r.t = B[i];
        r.posInBar = posInBar;
        r.segment = p.segOfBar[bar];
        r.label = seg.label;
        if (rows.empty() || r.t - rows.back().t >= dens.minGap) rows.push_back(r);
      }
      // Off-beat rows on real onsets where the music is busy enough to carry them.
      if (perBeat >= 2 && busy && level >= 1 && i < lastBeat) {
        double mid = 0.5 * (B[i] + B[i + 1]);
        while (oi < a.onsets.size() && a.onsets[oi].time < mid - 0.04) ++oi;
        if (oi < a.onsets.size() && std::fabs(a.onsets[oi].time - mid) <= 0.04 &&
            a.onsets[oi].strength >= onsetMedian) {
          Row r;
          // On the half-beat of the grid, unless the onset is that close to it anyway (swing).
          r.t = std::fabs(a.onsets[oi].time - mid) <= 0.008 ? a.onsets[oi].time : mid;
          r.offbeat = true;
          r.posInBar = posInBar;
          r.segment = p.segOfBar[bar];
          r.label = seg.label;
          if (!rows.empty() && r.t - rows.back().t >= dens.minGap && B[i + 1] - r.t >= dens.minGap)
            rows.push_back(r);
        }
      }
    }
    if (int(rows.size()) >= ChartMaker::kMinEntries || a.duration < 45) break;
  }
  return rows;
}

// Section markers: the first drop opens with the shake pane, later drops and builds with the
// plain pane; the tube lights follow the first drop, the calm after it and the next drop.
void MarkSections(std::vector<Row>& rows, const SongPlan& p) {
  const std::vector<Segment>& segs = p.segs;
  int lights = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    bool segStart = k == 0 || rows[k].segment != rows[k - 1].segment;
    if (!segStart || rows[k].segment == 0) continue;
    int s = rows[k].segment;
    bool drop = segs[size_t(s)].label == Label::High && segs[size_t(s - 1)].label != Label::High;
    if (s == p.firstDrop) {
      rows[k].type = 1;
      rows[k].special = true;
    } else if (drop || segs[size_t(s)].label == Label::Build) {
      rows[k].type = 0;
      rows[k].special = true;
    }
    bool afterFirstDrop = p.firstDrop >= 0 && s == p.firstDrop + 1;
    if (lights < 3 &&
        (s == p.firstDrop || (lights == 1 && afterFirstDrop) || (lights == 2 && drop))) {
      rows[k].light = 1;
      ++lights;
    }
  }
}

// Star lines replace the rows at n/3 - 1 and 2(n/3) - 1; keep panes off those places by dropping
// an ordinary row before them.
void KeepPanesOffStarLines(std::vector<Row>& rows) {
  for (int guard = 0; guard < 12; ++guard) {
    int n = int(rows.size());
    std::vector<int> stars = Chart::StarIndices(n);
    int clash = -1;
    for (int k = 0; k < 2; ++k)
      if (stars[size_t(k)] >= 0 && stars[size_t(k)] < n && rows[size_t(stars[size_t(k)])].special)
        clash = stars[size_t(k)];
    if (clash < 0) break;
    int drop = clash - 1;
    while (drop > 0 &&
           (rows[size_t(drop)].special || LaneModel::HasObstacle(rows[size_t(drop)].type)))
      --drop;
    if (drop <= 0) break;
    rows.erase(rows.begin() + drop);
  }
}

}  // namespace

bool ChartMaker::ParseDifficulty(const std::string& name, Difficulty& out) {
  if (name == "easy")
    out = Difficulty::Easy;
  else if (name == "normal")
    out = Difficulty::Normal;
  else if (name == "hard")
    out = Difficulty::Hard;
  else
    return false;
  return true;
}

const char* ChartMaker::DifficultyName(Difficulty d) {
  return d == Difficulty::Easy ? "easy" : d == Difficulty::Hard ? "hard" : "normal";
}

int ChartMaker::SizeballFor(double bpm, Difficulty d) {
  int s = int(std::lround(bpm / 30.0));
  if (d == Difficulty::Hard) s += 1;
  if (d == Difficulty::Easy) s -= 1;
  return std::clamp(s, 2, 8);
}

bool ChartMaker::Make(const AnalysisResult& a, const ChartOptions& options, Chart& out,
                      std::vector<ChartSection>* sectionsOut, std::string& err) {
  out = Chart();
  const std::vector<double>& B = a.beats;
  if (B.size() < 4) {
    err = "too few beats were found to chart (is the file silent?)";
    return false;
  }
  SongPlan plan{a, {}, {}, {}, {}, {}, {}, -1};
  BeatLoudness(plan);
  if (*std::max_element(plan.beatDb.begin(), plan.beatDb.end()) < -60.0f || a.onsets.size() < 8) {
    err = "the audio is silent or has almost no attacks to put rows on";
    return false;
  }
  Bars(plan);
  CutSections(plan);
  LabelSections(plan);
  ReturnCrescendos(plan);
  FindBuilds(plan);
  std::vector<Row> rows = PlaceRows(plan, options.difficulty);
  if (rows.size() < 2) {
    err = "too few rows could be placed (the song is too short or too quiet)";
    return false;
  }

  // Patterns, then the section markers, then the fairness pass.
  uint32_t seed = options.seed * 2246822519u ^ uint32_t(B.size() * 2654435761u) ^
                  uint32_t(std::lround(a.duration * 1000));
  Patterns(rows, options.difficulty, seed, DensityFor(options.difficulty, 0).obstacleShare).Run();
  MarkSections(rows, plan);
  Enforce(rows);
  // The last entry is never shown (the finish stands there); make it a plain ball row.
  rows.back().type = 13;
  rows.back().special = false;
  KeepPanesOffStarLines(rows);
  Enforce(rows);

  for (const Row& r : rows) {
    ChartEntry e;
    e.type = r.type;
    e.ypos = std::round(r.t * Chart::kUnitsPerSecond * 100.0) / 100.0;
    e.typeothermap = r.light;
    if (!out.entries.empty() && e.ypos <= out.entries.back().ypos) continue;
    out.entries.push_back(e);
  }
  out.bpm = std::round(a.bpm * 100.0) / 100.0;
  out.sizeball = SizeballFor(a.bpm, options.difficulty);
  out.timesong = out.RunTime();
  out.difficulty = DifficultyName(options.difficulty);
  if (sectionsOut) {
    sectionsOut->clear();
    static const char* names[] = {"low", "mid", "high", "build"};
    for (const Segment& s : plan.segs) {
      ChartSection cs;
      cs.start = B[plan.barStart[size_t(s.firstBar)]];
      cs.end = size_t(s.endBar) < plan.Bars() ? B[plan.barStart[size_t(s.endBar)]] : a.duration;
      cs.label = names[int(s.label)];
      cs.energyDb = s.energy;
      sectionsOut->push_back(cs);
    }
  }
  return true;
}

}  // namespace vt::tools
