/*
 * Clicks skip empty std::function entries, which would throw if called.
 */
#include "platform/widgets/Button.h"

namespace vt {

void Button::Click() {
  auto listeners = onClick;
  for (auto& fn : listeners)
    if (fn) fn();
}

}  // namespace vt
