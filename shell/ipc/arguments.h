// Reading a plugin command's argument object, with the same wording as the
// backend's argument reader ("invalid args `<key>` for command `<name>`: …").
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace shell::plugins {

inline std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// The argument object; an empty body reads as no arguments.
inline Result<nlohmann::json> parse_args(std::string_view command, const std::string& text) {
  if (text.empty()) return nlohmann::json::object();
  nlohmann::json args = nlohmann::json::parse(text, nullptr, false);
  if (args.is_discarded() || !args.is_object()) {
    return error("invalid args for command `" + std::string(command) + "`: expected a JSON object");
  }
  return args;
}

// A string argument; absent or null gives none when `required` is false.
inline Result<std::optional<std::string>> string_arg(const nlohmann::json& args, std::string_view key,
                                                     std::string_view command, bool required) {
  auto found = args.find(std::string(key));
  if (found == args.end() || found->is_null()) {
    if (required) return error(invalid_args(key, command, "missing field `" + std::string(key) + "`"));
    return std::optional<std::string>();
  }
  if (!found->is_string()) return error(invalid_args(key, command, "expected a string"));
  return std::optional<std::string>(found->get<std::string>());
}

}  // namespace shell::plugins
