// AudioOffset: the player's own timing corrections and the arithmetic that finds them from taps.
// The run already holds its rows back by what the output reports of its own latency; what no
// device reports (the speakers or headphones, the player's ears and hands, the display) is two
// saved settings in whole milliseconds (GameSettings: AudioOffsetMs, the song is heard that much
// later still; VisualOffsetMs, a frame is seen that much after it is drawn). The run moves its
// rows by the difference, so a row reaches the car on screen when its beat reaches the ear.
// Needs: Audio (the output's reported latency, shown beside the settings).
// Main thread only.
#pragma once

#include <string>
#include <vector>

struct AudioOffset {
  static constexpr int kMaxMs = 200;  // the slider's range and the saved values' bounds, ±

  // Seconds the run's rows are held back on top of the output's reported latency.
  static double RunDelaySeconds(int audioMs, int visualMs) { return (audioMs - visualMs) / 1000.0; }
  // The output's reported latency in whole milliseconds (0 without a device).
  static int DeviceLatencyMs();

  // The offset that taps show: for every tap, its distance to the nearest beat (beats `period`
  // seconds apart starting at `firstBeat`), then the median of those distances, in seconds.
  // Taps more than a third of a period from every beat are stray and left out; fewer than half
  // the taps left (or none at all) gives no answer (false).
  static bool MedianTapOffset(const std::vector<double>& taps, double firstBeat, double period,
                              double& offset);
};
