// GlSurface: where the renderer's GL ES 3 context comes from and where a finished frame goes.
// Two backends: Window (SDL2, presents on screen) and OffscreenSurface (EGL surfaceless, for
// headless --render and tests). The renderer always draws into its own framebuffer of the
// screen's size, so both give the same picture; a window then shows it scaled to fit.
#pragma once

namespace vt {

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  virtual void MakeCurrent() = 0;
  // Shows the frame held in the read framebuffer `fbo` (width x height pixels); off-screen
  // surfaces do nothing.
  virtual void Present(unsigned fbo, int width, int height) = 0;
  virtual bool isWindow() const = 0;
  // True once after the shown picture was lost (a window uncovered or shown again), so that an
  // unchanged frame is presented anyway.
  virtual bool TakeDamage() { return false; }
};

}  // namespace vt
