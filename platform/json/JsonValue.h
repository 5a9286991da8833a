// JsonValue: a read-only view of one value inside a parsed JSON document.
// Needs: nlohmann/json (vt_json). Made by JsonReader::Parse.
//
// Reading never fails and never throws: a missing member, an element past the end or a value of
// the wrong type reads as 0, false or empty text, as the game's readers expect. Numbers read as
// integers are truncated toward zero (2.5 reads as 2) and clamped to the integer's range.
// A view keeps its document alive, so it can be stored and copied freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

class JsonValue {
 public:
  // A missing value.
  JsonValue() = default;
  JsonValue(std::shared_ptr<const nlohmann::json> document, const nlohmann::json* node);

  bool IsMissing() const { return node == nullptr; }
  bool IsNull() const;  // a JSON null (a missing value is not null)
  bool IsObject() const;
  bool IsArray() const;
  bool IsNumber() const;
  bool IsInteger() const;  // a number written without fraction or exponent
  bool IsString() const;
  bool IsBool() const;

  // The member under key of an object; missing when absent or when this is not an object.
  JsonValue Member(std::string_view key) const;
  bool HasMember(std::string_view key) const;
  // Element index of an array; missing past the end or when this is not an array.
  JsonValue Element(std::size_t index) const;
  // Elements of an array or members of an object; 0 for anything else.
  std::size_t Size() const;
  // Member names of an object, sorted by name; empty for anything else.
  std::vector<std::string> Keys() const;

  double AsDouble() const;
  float AsFloat() const;
  std::int32_t AsInt() const;
  std::int64_t AsInt64() const;
  bool AsBool() const;
  std::string AsText() const;

  // The value written back as compact JSON text; empty for a missing value.
  std::string Dump() const;
  // The underlying value for platform code that needs more; null when missing.
  const nlohmann::json* Raw() const { return node; }

 private:
  std::shared_ptr<const nlohmann::json> document;
  const nlohmann::json* node = nullptr;
};

}  // namespace vt
