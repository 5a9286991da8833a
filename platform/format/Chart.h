// Chart: a note chart as the tools build and check it. Entry i of `entries` is written as
// element i + 1 of "ListNote" (element 0 is the placeholder the game skips). Positions are kept
// as chart units: the game scales them by the catalog's sizeball and carries the last entry to
// the car in timesong seconds, so with ypos = seconds x kUnitsPerSecond and
// timesong = last ypos / kUnitsPerSecond every row reaches the car at its own time in the song.
#pragma once

#include <string>
#include <vector>

namespace vt::tools {

struct ChartEntry {
  int type = 0;
  double ypos = 0;       // chart units, kUnitsPerSecond per second of song time
  int typeothermap = 0;  // 1: tube-light row
};

class Chart {
 public:
  static constexpr double kUnitsPerSecond = 10.0;

  std::vector<ChartEntry> entries;
  // Facts about the song kept beside "ListNote" (the game ignores other keys): the run time and
  // scale factor the catalog entry has to carry, the tempo and the difficulty used.
  double timesong = 0;
  int sizeball = 0;
  double bpm = 0;
  std::string difficulty;

  // Run time for the last entry to arrive on its beat: last ypos / kUnitsPerSecond.
  double RunTime() const;
  // The JSON text: one entry per line, fixed number formatting, so equal charts are equal bytes.
  std::string ToJson() const;
  // Lenient reading for tools that consume their own output; the linter does the strict checks.
  bool Parse(const std::string& text, std::string& err);

  // Entry indices that the game replaces by star lines (n / 3 - 1, 2 (n / 3) - 1, n - 1).
  static std::vector<int> StarIndices(int n);
};

}  // namespace vt::tools
