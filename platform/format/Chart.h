// Chart: a song's note chart, the one reader and writer of the format for the game, the tools
// and the tests. The text is a JSON object whose "ListNote" array holds one entry per row:
// {"type", "ypos", "typeothermap"}. Element 0 is a placeholder that is never read, so entry i of
// `entries` is element i + 1. Positions are chart units: the game scales them by the catalog's
// sizeball and carries the last entry to the car in timesong seconds, so with
// ypos = seconds x kUnitsPerSecond and timesong = last ypos / kUnitsPerSecond every row reaches
// the car at its own time in the song. The tools keep a few facts about the song beside
// "ListNote" (timesong, sizeball, bpm, difficulty); the game reads only "ListNote".
//
// Reading is the game's: a quick single pass for the shape the tools write (a long song's chart
// is half a megabyte and is read on the loading screen), and the general JSON reader for
// anything that pass declines. Both give the same entries wherever both read a text: missing or
// non-numeric values read as 0, integers are truncated from fractions and clamped, the last of
// repeated keys counts. A chart that cannot give a run (not JSON, no "ListNote" array, nothing
// after element 0) is refused with a reason. Needs: platform/json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt::format {

struct ChartEntry {
  std::int32_t type = 0;
  double ypos = 0;                // chart units, kUnitsPerSecond per second of song time
  std::int32_t typeothermap = 0;  // 1: tube-light row
};

class Chart {
 public:
  static constexpr double kUnitsPerSecond = 10.0;

  std::vector<ChartEntry> entries;
  // Facts about the song kept beside "ListNote": the run time and scale factor the catalog
  // entry has to carry, the tempo and the difficulty used. 0 / empty when absent.
  double timesong = 0;
  int sizeball = 0;
  double bpm = 0;
  std::string difficulty;

  // Run time for the last entry to arrive on its beat: last ypos / kUnitsPerSecond.
  double RunTime() const;
  // The JSON text: one entry per line, fixed number formatting (ypos to 1/100 of a unit), so
  // equal charts are equal bytes.
  std::string ToJson() const;

  // The game's reader: Scan, and ParseJson when Scan declines. False (and a reason) when the
  // text cannot give a run.
  bool Parse(std::string_view text, std::string& error);
  // The quick pass on its own; declines (false, nothing kept) anything it does not fully
  // understand or cannot run: escapes or non-ASCII bytes in strings, deep nesting, very long
  // integers, broken text, no usable "ListNote".
  bool Scan(std::string_view text);
  // The general JSON reader on its own, with the reason for a refusal.
  bool ParseJson(std::string_view text, std::string& error);

  // Entry indices that the game replaces by star lines (n / 3 - 1, 2 (n / 3) - 1, n - 1).
  static std::vector<int> StarIndices(int n);
};

}  // namespace vt::format
