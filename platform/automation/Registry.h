// Names for the automation driver: the scene registers every wired reference and every bound
// button under the name a script uses ("Loader.txtLoading", "GameMenuManager.lstInfoLevel[3]",
// "SceneEndGame.Home_Click", "GameMenuManager.ButtonMenuTop(2)"). Resolution is late-bound, so
// a name registered at scene build time follows the object even when the reference changes.
// A family answers every name that starts with its prefix ("GameMenuManager.lstInfoLevel[" for
// a list whose rows are made only while in view): it gets the rest of the name and may bring the
// object into being first. Exact names win over families.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/engine/GameObject.h"

namespace vt {

class AutomationRegistry {
 public:
  static AutomationRegistry& Get();

  void Register(const std::string& ref, GameObject* obj);
  void Register(const std::string& ref, std::function<GameObject*()> resolver);
  void RegisterFamily(const std::string& prefix,
                      std::function<GameObject*(const std::string& rest)> resolver);
  // Resolves a registered name; nullptr when unknown or the resolver returns nothing.
  GameObject* Find(const std::string& ref) const;
  bool Has(const std::string& ref) const { return refs_.count(ref) > 0; }
  void Clear() {
    refs_.clear();
    families_.clear();
  }
  const std::map<std::string, std::function<GameObject*()>>& all() const { return refs_; }

 private:
  std::map<std::string, std::function<GameObject*()>> refs_;
  std::map<std::string, std::function<GameObject*(const std::string&)>> families_;
};

}  // namespace vt
