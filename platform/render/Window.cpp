#include "platform/render/Window.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/render/ExtensionList.h"
#include "platform/render/Letterbox.h"
#include "platform/render/RasterizerThreads.h"
#include "platform/widgets/UiScreen.h"

namespace vt {

std::unique_ptr<Window> Window::Open(const Options& o, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg + ": " + SDL_GetError();
    return nullptr;
  };
  // SDL reads the class from the environment when its video starts; a class the player set
  // stays.
  if (!o.windowClass.empty()) {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", o.windowClass.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", o.windowClass.c_str(), 0);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video init failed");
  ReleaseCurrent();  // the new context is made current as it is made
  // The fallback drivers draw nowhere: a window there is no window for a player.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if ((name == "offscreen" || name == "dummy" || name == "evdev") &&
      !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "no display (SDL picked the " + name + " video driver)";
    return nullptr;
  }
  // The largest picture this window can come to show: full screen on the biggest display, or
  // the size asked for should that be bigger still.
  long long largest = RasterizerThreads::LargestPicture(o.width, o.height);
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(d, &mode) == 0)
      largest = std::max(largest, RasterizerThreads::LargestPicture(mode.w, mode.h));
  }
  RasterizerThreads::Limit(largest);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags =
      SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
  // A size remembered from a bigger monitor still has to fit on this one.
  int width = std::max(1, o.width), height = std::max(1, o.height);
  SDL_Rect usable;
  if (o.resizable && SDL_GetDisplayUsableBounds(0, &usable) == 0)
    Letterbox::FitWindow(usable.w, usable.h, width, height);
  // On X11 SDL makes the ES context through GLX where the server offers it (so a software
  // rasterizer can send the screen just the part of the frame that changed, see Present) and
  // through EGL otherwise; should GLX fail, EGL is asked directly.
  SDL_Window* win = nullptr;
  SDL_GLContext ctx = nullptr;
  for (int attempt = 0; attempt < 2 && !ctx; ++attempt) {
    if (attempt == 1) {
      SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
      SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    }
    win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                           height, flags);
    if (!win) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return fail("cannot create the window");
    }
    ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
      SDL_DestroyWindow(win);
      win = nullptr;
      SDL_GL_UnloadLibrary();
    }
  }
  if (!ctx) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("cannot create an OpenGL ES 3.0 context");
  }
  SDL_GL_MakeCurrent(win, ctx);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  std::unique_ptr<Window> w(new Window());
  w->window_ = win;
  w->context_ = ctx;
  w->TakeCurrent();
  w->onResize = [](int width, int height) { UiScreen::SetSize(width, height); };
  w->UpdateSize();
  w->FindCopySubBuffer(ctx);
  return w;
}

