/*
 * Picks a thread count from a picture's size and publishes it through the environment, unless a
 * value is already set there.
 */
#include "platform/render/RasterizerThreads.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace vt {

int RasterizerThreads::For(long long pixels, int cores) {
  if (cores <= 1) return 0;
  // Rounds up: 540 x 960 is 518400 pixels, which gives 2.
  long long wanted = (std::max(0LL, pixels) + kPixelsPerThread - 1) / kPixelsPerThread;
  return static_cast<int>(std::clamp<long long>(wanted, 2, cores));
}

long long RasterizerThreads::LargestPicture(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // On 1920 x 1080 the height stays 1080 and the width becomes 607, so 655560 pixels.
  long long h = std::min<long long>(height, static_cast<long long>(width) * 16 / 9);
  return h * 9 / 16 * h;
}

int RasterizerThreads::Limit(long long pixels) {
  if (const char* set = std::getenv("LP_NUM_THREADS"); set && *set) return std::atoi(set);
  int n = For(pixels, static_cast<int>(std::thread::hardware_concurrency()));
  if (n > 0) setenv("LP_NUM_THREADS", std::to_string(n).c_str(), 0);
  return n;
}

}  // namespace vt
