// Frame time. `deltaTime` is the scaled step (unscaledDeltaTime × timeScale); headless frames are
// exactly 1/60 s; every frame is capped at maximumDeltaTime, and a long one may be run as several
// shorter steps (Engine::fixedStep), each with its own deltaTime.
#pragma once

#include <cstdint>

namespace vt {

struct Time {
  static inline float deltaTime = 0.f;          // seconds, scaled
  static inline float unscaledDeltaTime = 0.f;  // seconds
  static inline float timeScale = 1.f;      // 0.. ; the music player sets it to the song's pitch
  static inline double time = 0.0;          // scaled seconds since start
  static inline double unscaledTime = 0.0;  // seconds since start
  static inline std::int64_t frameCount = 0;
  static inline float maximumDeltaTime = 1.f / 3.f;
  static inline int targetFrameRate = 60;  // windowed loop pacing; headless ignores it
  // Seconds from a real-time frame's clock reading to its picture being shown, smoothed over
  // recent frames; 0 where frames are not in real time (headless).
  static inline double presentDelay = 0.0;
  // A frame longer than the engine's fixed step runs as several substeps (Engine::fixedStep):
  // this one's index and their number (0 and 1 for a frame run whole). The frame's clock stands
  // where the outside world is (a song's heard position) only in the last one.
  static inline int substep = 0;
  static inline int substeps = 1;
  static bool lastSubstep() { return substep + 1 >= substeps; }

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0.f;
    timeScale = 1.f;
    time = unscaledTime = 0.0;
    frameCount = 0;
    targetFrameRate = 60;
    presentDelay = 0.0;
    substep = 0;
    substeps = 1;
  }
};

}  // namespace vt
