/*
 * Looks up the X11 display and window behind the current SDL GL context, then asks the X server
 * for the window's pixels. Both public functions give up early when that lookup fails. A read
 * swaps in an error handler that only counts, so a failed request gives an empty result instead of
 * Xlib's default exit.
 */
#include "XScreen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace {

int gXErrors = 0;
int CountXError(Display*, XErrorEvent*) {
  ++gXErrors;
  return 0;
}

bool CurrentX11Window(SDL_SysWMinfo& info) {
  // SDL checks this version before it fills the struct, so it must be set first.
  SDL_VERSION(&info.version);
  SDL_Window* win = SDL_GL_GetCurrentWindow();
  return win && SDL_GetWindowWMInfo(win, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool KeepWholeXWindow() {
  SDL_SysWMinfo info;
  if (!CurrentX11Window(info)) return false;
  Display* dpy = info.info.x11.display;
  int event = 0, error = 0, major = 0, minor = 2;
  if (!XCompositeQueryExtension(dpy, &event, &error) ||
      !XCompositeQueryVersion(dpy, &major, &minor))
    return false;
  // Redirected, the window draws into a pixmap of its own, which reading it then returns.
  XCompositeRedirectWindow(dpy, info.info.x11.window, CompositeRedirectAutomatic);
  XSync(dpy, False);
  return true;
}

std::vector<std::uint8_t> ReadXScreen(int& w, int& h) {
  std::vector<std::uint8_t> rgba;
  SDL_SysWMinfo info;
  if (!CurrentX11Window(info)) return rgba;
  Display* dpy = info.info.x11.display;
  // Errors of earlier requests go to the old handler here and don't count against this read.
  XSync(dpy, False);
  gXErrors = 0;
  auto old = XSetErrorHandler(CountXError);
  XWindowAttributes attr;
  XImage* img = nullptr;
  if (XGetWindowAttributes(dpy, info.info.x11.window, &attr)) {
    w = attr.width;
    h = attr.height;
    img = XGetImage(dpy, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                    static_cast<unsigned>(h), AllPlanes, ZPixmap);
  }
  // Waits for outstanding errors while the counting handler is still installed.
  XSync(dpy, False);
  XSetErrorHandler(old);
  if (!img || gXErrors) {
    if (img) XDestroyImage(img);
    return rgba;
  }
  // Moves the mask down to bit 0 and scales to 0..255: mask 0xF800 becomes 31 with shift 11, so a
  // full field gives 31 * 255 / 31 = 255. A zero mask gives 0.
  auto channel = [](unsigned long p, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return static_cast<std::uint8_t>(((p >> shift) & mask) * 255 / (mask ? mask : 1));
  };
  rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      std::uint8_t* o = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      o[0] = channel(p, img->red_mask);
      o[1] = channel(p, img->green_mask);
      o[2] = channel(p, img->blue_mask);
      o[3] = 255;
    }
  XDestroyImage(img);
  return rgba;
}