void Window::FindCopySubBuffer([[maybe_unused]] void* ctx) {
#ifndef __EMSCRIPTEN__  // a page has no X server
  // Only a software rasterizer: there, a whole-window swap is a copy of every pixel through the
  // X server, which for a still menu with one shine moving costs many times the drawing. A GPU
  // keeps its swaps (and their vsync).
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = r ? r : "";
  if (renderer.find("llvmpipe") == std::string::npos &&
      renderer.find("softpipe") == std::string::npos)
    return;
  // The GLX library SDL loaded for this context, if it went through GLX at all, and Xlib (SDL
  // loads both; neither is loaded again here: RTLD_NOLOAD).
  void* glx = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  using GetCurrent = void* (*)();
  using GetDrawable = unsigned long (*)();
  using QueryExtensions = const char* (*)(void*, int);
  using GetProc = void* (*)(const unsigned char*);
  using DefaultScreen = int (*)(void*);
  auto sym = [](void* lib, const char* name) { return lib ? dlsym(lib, name) : nullptr; };
  auto currentContext = reinterpret_cast<GetCurrent>(sym(glx, "glXGetCurrentContext"));
  auto currentDisplay = reinterpret_cast<GetCurrent>(sym(glx, "glXGetCurrentDisplay"));
  auto currentDrawable = reinterpret_cast<GetDrawable>(sym(glx, "glXGetCurrentDrawable"));
  auto queryExtensions = reinterpret_cast<QueryExtensions>(sym(glx, "glXQueryExtensionsString"));
  auto getProc = reinterpret_cast<GetProc>(sym(glx, "glXGetProcAddressARB"));
  auto defaultScreen = reinterpret_cast<DefaultScreen>(sym(x11, "XDefaultScreen"));
  auto setErrorHandler = reinterpret_cast<XSetErrorHandlerFn>(sym(x11, "XSetErrorHandler"));
  auto xSync = reinterpret_cast<XSyncFn>(sym(x11, "XSync"));
  void* display =
      currentDisplay && currentContext && currentContext() == ctx ? currentDisplay() : nullptr;
  if (display && currentDrawable && queryExtensions && getProc && defaultScreen &&
      setErrorHandler && xSync) {
    if (HasExtension(queryExtensions(display, defaultScreen(display)),
                     "GLX_MESA_copy_sub_buffer")) {
      copySubBuffer_ = reinterpret_cast<CopySubBuffer>(
          getProc(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
      glxDisplay_ = display;
      glxDrawable_ = currentDrawable();
      xSetErrorHandler_ = setErrorHandler;
      xSync_ = xSync;
    }
  }
  if (glx) dlclose(glx);
  if (x11) dlclose(x11);
#endif
}

Window::~Window() {
  if (context_) Release();
  Forget();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::UpdateSize() {
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  SDL_GetWindowSize(window_, &ww, &wh);
  pixelRatio_ = ww > 0 ? static_cast<float>(dw) / ww : 1.f;
  if (dw == width_ && dh == height_) return;
  width_ = dw;
  height_ = dh;
  if (onResize) onResize(width_, height_);
}

Vec2 Window::FingerToFrame(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return WindowToFrame(Vec2(x * static_cast<float>(ww), y * static_cast<float>(wh)));
}

Vec2 Window::WindowToFrame(Vec2 p) const {
  int fw = frameW_ > 0 ? frameW_ : UiScreen::width();
  int fh = frameH_ > 0 ? frameH_ : UiScreen::height();
  return Letterbox::WindowToFrame(p * pixelRatio_, fw, fh, width_, height_);
}

void Window::SetFullscreen(bool on) {
  if (on == fullscreen()) return;
  if (on) GetWindowedSize(windowedW_, windowedH_);
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Not every window manager (or none, under a virtual display) puts the old size back.
  if (!on && windowedW_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
  UpdateSize();
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::GetWindowedSize(int& w, int& h) const {
  if (fullscreen() && windowedW_ > 0) {
    w = windowedW_;
    h = windowedH_;
    return;
  }
  SDL_GetWindowSize(window_, &w, &h);
}

void Window::Resize(int w, int h) {
  if (fullscreen() || w < 1 || h < 1) return;
  SDL_SetWindowSize(window_, w, h);
  UpdateSize();
}

void Window::Raise() {
  if (window_) SDL_RaiseWindow(window_);
}

void Window::SetIcon(const std::uint8_t* rgba, int w, int h) {
  if (!rgba || w < 1 || h < 1) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), w, h, 32,
                                                         w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

namespace {

// SDL's key names made into the input's: lower case, no spaces ("Page Up" -> "pageup"), the
// keypad's Enter as "return".
std::string KeyName(SDL_Keycode sym) {
  std::string name;
  for (const char* c = SDL_GetKeyName(sym); c && *c; ++c)
    if (*c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  if (name == "keypadenter" || name == "enter") name = "return";
  return name;
}

}  // namespace

void Window::Step() {
  // A poll ends at the marker SDL queues behind the events it last read from the X server; one
  // left by an earlier wait (the frame clock's, the idle menu's: SDL 2.0.18 to 2.26 leave it
  // there) would end this poll before the events that came since, which then wait a whole
  // frame. Without it the poll reads the X server afresh, here, right before the frame's step
  // uses what it finds.
#if SDL_VERSION_ATLEAST(2, 0, 18)
  SDL_FlushEvent(SDL_POLLSENTINEL);
#endif
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequested = true;
        if (Engine::current()) Engine::current()->quitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Input::QueueFocus(true);
        // Minimising counts as leaving the game even where the focus stays put.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          Input::QueueFocus(false);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED)
          UpdateSize();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          damaged_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Input::QueuePointerDown(WindowToFrame(Vec2(e.button.x, e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          Input::QueuePointerMove(WindowToFrame(Vec2(e.button.x, e.button.y)));
          Input::QueuePointerUp();
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Input::QueuePointerMove(WindowToFrame(Vec2(e.motion.x, e.motion.y)));
        break;
      // Touch: the first finger down is the pointer until it lifts; other fingers are ignored,
      // as on a phone. (The mouse events SDL makes up from touches are skipped above, so a
      // touch counts once.)
      case SDL_FINGERDOWN:
        if (!finger_) {
          finger_ = e.tfinger.fingerId;
          Input::QueuePointerDown(FingerToFrame(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERMOTION:
        if (finger_ && *finger_ == e.tfinger.fingerId)
          Input::QueuePointerMove(FingerToFrame(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (finger_ && *finger_ == e.tfinger.fingerId) {
          Input::QueuePointerMove(FingerToFrame(e.tfinger.x, e.tfinger.y));
          Input::QueuePointerUp();
          finger_.reset();
        }
        break;
      case SDL_MOUSEWHEEL: {
        float notches = static_cast<float>(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches != 0.f) Input::QueueWheel(notches);
        break;
      }
      case SDL_DROPFILE:
        // The player's own song, dropped on the window; SDL hands over the string.
        if (e.drop.file) {
          Input::QueueDrop(e.drop.file);
          SDL_free(e.drop.file);
        }
        break;
      case SDL_TEXTINPUT:
        Input::QueueText(e.text.text);
        break;
      case SDL_KEYDOWN: {
        if (e.key.repeat) {
          // Held keys repeat only where text is edited (backspace in a field).
          if (e.key.keysym.sym == SDLK_BACKSPACE) Input::QueueText("\b");
          break;
        }
        // Ctrl+V pastes the clipboard as typed text (a path copied from a file manager).
        if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) &&
            SDL_HasClipboardText()) {
          if (char* clip = SDL_GetClipboardText()) {
            Input::QueueText(clip);
            SDL_free(clip);
          }
        }
        std::string name = KeyName(e.key.keysym.sym);
        if (name.empty()) break;
        if ((e.key.keysym.mod & KMOD_ALT) && name.rfind("alt", 0) == std::string::npos)
          name = "alt+" + name;
        Input::QueueKeyDown(name);
        break;
      }
      case SDL_KEYUP: {
        std::string name = KeyName(e.key.keysym.sym);
        if (name.empty()) break;
        // Alt may have been let go first: release both spellings.
        Input::QueueKeyUp(name);
        Input::QueueKeyUp("alt+" + name);
        break;
      }
      default:
        break;
    }
  }
}

bool Window::KeepsFrame(int fw, int fh) const {
  return copySubBuffer_ && backHolds_ && backW_ == width_ && backH_ == height_ && fw == width_ &&
         fh == height_;
}

bool Window::TakeDamage() {
  bool d = damaged_;
  damaged_ = false;
  return d;
}

bool Window::WaitForEvent(int ms) {
  if (ms > 0) return SDL_WaitEventTimeout(nullptr, ms) == 1;
  return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void Window::MakeCurrent() {
  TakeCurrent();
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void Window::Release() { SDL_GL_MakeCurrent(window_, nullptr); }

void Window::Present(unsigned fbo, int fw, int fh, std::span<const UiRect> changed) {
  frameW_ = fw;
  frameH_ = fh;
  UpdateSize();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  // Letterbox: the frame keeps its shape inside whatever the window's size is; the mouse goes
  // through the same placement (WindowToFrame).
  Letterbox::Placement place = Letterbox::Place(fw, fh, width_, height_);
  int w = place.width, h = place.height;
  int x = static_cast<int>(place.x), y = static_cast<int>(place.y);
  // Copying parts to the screen leaves the back buffer as it was, so it still holds the last
  // frame: only the changed parts need drawing into it again (a swap leaves it undefined).
  const bool sameSize = backW_ == width_ && backH_ == height_;
  const bool part = copySubBuffer_ && backHolds_ && sameSize && backFrameW_ == fw &&
                    backFrameH_ == fh && !changed.empty();
  parts_.clear();
  if (part) {
    // The changed frame pixels in window pixels, one more each side for a scaled blit's filter.
    float pad = (w == fw && h == fh) ? 0.f : 1.f;
    for (const UiRect& c : changed) {
      int sx = std::max(0, static_cast<int>(std::floor(x + c.min.x * place.scale - pad)));
      int sy = std::max(0, static_cast<int>(std::floor(y + c.min.y * place.scale - pad)));
      int ex = std::min(width_, static_cast<int>(std::ceil(x + c.max.x * place.scale + pad)));
      int ey = std::min(height_, static_cast<int>(std::ceil(y + c.max.y * place.scale + pad)));
      if (ex > sx && ey > sy) parts_.push_back({sx, sy, ex - sx, ey - sy});
    }
  } else {
    parts_.push_back({0, 0, width_, height_});
    // Only the bars need clearing; a frame that fills the window covers every pixel anyway.
    if (fbo != 0 && (w != width_ || h != height_)) {
      glClearColor(0.f, 0.f, 0.f, 1.f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }
  // Framebuffer 0: the frame was drawn in place (KeepsFrame).
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  for (const Part& p : parts_) {
    if (fbo == 0) break;
    if (part) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(p.x, p.y, p.w, p.h);
    }
    glBlitFramebuffer(0, 0, fw, fh, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      (w == fw && h == fh) ? GL_NEAREST : GL_LINEAR);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  // A whole frame is copied too while the window keeps its size (so the back buffer keeps
  // holding it); right after a resize the swap, which knows the buffer's new size, shows it.
  backW_ = width_;
  backH_ = height_;
  backFrameW_ = fw;
  backFrameH_ = fh;
  if (copySubBuffer_ && sameSize && CopyToScreen()) {
    backHolds_ = true;
    return;
  }
  backHolds_ = false;
  SDL_GL_SwapWindow(window_);
}

namespace {

int gCopyErrors = 0;
int CountCopyError(void*, void*) {
  ++gCopyErrors;
  return 0;
}

}  // namespace

bool Window::CopyToScreen() {
  // The window may have changed size on the server before SDL heard of it; a rectangle then
  // reaching past the back buffer is refused with an X error, which by default ends the
  // program. Caught here, it just means a swap instead.
  gCopyErrors = 0;
  XErrorHandlerFn previous = xSetErrorHandler_(CountCopyError);
  for (const Part& p : parts_) copySubBuffer_(glxDisplay_, glxDrawable_, p.x, p.y, p.w, p.h);
  xSync_(glxDisplay_, 0);
  xSetErrorHandler_(previous);
  return gCopyErrors == 0;
}

}  // namespace vt
