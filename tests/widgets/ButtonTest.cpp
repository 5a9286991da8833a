// Clicks: press and release over the same visible, reachable, uncovered button.
#include <functional>
#include <set>
#include <string>

#include "UiFixture.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollList.h"
#include "platform/widgets/UiDrawList.h"
#include "platform/widgets/UiTree.h"
#include "platform/widgets/VerticalLayout.h"

using namespace vt;

// Drives buttons with queued pointer events and engine steps, then reads what the listeners
// recorded. ButtonTest puts one button inside a CanvasGroup and checks which states make both
// IsClickable and a real click refuse it. ScrollTest puts twenty button rows in a ScrollList and
// checks clipping, dragging and culling. SetUp builds a fresh tree for each test. Pointer
// positions are screen pixels but element sizes are canvas units, two to a pixel, so distances
// have to be converted between them.
class ButtonTest : public UiFixture {
 protected:
  // The 300 x 120 button covers 150 x 60 pixels, and the tests choose their offsets against the
  // half sizes, 75 and 30. The centre is read once here, so a test that moved the button would
  // have to read it again.
  void SetUp() override {
    UiFixture::SetUp();
    group_ = Element("group", nullptr, {0.f, 0.f}, {1000.f, 1000.f})->gameObject;
    cg_ = group_->AddComponent<CanvasGroup>();
    ImageAt("button", group_, {0.f, 0.f}, {300.f, 120.f});
    buttonObj_ = group_->Find("button");
    button_ = buttonObj_->AddComponent<Button>();
    button_->AddListener([this] { ++clicks_; });
    centre_ = UiSystem::ScreenCenter(buttonObj_);
  }
  GameObject* group_ = nullptr;
  CanvasGroup* cg_ = nullptr;
  GameObject* buttonObj_ = nullptr;
  Button* button_ = nullptr;
  Vec2 centre_{0.f};
  int clicks_ = 0;
};

TEST_F(ButtonTest, PressAndReleaseOverTheButtonClicksOnce) {
  EXPECT_TRUE(UiSystem::IsClickable(*button_));
  Click(centre_);
  EXPECT_EQ(clicks_, 1);
  Click(centre_, centre_ + Vec2(20.f, 10.f));  // still inside
  EXPECT_EQ(clicks_, 2);
}

TEST_F(ButtonTest, ReleaseElsewhereOrPressElsewhereIsNoClick) {
  // 200 pixels is well past the 75-pixel half width, so one end of each click misses the button.
  Click(centre_, centre_ + Vec2(200.f, 0.f));
  Click(centre_ + Vec2(200.f, 0.f), centre_);
  EXPECT_EQ(clicks_, 0);
}

TEST_F(ButtonTest, ACaptionInsideTheButtonDoesNotStealTheClick) {
  Element("caption", buttonObj_, {0.f, 0.f}, {300.f, 120.f})
      ->gameObject->AddComponent<Label>("PLAY");
  GameObject* icon = Element("icon", buttonObj_, {0.f, 0.f}, {40.f, 40.f})->gameObject;
  icon->AddComponent<Image>();  // a pointer target, but a child: the click bubbles up
  EXPECT_TRUE(UiSystem::IsClickable(*button_));
  Click(centre_);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonTest, CoveredButtonTakesNoClick) {
  // A later sibling is drawn above: a full-screen cover, as during screen transitions.
  Image* cover = ImageAt("cover", nullptr, {0.f, 0.f}, {1080.f, 1920.f});
  cover->color = Color(0, 0, 0, 0.f);  // invisible, still covering
  EXPECT_FALSE(UiSystem::IsClickable(*button_));
  Click(centre_);
  EXPECT_EQ(clicks_, 0);
  cover->raycastTarget = false;
  EXPECT_TRUE(UiSystem::IsClickable(*button_));
  // The target flag goes back on before the cover is deactivated, so the click below can only
  // succeed because the object is inactive.
  cover->raycastTarget = true;
  cover->gameObject->SetActive(false);
  Click(centre_);
  EXPECT_EQ(clicks_, 1);
}

