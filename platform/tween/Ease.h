// Easing functions: map normalised time 0..1 to progress. Every ease returns exactly 0 at t = 0
// and exactly 1 at t = 1 (a tween must end exactly on its target); Back, Elastic and Bounce
// overshoot in between. `Ease::Unset` means "the library's default" (Tweens::defaultEase).
#pragma once

namespace vt {

enum class Ease {
  Unset,
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Progress for normalised time t (clamped to 0..1). `Unset` evaluates as OutQuad.
float EaseValue(Ease ease, float t);

}  // namespace vt
