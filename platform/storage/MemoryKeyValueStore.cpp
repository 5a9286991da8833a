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

bool MemoryKeyValueStore::Transaction(const std::function<bool()>& change) {
  if (depth_ > 0) {
    ++depth_;
    bool ok = change();
    --depth_;
    if (!ok) undoOuter_ = true;
    return ok;
  }
  std::map<std::string, std::int32_t> before = values;
  undoOuter_ = false;
  depth_ = 1;
  bool ok = change() && !undoOuter_;
  depth_ = 0;
  undoOuter_ = false;
  if (!ok) values = std::move(before);
  return ok;
}

}  // namespace vt
