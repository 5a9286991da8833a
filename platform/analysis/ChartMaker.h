// ChartMaker: builds a note chart from the analysis of a song. Rows sit on beats (and, where the
// music is busy, on the onsets between them); the song is cut into sections by loudness on the
// tracker's bars, so sections and their panes start on downbeats, and each section gets row
// patterns a player can read: ball runs across the lanes, left/right pairs, the
// sweeping ball, side obstacles with balls on the open side, obstacle gates that always leave a
// lane free. The first drop opens with the pane that switches the camera shake on; tube-light
// rows mark the drops and the calm after the first one.
#pragma once

#include <string>
#include <vector>

#include "platform/analysis/AudioAnalysis.h"
#include "platform/format/Chart.h"

namespace vt::tools {

using format::Chart;
using format::ChartEntry;

enum class Difficulty { Easy, Normal, Hard };

struct ChartOptions {
  Difficulty difficulty = Difficulty::Normal;
  uint32_t seed = 1;
};

struct ChartSection {
  double start = 0, end = 0;  // seconds
  std::string label;          // "low", "mid", "high", "build"
  float energyDb = 0;
};

class ChartMaker {
 public:
  static constexpr int kMinEntries = 63;  // fewer and not all three star lines appear

  // False only when the analysis holds nothing to place rows on.
  static bool Make(const AnalysisResult& analysis, const ChartOptions& options, Chart& out,
                   std::vector<ChartSection>* sections, std::string& err);

  static bool ParseDifficulty(const std::string& name, Difficulty& out);
  static const char* DifficultyName(Difficulty d);
  // Scale factor so that one beat is about 20 scene units apart at any tempo.
  static int SizeballFor(double bpm, Difficulty d);
};

}  // namespace vt::tools
