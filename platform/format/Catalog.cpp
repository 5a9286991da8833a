// Catalog: see Catalog.h.
#include "platform/format/Catalog.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vt::tools {

namespace {
double NumberOr(const nlohmann::json& obj, const char* key, double fallback) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return fallback;
  return it->get<double>();
}
std::string TextOr(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::string();
  return it->get<std::string>();
}
}  // namespace

bool Catalog::Parse(const std::string& text, std::string& err) {
  entries.clear();
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    err = "not a JSON object";
    return false;
  }
  auto it = j.find("Level");
  if (it == j.end() || !it->is_array()) {
    err = "no \"Level\" array";
    return false;
  }
  for (const nlohmann::json& e : *it) {
    if (!e.is_object()) {
      err = "a \"Level\" element is not an object";
      return false;
    }
    CatalogEntry c;
    c.id = int(NumberOr(e, "id", 0));
    c.name = TextOr(e, "name");
    c.singer = TextOr(e, "singer");
    c.timesong = NumberOr(e, "timesong", 0);
    c.status = int(NumberOr(e, "status", 0));
    c.sizeball = int(std::trunc(NumberOr(e, "sizeball", 0)));
    entries.push_back(c);
  }
  return true;
}

std::string Catalog::ToJson() const {
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  for (const CatalogEntry& c : entries) {
    nlohmann::ordered_json e;
    e["id"] = c.id;
    e["name"] = c.name;
    e["singer"] = c.singer;
    // Milliseconds are plenty; rounding keeps the text short and stable.
    e["timesong"] = std::round(c.timesong * 1000.0) / 1000.0;
    e["status"] = c.status;
    e["sizeball"] = c.sizeball;
    levels.push_back(e);
  }
  nlohmann::ordered_json root;
  root["Level"] = levels;
  return root.dump(2) + "\n";
}

int Catalog::NextId() const {
  int next = 0;
  for (const CatalogEntry& c : entries) next = std::max(next, c.id + 1);
  return next;
}

}  // namespace vt::tools
