// GlSurface: where the renderer's GL ES 3 context comes from and where a finished frame goes.
// Two backends: Window (SDL2, presents on screen) and OffscreenSurface (EGL surfaceless, for
// headless --render and tests). The renderer always draws into its own framebuffer of the
// screen's size, so both give the same picture; a window then shows it scaled to fit.
#pragma once

#include <span>

#include "platform/widgets/UiRect.h"

namespace vt {

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  virtual void MakeCurrent() = 0;
  // Shows the frame held in the read framebuffer `fbo` (width x height pixels); off-screen
  // surfaces do nothing. With `changed` (frame pixels, bottom-left origin) only those parts
  // differ from the frame presented last, and a surface may send just them to the screen.
  virtual void Present(unsigned fbo, int width, int height,
                       std::span<const UiRect> changed = {}) = 0;
  virtual bool isWindow() const = 0;
  // True once after the shown picture was lost (a window uncovered or shown again), so that an
  // unchanged frame is presented anyway.
  virtual bool TakeDamage() { return false; }
  // True when the surface's own framebuffer (0) is width x height, shows one to one and keeps
  // its pixels from one present to the next: a frame may then be drawn straight into it and
  // presented from there (Present with fbo 0), saving a copy of every changed pixel.
  virtual bool KeepsFrame(int /*width*/, int /*height*/) const { return false; }

  // Lets go of whichever surface's context is current on this thread. A window's context may
  // come through GLX and the off-screen one through EGL: neither API makes its context current
  // while the other's is, and neither knows of the other's.
  static void ReleaseCurrent() {
    if (current_) current_->Release();
    current_ = nullptr;
  }

 protected:
  // Called by MakeCurrent before making this surface's context current.
  void TakeCurrent() {
    if (current_ != this) ReleaseCurrent();
    current_ = this;
  }
  // Called by a surface's destructor.
  void Forget() {
    if (current_ == this) current_ = nullptr;
  }
  // Makes no context of this surface's current.
  virtual void Release() = 0;

 private:
  static inline thread_local GlSurface* current_ = nullptr;
};

}  // namespace vt
