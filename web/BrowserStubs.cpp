// What a page cannot do, said plainly where the desktop build would do it: there is no window-less
// GL context in a page (the canvas is the only surface).
#include "platform/render/OffscreenSurface.h"

namespace vt {

std::unique_ptr<OffscreenSurface> OffscreenSurface::Create(std::string* error) {
  if (error) *error = "a browser page has no off-screen surface; the canvas is the screen";
  return nullptr;
}

OffscreenSurface::~OffscreenSurface() = default;

void OffscreenSurface::MakeCurrent() {}

}  // namespace vt
