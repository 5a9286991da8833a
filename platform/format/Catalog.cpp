// Catalog: see Catalog.h.
#include "platform/format/Catalog.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace vt::format {

bool Catalog::Parse(std::string_view text, std::string& error) {
  // Cleared before parsing, so a refused text leaves an empty catalog rather than the previous
  // one.
  entries.clear();
  JsonParseResult parsed = JsonReader::Parse(text);
  if (!parsed.ok) {
    error = "not valid JSON: " + parsed.error;
    return false;
  }
  JsonValue levels = parsed.root.Member("Level");
  if (!levels.IsArray()) {
    error = "no \"Level\" array";
    return false;
  }
  entries.reserve(levels.Size());
  // An odd element still adds an entry instead of being skipped; dropping it would shift the level
  // ids of all later songs.
  for (std::size_t i = 0; i < levels.Size(); ++i) {
    JsonValue e = levels.Element(i);
    CatalogEntry c;
    c.id = e.Member("id").AsInt();
    c.name = e.Member("name").AsText();
    c.singer = e.Member("singer").AsText();
    c.timesong = e.Member("timesong").AsDouble();
    c.status = e.Member("status").AsInt();
    // Overwrites the struct's default of 1, so an entry without sizeball ends up with 0.
    c.sizeball = e.Member("sizeball").AsInt();
    entries.push_back(std::move(c));
  }
  return true;
}

std::string Catalog::ToJson() const {
  // The ordered type keeps keys as inserted; plain nlohmann::json would sort them by name.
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
  // A name that is not UTF-8 is written with replacement characters, never thrown over.
  return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int Catalog::NextId() const {
  int next = 0;
  // Gaps are not reused: ids 0, 4 and 2 give 5. Starting from 0 means negative ids can't produce a
  // negative result.
  for (const CatalogEntry& c : entries) next = std::max(next, c.id + 1);
  return next;
}

}  // namespace vt::format
