// The window's events as the game reads them: in a wide window the portrait frame is pillarboxed
// and a click lands on the frame pixel drawn under it; keys arrive by their lower-case names (Alt
// held gives "alt+"), held until released; the wheel and minimising reach Input; input that ends
// the frame clock's wait reaches the next frame. Needs a display (Xvfb in CI); skipped without
// one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Window.h"
#include "platform/widgets/UiScreen.h"

using namespace vt;

namespace {

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

}  // namespace

TEST(WindowInputTest, AWideWindowMapsClicksKeysWheelAndMinimisingIntoTheGame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Engine engine;
  Input::Reset();
  UiScreen::Reset();
  Window::Options o;
  o.width = 1280;
  o.height = 720;
  std::string err;
  auto window = Window::Open(o, &err);
  if (!window) GTEST_SKIP() << err;
  if (window->width() != 1280 || window->height() != 720)
    GTEST_SKIP() << "the display gave a " << window->width() << "x" << window->height()
                 << " window";
  // What the game does with a window size: the largest portrait frame that fits.
  window->onResize = [](int w, int h) {
    int fw = 0, fh = 0;
    Letterbox::FitFrame(w, h, 540, 960, fw, fh);
    UiScreen::SetSize(fw, fh);
  };
  window->onResize(window->width(), window->height());
  ASSERT_EQ(UiScreen::width(), 405);
  engine.Add(std::move(window), Slot::Window);
  engine.Add(std::make_unique<Input>(), Slot::Input);
  engine.Step(Engine::kHeadlessStep);  // lets the window's own start-up events pass
  Input::Reset();

  // A click at the window's centre is the frame's centre; one on the left bar is off the frame.
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 640;
  down.button.y = 360;
  Push(down);
  Push(Key(SDL_KEYDOWN, SDLK_PAGEDOWN));
  Push(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(wheel);
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_NEAR(Input::mousePosition().x, 203.f, 1.5f);
  EXPECT_NEAR(Input::mousePosition().y, 360.f, 1.5f);
  EXPECT_TRUE(Input::GetKeyDown("pagedown"));
  EXPECT_TRUE(Input::GetKeyDown("alt+return"));
  EXPECT_FALSE(Input::GetKeyDown("return"));
  EXPECT_EQ(Input::wheelDelta(), 1.f);

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 100;
  move.motion.y = 700;
  Push(move);
  SDL_Event minimised{};
  minimised.type = SDL_WINDOWEVENT;
  minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Push(minimised);
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(Input::GetKey("pagedown")) << "held until released";
  EXPECT_LT(Input::mousePosition().x, 0.f) << "the bar is outside the frame";
  EXPECT_NEAR(Input::mousePosition().y, 20.f, 1.5f);
  ASSERT_EQ(Input::focusChanges().size(), 1u);
  EXPECT_FALSE(Input::focusChanges()[0]);

  // Alt let go before Enter: the release still ends the Alt+Enter press.
  Push(Key(SDL_KEYUP, SDLK_PAGEDOWN));
  Push(Key(SDL_KEYUP, SDLK_RETURN));
  engine.Step(Engine::kHeadlessStep);
  EXPECT_FALSE(Input::GetKey("pagedown"));
  EXPECT_FALSE(Input::GetKey("alt+return"));
}

// The frame clock waits on the window for input; what ends or follows the wait must reach the
// very next frame, not the one after (SDL's poll once stopped at a marker the wait left behind).
TEST(WindowInputTest, InputAfterAWaitReachesTheNextFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Engine engine;
  Input::Reset();
  UiScreen::Reset();
  std::string err;
  auto owned = Window::Open(Window::Options{}, &err);
  if (!owned) GTEST_SKIP() << err;
  Window& window = engine.Add(std::move(owned), Slot::Window);
  engine.Add(std::make_unique<Input>(), Slot::Input);
  engine.Step(Engine::kHeadlessStep);  // lets the window's own start-up events pass
  for (int x : {100, 300, 200}) {
    SCOPED_TRACE("pointer at " + std::to_string(x));
    window.WaitForEvent(5);  // nothing comes: the wait times out
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = x;
    move.motion.y = 400;
    Push(move);
    EXPECT_TRUE(window.WaitForEvent(50)) << "the move ends the wait";
    engine.Step(Engine::kHeadlessStep);
    EXPECT_NEAR(Input::mousePosition().x, window.WindowToFrame(Vec2(x, 400)).x, 0.5f);
  }
}