// Each case switches one state off, expects both the query and a real click to refuse, then
// restores it for the next case. The counter is not reset between cases, so it has to stay 0
// throughout.
TEST_F(ButtonTest, HiddenOrBlockedButtonsTakeNoClick) {
  struct Case {
    const char* what;
    std::function<void()> apply, undo;
  };
  const Case cases[] = {
      {"group opacity 0", [&] { cg_->alpha = 0.f; }, [&] { cg_->alpha = 1.f; }},
      {"group not interactable", [&] { cg_->interactable = false; },
       [&] { cg_->interactable = true; }},
      {"group passes the pointer through", [&] { cg_->blocksRaycasts = false; },
       [&] { cg_->blocksRaycasts = true; }},
      {"button not interactable", [&] { button_->interactable = false; },
       [&] { button_->interactable = true; }},
      {"button object inactive", [&] { buttonObj_->SetActive(false); },
       [&] { buttonObj_->SetActive(true); }},
      {"parent inactive", [&] { group_->SetActive(false); }, [&] { group_->SetActive(true); }},
      {"button disabled", [&] { button_->SetEnabled(false); }, [&] { button_->SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    c.apply();
    EXPECT_FALSE(UiSystem::IsClickable(*button_)) << c.what;
    Click(centre_);
    EXPECT_EQ(clicks_, 0) << c.what;
    c.undo();
    EXPECT_TRUE(UiSystem::IsClickable(*button_)) << c.what;
  }
}

// Click can't be used here, because the change has to fall between press and release. The step
// after the press lets UiSystem record the pressed button while it is still visible; without it
// the cancelling would go untested.
TEST_F(ButtonTest, BecomingHiddenBetweenPressAndReleaseCancels) {
  Input::QueuePointerDown(centre_);
  Step();
  EXPECT_EQ(UiSystem::pressedButton(), button_);
  cg_->alpha = 0.f;
  Input::QueuePointerUp();
  Step(2);
  EXPECT_EQ(clicks_, 0);
}

TEST_F(ButtonTest, DestroyingThePressedButtonIsSafe) {
  Input::QueuePointerDown(centre_);
  Step();
  engine_->Destroy(buttonObj_);
  Step();
  EXPECT_EQ(UiSystem::pressedButton(), nullptr);
  Input::QueuePointerUp();
  Step(2);
  EXPECT_EQ(clicks_, 0);
}

// SetUp's counter is already in the list when this listener empties it in mid-run. The first click
// counts to 1; the second finds no listeners and leaves it there.
TEST_F(ButtonTest, ListenersMayChangeTheListWhileRunning) {
  button_->AddListener([this] { button_->RemoveAllListeners(); });
  Click(centre_);
  Click(centre_);
  EXPECT_EQ(clicks_, 1);
}

class ScrollTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A 1000-unit viewport over 20 rows of 200 units.
    RectLayout* view = Element("view", nullptr, {0.f, 0.f}, {800.f, 1000.f});
    list_ = view->gameObject->AddComponent<ScrollList>();
    view->gameObject->AddComponent<Image>();
    RectLayout* content = Element("content", view->gameObject, {0.f, 0.f}, {800.f, 0.f});
    // Anchored along the viewport's top edge with the pivot on top, the content takes its width
    // from the viewport and grows downwards. The VerticalLayout fills in the height.
    content->anchorMin = Vec2(0.f, 1.f);
    content->anchorMax = Vec2(1.f, 1.f);
    content->sizeDelta = Vec2(0.f, 0.f);
    content->pivot = Vec2(0.5f, 1.f);
    content->gameObject->AddComponent<VerticalLayout>();
    list_->content = content;
    for (int i = 0; i < 20; ++i) {
      Image* row =
          ImageAt("row" + std::to_string(i), content->gameObject, {0.f, 0.f}, {800.f, 200.f});
      Button* b = row->gameObject->AddComponent<Button>();
      b->AddListener([this, i] { clicked_ = i; });
    }
    // Gives the layout a frame to place the rows and set the content's height before a test reads
    // them.
    Step();
  }
  ScrollList* list_ = nullptr;
  int clicked_ = -1;
};

