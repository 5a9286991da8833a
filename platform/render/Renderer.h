// Renderer: draws the frame with OpenGL ES 3.0: every active camera's view of the active mesh
// renderers (instanced: objects sharing a mesh and blend mode go in one call), halos of glowing
// materials and particles as additive soft sprites, depth fog, a bloom pass that makes emissive
// colours glow, then the interface on top. It always draws into its own framebuffer of the frame
// size (UiScreen), so a window and the off-screen surface give the same picture; a window then
// shows it. As an EngineSystem (slot Renderer, the frame's last) it draws and presents.
//
//   auto surface = OffscreenSurface::Create(&err);   // or Window::Open({}, &err)
//   auto renderer = std::make_unique<Renderer>(*surface);  renderer->Init(&err);
//   Renderer& r = engine.Add(std::move(renderer), Slot::Renderer);
//   ... engine.Step(dt) ...;  r.Screenshot("out.png");
//
// Needs: GLES 3 and a current context from a GlSurface; widgets for the interface.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/render/GlSurface.h"
#include "platform/widgets/UiRect.h"

namespace vt {

class Camera;

class Renderer : public EngineSystem {
 public:
  struct Stats {
    int drawCalls = 0;      // all GL draw calls of the last frame
    int meshBatches = 0;    // instanced mesh calls
    int meshInstances = 0;  // objects drawn
    int sprites = 0;        // halos and particles
    int uiQuads = 0;
    int uiDrawCalls = 0;
    // Milliseconds per stage, measured only when `profile` is set (it waits for the GPU
    // between stages, so it slows the frame down).
    double msScene = 0, msBloom = 0, msInterface = 0;
    float renderScale = 1.f;  // of the 3D pass (the interface is always at full size)
    bool partial = false;     // only rectangles around changed interface quads were drawn
    int partialRects = 0;     // how many (a few: far-apart changes are not joined)
  };

  explicit Renderer(GlSurface& surface);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and makes the buffers; false (and a reason) on failure.
  bool Init(std::string* error = nullptr);

  // Draws and presents the frame, unless it would be the very picture already shown (then it
  // touches no pixel and presents nothing: an idle screen costs next to nothing). When only some
  // interface quads changed (a shine sweeping over a button), only the rectangle around them is
  // drawn again.
  void Step() override;
  // Draws one frame into the off-screen framebuffer without presenting it, changed or not.
  void DrawFrame();
  // Whether the last Step found nothing changed on screen and drew nothing.
  bool IsIdle() const { return lastSkipped_; }

  // PNG of the last drawn frame (a frame is drawn first if there is none yet).
  bool Screenshot(const std::string& path, std::string* error = nullptr);
  // The last frame's pixels, RGBA, bottom row first (GL order) — for pixel tests.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
  // One pixel of the last frame, bottom-left origin.
  Color PixelAt(int x, int y);

  int width() const { return width_; }
  int height() const { return height_; }
  // Multisampling: -1 picks 4 samples on a GPU and none on a software rasterizer (Mesa's
  // llvmpipe), where it would halve the frame rate. Applies from the next size change.
  int msaaSamples = -1;
  // Bloom pass (when RenderSettings::bloom): -1 on a GPU only, 0 never, 1 always. Glowing
  // materials and particles still get their halos without it.
  int bloom = -1;
  bool profile = false;
  // Recognise a frame identical to the last one and skip it (see Step).
  bool skipUnchanged = true;
  // Fraction of the frame's width and height the 3D pass draws at, 0.25..1; the interface is
  // always drawn at full resolution over it. 0: automatic, which in a window on a software
  // rasterizer steps down to 0.5 while drawing runs over the frame budget and back up when
  // there is room again (a GPU always draws at full size).
  float renderScale = 0.f;
  bool softwareRasterizer() const;
  long framesSkipped = 0;  // frames Step found unchanged, since the start
  Stats stats;

  static inline Renderer* instance = nullptr;

 private:
  struct Impl;
  // Collects what the frame will draw (cameras' objects, particles, the interface) and returns
  // its digest; Submit then draws what was collected.
  std::uint64_t Gather();
  // With `damage` (pixels) only those parts of the frame are drawn again; empty: all of it.
  // `direct`: into the surface's own framebuffer when the frame has no 3D pass.
  void Submit(std::span<const UiRect> damage, bool direct);
  void AdaptScale(double drawMs);
  std::unique_ptr<Impl> impl_;
  GlSurface& surface_;
  int width_ = 0, height_ = 0;
  bool drawn_ = false;
  bool lastSkipped_ = false;
  std::uint64_t lastDigest_ = 0;
  float autoScale_ = 1.f;
  double costMs_ = 0.0;
  int costFrames_ = 0;
};

}  // namespace vt
