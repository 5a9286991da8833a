// MemoryKeyValueStore: a KeyValueStore kept in a map, for unit tests of game classes and as the
// fallback when no database can be opened for writing (then it carries the reason, see
// NotSavedReason, and the values the database held when it could still be read). Needs: nothing.
// Nothing outlives the object.
#pragma once

#include <map>

#include "platform/storage/KeyValueStore.h"

namespace vt {

class MemoryKeyValueStore : public KeyValueStore {
 public:
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) override;
  bool SetInt(const std::string& key, std::int32_t value) override;
  bool HasKey(const std::string& key) override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;
  std::string NotSavedReason() const override { return notSavedReason; }

  // Set when this store stands in for a database that could not be opened: the path and why.
  std::string notSavedReason;

  // Every key and value, in key order; for test assertions.
  std::map<std::string, std::int32_t> values;

 protected:
  bool BeginChange() override;
  bool EndChange(bool keep) override;

 private:
  std::map<std::string, std::int32_t> before_;  // the values when the change began
};

}  // namespace vt
