/*
 * Plain map operations that cannot fail, plus undo by snapshot: BeginChange copies the whole map,
 * writes then go straight to the live one, and EndChange(false) puts the copy back.
 */
#include "platform/storage/MemoryKeyValueStore.h"

namespace vt {

std::int32_t MemoryKeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) {
  auto it = values.find(key);
  return it == values.end() ? defaultValue : it->second;
}

bool MemoryKeyValueStore::SetInt(const std::string& key, std::int32_t value) {
  values[key] = value;
  return true;
}

bool MemoryKeyValueStore::HasKey(const std::string& key) { return values.count(key) != 0; }

bool MemoryKeyValueStore::DeleteKey(const std::string& key) {
  values.erase(key);
  return true;
}

bool MemoryKeyValueStore::DeleteAll() {
  values.clear();
  return true;
}

bool MemoryKeyValueStore::BeginChange() {
  before_ = values;
  return true;
}

bool MemoryKeyValueStore::EndChange(bool keep) {
  if (!keep) values = std::move(before_);
  // A moved-from map has unspecified contents, so it is cleared on both paths.
  before_.clear();
  return keep;
}

}  // namespace vt
