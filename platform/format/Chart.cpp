// Chart: see Chart.h.
#include "platform/format/Chart.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace vt::tools {

double Chart::RunTime() const {
  if (entries.empty()) return 0;
  return entries.back().ypos / kUnitsPerSecond;
}

static std::string FormatNumber(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Trim trailing zeros so whole values read as integers ("12" not "12.00").
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string Chart::ToJson() const {
  std::string out = "{\n";
  out += "\"timesong\": " + FormatNumber(timesong, 3) + ",\n";
  out += "\"sizeball\": " + std::to_string(sizeball) + ",\n";
  out += "\"bpm\": " + FormatNumber(bpm, 2) + ",\n";
  out += "\"difficulty\": \"" + difficulty + "\",\n";
  out += "\"ListNote\": [\n";
  out += "{\"type\": 0, \"ypos\": 0, \"typeothermap\": 0}";
  for (const ChartEntry& e : entries) {
    out += ",\n{\"type\": " + std::to_string(e.type) + ", \"ypos\": " + FormatNumber(e.ypos, 2) +
           ", \"typeothermap\": " + std::to_string(e.typeothermap) + "}";
  }
  out += "\n]\n}\n";
  return out;
}

// Missing or non-numeric values read as the fallback instead of throwing.
static double NumberOr(const nlohmann::json& obj, const char* key, double fallback) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return fallback;
  return it->get<double>();
}

bool Chart::Parse(const std::string& text, std::string& err) {
  entries.clear();
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    err = "not a JSON object";
    return false;
  }
  auto it = j.find("ListNote");
  if (it == j.end() || !it->is_array()) {
    err = "no \"ListNote\" array";
    return false;
  }
  for (size_t k = 1; k < it->size(); ++k) {
    const nlohmann::json& e = (*it)[k];
    if (!e.is_object()) {
      err = "ListNote[" + std::to_string(k) + "] is not an object";
      return false;
    }
    ChartEntry ce;
    ce.type = int(NumberOr(e, "type", 0));
    ce.ypos = NumberOr(e, "ypos", 0);
    ce.typeothermap = int(NumberOr(e, "typeothermap", 0));
    entries.push_back(ce);
  }
  timesong = NumberOr(j, "timesong", 0);
  sizeball = int(NumberOr(j, "sizeball", 0));
  bpm = NumberOr(j, "bpm", 0);
  auto d = j.find("difficulty");
  difficulty = (d != j.end() && d->is_string()) ? d->get<std::string>() : std::string();
  return true;
}

std::vector<int> Chart::StarIndices(int n) { return {n / 3 - 1, 2 * (n / 3) - 1, n - 1}; }

}  // namespace vt::tools
