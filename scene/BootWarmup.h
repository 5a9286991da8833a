// BootWarmup: what the play scene and the boot's menu stage synthesise and draw the moment they
// start, made ahead during the launcher's wait and the first stretch of the loading bar (frames
// with little else to do). The sound effects render on a thread of their own (they need nothing
// but arithmetic); the pictures, which draw text with the one font library, are queued for the
// main thread's spare time after each frame (WarmupQueue), in the order the boot needs them.
#pragma once

#include <thread>

#include "platform/engine/WarmupQueue.h"

class BootWarmup {
 public:
  explicit BootWarmup(vt::WarmupQueue& pictures);
  ~BootWarmup();  // waits for the sounds' thread (a few dozen milliseconds at most)
  BootWarmup(const BootWarmup&) = delete;
  BootWarmup& operator=(const BootWarmup&) = delete;

 private:
  std::thread sounds_;
};
