/*
 * Maps string refs to game objects through callbacks run at each lookup, trying exact refs before
 * prefix families.
 */
#include "platform/automation/Registry.h"

namespace vt {

AutomationRegistry& AutomationRegistry::Get() {
  static AutomationRegistry r;
  return r;
}

void AutomationRegistry::Register(const std::string& ref, GameObject* obj) {
  // Captures the bare pointer, so obj must outlive this entry.
  refs_[ref] = [obj] { return obj; };
}

void AutomationRegistry::Register(const std::string& ref, std::function<GameObject*()> resolver) {
  refs_[ref] = std::move(resolver);
}

void AutomationRegistry::RegisterFamily(
    const std::string& prefix, std::function<GameObject*(const std::string& rest)> resolver) {
  families_[prefix] = std::move(resolver);
}

GameObject* AutomationRegistry::Find(const std::string& ref) const {
  auto it = refs_.find(ref);
  // An exact entry ends the search, even when it yields null.
  if (it != refs_.end()) return it->second ? it->second() : nullptr;
  // The first matching prefix decides: "row/" turns "row/3" into "3".
  for (const auto& [prefix, resolve] : families_)
    if (resolve && ref.compare(0, prefix.size(), prefix) == 0)
      return resolve(ref.substr(prefix.size()));
  return nullptr;
}

}  // namespace vt
