// JsonNumber: whole numbers read from the catalog and chart texts. JSON numbers can be anything
// ("id": 1e300, "type": -2147483649); one that does not fit an int is refused with its value
// named instead of being converted.
#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace vt::tools {

// True when the number, without its fraction, fits an int.
inline bool FitsInt(double v) { return v > -2147483649.0 && v < 2147483648.0; }

// obj[key] without its fraction into out; a missing or non-numeric value gives fallback. False,
// with err naming the key and the value, when the number does not fit an int.
inline bool IntOr(const nlohmann::json& obj, const char* key, int fallback, int& out,
                  std::string& err) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) {
    out = fallback;
    return true;
  }
  double v = it->get<double>();
  if (!FitsInt(v)) {
    err = std::string("\"") + key + "\" " + it->dump() + " is out of range";
    return false;
  }
  out = static_cast<int>(std::trunc(v));
  return true;
}

}  // namespace vt::tools
