#include "ui/GoldReward.h"

#include <algorithm>
#include <cmath>

#include "audio/SfxManager.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectLayout.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A point drawn uniformly from the unit disc (the square root keeps the density even).
vt::Vec2 InsideUnitCircle() {
  float r = std::sqrt(vt::Random::value());
  float a = vt::Random::Range(0.f, 2.f * kPi);
  return vt::Vec2(r * std::cos(a), r * std::sin(a));
}

// Where an element sits on its canvas. Transform world positions leave out the layout anchors,
// so a coin flying onto the counter works in canvas units when both are interface elements.
vt::Vec2 CanvasPosition(vt::Transform& t) {
  if (auto* layout = t.gameObject->GetComponent<vt::RectLayout>()) return layout->canvasPosition();
  vt::Vec3 p = t.position();
  return vt::Vec2(p.x, p.y);
}

vt::Tween FlyTo(vt::Transform& coin, vt::Transform& target, float duration) {
  auto* layout = coin.gameObject->GetComponent<vt::RectLayout>();
  if (!layout || !target.gameObject->GetComponent<vt::RectLayout>())
    return vt::DOMove(coin, target.position(), duration);
  vt::Vec2 to = CanvasPosition(target);
  return vt::Tweens::To<vt::Vec2>([layout] { return layout->canvasPosition(); },
                                  [layout](vt::Vec2 p) { layout->SetCanvasPosition(p); }, to,
                                  duration, &coin, coin.gameObject);
}

vt::Tween FadeTo(vt::Image& img, float to, float duration) {
  return vt::Tweens::To<float>([&img] { return img.alpha(); }, [&img](float a) { img.SetAlpha(a); },
                               to, duration, &img, img.gameObject);
}

}  // namespace

GoldReward::GoldReward() {
  if (!instance) instance = this;
}

GoldReward::~GoldReward() {
  if (instance == this) instance = nullptr;
}

void GoldReward::ShowReward(int value) {
  gameObject->SetActive(true);
  if (SfxManager::instance) SfxManager::instance->SFX_GoldShow();
  // A backdrop still fading from an earlier reward comes back to its resting shade.
  RestoreBackdrop();
  int ticket = nextTicket_++;
  pending_.push_back({ticket, value});
  if (!StartCoroutine(RewardCoins(value, ticket))) {
    // The reward sits under a hidden screen and cannot play; the gold is paid all the same.
    vt::Log::Warn("GoldReward: " + gameObject->name + " is not shown; paying " +
                  std::to_string(value) + " gold without the coins");
    Pay(ticket);
  }
}

vt::Routine GoldReward::RewardCoins(int value, int ticket) {
  (void)value;
  // The coins follow a timeline measured from the start: the gaps between coins are shorter
  // than a frame, so waiting gap by gap would round every one of them up to whole frames and
  // stretch the animation; against the timeline, coins due in the same frame start together.
  double elapsed = 0.0;
  auto reach = [&elapsed](double at) { return elapsed + 1e-6 >= at; };

  // Scatter: each coin pops in at the centre and moves out to a random spot of the disc.
  double at = 0.0;
  for (vt::Transform* coin : lstGoldReward) {
    while (!reach(at)) {
      co_await vt::NextFrame{};
      elapsed += vt::Time::deltaTime;
    }
    at += kScatterGap;
    if (!coin) continue;
    vt::Vec2 r = InsideUnitCircle() * radius * 0.5f;
    vt::Transform* c = coin;
    vt::AnimationCurve ease = valueEase;
    vt::DOScale(*c, 1.f, kCoinPop).SetEase(vt::Ease::Linear).OnComplete([c, r, ease] {
      vt::Tween move = vt::DOLocalMove(*c, vt::Vec3(r.x, r.y, 0.f), kCoinScatter);
      if (!ease.empty()) move.SetEase(ease);
    });
  }
  at += kPause;

  // Collect: the coins leave one by one for the counter, where each lands with a tick.
  for (vt::Transform* coin : lstGoldReward) {
    while (!reach(at)) {
      co_await vt::NextFrame{};
      elapsed += vt::Time::deltaTime;
    }
    at += kCollectGap;
    if (!coin) continue;
    vt::Transform* c = coin;
    // A scatter move that has not quite ended (a single coin) would pull the coin back.
    vt::Tweens::Kill(c);
    vt::Tween fly = GoldTarget ? FlyTo(*c, *GoldTarget, kCoinFly)
                               : vt::DOLocalMove(*c, vt::Vec3(0.f), kCoinFly);
    fly.SetEase(vt::Ease::Linear).OnComplete([c] {
      if (SfxManager::instance) SfxManager::instance->SFX_GoldUp();
      c->localScale = vt::Vec3(0.f);
      c->localPosition = vt::Vec3(0.f);
    });
  }
  at += kPause;
  while (!reach(at)) {
    co_await vt::NextFrame{};
    elapsed += vt::Time::deltaTime;
  }

  Pay(ticket);

  if (imgBG) {
    FadeTo(*imgBG, 0.f, kFadeBG).SetEase(vt::Ease::Linear).OnComplete([this] {
      RestoreBackdrop();
      // Another reward that started meanwhile keeps the object shown until its own end.
      if (pending_.empty()) gameObject->SetActive(false);
    });
  } else if (pending_.empty()) {
    gameObject->SetActive(false);
  }
}

void GoldReward::Pay(int ticket) {
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [ticket](const Pending& p) { return p.ticket == ticket; });
  if (it == pending_.end()) return;
  int value = it->value;
  pending_.erase(it);
  if (DataManager::instance)
    DataManager::instance->SetDataGoldReward(isEndGame, value);
  else
    vt::Log::Error("GoldReward: no DataManager; " + std::to_string(value) + " gold not paid");
}

void GoldReward::OnDisable() {
  // Hidden mid-animation: the routine has stopped with the object. Pay what was on its way and
  // put the coins and the backdrop back to rest, ready for the next reward.
  while (!pending_.empty()) Pay(pending_.front().ticket);
  ResetCoins();
  RestoreBackdrop();
}

void GoldReward::ResetCoins() {
  for (vt::Transform* coin : lstGoldReward) {
    if (!coin) continue;
    vt::Tweens::Kill(coin);
    coin->localScale = vt::Vec3(0.f);
    coin->localPosition = vt::Vec3(0.f);
  }
}

void GoldReward::RestoreBackdrop() {
  if (!imgBG) return;
  vt::Tweens::Kill(imgBG);
  imgBG->SetColor(vt::Color(0.f, 0.f, 0.f, kRestAlphaBG));
}
