// KeyValueStore: the persistent store of 32-bit integers under text keys that holds the
// player's saved progress. Needs: nothing; backends are SqliteKeyValueStore (the real one) and
// MemoryKeyValueStore (unit tests of game classes).
//
// Contract every backend keeps:
// - a missing key reads as the given default (0 unless told otherwise);
// - a set is durable when it returns: a process killed right afterwards loses nothing;
// - keys are arbitrary text (quotes, spaces, any bytes) and never change what the backend does;
// - nothing throws; a failure is logged and reported by the return value, and the game goes on.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace vt {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  // The value under key, or defaultValue when the key is missing.
  virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) = 0;
  // Stores value under key, replacing any earlier value. True once it is durable.
  virtual bool SetInt(const std::string& key, std::int32_t value) = 0;
  virtual bool HasKey(const std::string& key) = 0;
  // Removes one key; removing a missing key succeeds.
  virtual bool DeleteKey(const std::string& key) = 0;
  // Removes every key (the first-open reset).
  virtual bool DeleteAll() = 0;
};

}  // namespace vt
