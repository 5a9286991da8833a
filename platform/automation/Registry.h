// Names for the automation driver: the scene registers every wired reference and every bound
// button under the name a script uses ("Loader.txtLoading", "GameMenuManager.lstInfoLevel[3]",
// "SceneEndGame.Home_Click", "GameMenuManager.ButtonMenuTop(2)"). Resolution is late-bound, so
// a name registered at scene build time follows the object even when the reference changes.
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
  // Resolves a registered name; nullptr when unknown or the resolver returns nothing.
  GameObject* Find(const std::string& ref) const;
  bool Has(const std::string& ref) const { return refs_.count(ref) > 0; }
  void Clear() { refs_.clear(); }
  const std::map<std::string, std::function<GameObject*()>>& all() const { return refs_; }

 private:
  std::map<std::string, std::function<GameObject*()>> refs_;
};

}  // namespace vt
