// ExtensionList: whether a space-separated extension string (EGL's, GLX's, GL's) names an
// extension as a whole word, not as the start of a longer name.
// Needs: nothing.
#pragma once

#include <cstring>

namespace vt {

inline bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

}  // namespace vt
