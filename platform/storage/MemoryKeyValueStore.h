// MemoryKeyValueStore: a KeyValueStore kept in a map, for unit tests of game classes and as the
// fallback when no database can be opened at all. Needs: nothing. Nothing outlives the object.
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

  // Every key and value, in key order; for test assertions.
  std::map<std::string, std::int32_t> values;
};

}  // namespace vt
