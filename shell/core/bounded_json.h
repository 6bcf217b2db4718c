// JSON text from outside (a command's argument, a service's reply), read no
// deeper than a fixed nesting: a few hundred KB of "[[[[..." would otherwise
// exhaust the stack of whatever reads, copies, writes out or frees it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"

namespace shell {

// Arrays and objects nest at most this deep; the outermost one is the first
// level. Real arguments and replies stay far below it.
inline constexpr std::size_t MAX_JSON_DEPTH = 128;

inline std::string nested_too_deep() {
  return "arrays and objects nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
}

// `text` parsed, or the parser's message, or nested_too_deep() when it nests
// deeper than MAX_JSON_DEPTH (nothing of the deeper part is kept). `Json` is
// nlohmann::json or ordered_json.
template <class Json>
Result<Json> parse_bounded_json(std::string_view text) {
  bool too_deep = false;
  typename Json::parser_callback_t limit = [&too_deep](int depth, nlohmann::json::parse_event_t event, Json&) {
    using Event = nlohmann::json::parse_event_t;
    if ((event == Event::object_start || event == Event::array_start) &&
        static_cast<std::size_t>(depth) >= MAX_JSON_DEPTH) {
      too_deep = true;
      return false;  // the part below is skipped, not built
    }
    return true;
  };
  try {
    Json value = Json::parse(text, limit);
    if (too_deep) return error(nested_too_deep());
    return value;
  } catch (const nlohmann::json::exception& e) {
    return error(e.what());
  }
}

}  // namespace shell
