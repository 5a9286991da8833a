// Window: the desktop window (SDL2), portrait 540 x 960 by default and resizable, with an OpenGL
// ES 3.0 context. As an EngineSystem (slot Window) it pumps the window's events in frame step 1:
// the left mouse button becomes the pointer (y flipped to the bottom-left origin, mapped into the
// frame when the window letterboxes it, see Letterbox.h), the wheel scrolls, keys go to Input by
// lower-case name (held until released; "alt+return" with Alt held), focus changes and
// minimising to
// Input::QueueFocus, files dropped on the window to Input::QueueDrop, typed text to
// Input::QueueText, closing the window sets the engine's quitRequested. Its slot comes before
// Input's, so the events it queues apply in the same frame.
// Needs: SDL2, GLES 3. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/render/GlSurface.h"

struct SDL_Window;

namespace vt {

class Window : public GlSurface, public EngineSystem {
 public:
  struct Options {
    int width = 540;  // window size in pixels
    int height = 960;
    std::string title = "VeloTunnel";
    // The class a desktop matches the window to its desktop entry by (X11 WM_CLASS, Wayland
    // app id); empty keeps SDL's default, the program's name.
    std::string windowClass;
    bool resizable = true;
    bool vsync = true;
  };
  static std::unique_ptr<Window> Open(const Options& options, std::string* error = nullptr);
  ~Window() override;

  void Step() override;
  void MakeCurrent() override;
  void Present(unsigned fbo, int width, int height, std::span<const UiRect> changed = {}) override;
  bool isWindow() const override { return true; }
  bool TakeDamage() override;
  bool KeepsFrame(int width, int height) const override;
  // Sleeps until an event arrives or `ms` milliseconds pass (the event stays queued); true when
  // an event is waiting.
  bool WaitForEvent(int ms);

  // Window size in pixels (drawable size).
  int width() const { return width_; }
  int height() const { return height_; }
  // Called at open and on every resize with the new size in pixels; by default it sets
  // UiScreen's size (the app points it at the device module's Screen instead).
  std::function<void(int width, int height)> onResize;
  // Maps a window position (pixels, top-left origin) to frame pixels (bottom-left origin).
  Vec2 WindowToFrame(Vec2 windowPx) const;
  // A touch position (0..1 across the window) in frame pixels.
  Vec2 FingerToFrame(float x, float y) const;
  // Fullscreen on the current display (desktop resolution) or back to the window.
  void SetFullscreen(bool on);
  bool fullscreen() const;
  // The window's size in screen points while not fullscreen (what is worth remembering).
  void GetWindowedSize(int& width, int& height) const;
  // Resizes the window (points); ignored while fullscreen.
  void Resize(int width, int height);
  // The icon the desktop shows for the window: RGBA, top row first, width * height * 4 bytes.
  void SetIcon(const std::uint8_t* rgba, int width, int height);
  // Brings the window to the front (files opened from elsewhere arrived in it).
  void Raise();
  bool closeRequested = false;

 private:
  Window() = default;
  void UpdateSize();
  void FindCopySubBuffer(void* context);
  void Release() override;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  float pixelRatio_ = 1.f;              // drawable pixels per window point (HiDPI)
  std::optional<std::int64_t> finger_;  // the touch that is the pointer, while it is down
  int frameW_ = 0, frameH_ = 0;         // size of the last presented frame
  int windowedW_ = 0, windowedH_ = 0;   // points, last size outside fullscreen
  bool damaged_ = true;                 // the window needs the frame presented again
  // GLX_MESA_copy_sub_buffer on a software rasterizer: a frame goes to the screen as a copy of
  // the changed rectangle of the back buffer, which then still holds the whole picture.
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
  using XErrorHandlerFn = int (*)(void* display, void* event);
  using XSetErrorHandlerFn = XErrorHandlerFn (*)(XErrorHandlerFn);
  using XSyncFn = int (*)(void* display, int discard);
  // Copies `parts_` (window pixels, bottom-left origin) of the back buffer to the screen; false
  // when the X server refused.
  bool CopyToScreen();
  struct Part {
    int x, y, w, h;
  };
  std::vector<Part> parts_;
  CopySubBuffer copySubBuffer_ = nullptr;
  XSetErrorHandlerFn xSetErrorHandler_ = nullptr;
  XSyncFn xSync_ = nullptr;
  void* glxDisplay_ = nullptr;
  unsigned long glxDrawable_ = 0;
  bool backHolds_ = false;  // the back buffer holds the last frame at these sizes
  int backW_ = 0, backH_ = 0, backFrameW_ = 0, backFrameH_ = 0;
};

}  // namespace vt
