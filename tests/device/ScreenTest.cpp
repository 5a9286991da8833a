// Screen size and safe area from the options and the window.
#include <gtest/gtest.h>

#include "platform/device/Screen.h"

namespace {

// Checks how the static Screen settles its size and safe area from two sources: the options given
// to Configure and the size reported by SetWindowSize. Options win over the window, and without
// them the safe area is the whole window. Reset runs before and after a test because these values
// outlive it.
class ScreenMetrics : public ::testing::Test {
 protected:
  void SetUp() override { vt::Screen::Reset(); }
  void TearDown() override { vt::Screen::Reset(); }
};

TEST_F(ScreenMetrics, ParsesSizesAndRects) {
  struct SizeCase {
    const char* text;
    bool ok;
    int w, h;
  };
  // The whole text has to match: a leading blank, a sign, a missing number or a third part is
  // refused, as are a zero side and the oversized 99999. The separator may be x or X.
  for (SizeCase c :
       {SizeCase{"1080x1920", true, 1080, 1920}, SizeCase{"1536X2048", true, 1536, 2048},
        SizeCase{"1x1", true, 1, 1}, SizeCase{"0x100", false, 0, 0}, SizeCase{"100x", false, 0, 0},
        SizeCase{"x100", false, 0, 0}, SizeCase{"100*200", false, 0, 0},
        SizeCase{"-5x100", false, 0, 0}, SizeCase{"100x200x3", false, 0, 0},
        SizeCase{"99999x100", false, 0, 0}, SizeCase{" 100x200", false, 0, 0},
        SizeCase{"", false, 0, 0}}) {
    int w = 0, h = 0;
    EXPECT_EQ(vt::Screen::ParseSize(c.text, w, h), c.ok) << c.text;
    // The outputs are compared only after success; what a failed parse leaves in them is not fixed
    // here.
    if (c.ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.text;
    }
  }
  struct RectCase {
    const char* text;
    bool ok;
    vt::ScreenRect r;
  };
  // Offsets may be zero but not negative, while a zero width is refused.
  for (RectCase c : {RectCase{"0,0,1080,1840", true, {0, 0, 1080, 1840}},
                     RectCase{"0,80,1125,2256", true, {0, 80, 1125, 2256}},
                     RectCase{"0,0,0,10", false, {}}, RectCase{"0,0,10", false, {}},
                     RectCase{"0,0,10,10,1", false, {}}, RectCase{"a,0,10,10", false, {}},
                     RectCase{"0,-1,10,10", false, {}}, RectCase{"0,,10,10", false, {}}}) {
    vt::ScreenRect r;
    EXPECT_EQ(vt::Screen::ParseRect(c.text, r), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r, c.r) << c.text;
    }
  }
}

TEST_F(ScreenMetrics, WithoutOptionsTheWindowDecidesAndThereIsNoCutOut) {
  EXPECT_EQ(vt::Screen::width(), vt::Screen::kDefaultWidth);
  EXPECT_EQ(vt::Screen::height(), vt::Screen::kDefaultHeight);
  vt::Screen::SetWindowSize(540, 960);
  EXPECT_EQ(vt::Screen::safeArea(), (vt::ScreenRect{0, 0, 540, 960}));
  vt::Screen::SetWindowSize(0, 0);  // minimised: keeps the last real size
  EXPECT_EQ(vt::Screen::width(), 540);
  EXPECT_EQ(vt::Screen::safeArea(), vt::Screen::fullRect());
}

TEST_F(ScreenMetrics, OptionsSimulateANotchedPhoneWhateverTheWindow) {
  std::string error;
  // The safe area starts at 102 and ends at 102 + 2202 = 2304, leaving 132 of the 2436 rows beyond
  // it.
  ASSERT_TRUE(vt::Screen::Configure("1125x2436", "0,102,1125,2202", &error)) << error;
  vt::Screen::SetWindowSize(400, 800);
  EXPECT_EQ(vt::Screen::width(), 1125);
  EXPECT_EQ(vt::Screen::height(), 2436);
  EXPECT_EQ(vt::Screen::safeArea(), (vt::ScreenRect{0, 102, 1125, 2202}));
  EXPECT_NE(vt::Screen::safeArea(), vt::Screen::fullRect());

  // Only the bottom edge cut: still not the full rect.
  ASSERT_TRUE(vt::Screen::Configure("1080x1920", "0,0,1080,1880", &error)) << error;
  EXPECT_NE(vt::Screen::safeArea(), vt::Screen::fullRect());
}

TEST_F(ScreenMetrics, BadOptionsChangeNothingAndSayWhatIsExpected) {
  std::string error;
  // Sets a known good state for the failing calls below to leave untouched.
  ASSERT_TRUE(vt::Screen::Configure("1536x2048", "", &error));
  struct Case {
    const char* screen;
    const char* safe;
    const char* hint;
  };
  // The third case parses in both parts, but a height of 2000 does not fit in 1920. The width must
  // still be 1536 afterwards, so a valid screen option is not applied when its safe area fails.
  for (Case c : {Case{"1536by2048", "", "WxH"}, Case{"", "0,0,1080", "X,Y,W,H"},
                 Case{"1080x1920", "0,0,1080,2000", "outside"}}) {
    // Cleared so that a hint found below must come from this call.
    error.clear();
    EXPECT_FALSE(vt::Screen::Configure(c.screen, c.safe, &error)) << c.screen << " " << c.safe;
    EXPECT_NE(error.find(c.hint), std::string::npos) << error;
    EXPECT_EQ(vt::Screen::width(), 1536);
    EXPECT_EQ(vt::Screen::safeArea(), (vt::ScreenRect{0, 0, 1536, 2048}));
  }
}

}  // namespace
