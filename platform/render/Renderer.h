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
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/render/GlSurface.h"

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
  };

  explicit Renderer(GlSurface& surface);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and makes the buffers; false (and a reason) on failure.
  bool Init(std::string* error = nullptr);

  void Step() override;
  // Draws one frame into the off-screen framebuffer without presenting it.
  void DrawFrame();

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
  bool softwareRasterizer() const;
  Stats stats;

  static inline Renderer* instance = nullptr;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  GlSurface& surface_;
  int width_ = 0, height_ = 0;
  bool drawn_ = false;
};

}  // namespace vt
