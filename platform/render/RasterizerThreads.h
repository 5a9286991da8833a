// RasterizerThreads: how many threads Mesa's software rasterizer (llvmpipe) draws with. Left to
// itself it starts one per core and wakes every one of them for each frame it draws, however
// little changed: on a 16-core machine a still menu whose only movement is a shine over one
// button spends more on those wake-ups than on drawing. The game asks for what its largest
// picture needs instead: one thread per kPixelsPerThread pixels, at least two (the run holds
// 60 fps at 540 x 960 on two), never more than the cores. A player's own LP_NUM_THREADS wins.
// Only a software rasterizer reads the setting; a GPU driver ignores it. Only a window asks:
// off-screen frames are drawn back to back, as fast as every core can draw them.
// Needs: nothing. Call before the first GL context of the process is made (read once there).
#pragma once

namespace vt {

struct RasterizerThreads {
  static constexpr long long kPixelsPerThread = 260000;

  // The thread count for a picture of `pixels` on `cores` cores; 0 on one core, where the
  // driver's own choice (draw on the calling thread) is already the frugal one.
  static int For(long long pixels, int cores);
  // The largest picture of the game's 9:16 shape that fits a width x height screen, in pixels.
  static long long LargestPicture(int width, int height);
  // Sets LP_NUM_THREADS for `pixels` unless it is set already; returns the count in force
  // (0: left to the driver).
  static int Limit(long long pixels);
};

}  // namespace vt
