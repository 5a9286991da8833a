// Arrangement: see Arrangement.h.
#include "tools/Arrangement.h"

#include <algorithm>
#include <cmath>

namespace vt::tools {

int Arrangement::SectionOfBar(int bar) const {
  for (size_t i = 0; i < sections.size(); ++i)
    if (bar < sections[i].startBar + sections[i].bars) return int(i);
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

Arrangement Arrangement::Make(double bpm, double targetSeconds) {
  using K = SectionKind;
  Arrangement a;
  a.bpm = bpm;
  const double barSec = 240.0 / bpm;
  std::vector<std::pair<K, int>> plan;  // kind, length in units
  int unit = 4;
  int phrases = int(std::lround(targetSeconds / (4 * barSec)));
  if (phrases < 6) {
    // Short render: one-bar units, every section at least one bar.
    unit = 1;
    int bars = std::max(5, int(std::lround(targetSeconds / barSec)));
    int intro = std::max(1, int(bars * 0.15));
    int build = std::max(1, int(bars * 0.15));
    int outro = std::max(1, int(bars * 0.1));
    int verse = std::max(1, int(bars * 0.2));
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
