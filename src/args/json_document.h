// The argument document as the page wrote it: object members keep their order
// and keys given twice, so that the record reader can refuse duplicates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace vellarion_lib::args {

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  JsonValue() = default;
  JsonValue(const JsonValue&) = default;
  JsonValue(JsonValue&&) noexcept = default;
  JsonValue& operator=(const JsonValue&) = default;
  JsonValue& operator=(JsonValue&&) noexcept = default;
  // Frees nested values one after another, never by recursion, however deep
  // a tree was built.
  ~JsonValue();

  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  double floating = 0;
  std::string string;
  std::vector<JsonValue> items;     // Array
  std::vector<JsonMember> members;  // Object, in document order

  // The last member with this key (what a plain JSON object would keep), or null.
  const JsonValue* find(std::string_view key) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// The document, or the reader's reason: the parser's message, or
// shell::nested_too_deep() for arrays and objects nested deeper than
// shell::MAX_JSON_DEPTH (the reading stops there).
shell::Result<JsonValue> parse_json(std::string_view text);

// A plain JSON value for passing on (a key given twice keeps its last value,
// at the place of its first appearance).
nlohmann::ordered_json to_ordered_json(const JsonValue& value);

// How a value is named in type errors: null, boolean `true`, integer `5`,
// floating point `1.5`, string "abc", sequence, map.
std::string describe_unexpected(const JsonValue& value);

}  // namespace vellarion_lib::args
