// Labels that fit their box and the one-line text field: whatever the text, nothing is drawn
// past the box; a short text is left exactly as it was; the field's caret moves and edits by
// whole characters and always stays in view.
#include <gtest/gtest.h>

#include <string>

#include "platform/widgets/FontLibrary.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TextField.h"
#include "widgets/UiFixture.h"

using namespace vt;

namespace {

// Checks that a Label in a fixed box first shrinks its font and then cuts its text with an
// ellipsis, and that a TextField edits and scrolls its value by whole characters. Both fixtures
// build on the headless canvas of UiFixture and skip their tests when no font is available. The
// label tests set a text and read the layout back. The field tests feed typed text and keys
// through Apply, then compare the value, the caret and the text placed in the label.
const std::string kDots = "\xE2\x80\xA6";
bool EndsWith(const std::string& s, const std::string& end) {
  // The size test comes first because the subtraction is unsigned: a text shorter than the ending
  // would wrap to a huge offset.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

class FitTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Skipping here leaves SetUp before label_ is set; the test body does not run either, so it
    // never meets the null pointer.
    if (!FontLibrary::available()) GTEST_SKIP() << "no font available";
    label_ =
        Element("label", nullptr, {0.f, 0.f}, {400.f, 60.f})->gameObject->AddComponent<Label>();
    label_->fontSize = 40.f;
    label_->minFontSize = 24.f;
  }
  float DrawnWidth() { return label_->layout().width; }
  Label* label_ = nullptr;
};

TEST_F(FitTest, ShrinksThenEllipsizesAndNeverRunsPastTheBox) {
  struct Case {
    std::string text;
    bool shrinks;
    bool cut;
  };
  const Case cases[] = {
      {"Short", false, false},
      {"A title a little too long", true, false},
      {"The Extraordinarily Long Title Of A Song That Goes On And On", true, true},
      {"Ünïcödé çhäräctérs éñd ïñ wholé çhäräctérs, nëvér hälf ä lëttér", true, true},
      {"<color=#ff00ff>Rich</color> text with <sprite=1> and a long tail of words", true, true},
  };
  for (const Case& c : cases) {
    label_->SetText(c.text);
    const float natural = label_->preferredWidth();
    EXPECT_LE(DrawnWidth(), 400.f) << c.text;
    // Cutting is the last resort: each case with cut set also has shrinks set, and the font may
    // not go below 24 to avoid it.
    EXPECT_EQ(label_->fittedFontSize() < 40.f, c.shrinks) << c.text;
    EXPECT_GE(label_->fittedFontSize(), 24.f) << c.text;
    EXPECT_EQ(label_->isEllipsized(), c.cut) << c.text;
    if (!c.shrinks) {
      EXPECT_FLOAT_EQ(DrawnWidth(), natural) << c.text;
    }
    if (c.cut) {
      const TextLayout& lay = label_->layout();
      ASSERT_FALSE(lay.items.empty());
      EXPECT_TRUE(EndsWith(lay.items.back().text, kDots)) << c.text;
      // Valid UTF-8 throughout: no item ends inside a character.
      for (const TextItem& it : lay.items)
        for (std::size_t i = 0; i < it.text.size();) {
          unsigned char b = static_cast<unsigned char>(it.text[i]);
          // The lead byte gives the character's length: 0xE2, which opens the ellipsis, is below
          // 0xF0 and counts 3 bytes. An item that stopped inside it would make i + n pass the end.
          std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
          ASSERT_LE(i + n, it.text.size()) << c.text;
          i += n;
        }
    }
  }
  // A title over its artist: the long line is cut, the short one stays whole, both shown.
  label_->SetText(cases[2].text + "\n<size=20>The Band");
  ASSERT_EQ(label_->layout().lines.size(), 2u);
  EXPECT_LE(DrawnWidth(), 400.f);
  EXPECT_TRUE(label_->isEllipsized());
  EXPECT_EQ(label_->layout().items.back().text, "The Band");
  // Without a smallest size the label keeps the old behaviour: laid out at its size, whatever.
  label_->minFontSize = 0.f;
  label_->SetText(cases[2].text);
  EXPECT_GT(DrawnWidth(), 400.f);
  EXPECT_FALSE(label_->isEllipsized());
}

class FieldTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    if (!FontLibrary::available()) GTEST_SKIP() << "no font available";
    label_ =
        Element("field", nullptr, {0.f, 0.f}, {300.f, 60.f})->gameObject->AddComponent<Label>();
    label_->fontSize = 32.f;
    label_->richText = false;
    field_ = label_->gameObject->AddComponent<TextField>();
    field_->label = label_;
    field_->placeholder = "type here";
  }
  void Type(const std::string& s) { field_->Apply(s, false, false, false, false, false); }
  void Key(const std::string& k) {
    // The flags go in the order left, right, home, end, delete. A misspelt name sets none of them,
    // so the step would send no input.
    field_->Apply("", k == "left", k == "right", k == "home", k == "end", k == "delete");
  }
  Label* label_ = nullptr;
  TextField* field_ = nullptr;
};

TEST_F(FieldTest, EditsAtTheCaretByWholeCharacters) {
  // Inside this test the name Step means this struct and hides the fixture's method that advances
  // frames.
  struct Step {
    std::string typed;  // or a key name after '@'
    std::string value;
    std::size_t caret;
  };
  // The rows run in turn on one field, each starting from the state the row before left. The caret
  // counts bytes: typing é after bXc moves it from 3 to 5, and one step left returns it to 3. Left
  // and backspace at 0, and right at the end, change nothing.
  const Step steps[] = {
      {"abc", "abc", 3},    {"@left", "abc", 2}, {"X", "abXc", 3},      {"@home", "abXc", 0},
      {"@left", "abXc", 0}, {"\b", "abXc", 0},   {"@delete", "bXc", 0}, {"@end", "bXc", 3},
      {"@right", "bXc", 3}, {"é", "bXcé", 5},    {"@left", "bXcé", 3},  {"@delete", "bXc", 3},
      {"é\b", "bXc", 3},    {"@left", "bXc", 2}, {"\b", "bc", 1},
  };
  for (const Step& s : steps) {
    if (s.typed.rfind('@', 0) == 0)
      Key(s.typed.substr(1));
    else
      Type(s.typed);
    EXPECT_EQ(field_->value(), s.value) << s.typed;
    EXPECT_EQ(field_->caret(), s.caret) << s.typed;
  }
  // The last row leaves bc with the caret at 1, drawn as a bar between the letters; at the end of
  // the value it becomes an underscore.
  EXPECT_EQ(label_->text, "b|c");
  Key("end");
  EXPECT_EQ(label_->text, "bc_");
  field_->Clear();
  EXPECT_EQ(label_->text, "type here");
}

TEST_F(FieldTest, ReturnSubmitsWhereItIsTyped) {
  std::string submitted;
  field_->onSubmit = [&] {
    submitted = field_->value();
    // Clearing inside the callback, midway through one Apply call, lets the text after the line
    // break start in an empty field.
    field_->Clear();
  };
  Type("first\nsecond");
  EXPECT_EQ(submitted, "first");
  EXPECT_EQ(field_->value(), "second");
}

TEST_F(FieldTest, ALongValueScrollsSoTheCaretStaysInView) {
  const std::string path =
      "/home/player/Music/My Favourite Albums/2019 Summer Festival/track 07.ogg";
  Type(path);
  auto shown = [&] { return label_->text; };
  auto fits = [&] { return label_->preferredWidth() <= 300.f; };
  EXPECT_TRUE(fits());
  EXPECT_EQ(shown().rfind(kDots, 0), 0u) << "the start is hidden: " << shown();
  EXPECT_TRUE(EndsWith(shown(), "07.ogg_")) << shown();
  Key("home");
  EXPECT_TRUE(fits());
  EXPECT_EQ(shown().rfind("|/home", 0), 0u) << shown();
  EXPECT_TRUE(EndsWith(shown(), kDots)) << shown();
  // Walking right from the start, the caret never leaves the box.
  for (std::size_t i = 0; i < path.size(); ++i) {
    Key("right");
    ASSERT_TRUE(fits()) << i << ": " << shown();
    // The path holds neither mark, so finding one proves that the caret itself is shown. The path
    // is plain ASCII, so one key press per byte ends exactly at path.size(), where the underscore
    // is expected.
    ASSERT_NE(shown().find(field_->caret() == path.size() ? "_" : "|"), std::string::npos);
  }
  EXPECT_TRUE(EndsWith(shown(), "07.ogg_")) << shown();
}
