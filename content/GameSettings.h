// GameSettings: every setting the player can change, in one place. Each setting is one line of
// the table below: its name, its saved key (none when it is not saved), its first value and, for
// a number, its range. A saved setting lives in the key-value store under its key and is read
// from there each time, so a value written to the store by anything else is the one in force; an
// unsaved one holds for this run of the app only and starts from its first value (kept here, or
// in the process-wide flag its consumer has always kept it in). Every change
// that alters a value is announced once through onChanged, after the value has changed; the
// switches of the settings panel show the values, the players of music, effects and haptics
// follow them (subscribed in scene/LayerWiring).
//
// Adding a setting: a line in the table, a row on the panel (scene/SettingsScene.cpp), and the
// consumer reading GameSettings::instance->Get(settings::TheNewOne).
// Needs: Services (prefs), SfxManager::isOn (the effects switch's process-wide state). Main
// thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "audio/AudioOffset.h"
#include "audio/SfxManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

template <typename T>
struct Setting {
  const char* name;  // for the change notice, the log and tests
  const char* key;   // the saved key; nullptr when the setting is not saved
  T initial;         // before any change, and for a saved key never written
  T least;           // a number's range (on/off settings: false, true)
  T most;
  // Where an unsaved setting lives when it outlives the scene (a scene built again in the same
  // process keeps it); nullptr: in GameSettings.
  T* shared = nullptr;
};

namespace settings {
// The settings panel's three switches: not saved, on at every start.
inline constexpr Setting<bool> Music{"Music", nullptr, true, false, true};
inline constexpr Setting<bool> Effects{"Effects", nullptr, true, false, true, &SfxManager::isOn};
inline constexpr Setting<bool> Vibration{"Vibration", nullptr, true, false, true};
// The timing panel's corrections, whole milliseconds: the song is heard (the frame is seen) that
// much later than the output reports.
inline constexpr Setting<int> AudioOffsetMs{"AudioOffsetMs", "AudioOffsetMs", 0,
                                            -AudioOffset::kMaxMs, AudioOffset::kMaxMs};
inline constexpr Setting<int> VisualOffsetMs{"VisualOffsetMs", "VisualOffsetMs", 0,
                                             -AudioOffset::kMaxMs, AudioOffset::kMaxMs};
}  // namespace settings

class GameSettings : public vt::Manager<GameSettings> {
 public:
  bool Get(const Setting<bool>& s) const;
  int Get(const Setting<int>& s) const;
  void Set(const Setting<bool>& s, bool on);
  void Set(const Setting<int>& s, int v);
  // Flips an on/off setting; returns its new value.
  bool Toggle(const Setting<bool>& s) {
    Set(s, !Get(s));
    return Get(s);
  }

  // The name of the setting whose value has just changed.
  vt::Event<std::string_view> onChanged;

 private:
  static int Clamp(const Setting<int>& s, int v) {
    return v < s.least ? s.least : v > s.most ? s.most : v;
  }
  int Read(const char* name, const char* key, int initial) const;
  void Write(const char* name, const char* key, int initial, int value);

  std::map<std::string, int, std::less<>> unsaved_;  // values of unsaved settings, by name
};
