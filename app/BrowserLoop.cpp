// App::RunInBrowser: the browser build's start, frame loop and the page's way in. A page may not
// hold the browser's thread for long: the start after main() goes on one step per task, then the
// browser calls one frame per display frame. With `--script page` the page is the
// automation script: it hands in one command line at a time (vt_bridge_push) and gets the
// driver's answers back once the command is over, the frames it waits for included; as with a
// script file, the game then moves only when a command says so. The page also tells the game its
// canvas size and safe area, and when it is hidden or shown. Only the browser build compiles this
// file.
#include <emscripten/emscripten.h>

#include <deque>
#include <iostream>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/DesktopWindow.h"
#include "platform/device/Log.h"
#include "platform/device/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"

// clang-format off
EM_JS(void, vt_bridge_reply, (const char* text), {
  if (Module.vtBridgeReply) Module.vtBridgeReply(UTF8ToString(text));
});
EM_JS(void, vt_page_ready, (), {
  if (Module.vtPageReady) Module.vtPageReady();
});
EM_JS(void, vt_page_shown, (), {
  if (Module.vtPageShown) Module.vtPageShown();
});
EM_JS(void, vt_page_failed, (const char* text), {
  if (Module.onAbort) Module.onAbort(UTF8ToString(text));
});
// clang-format on

namespace vt {

namespace {

// The page's commands, run through the same driver as a script file.
class PageBridge {
 public:
  PageBridge(Engine& engine, AutomationHooks hooks) : driver_(engine, std::move(hooks), out_) {}

  void Push(std::string line) { lines_.push_back(std::move(line)); }

  // One display frame: finishes what it can of the queued commands and steps at most the one
  // frame the command under way waits for. False once `quit` has been answered.
  bool Frame(const std::function<void()>& stepFrame) {
    for (int guard = 0; guard < 256; ++guard) {
      if (busy_) {
        bool wants = false;
        try {
          wants = driver_.NeedsFrame();
        } catch (const std::exception& e) {
          driver_.Failed(e);
        }
        if (wants) {
          stepFrame();
          return true;
        }
        busy_ = false;
        Reply();
        continue;
      }
      if (lines_.empty()) return true;
      std::string line = std::move(lines_.front());
      lines_.pop_front();
      bool goOn = true;
      try {
        goOn = driver_.Start(line);
      } catch (const std::exception& e) {
        driver_.Failed(e);
      }
      if (!goOn) {
        Reply();
        return false;
      }
      busy_ = true;
    }
    return true;
  }

 private:
  void Reply() {
    std::string text = out_.str();
    out_.str({});
    out_.clear();
    vt_bridge_reply(text.c_str());
  }

  std::ostringstream out_;
  ScriptDriver driver_;
  std::deque<std::string> lines_;
  bool busy_ = false;
};

App* gApp = nullptr;
std::unique_ptr<PageBridge> gBridge;
bool gAnnounced = false;
bool gShown = false;
std::string gFirstScene;

}  // namespace

int App::RunInBrowser() {
  gApp = this;
  // The rest of the start, each step in a task of its own right after the one before (a timer
  // of no delay: no waiting for display frames), so the browser paints and answers in between.
  emscripten_async_call(&App::ContinueStartInBrowser, this, 0);
  emscripten_exit_with_live_runtime();
  return 0;  // not reached: the browser owns the thread from here
}

void App::ContinueStartInBrowser(void* self) {
  App& app = *static_cast<App*>(self);
  if (app.StartStep()) {
    emscripten_async_call(&App::ContinueStartInBrowser, self, 0);
    return;
  }
  if (!app.startError_.empty()) {
    // The page says it plainly (its loading screen turns into the message).
    std::cerr << app.startError_ << "\n";
    vt_page_failed(app.startError_.c_str());
    return;
  }
  app.RunFramesInBrowser();
}

void App::RunFramesInBrowser() {
  if (options_.script == "page")
    gBridge = std::make_unique<PageBridge>(*engine_, MakeHooks());
  else if (!options_.script.empty())
    Log::Error("in a page, --script takes only \"page\" (the page's own commands)");
  emscripten_set_main_loop_arg(
      [](void* self) {
        App& app = *static_cast<App*>(self);
        bool goOn = true;
        if (gBridge)
          goOn = gBridge->Frame([&app] { app.StepFrame(); });
        else if (!app.engine_->quitRequested)
          app.StepFrame();
        else
          goOn = false;
        if (!gAnnounced) {
          gAnnounced = true;
          vt_page_ready();
        }
        // The launcher's frames draw nothing; the next scene's first frame is its loading screen.
        const std::string& scene = app.engine_->activeScene();
        if (!gShown && !scene.empty()) {
          if (gFirstScene.empty()) {
            gFirstScene = scene;
          } else if (scene != gFirstScene) {
            gShown = true;
            vt_page_shown();
          }
        }
        if (!goOn) emscripten_cancel_main_loop();
      },
      this, 0, false);
}

}  // namespace vt

extern "C" {

EMSCRIPTEN_KEEPALIVE void vt_bridge_push(const char* line) {
  if (vt::gBridge && line) vt::gBridge->Push(line);
}

// The canvas's size in CSS pixels, after the page fitted it to the viewport; the window draws at
// the device's pixel ratio below it.
EMSCRIPTEN_KEEPALIVE void vt_canvas_resized(int width, int height) {
  if (!vt::gApp || width < 1 || height < 1) return;
  vt::gApp->OnCanvasResized(width, height);
}

// The page went out of sight (another tab or app, the screen off) or is being left: a hidden
// page gets no more display frames, so the focus loss that pauses a run (as on the desktop) is
// handled in a frame of its own right now, not in the next display frame, which may be minutes
// away. The page has silenced the sound already. Shown again, the pause panel is what is there.
EMSCRIPTEN_KEEPALIVE void vt_page_hidden(int hidden) {
  vt::Input::QueueFocus(!hidden);
  if (hidden && vt::gApp) vt::gApp->StepFrame();
}

// Insets in canvas pixels from the browser's safe-area insets (a notch, rounded corners).
EMSCRIPTEN_KEEPALIVE void vt_set_safe_area(int top, int right, int bottom, int left) {
  int w = vt::Screen::width(), h = vt::Screen::height();
  top = std::max(0, top), right = std::max(0, right), bottom = std::max(0, bottom),
  left = std::max(0, left);
  std::string rect;
  if (top + bottom < h && left + right < w && (top || right || bottom || left))
    rect = std::to_string(left) + "," + std::to_string(bottom) + "," +
           std::to_string(w - left - right) + "," + std::to_string(h - top - bottom);
  std::string err;
  if (!vt::Screen::Configure("", rect, &err)) vt::Log::Error(err);
}

}  // extern "C"
