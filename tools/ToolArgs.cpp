// ToolArgs: see ToolArgs.h.
#include "tools/ToolArgs.h"

#include <cerrno>
#include <cstdlib>

namespace vt::tools {

// Parse sorts an argument list into a multimap of option values and a list of positionals, and the
// getters answer from that map. It must run before any lookup, and it first clears the result of
// an earlier run. It stops at the first bad option and keeps what it had read until then, so the
// contents mean nothing after a false return. A repeated option keeps its order of arrival, which
// the getters rely on to return the last value or the whole list.
bool ToolArgs::Parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
                     const std::set<std::string>& flags, std::string& err) {
  positional.clear();
  values_.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (a == "-o") a = "--out";
    // A bare "--" is too short to be an option and lands in the positionals, as does a single-dash
    // word other than "-o".
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::string name = a.substr(2);
      std::string inlineValue;
      bool hasInline = false;
      if (size_t eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
        hasInline = true;
      }
      if (valued.count(name)) {
        if (hasInline) {
          values_.emplace(name, inlineValue);
        } else if (i + 1 < args.size()) {
          // The next word is taken whatever it looks like, so "--first -1" stores "-1" and leaves
          // the range check to the getter.
          values_.emplace(name, args[++i]);
        } else {
          err = "option --" + name + " needs a value";
          return false;
        }
      } else if (flags.count(name) && !hasInline) {
        values_.emplace(name, "1");
      } else {
        err = "unknown option --" + name;
        return false;
      }
    } else {
      positional.push_back(args[i]);
    }
  }
  return true;
}

bool ToolArgs::Has(const std::string& name) const { return values_.count(name) > 0; }

std::string ToolArgs::Get(const std::string& name, const std::string& fallback) const {
  auto range = values_.equal_range(name);
  if (range.first == range.second) return fallback;
  auto last = range.second;
  --last;
  return last->second;  // the last one given wins
}

std::vector<std::string> ToolArgs::GetAll(const std::string& name) const {
  std::vector<std::string> out;
  auto range = values_.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
  return out;
}

bool ToolArgs::GetInt(const std::string& name, long long fallback, long long lo, long long hi,
                      long long& out, std::string& err) const {
  if (!Has(name)) {
    out = fallback;
    return true;
  }
  std::string s = Get(name);
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // The end pointer catches trailing text such as "12x" and errno catches overflow. An empty value
  // would pass both tests, hence its own check. On failure out keeps its old value.
  if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) {
    err = "--" + name + " needs a whole number from " + std::to_string(lo) + " to " +
          std::to_string(hi) + ", got \"" + s + "\"";
    return false;
  }
  out = v;
  return true;
}

bool ToolArgs::GetDouble(const std::string& name, double fallback, double lo, double hi,
                         double& out, std::string& err) const {
  if (!Has(name)) {
    out = fallback;
    return true;
  }
  std::string s = Get(name);
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  // The range test is written as a negated "inside" so that "nan", which strtod accepts, fails it;
  // v < lo || v > hi would let it through.
  if (s.empty() || *end != '\0' || errno != 0 || !(v >= lo && v <= hi)) {
    err = "--" + name + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
          ", got \"" + s + "\"";
    return false;
  }
  out = v;
  return true;
}

}  // namespace vt::tools
