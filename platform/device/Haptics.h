// Haptics: the haptic output switch and the rigid-impact pulse. There is no haptic hardware on
// the desktop, so a pulse is counted and logged; a phone port plays it here instead.
// Needs: Log. Main thread only.
#pragma once

namespace vt {

class Haptics {
 public:
  // All haptic output on or off; on at start.
  static void SetEnabled(bool enabled);
  static bool IsEnabled();

  // One rigid-impact pulse. With output switched off nothing happens (no fallback to a plain
  // vibration either); otherwise the pulse counter goes up and "Haptics: rigid impact" is logged.
  static void PlayRigidImpact();

  // Pulses actually given since start or the last Reset.
  static int pulseCount();

  // Whether the device has anything that vibrates: the settings show VIBRATION only then. True
  // until the app says otherwise (the phone the game was made for has a motor).
  static void SetAvailable(bool available);
  static bool IsAvailable();
  // What this device offers: nothing on a desktop; in a browser, a touch screen with the page's
  // vibration call (desktop browsers have the call but nothing to shake).
  static bool DeviceCanVibrate();

  static void Reset();  // enabled, available, counter 0 (tests)
};

}  // namespace vt
