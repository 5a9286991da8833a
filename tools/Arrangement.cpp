// Arrangement: see Arrangement.h.
#include "tools/Arrangement.h"

#include <algorithm>
#include <cmath>

namespace vt::tools {

// Plans a song as back-to-back sections of whole bars and converts beats to seconds. Make chooses
// the section lengths, lays them end to end from bar 0 and leaves the tempo map empty, so BeatTime
// uses the steady bpm until points are added. SectionOfBar takes the first section that ends after
// the bar and never checks where it starts, so sections must stay sorted and without gaps.
int Arrangement::SectionOfBar(int bar) const {
  for (size_t i = 0; i < sections.size(); ++i)
    if (bar < sections[i].startBar + sections[i].bars) return int(i);
  // With no sections this is -1.
  return int(sections.size()) - 1;
}

const char* Arrangement::KindName(SectionKind k) {
  switch (k) {
    case SectionKind::Intro:
      return "intro";
    case SectionKind::Verse:
      return "verse";
    case SectionKind::Build:
      return "build";
    case SectionKind::Drop:
      return "drop";
    case SectionKind::Break:
      return "break";
    case SectionKind::Outro:
      return "outro";
  }
  return "?";
}

double Arrangement::BeatTime(double beat) const {
  if (tempo.empty()) return beat * 60.0 / bpm;
  // Seconds spent between two beats while the tempo moves linearly from r0 to r1 (per beat).
  auto span = [](double b0, double b1, double r0, double r1, double to) {
    if (to <= b0) return 0.0;
    to = std::min(to, b1);
    // A step has both points on one beat; to is then clamped to b0 and the span adds 0. The tempo
    // check avoids dividing by a slope near 0.
    if (b1 <= b0 || std::fabs(r1 - r0) < 1e-9) return (to - b0) * 60.0 / r0;
    double slope = (r1 - r0) / (b1 - b0);
    // Adding up 60 / tempo along a linear ramp gives a logarithm. From 100 to 130 over 96 beats
    // the slope is 0.3125, so the ramp takes 192 * ln 1.3, about 50.4 seconds.
    return 60.0 / slope * std::log((r0 + slope * (to - b0)) / r0);
  };
  double t = 0;
  const TempoPoint& first = tempo.front();
  t += std::min(beat, first.beat) * 60.0 / first.bpm;
  for (size_t i = 0; i + 1 < tempo.size() && beat > tempo[i].beat; ++i)
    t += span(tempo[i].beat, tempo[i + 1].beat, tempo[i].bpm, tempo[i + 1].bpm, beat);
  const TempoPoint& last = tempo.back();
  if (beat > last.beat) t += (beat - std::max(0.0, last.beat)) * 60.0 / last.bpm;
  return t;
}

Arrangement Arrangement::Make(double bpm, double targetSeconds, int beatsPerBar) {
  using K = SectionKind;
  Arrangement a;
  a.bpm = bpm;
  a.beatsPerBar = std::clamp(beatsPerBar, 2, 4);
  const double barSec = a.BarSeconds();
  std::vector<std::pair<K, int>> plan;  // kind, length in units
  int unit = 4;
  // The length is met only to the nearest phrase. At 128 bpm in four a phrase lasts 7.5 seconds,
  // so 70 seconds become 9 phrases: 36 bars, or 67.5 seconds.
  int phrases = int(std::lround(targetSeconds / (4 * barSec)));
  if (phrases < 6) {
    // Short render: one-bar units, every section at least one bar.
    unit = 1;
    int bars = std::max(5, int(std::lround(targetSeconds / barSec)));
    int intro = std::max(1, int(bars * 0.15));
    int build = std::max(1, int(bars * 0.15));
    int outro = std::max(1, int(bars * 0.1));
    int verse = std::max(1, int(bars * 0.2));
    // The drop takes what the rounded-down shares leave: of 11 bars, intro, build and outro get 1
    // each, the verse 2 and the drop 6.
    int drop = std::max(1, bars - intro - build - outro - verse);
    plan = {{K::Intro, intro},
            {K::Verse, verse},
            {K::Build, build},
            {K::Drop, drop},
            {K::Outro, outro}};
  } else {
    phrases = std::min(phrases, 13);
    switch (phrases) {
      case 6:
        plan = {{K::Intro, 1}, {K::Verse, 1}, {K::Build, 1}, {K::Drop, 2}, {K::Outro, 1}};
        break;
      case 7:
        plan = {{K::Intro, 1}, {K::Verse, 2}, {K::Build, 1}, {K::Drop, 2}, {K::Outro, 1}};
        break;
      case 8:
        plan = {{K::Intro, 1}, {K::Verse, 2}, {K::Build, 1}, {K::Drop, 3}, {K::Outro, 1}};
        break;
      case 9:
        plan = {{K::Intro, 1}, {K::Verse, 1}, {K::Build, 1}, {K::Drop, 2},
                {K::Break, 1}, {K::Build, 1}, {K::Drop, 1},  {K::Outro, 1}};
        break;
      case 10:
        plan = {{K::Intro, 1}, {K::Verse, 2}, {K::Build, 1}, {K::Drop, 2},
                {K::Break, 1}, {K::Build, 1}, {K::Drop, 1},  {K::Outro, 1}};
        break;
      case 11:
        plan = {{K::Intro, 1}, {K::Verse, 2}, {K::Build, 1}, {K::Drop, 2},
                {K::Break, 1}, {K::Build, 1}, {K::Drop, 2},  {K::Outro, 1}};
        break;
      case 12:
        plan = {{K::Intro, 1}, {K::Verse, 2}, {K::Build, 1}, {K::Drop, 2},
                {K::Break, 2}, {K::Build, 1}, {K::Drop, 2},  {K::Outro, 1}};
        break;
      default:
        plan = {{K::Intro, 2}, {K::Verse, 2}, {K::Build, 1}, {K::Drop, 2},
                {K::Break, 2}, {K::Build, 1}, {K::Drop, 2},  {K::Outro, 1}};
        break;
    }
  }
  int bar = 0;
  // One counter per SectionKind, indexed by its enum value, so a new kind needs a longer array.
  int counts[6] = {0, 0, 0, 0, 0, 0};
  for (auto [kind, len] : plan) {
    Section s;
    s.kind = kind;
    s.startBar = bar;
    s.bars = len * unit;
    s.occurrence = counts[int(kind)]++;
    a.sections.push_back(s);
    bar += s.bars;
  }
  a.totalBars = bar;
  return a;
}

}  // namespace vt::tools
