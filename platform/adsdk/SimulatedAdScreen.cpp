/*
 * Mirrors the network's ScreenState snapshots in a small widget tree. Sync is the way in: it
 * builds the tree when a snapshot first has something to show, then changes only what differs. The
 * close button feeds back through network_.CloseAd(), and its effect reaches the widgets with a
 * later snapshot. A null root_ means there is no tree, so OnObjectDestroyed clears every pointer
 * together and the next visible snapshot builds afresh.
 */
#include "platform/adsdk/SimulatedAdScreen.h"

#include <cmath>

#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"

namespace vt {

namespace {

// The ad's own look: dark ground, white and cyan text, a yellow badge, a magenta countdown bar.
constexpr Color kBadge = Color::RGB(0xFFE14D);
constexpr Color kText = Color::RGB(0xFFFFFF);
constexpr Color kHeadline = Color::RGB(0x19F0FF);
constexpr Color kBarBack = Color::RGB(0x1A2260);
constexpr Color kBar = Color::RGB(0xFF2BD6);
constexpr Color kCloseBack = Color::RGB(0x1A2260);

GameObject* Element(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor,
                    Vec2 offset, Vec2 size) {
  GameObject* o = e.CreateObject(name, parent);
  o->AddComponent<RectLayout>()->Place(anchor, offset, size);
  return o;
}

Label* AddLabel(GameObject* o, float size, Color c, bool bold = false) {
  Label* l = o->AddComponent<Label>();
  l->fontSize = size;
  l->color = c;
  l->bold = bold;
  l->richText = false;  // advertisers' texts are shown as typed
  return l;
}

// Skips equal text, so repeated Syncs don't set a label again until its wording changes.
void SetText(Label* l, const std::string& t) {
  if (l && l->text != t) l->SetText(t);
}

}  // namespace

SimulatedAdScreen::SimulatedAdScreen(SimulatedAdNetwork& network, Engine& engine)
    : network_(network), engine_(engine) {}

// Destroying the root takes its children along. It also removes the close button, whose listener
// holds this pointer.
SimulatedAdScreen::~SimulatedAdScreen() {
  if (root_) engine_.DestroyImmediate(root_);
}

// Only the root is compared, since the other objects live under it. Leaving any pointer set here
// would have Sync use a destroyed object.
void SimulatedAdScreen::OnObjectDestroyed(GameObject* obj) {
  if (obj == root_) {
    root_ = full_ = close_ = banner_ = nullptr;
    badge_ = advertiser_ = headline_ = countdown_ = bannerText_ = nullptr;
    bar_ = nullptr;
  }
}

std::string SimulatedAdScreen::CountdownText(const SimulatedAdNetwork::ScreenState& s) {
  if (!s.showing) return "";
  // Rounds up, so 2.3 s left reads 3. The small tolerance keeps a rounding residue such as
  // 3.0000000001 from reading 4.
  int left = static_cast<int>(std::ceil(s.remaining - 1e-6));
  if (s.rewarded) return s.rewardEarned ? "Reward earned" : "Reward in " + std::to_string(left);
  return left > 0 ? "Close in " + std::to_string(left) : "";
}

// Call only while root_ is null; a second call would overwrite the pointers to a live tree.
void SimulatedAdScreen::Build() {
  Engine& e = engine_;
  root_ = e.CreateObject("SimulatedAd");
  Canvas* canvas = root_->AddComponent<Canvas>();
  canvas->matchWidthOrHeight = 0.5f;
  canvas->sortingOrder = kSortingOrder;

  // The banner first, so that a full-screen ad is drawn above it.
  banner_ = e.CreateObject("Banner", root_);
  RectLayout* br = banner_->AddComponent<RectLayout>();
  // Anchored to both bottom corners, the strip follows the canvas width; sizeDelta adds no width
  // and gives the height of 150.
  br->anchorMin = Vec2(0.f, 0.f);
  br->anchorMax = Vec2(1.f, 0.f);
  br->pivot = Vec2(0.5f, 0.f);
  br->sizeDelta = Vec2(0.f, 150.f);
  br->SetAnchoredPosition(Vec2(0.f));
  banner_->AddComponent<Image>(nullptr, Color::RGB(0xF4F4F8));
  GameObject* bt = e.CreateObject("Text", banner_);
  bannerText_ = AddLabel(bt, 40.f, Color::RGB(0x20243A));

  full_ = e.CreateObject("FullScreen", root_);
  full_->AddComponent<Image>(nullptr, Color::RGB(0x101424));  // no layout: fills the screen
  badge_ =
      AddLabel(Element(e, "Badge", full_, Vec2(0.f, 1.f), Vec2(40.f, -40.f), Vec2(360.f, 80.f)),
               40.f, kBadge, true);
  badge_->alignment = TextAlign::Left;
  advertiser_ =
      AddLabel(Element(e, "Advertiser", full_, Vec2(0.5f), Vec2(0.f, 260.f), Vec2(960.f, 140.f)),
               84.f, kText, true);
  headline_ =
      AddLabel(Element(e, "Headline", full_, Vec2(0.5f), Vec2(0.f, 120.f), Vec2(960.f, 100.f)),
               52.f, kHeadline);
  countdown_ =
      AddLabel(Element(e, "Countdown", full_, Vec2(0.5f), Vec2(0.f, -220.f), Vec2(900.f, 90.f)),
               56.f, kText);
  GameObject* back = Element(e, "BarBack", full_, Vec2(0.5f), Vec2(0.f, -330.f), Vec2(800.f, 36.f));
  back->AddComponent<Image>(nullptr, kBarBack)->raycastTarget = false;
  GameObject* fill = e.CreateObject("Fill", back);
  bar_ = fill->AddComponent<Image>(nullptr, kBar);
  bar_->raycastTarget = false;
  bar_->fillAmount = 0.f;

  close_ = Element(e, "Close", full_, Vec2(1.f, 1.f), Vec2(-40.f, -40.f), Vec2(130.f, 130.f));
  // The sprite is read once per build, so one set later shows only after a rebuild.
  if (const std::shared_ptr<Sprite>& art = network_.closeButtonSprite())
    close_->AddComponent<Image>(art)->type = Image::Type::Sliced;
  else
    close_->AddComponent<Image>(nullptr, kCloseBack);
  close_->AddComponent<Button>()->AddListener([this] { network_.CloseAd(); });
  GameObject* x = e.CreateObject("Label", close_);
  AddLabel(x, 72.f, kText, true)->text = "X";

  // Both halves start hidden; Sync then turns on whichever the snapshot asks for.
  banner_->SetActive(false);
  full_->SetActive(false);
}

void SimulatedAdScreen::Sync(const SimulatedAdNetwork::ScreenState& s) {
  if (!root_) {
    if (!s.showing && !s.bannerVisible) return;
    Build();
  }
  if (full_->activeSelf() != s.showing) full_->SetActive(s.showing);
  if (s.showing) {
    SetText(badge_, s.testAd ? "Test Ad" : "Ad");
    SetText(advertiser_, s.advertiser);
    SetText(headline_, s.headline);
    SetText(countdown_, CountdownText(s));
    // Fills as time runs out: 7 s left of 10 gives 0.3. A zero duration counts as finished, which
    // avoids dividing by zero.
    bar_->fillAmount = s.duration > 0 ? static_cast<float>(1.0 - s.remaining / s.duration) : 1.f;
    if (close_->activeSelf() != s.closable) close_->SetActive(s.closable);
  }
  // Handled apart from the full-screen ad, so either can show without the other.
  if (banner_->activeSelf() != s.bannerVisible) banner_->SetActive(s.bannerVisible);
  if (s.bannerVisible) SetText(bannerText_, "Ad  " + s.bannerHeadline);
}

}  // namespace vt
