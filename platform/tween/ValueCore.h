// ValueCore<T>: a tween of one value reached through a getter and a setter (internal; made by
// Tweens::To and by every property helper). The start value is read at the first step unless
// From() gave one; the end value is exact at the end of every cycle.
#pragma once

#include <functional>

#include "platform/tween/TweenCore.h"

namespace vt::detail {

template <class T>
class ValueCore : public TweenCore {
 public:
  // The property is either a plain field, read and written in place (the transform helpers), or
  // reached through a getter and a setter. `field` wins when set.
  T* field = nullptr;
  T start{};
  T end{};
  int incrementCycles = 0;
  bool hasFrom = false;
  T endArg{};  // as given: absolute, or an offset when `relative`
  std::function<T()> getter;
  std::function<void(T)> setter;

  void Startup() override {
    if (!hasFrom) {
      if (field)
        start = *field;
      else if (getter)
        start = getter();
    }
    end = relative ? TweenMath<T>::Add(start, endArg) : endArg;
  }

  void Render(int loop, float t) override {
    T v = TweenMath<T>::Lerp(start, end, Progress(t));
    int shift = (loopType == LoopType::Incremental ? loop : 0);
    if (incrementCycles != 0) shift += incrementCycles * NetCycles();
    if (shift != 0)
      v = TweenMath<T>::Add(v, TweenMath<T>::Times(TweenMath<T>::Sub(end, start), shift));
    if (snapping) v = TweenMath<T>::Snap(v);
    Set(v);
  }

  bool SetFrom(const TweenValue& v) override {
    T value{};
    if (!ConvertTweenValue(v, value)) return false;
    start = value;
    hasFrom = true;
    Set(snapping ? TweenMath<T>::Snap(value) : value);
    return true;
  }

  void SetIncrementCycles(int cycles) override { incrementCycles = cycles; }

 private:
  void Set(const T& v) {
    if (field)
      *field = v;
    else if (setter)
      setter(v);
  }
  // How many times (end - start) one whole run of this tween adds up to.
  int NetCycles() const {
    int n = EffectiveLoops();
    if (loopType == LoopType::Incremental) return n;
    if (loopType == LoopType::Yoyo) return n % 2;
    return 1;
  }
};

}  // namespace vt::detail
