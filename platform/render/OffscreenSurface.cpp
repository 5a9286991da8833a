/*
 * Brings up an EGL display and an OpenGL ES 3 context that have no surface to draw to. Create goes
 * through the steps in the order EGL needs them, and a failure after initialisation undoes what
 * was already made before it reports a reason. On success the object owns the display and context,
 * and its destructor gives them back in reverse order.
 */
#include "platform/render/OffscreenSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/render/ExtensionList.h"

namespace vt {

namespace {
void SetError(std::string* e, const std::string& msg) {
  if (e) *e = msg;
}
}  // namespace

std::unique_ptr<OffscreenSurface> OffscreenSurface::Create(std::string* error) {
  // Client extensions are asked for without a display, since they decide how the display can be
  // obtained.
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
    SetError(error, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    return nullptr;
  }
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) {
    SetError(error, "eglGetPlatformDisplayEXT is missing");
    return nullptr;
  }
  EGLDisplay dpy = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    SetError(error, "eglInitialize failed on the surfaceless platform");
    return nullptr;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    eglTerminate(dpy);
    SetError(error, "EGL cannot bind OpenGL ES");
    return nullptr;
  }
  EGLint cfgAttr[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
  EGLConfig cfg = nullptr;
  EGLint count = 0;
  eglChooseConfig(dpy, cfgAttr, &cfg, 1, &count);
  EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  // With no matching config, count stays 0 and the context is created without one. Nothing is
  // lost, because no EGL surface ever has to match it.
  EGLContext ctx =
      eglCreateContext(dpy, count > 0 ? cfg : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttr);
  if (ctx == EGL_NO_CONTEXT) {
    eglTerminate(dpy);
    SetError(error, "EGL cannot create an OpenGL ES 3.0 context");
    return nullptr;
  }
  ReleaseCurrent();
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    eglDestroyContext(dpy, ctx);
    eglTerminate(dpy);
    SetError(error, "EGL cannot make a surfaceless context current");
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it. From here on the object's
  // destructor cleans up.
  std::unique_ptr<OffscreenSurface> s(new OffscreenSurface());
  s->display_ = dpy;
  s->context_ = ctx;
  s->TakeCurrent();
  return s;
}

OffscreenSurface::~OffscreenSurface() {
  Forget();
  if (!display_) return;
  // A context that is still current is only marked for deletion, so it is unbound before it is
  // destroyed.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display_, context_);
  eglTerminate(display_);
}

void OffscreenSurface::MakeCurrent() {
  if (!display_) return;
  TakeCurrent();
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void OffscreenSurface::Release() {
  if (display_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace vt
