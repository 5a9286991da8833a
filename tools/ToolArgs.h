// ToolArgs: the small option parser every sub-command uses: "--name value" and "--flag" options
// in any order, everything else positional. Unknown options are reported, not ignored, so a typo
// never silently produces a different song or chart.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vt::tools {

class ToolArgs {
 public:
  // valued: options that take a value ("--port"); flags: options without ("--quiet").
  // "-o" is accepted as a short form of "--out".
  bool Parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
             const std::set<std::string>& flags, std::string& err);

  bool Has(const std::string& name) const;
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  std::vector<std::string> GetAll(const std::string& name) const;  // repeatable options
  // Numbers: false with err set when the option is present but not a number (or out of range).
  bool GetInt(const std::string& name, long long fallback, long long lo, long long hi,
              long long& out, std::string& err) const;
  bool GetDouble(const std::string& name, double fallback, double lo, double hi, double& out,
                 std::string& err) const;

  std::vector<std::string> positional;

 private:
  std::multimap<std::string, std::string> values_;
};

}  // namespace vt::tools
