#include "platform/render/Window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/input/Input.h"
#include "platform/widgets/UiScreen.h"

namespace vt {

std::unique_ptr<Window> Window::Open(const Options& o, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg + ": " + SDL_GetError();
    return nullptr;
  };
  // ES contexts through EGL on X11 as well: the same driver path as the off-screen renderer.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video init failed");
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
  SDL_Window* win =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(1, o.width), std::max(1, o.height), flags);
  if (!win) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("cannot create the window");
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("cannot create an OpenGL ES 3.0 context");
  }
  SDL_GL_MakeCurrent(win, ctx);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  std::unique_ptr<Window> w(new Window());
  w->window_ = win;
  w->context_ = ctx;
  w->onResize = [](int width, int height) { UiScreen::SetSize(width, height); };
  w->UpdateSize();
  return w;
}

Window::~Window() {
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

Vec2 Window::WindowToFrame(Vec2 p) const {
  int fw = frameW_ > 0 ? frameW_ : UiScreen::width();
  int fh = frameH_ > 0 ? frameH_ : UiScreen::height();
  p *= pixelRatio_;
  float scale = std::min(static_cast<float>(width_) / fw, static_cast<float>(height_) / fh);
  if (scale <= 0.f) scale = 1.f;
  float ox = (width_ - fw * scale) * 0.5f, oy = (height_ - fh * scale) * 0.5f;
  return Vec2((p.x - ox) / scale, fh - (p.y - oy) / scale);
}

void Window::Step() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequested = true;
        if (Engine::current()) Engine::current()->quitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Input::QueueFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::QueueFocus(false);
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
        // Held keys repeat only where text is edited (backspace in a field).
        if (e.key.repeat && e.key.keysym.sym != SDLK_BACKSPACE) break;
        // Ctrl+V pastes the clipboard as typed text (a path copied from a file manager).
        if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) &&
            SDL_HasClipboardText()) {
          if (char* clip = SDL_GetClipboardText()) {
            Input::QueueText(clip);
            SDL_free(clip);
          }
        }
        std::string name = SDL_GetKeyName(e.key.keysym.sym);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!name.empty()) Input::QueueKey(name);
        break;
      }
      default:
        break;
    }
  }
}

bool Window::TakeDamage() {
  bool d = damaged_;
  damaged_ = false;
  return d;
}

void Window::WaitForEvent(int ms) {
  if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::Present(unsigned fbo, int fw, int fh) {
  frameW_ = fw;
  frameH_ = fh;
  UpdateSize();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  // Letterbox: the frame keeps its shape inside whatever the window's size is.
  float scale = std::min(static_cast<float>(width_) / fw, static_cast<float>(height_) / fh);
  int w = static_cast<int>(fw * scale), h = static_cast<int>(fh * scale);
  int x = (width_ - w) / 2, y = (height_ - h) / 2;
  // Only the bars need clearing; a frame that fills the window covers every pixel anyway.
  if (w != width_ || h != height_) {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBlitFramebuffer(0, 0, fw, fh, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                    (w == fw && h == fh) ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(window_);
}

}  // namespace vt
