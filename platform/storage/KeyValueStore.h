// KeyValueStore: the persistent store of 32-bit integers under text keys that holds the
// player's saved progress. Needs: nothing; backends are SqliteKeyValueStore (the real one) and
// MemoryKeyValueStore (unit tests of game classes).
//
// Contract every backend keeps:
// - a missing key reads as the given default (0 unless told otherwise);
// - a set is durable when it returns: a process killed right afterwards loses nothing;
// - keys are arbitrary text (quotes, spaces, any bytes) and never change what the backend does;
// - nothing throws; a failure is logged and reported by the return value, and the game goes on;
// - a change of several keys made inside Transaction is saved whole or not at all: a process
//   killed at any moment leaves either every key as it was before or every key as changed.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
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

  // Runs `change` as one transaction: the sets and deletes it makes are saved together, or none
  // of them is. None is when `change` returns false or when one of its writes or the commit
  // fails (logged). True when the whole change has been saved. Reads inside `change` see its own
  // writes; a write inside is not durable on its own, the whole change is once this returns.
  // A Transaction inside another joins it: its false undoes the outer one too.
  bool Transaction(const std::function<bool()>& change) {
    if (depth_ > 0) {
      ++depth_;
      bool ok = change();
      --depth_;
      if (!ok) undoOuter_ = true;
      return ok;
    }
    if (!BeginChange()) return false;
    undoOuter_ = false;
    depth_ = 1;
    bool ok = EndChange(change() && !undoOuter_);
    depth_ = 0;
    undoOuter_ = false;
    return ok;
  }

  // Empty while the values are kept across launches. Otherwise why they are not (with the path
  // that could not be used), for a store that stands in for one that could not be opened: the
  // game then plays on without saving and must not take the empty store for a first launch.
  virtual std::string NotSavedReason() const { return {}; }

 protected:
  // A backend's side of Transaction, for the outermost one only: BeginChange starts it (false:
  // nothing runs), EndChange keeps the change (keep true) or undoes it, and says whether it was
  // kept.
  virtual bool BeginChange() = 0;
  virtual bool EndChange(bool keep) = 0;
  bool InChange() const { return depth_ > 0; }
  // A write inside a change failed: the whole change is undone at its end.
  void SpoilChange() {
    if (depth_ > 0) undoOuter_ = true;
  }

 private:
  int depth_ = 0;           // Transaction calls running
  bool undoOuter_ = false;  // a write failed or an inner Transaction said no: undo at the end
};

}  // namespace vt
