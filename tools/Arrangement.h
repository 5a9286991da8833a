// Arrangement: the section plan of a synthesized song (intro, verses, builds, drops, a break,
// outro), in bars, fitted to a target length. Full songs use four-bar phrases so sections start
// on phrase boundaries as in most dance music; very short renders (tests) fall back to one-bar
// units with the same order of sections.
#pragma once

#include <string>
#include <vector>

namespace vt::tools {

enum class SectionKind { Intro, Verse, Build, Drop, Break, Outro };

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

  double BarSeconds() const { return 240.0 / bpm; }
  double BarTime(int bar) const { return bar * BarSeconds(); }
  // Section index of a bar; the last section for bars past the end.
  int SectionOfBar(int bar) const;

  static Arrangement Make(double bpm, double targetSeconds);
  static const char* KindName(SectionKind k);
};

}  // namespace vt::tools