TEST_F(ScrollTest, ContentSizeAndClippingFollowTheViewport) {
  EXPECT_FLOAT_EQ(list_->maxScroll(), 4000.f - 1000.f);
  // Row 0 covers units 0 to 200 from the top; row 5 covers 1000 to 1200 and so starts just where
  // the viewport ends.
  Button* first = list_->content->gameObject->children()[0]->GetComponent<Button>();
  Button* sixth = list_->content->gameObject->children()[5]->GetComponent<Button>();
  EXPECT_TRUE(UiSystem::IsClickable(*first));
  EXPECT_FALSE(UiSystem::IsClickable(*sixth));  // below the viewport: clipped away
  list_->ScrollIntoView(sixth->gameObject);
  EXPECT_TRUE(UiSystem::IsClickable(*sixth));
}

// The drag takes ten frames of 15 pixels each, so the list is still moving when the pointer is
// released.
TEST_F(ScrollTest, DraggingScrollsAndCancelsThePressedRow) {
  Vec2 start = UiSystem::ScreenCenter(list_->content->gameObject->children()[1]);
  Input::QueuePointerDown(start);
  Step();
  for (int k = 1; k <= 10; ++k) {
    Input::QueuePointerMove(start + Vec2(0.f, 15.f * k));  // drag up 150 px = 300 units
    Step();
  }
  Input::QueuePointerUp();
  Step();
  EXPECT_EQ(clicked_, -1);
  EXPECT_GE(list_->scrollPosition(), 300.f - 1.f);
  float afterRelease = list_->scrollPosition();
  Step(300);  // a little momentum, then it stops
  EXPECT_GT(list_->scrollPosition(), afterRelease);
  EXPECT_EQ(list_->velocity, 0.f);
  EXPECT_LE(list_->scrollPosition(), list_->maxScroll());
}

// Four pixels are 8 units, well inside the 200-unit row and too little to count as a drag.
// Positions out of range are clamped, here to 0 and 3000.
TEST_F(ScrollTest, SmallWobbleIsStillAClickAndScrollStopsAtTheEnds) {
  Vec2 p = UiSystem::ScreenCenter(list_->content->gameObject->children()[2]);
  Click(p, p + Vec2(0.f, 4.f));
  EXPECT_EQ(clicked_, 2);
  list_->SetScrollPosition(-50.f);
  EXPECT_EQ(list_->scrollPosition(), 0.f);
  list_->SetScrollPosition(1e6f);
  EXPECT_EQ(list_->scrollPosition(), list_->maxScroll());
}

TEST_F(ScrollTest, OnlyRowsInTheViewportAreDrawnAndTheyFollowTheScroll) {
  // Rows fully outside the viewport are culled: what is drawn is what the viewport shows, at any
  // scroll position, and the rows on screen still draw and take clicks.
  auto drawnRows = [this] {
    std::set<std::string> names;
    UiTree::Walk([&](const UiVisit& v) {
      if (v.object->parent() == list_->content->gameObject) names.insert(v.object->name);
    });
    return names;
  };
  // 1000 units show rows 0..4 (row 5 starts exactly at the bottom edge, within the margin).
  struct Case {
    float scroll;
    std::set<std::string> rows;
  };
  // Rows that only touch an edge are kept. At 1000 the viewport shows rows 5 to 9 in full, while
  // row 4 ends at 1000 and row 10 starts at 2000, which makes seven.
  const Case cases[] = {
      {0.f, {"row0", "row1", "row2", "row3", "row4", "row5"}},
      {1000.f, {"row4", "row5", "row6", "row7", "row8", "row9", "row10"}},
      {3000.f, {"row14", "row15", "row16", "row17", "row18", "row19"}},
  };
  for (const Case& c : cases) {
    list_->SetScrollPosition(c.scroll);
    EXPECT_EQ(drawnRows(), c.rows) << "scrolled to " << c.scroll;
  }
  UiDrawList list;
  UiSystem::BuildDrawList(list);
  EXPECT_LE(list.quads.size(), 8u);  // the viewport's own image and the rows on screen
  // Relies on the last case having left the list at 3000, where row 19 fills the bottom 200 units
  // of the viewport.
  Button* last = list_->content->gameObject->children()[19]->GetComponent<Button>();
  EXPECT_TRUE(UiSystem::IsClickable(*last));
  Click(UiSystem::ScreenCenter(last->gameObject));
  EXPECT_EQ(clicked_, 19);
}
