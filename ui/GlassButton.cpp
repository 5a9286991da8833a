/*
 * A sweep's completion callback puts the shine back and schedules the next sweep, so the cycle
 * sustains itself once Start has recorded the start position.
 */
#include "ui/GlassButton.h"

#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"

void GlassButton::Start() {
  timeRandom = vt::Random::Range(10.f, 30.f) / 10.f;
  if (!Glass) return;
  xOld = Glass->localPosition.x;
  GlassNow();
}

void GlassButton::GlassNow() {
  if (!Glass) return;
  vt::DOLocalMoveX(*Glass, -xOld, kSweep).SetEase(vt::Ease::Linear).OnComplete([this] {
    vt::DOLocalMoveX(*Glass, xOld, 0.f);
    Invoke("GlassNow", timeRandom, [this] { GlassNow(); });
  });
}
