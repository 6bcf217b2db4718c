// How a command's arguments are refused, worded once for the backend's
// commands (src/args) and the plugins' alike: "invalid args `<key>` for
// command `<name>`: <reason>". And the plugins' reading of their argument
// object.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "core/bounded_json.h"
#include "core/result.h"

namespace shell {

inline std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// Reasons.
inline std::string missing_field(std::string_view field) { return "missing field `" + std::string(field) + "`"; }
// "invalid type: integer `5`, expected a string" (what was given, and what fits).
inline std::string invalid_type(std::string_view unexpected, std::string_view expected) {
  return "invalid type: " + std::string(unexpected) + ", expected " + std::string(expected);
}
// "invalid type: expected a string", where what was given is not named.
inline std::string expected_type(std::string_view expected) {
  return "invalid type: expected " + std::string(expected);
}

// The argument object of a plugin command; an empty body reads as no
// arguments, and one nested deeper than MAX_JSON_DEPTH is refused. `Json` is
// nlohmann::json, or ordered_json where member order must survive.
template <class Json = nlohmann::json>
Result<Json> parse_args(std::string_view command, const std::string& text) {
  if (text.empty()) return Json::object();
  auto args = parse_bounded_json<Json>(text);
  const std::string prefix = "invalid args for command `" + std::string(command) + "`: ";
  if (!args && args.error() == nested_too_deep()) return error(prefix + args.error());
  if (!args || !args->is_object()) return error(prefix + "expected a JSON object");
  return args;
}

// A string argument; absent or null gives none when `required` is false.
template <class Json>
Result<std::optional<std::string>> string_arg(const Json& args, std::string_view key, std::string_view command,
                                              bool required) {
  auto found = args.find(std::string(key));
  if (found == args.end() || found->is_null()) {
    if (required) return error(invalid_args(key, command, missing_field(key)));
    return std::optional<std::string>();
  }
  if (!found->is_string()) return error(invalid_args(key, command, expected_type("a string")));
  return std::optional<std::string>(found->template get<std::string>());
}

}  // namespace shell
