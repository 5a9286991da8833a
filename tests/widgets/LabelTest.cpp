// Rich text: tags, line breaks, inline sprites and their effect on layout.
#include "UiFixture.h"
#include "platform/widgets/FontLibrary.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RichText.h"
#include "platform/widgets/SpriteSet.h"
#include "platform/widgets/UiDrawList.h"

using namespace vt;

// Checks rich text in two stages: RichText::Parse turns a string into spans, and Label turns
// marked-up text into lines, sizes and quads. The parser test needs neither fixture nor font; the
// LabelTest cases need both and are skipped where no font is available. They change the text or
// alignment and read the result back at once, without stepping the engine.
TEST(RichTextTest, ParsesTagsAndKeepsUnknownOnesAsText) {
  // The closing tags restore what was in force before, so the space after them is back at size 40
  // without a colour and becomes a span of its own.
  auto spans = RichText::Parse("Title<br><size=20><color=#905cba>Artist</color></size> <b>x</b>",
                               40.f, false);
  ASSERT_EQ(spans.size(), 5u);
  EXPECT_EQ(spans[0].text, "Title");
  EXPECT_EQ(spans[1].kind, RichSpan::Kind::Break);
  EXPECT_EQ(spans[2].text, "Artist");
  EXPECT_FLOAT_EQ(spans[2].size, 20.f);
  ASSERT_TRUE(spans[2].hasColor);
  EXPECT_NEAR(spans[2].color.r, 0x90 / 255.f, 1e-5f);
  EXPECT_NEAR(spans[2].color.b, 0xba / 255.f, 1e-5f);
  EXPECT_EQ(spans[3].text, " ");
  EXPECT_FALSE(spans[3].hasColor);
  EXPECT_FLOAT_EQ(spans[3].size, 40.f);
  EXPECT_EQ(spans[4].text, "x");
  EXPECT_TRUE(spans[4].bold);
  EXPECT_FALSE(spans[3].bold);

  struct Case {
    const char* text;
    const char* shown;
  };
  // A rejected tag stays in one span with the text around it, so the color=red case isn't split
  // before the z. 6e53 is beyond a float's range of about 3.4e38, and nan fails every ordered
  // comparison, so a test for "too small" or "too large" alone would let it through.
  const Case literal[] = {{"<sprite=x>", "<sprite=x>"},
                          {"a<b", "a<b"},
                          {"<color=red>z", "<color=red>z"},
                          {"<wave>", "<wave>"},
                          // Sizes no label can draw (text from a server can say anything).
                          {"<size=6e53>", "<size=6e53>"},
                          {"<size=inf>", "<size=inf>"},
                          {"<size=nan>", "<size=nan>"},
                          {"<size=99999>", "<size=99999>"},
                          {"<size=-5>", "<size=-5>"}};
  for (const Case& c : literal) {
    auto s = RichText::Parse(c.text, 10.f, false);
    ASSERT_EQ(s.size(), 1u) << c.text;
    EXPECT_EQ(s[0].text, c.shown);
  }
  // Tag names ignore case, the index may come with or without its keyword, and a newline makes the
  // same break as the br tag.
  auto sp = RichText::Parse("<sprite=12><SPRITE index=3>\n", 30.f, false);
  ASSERT_EQ(sp.size(), 3u);
  EXPECT_EQ(sp[0].spriteIndex, 12);
  EXPECT_EQ(sp[1].spriteIndex, 3);
  EXPECT_EQ(sp[2].kind, RichSpan::Kind::Break);
}

class LabelTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Skipping returns from SetUp at this point, so label_ stays null and gtest doesn't run the
    // test body.
    if (!FontLibrary::available()) GTEST_SKIP() << "no font available";
    label_ =
        Element("label", nullptr, {0.f, 0.f}, {800.f, 200.f})->gameObject->AddComponent<Label>();
    label_->fontSize = 40.f;
    // Five square icons, as the game's inline icon set has.
    label_->spriteSet = std::make_shared<SpriteSet>(
        "icons", std::vector<SpritePtr>(5, Sprite::Create("icon", 64, 64)));
  }
  Label* label_ = nullptr;
};

