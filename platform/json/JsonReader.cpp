/*
 * Turns JSON text into a JsonValue tree in two passes: a scan measures bracket nesting first, and
 * only text within the limit goes on to the nlohmann parser. Exceptions from the parser become an
 * error string in the result. On success the root view shares ownership of the parsed document.
 */
#include "platform/json/JsonReader.h"

#include <nlohmann/json.hpp>

namespace vt {

namespace {

// Deepest nesting of arrays and objects outside strings; stops counting once past the limit.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      // Stops at the first bracket past the limit: with limit 256, the 257th open level returns
      // 257.
      if (++depth > deepest && (deepest = depth) > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0)
      --depth;
  }
  return deepest;
}

}  // namespace

JsonParseResult JsonReader::Parse(std::string_view text) {
  JsonParseResult result;
  // A byte-order mark is common in hand-edited files and carries no meaning.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
    result.error = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return result;
  }
  auto document = std::make_shared<nlohmann::json>();
  try {
    *document = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    result.error = e.what();
    return result;
  } catch (const std::exception& e) {
    result.error = std::string("JSON could not be read: ") + e.what();
    return result;
  }
  result.ok = true;
  // The view points at the root node and co-owns the document, which would otherwise be freed on
  // return.
  result.root = JsonValue(std::shared_ptr<const nlohmann::json>(document), document.get());
  return result;
}

}  // namespace vt
