/*
 * Keeps one shared map from names to resolver functions. Find runs the stored resolver on every
 * call, and registering a name again replaces its resolver. The pointer form of Register does not
 * own the object.
 */
#include "platform/automation/Registry.h"

namespace vt {

AutomationRegistry& AutomationRegistry::Get() {
  static AutomationRegistry r;
  return r;
}

void AutomationRegistry::Register(const std::string& ref, GameObject* obj) {
  refs_[ref] = [obj] { return obj; };
}

void AutomationRegistry::Register(const std::string& ref, std::function<GameObject*()> resolver) {
  refs_[ref] = std::move(resolver);
}

GameObject* AutomationRegistry::Find(const std::string& ref) const {
  auto it = refs_.find(ref);
  if (it == refs_.end() || !it->second) return nullptr;
  return it->second();
}

}  // namespace vt
