/*
 * Reads a parsed JSON tree through a node pointer paired with a shared owner of the whole
 * document. Member and Element hand out views of child nodes with the same owner, so a child stays
 * valid after its parent view is gone. The type tests also reject a null node, and the typed
 * readers go through them first, so missing values and wrong types end in defaults.
 */
#include "platform/json/JsonValue.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace vt {

namespace {

template <class Int>
Int TruncateClamped(double v) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  double t = std::trunc(v);
  // As a double the int64 maximum rounds up to 2^63, so the test must be >=: with > the value 2^63
  // would overflow the cast.
  if (t >= static_cast<double>(std::numeric_limits<Int>::max()))
    return std::numeric_limits<Int>::max();
  if (t <= static_cast<double>(std::numeric_limits<Int>::min()))
    return std::numeric_limits<Int>::min();
  return static_cast<Int>(t);
}

}  // namespace

JsonValue::JsonValue(std::shared_ptr<const nlohmann::json> doc, const nlohmann::json* n)
    : document(std::move(doc)), node(n) {}

bool JsonValue::IsNull() const { return node && node->is_null(); }
bool JsonValue::IsObject() const { return node && node->is_object(); }
bool JsonValue::IsArray() const { return node && node->is_array(); }
bool JsonValue::IsNumber() const { return node && node->is_number(); }
bool JsonValue::IsInteger() const { return node && node->is_number_integer(); }
bool JsonValue::IsString() const { return node && node->is_string(); }
bool JsonValue::IsBool() const { return node && node->is_boolean(); }

JsonValue JsonValue::Member(std::string_view key) const {
  if (!IsObject()) return {};
  auto it = node->find(key);
  if (it == node->end()) return {};
  return JsonValue(document, &*it);
}

// A member whose value is JSON null counts as present.
bool JsonValue::HasMember(std::string_view key) const { return !Member(key).IsMissing(); }

JsonValue JsonValue::Element(std::size_t index) const {
  if (!IsArray() || index >= node->size()) return {};
  return JsonValue(document, &(*node)[index]);
}

// nlohmann reports size 1 for a number or a string, hence the type test.
std::size_t JsonValue::Size() const { return (IsArray() || IsObject()) ? node->size() : 0; }

std::vector<std::string> JsonValue::Keys() const {
  std::vector<std::string> keys;
  if (!IsObject()) return keys;
  for (auto it = node->begin(); it != node->end(); ++it) keys.push_back(it.key());
  return keys;
}

double JsonValue::AsDouble() const {
  if (!IsNumber()) return 0.0;
  return node->get<double>();
}

float JsonValue::AsFloat() const { return static_cast<float>(AsDouble()); }

std::int64_t JsonValue::AsInt64() const {
  if (!IsNumber()) return 0;
  // Tested before the signed case because is_number_integer is also true for unsigned values, and
  // 2^63 would turn negative there.
  if (node->is_number_unsigned()) {
    auto u = node->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (node->is_number_integer()) return node->get<std::int64_t>();
  return TruncateClamped<std::int64_t>(node->get<double>());
}

std::int32_t JsonValue::AsInt() const {
  if (!IsNumber()) return 0;
  if (node->is_number_float()) return TruncateClamped<std::int32_t>(node->get<double>());
  // Whole numbers clamp in two steps: 2^63 becomes the int64 maximum here, then 2147483647 below.
  std::int64_t v = AsInt64();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// No conversion from other types: the number 1 and the string "true" both read as false.
bool JsonValue::AsBool() const { return IsBool() && node->get<bool>(); }

std::string JsonValue::AsText() const {
  if (!IsString()) return {};
  return node->get<std::string>();
}

std::string JsonValue::Dump() const {
  if (!node) return {};
  // Invalid UTF-8 inside strings is replaced rather than thrown about.
  return node->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vt
