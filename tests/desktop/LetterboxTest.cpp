// The portrait frame in windows of any shape: the frame size chosen for a window, where it is
// drawn, and the mouse mapped back through the same placement.
#include <gtest/gtest.h>

#include "platform/render/Letterbox.h"

using namespace vt;

TEST(LetterboxTest, EveryWindowGetsTheLargestPortraitFrameThatFits) {
  struct Case {
    int ww, wh, fw, fh;
  } cases[] = {
      {540, 960, 540, 960},                    // the default window: one to one
      {1280, 720, 405, 720},                   // landscape: pillarboxed, full height
      {1920, 1080, 607, 1080},                 // wide screen
      {500, 2000, 500, 888},                   // taller than the game: letterboxed, full width
      {1080, 1920, 1080, 1920},                // a phone's own shape
      {100, 100, 56, 100},      {1, 1, 1, 1},  // degenerate windows never give an empty frame
  };
  for (const Case& c : cases) {
    int fw = 0, fh = 0;
    Letterbox::FitFrame(c.ww, c.wh, 540, 960, fw, fh);
    EXPECT_EQ(fw, c.fw) << c.ww << "x" << c.wh;
    EXPECT_EQ(fh, c.fh) << c.ww << "x" << c.wh;
    EXPECT_LE(fw, c.ww);
    EXPECT_LE(fh, c.wh);
  }
}

// --screen 1080x1920 on a 1280x1024 display once opened 1080x1024: the phone squashed.
TEST(LetterboxTest, ASizeBiggerThanTheDisplayOpensTheLargestWindowOfItsShape) {
  struct Case {
    int w, h, uw, uh, fw, fh;
  } cases[] = {
      {540, 960, 1280, 1024, 540, 960},      // fits: as asked
      {1080, 1920, 1280, 1024, 576, 1024},   // too tall: full height, same shape
      {1920, 1080, 1280, 1024, 1280, 720},   // too wide: full width
      {3000, 3000, 1280, 1024, 1024, 1024},  // both: the tighter side decides
      {1280, 1024, 1280, 1024, 1280, 1024},  // exactly the display
      {800, 600, 0, 0, 800, 600},            // no display size known: as asked
  };
  for (const Case& c : cases) {
    int w = c.w, h = c.h;
    Letterbox::FitWindow(c.uw, c.uh, w, h);
    EXPECT_EQ(w, c.fw) << c.w << "x" << c.h << " on " << c.uw << "x" << c.uh;
    EXPECT_EQ(h, c.fh) << c.w << "x" << c.h << " on " << c.uw << "x" << c.uh;
  }
}

TEST(LetterboxTest, TheMouseLandsWhereTheFrameIsDrawn) {
  // A 540 x 960 frame in a 1280 x 720 window: scale 0.75, drawn 405 px wide from x = 437.
  Letterbox::Placement p = Letterbox::Place(540, 960, 1280, 720);
  EXPECT_FLOAT_EQ(p.scale, 0.75f);
  EXPECT_EQ(p.width, 405);
  EXPECT_EQ(p.height, 720);
  EXPECT_FLOAT_EQ(p.x, 437.f);
  EXPECT_FLOAT_EQ(p.y, 0.f);
  struct Case {
    float wx, wy;  // window, top-left origin
    float fx, fy;  // frame, bottom-left origin
  } cases[] = {
      {640.f, 360.f, 270.67f, 480.f},    // the window centre is the frame centre, to a pixel
      {437.f, 720.f, 0.f, 0.f},          // the frame's bottom-left corner
      {842.f, 0.f, 540.f, 960.f},        // the frame's top-right corner
      {100.f, 360.f, -449.333f, 480.f},  // on the left bar: outside the frame
  };
  for (const Case& c : cases) {
    Vec2 f = Letterbox::WindowToFrame(Vec2(c.wx, c.wy), 540, 960, 1280, 720);
    EXPECT_NEAR(f.x, c.fx, 1.f) << c.wx << "," << c.wy;
    EXPECT_NEAR(f.y, c.fy, 1.f) << c.wx << "," << c.wy;
  }
  // A tall window puts the bars above and below; the mapping follows.
  Vec2 top = Letterbox::WindowToFrame(Vec2(250.f, 556.f), 540, 960, 500, 2000);
  EXPECT_NEAR(top.y, 960.f, 1.f);
  Vec2 bottom = Letterbox::WindowToFrame(Vec2(250.f, 1445.f), 540, 960, 500, 2000);
  EXPECT_NEAR(bottom.y, 0.f, 1.f);
}