TEST_F(LabelTest, SpriteTagLaysOutWiderThanWithout) {
  label_->text = "Score 100";
  float plain = label_->preferredWidth();
  label_->text = "<sprite=1>Score 100";
  float withSprite = label_->preferredWidth();
  EXPECT_GT(plain, 0.f);
  // The icon is square-ish and scaled to the font size.
  EXPECT_NEAR(withSprite - plain, 40.f * label_->spriteScale, 2.f);
  label_->text = "<sprite=99>Score 100";  // outside the set: takes no room
  EXPECT_NEAR(label_->preferredWidth(), plain, 0.5f);
}

TEST_F(LabelTest, LineBreaksAndSizesShapeTheBlock) {
  label_->text = "Song";
  float one = label_->preferredHeight();
  label_->text = "Song\nArtist";
  EXPECT_NEAR(label_->preferredHeight(), 2.f * one, 2.f);
  label_->text = "Song<br>Artist";
  EXPECT_NEAR(label_->preferredHeight(), 2.f * one, 2.f);
  // The second line is half the size, so the block should come near 1.5 lines: clearly under two,
  // yet more than one.
  label_->text = "Song<br><size=20>Artist";
  float mixed = label_->preferredHeight();
  EXPECT_LT(mixed, 2.f * one - 8.f);
  EXPECT_GT(mixed, one);
  const TextLayout& lay = label_->layout();
  ASSERT_EQ(lay.lines.size(), 2u);
  ASSERT_EQ(lay.items.size(), 2u);
  EXPECT_FLOAT_EQ(lay.items[1].size, 20.f);
}

TEST_F(LabelTest, WordWrapBreaksBetweenWordsInsideTheRectangle) {
  label_->wordWrap = true;
  label_->text = "neon rhythm racer through the glowing tube";
  const TextLayout& lay = label_->layout();
  EXPECT_GT(lay.lines.size(), 1u);
  // 800 is the label's own width in units; the extra half allows for rounding.
  for (const TextLine& l : lay.lines) EXPECT_LE(l.width, 800.f + 0.5f);
}

TEST_F(LabelTest, DrawsColouredRunsAndSpritesInOrder) {
  label_->text = "<sprite=0><color=#ff0000>Gold</color>";
  label_->color = Color(1, 1, 1, 0.5f);
  UiDrawList list;
  UiSystem::BuildDrawList(list);
  // One quad for the sprite and one for the whole coloured run, not one per letter.
  ASSERT_EQ(list.quads.size(), 2u);
  EXPECT_EQ(list.quads[0].sprite, label_->spriteSet->Get(0));
  EXPECT_NEAR(list.quads[1].v[0].color.r, 1.f, 1e-5f);
  EXPECT_NEAR(list.quads[1].v[0].color.g, 0.f, 1e-5f);
  EXPECT_NEAR(list.quads[1].v[0].color.a, 0.5f, 1e-5f);  // the label's alpha still fades it
  // The sprite sits left of the text.
  EXPECT_LT(list.quads[0].v[1].pos.x, list.quads[1].v[1].pos.x);
}

TEST_F(LabelTest, AlignmentPlacesTheBlock) {
  label_->text = "Hi";
  UiDrawList list;
  float w = label_->preferredWidth() * 0.5f;  // pixels at scale 0.5
  struct Case {
    TextAlign align;
    float expectedLeft;
  };
  // The 800-unit label is 400 pixels wide around x 270, so its edges lie at 70 and 470. Left
  // starts the text at 70, Right at 470 minus w.
  const Case cases[] = {{TextAlign::Left, 270.f - 200.f},
                        {TextAlign::Center, 270.f - w * 0.5f},
                        {TextAlign::Right, 270.f + 200.f - w}};
  for (const Case& c : cases) {
    label_->alignment = c.align;
    UiSystem::BuildDrawList(list);
    // Still one quad on the second and third pass: BuildDrawList starts the list afresh.
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_NEAR(list.quads[0].v[0].pos.x, c.expectedLeft, 2.f) << static_cast<int>(c.align);
  }
}
