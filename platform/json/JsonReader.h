// JsonReader: parses JSON text (the song catalog, a note chart) into a JsonValue tree.
// Needs: nlohmann/json (vt_json).
// Parsing never throws: bad text gives ok == false and a message saying where it went wrong.
// Texts nested deeper than kMaxDepth are refused, so a hostile file cannot exhaust the stack.
#pragma once

#include <string>
#include <string_view>

#include "platform/json/JsonValue.h"

namespace vt {

struct JsonParseResult {
  bool ok = false;
  std::string error;  // empty when ok
  JsonValue root;     // missing when not ok
};

class JsonReader {
 public:
  static constexpr int kMaxDepth = 256;

  static JsonParseResult Parse(std::string_view text);
};

}  // namespace vt
