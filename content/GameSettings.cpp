/*
 * Reads and writes the values described by the settings table, picking the place for each setting:
 * its shared flag if it has one, the key-value store if it has a key, otherwise the unsaved_ map.
 * Numbers are clamped to their range both on reading and on writing.
 */
#include "content/GameSettings.h"

#include "platform/services/Services.h"
#include "platform/storage/KeyValueStore.h"

bool GameSettings::Get(const Setting<bool>& s) const {
  if (s.shared) return *s.shared;
  return Read(s.name, s.key, s.initial ? 1 : 0) != 0;
}

int GameSettings::Get(const Setting<int>& s) const {
  if (s.shared) return Clamp(s, *s.shared);
  return Clamp(s, Read(s.name, s.key, s.initial));
}

void GameSettings::Set(const Setting<bool>& s, bool on) {
  if (s.shared) {
    if (*s.shared == on) return;
    *s.shared = on;
    onChanged.Emit(s.name);
    return;
  }
  Write(s.name, s.key, s.initial ? 1 : 0, on ? 1 : 0);
}

void GameSettings::Set(const Setting<int>& s, int v) {
  v = Clamp(s, v);
  if (s.shared) {
    if (*s.shared == v) return;
    *s.shared = v;
    onChanged.Emit(s.name);
    return;
  }
  Write(s.name, s.key, s.initial, v);
}

int GameSettings::Read(const char* name, const char* key, int initial) const {
  if (key) {
    vt::KeyValueStore* prefs = vt::Services::prefs;
    return prefs ? prefs->GetInt(key, initial) : initial;
  }
  auto it = unsaved_.find(name);
  return it == unsaved_.end() ? initial : it->second;
}

void GameSettings::Write(const char* name, const char* key, int initial, int value) {
  // Read before the write, because the notice goes out only when the value moved: writing 0 over a
  // first value of 0 announces nothing.
  const int before = Read(name, key, initial);
  if (key) {
    vt::KeyValueStore* prefs = vt::Services::prefs;
    if (!prefs) return;
    // Written even when equal, as the timing panel always has: the key then exists.
    prefs->SetInt(key, value);
  } else {
    unsaved_[name] = value;
  }
  if (before != value) onChanged.Emit(name);
}
