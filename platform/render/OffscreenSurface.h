// OffscreenSurface: a GL ES 3 context with no window and no X server, through EGL's surfaceless
// platform (EGL_MESA_platform_surfaceless; Mesa's software renderer works). The renderer draws
// into its own framebuffer, so no EGL surface is needed at all. Needs: EGL, GLES 3.
#pragma once

#include <memory>
#include <string>

#include "platform/render/GlSurface.h"

namespace vt {

class OffscreenSurface : public GlSurface {
 public:
  // Creates the display and context and makes it current; nullptr (and a reason) when this
  // machine's EGL cannot do it.
  static std::unique_ptr<OffscreenSurface> Create(std::string* error = nullptr);
  ~OffscreenSurface() override;

  void MakeCurrent() override;
  void Present(unsigned, int, int, std::span<const UiRect>) override {}
  bool isWindow() const override { return false; }

 private:
  OffscreenSurface() = default;
  void Release() override;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace vt
