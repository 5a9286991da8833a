// Arrangement: the section plan of a synthesized song (intro, verses, builds, drops, a break,
// outro), in bars, fitted to a target length. Full songs use four-bar phrases so sections start
// on phrase boundaries as in most dance music; very short renders (tests) fall back to one-bar
// units with the same order of sections. A tempo map (optional) lets the beat drift, ramp or jump;
// without one every beat is 60 / bpm seconds long.
#pragma once

#include <string>
#include <vector>

namespace vt::tools {

enum class SectionKind { Intro, Verse, Build, Drop, Break, Outro };

// The tempo at a beat; between two points it changes linearly with the beat, two points at the
// same beat make a step. Before the first point and after the last the tempo holds.
struct TempoPoint {
  double beat = 0;
  double bpm = 120;
};

struct Section {
  SectionKind kind = SectionKind::Intro;
  int startBar = 0;
  int bars = 0;
  int occurrence = 0;  // 0 for the first section of its kind, 1 for the second, ...
};

class Arrangement {
 public:
  std::vector<Section> sections;
  int totalBars = 0;
  double bpm = 120;
  int beatsPerBar = 4;
  std::vector<TempoPoint> tempo;  // empty: the steady bpm

  bool Steady() const { return tempo.empty() && beatsPerBar == 4; }
  // A bar at the base tempo.
  double BarSeconds() const { return beatsPerBar == 4 ? 240.0 / bpm : beatsPerBar * 60.0 / bpm; }
  double BarTime(int bar) const {
    return Steady() ? bar * BarSeconds() : BeatTime(double(bar) * beatsPerBar);
  }
  // Seconds from the song start to a (fractional) beat, through the tempo map.
  double BeatTime(double beat) const;
  // Section index of a bar; the last section for bars past the end.
  int SectionOfBar(int bar) const;

  static Arrangement Make(double bpm, double targetSeconds, int beatsPerBar = 4);
  static const char* KindName(SectionKind k);
};

}  // namespace vt::tools
