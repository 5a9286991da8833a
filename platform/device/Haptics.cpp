/*
 * Keeps a vibration switch, an availability flag and a pulse counter in process-wide variables; a
 * pulse is counted and logged, not played on a motor.
 */
#include "platform/device/Haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "platform/device/Log.h"

namespace vt {

namespace {
bool gEnabled = true;
bool gAvailable = true;
int gPulses = 0;
}  // namespace

void Haptics::SetEnabled(bool enabled) { gEnabled = enabled; }
bool Haptics::IsEnabled() { return gEnabled; }

void Haptics::PlayRigidImpact() {
  // gAvailable is not looked at here: a pulse still counts when it is false.
  if (!gEnabled) return;
  ++gPulses;
  Log::Info("Haptics: rigid impact");
}

int Haptics::pulseCount() { return gPulses; }

void Haptics::SetAvailable(bool available) { gAvailable = available; }
bool Haptics::IsAvailable() { return gAvailable; }

// Only answers; IsAvailable follows it only if the caller passes the result to SetAvailable.
bool Haptics::DeviceCanVibrate() {
#ifdef __EMSCRIPTEN__
  // clang-format off
  return EM_ASM_INT({
    var touch = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    return ("vibrate" in navigator) && touch ? 1 : 0;
  }) != 0;
  // clang-format on
#else
  return false;
#endif
}

void Haptics::Reset() {
  gEnabled = true;
  gAvailable = true;
  gPulses = 0;
}

}  // namespace vt
