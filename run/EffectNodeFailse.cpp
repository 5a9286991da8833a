/*
 * Builds an endless tween sequence on the two spike parts, first calling CheckOffEff to end one
 * that is still playing.
 */
#include "run/EffectNodeFailse.h"

using namespace vt;

void EffectNodeFailse::OnEffect() {
  CheckOffEff();
  if (!Gai1 || !Gai2) return;
  // Gai1 grows while Gai2 shrinks, then back; restarting from the top keeps them in counter-phase.
  sqNodeFalse = Sequence::Create();
  sqNodeFalse.Append(DOScaleY(*Gai1, 1.f, kHalfPeriod).From(0.f).SetEase(Ease::Linear));
  sqNodeFalse.Join(DOScaleY(*Gai2, 0.f, kHalfPeriod).From(1.f).SetEase(Ease::Linear));
  sqNodeFalse.Append(DOScaleY(*Gai1, 0.f, kHalfPeriod).SetEase(Ease::Linear));
  sqNodeFalse.Join(DOScaleY(*Gai2, 1.f, kHalfPeriod).SetEase(Ease::Linear));
  // Each Join runs beside its Append, and the second half ends at scales 0 and 1, where the first
  // begins, so restarting shows no jump.
  sqNodeFalse.SetLoops(-1, LoopType::Restart);
}

void EffectNodeFailse::CheckOffEff() {
  if (!sqNodeFalse.IsActive() || !sqNodeFalse.IsPlaying()) return;
  sqNodeFalse.Kill();
  sqNodeFalse = {};
  if (Gai1) Tweens::Kill(Gai1);
  if (Gai2) Tweens::Kill(Gai2);
}
