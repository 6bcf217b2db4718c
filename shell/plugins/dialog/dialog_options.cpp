/*
 * Turns the open command's JSON arguments into OpenDialogOptions, and extensions into globs that
 * ignore case. The text goes through the bounded parser, where an empty text counts as {} and a
 * missing or null options value counts as an empty object. Each option is type-checked by a small
 * reader that returns its default when the option is missing or null. The first wrong type ends
 * parsing with an error that names that option.
 */
#include "plugins/dialog/dialog_options.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "core/bounded_json.h"

namespace shell {

namespace {

using nlohmann::json;

Result<std::string> optional_string(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::string();
  if (!it->is_string()) return error(std::string("invalid dialog option `") + key + "`: expected a string");
  return it->get<std::string>();
}

Result<bool> optional_bool(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return false;
  if (!it->is_boolean()) return error(std::string("invalid dialog option `") + key + "`: expected a boolean");
  return it->get<bool>();
}

Result<std::vector<DialogFilter>> filters_of(const json& options) {
  std::vector<DialogFilter> filters;
  auto it = options.find("filters");
  if (it == options.end() || it->is_null()) return filters;
  if (!it->is_array()) return error("invalid dialog option `filters`: expected a list");
  for (const json& entry : *it) {
    // value() yields null for a missing key, which then fails the type check. A filter with an
    // empty extensions list is accepted.
    if (!entry.is_object() || !entry.value("name", json()).is_string() ||
        !entry.value("extensions", json()).is_array()) {
      return error("invalid dialog option `filters`: each filter needs a name and a list of extensions");
    }
    DialogFilter filter{entry["name"].get<std::string>(), {}};
    for (const json& extension : entry["extensions"]) {
      if (!extension.is_string()) return error("invalid dialog option `filters`: extensions must be strings");
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

Result<OpenDialogOptions> parse_open_dialog_options(std::string_view args_json) {
  auto parsed = parse_bounded_json<json>(args_json.empty() ? std::string_view("{}") : args_json);
  // Only the bounded parser's nesting error is passed on in the message; any other parse failure
  // gets the generic message.
  if (!parsed && parsed.error() == nested_too_deep()) return error("invalid dialog arguments: " + parsed.error());
  if (!parsed || !parsed->is_object()) return error("invalid dialog arguments: expected an object");
  const json& args = *parsed;
  json options = args.value("options", json::object());
  if (options.is_null()) options = json::object();
  if (!options.is_object()) return error("invalid dialog arguments: `options` must be an object");

  OpenDialogOptions out;
  out.directory = TRY(optional_bool(options, "directory"));
  out.multiple = TRY(optional_bool(options, "multiple"));
  out.title = TRY(optional_string(options, "title"));
  std::string default_path = TRY(optional_string(options, "defaultPath"));
  // An empty defaultPath counts as not given, so no starting folder is set.
  if (!default_path.empty()) out.default_path = default_path;
  out.filters = TRY(filters_of(options));
  return out;
}

std::string extension_glob(std::string_view extension) {
  std::string glob = "*.";
  for (char c : extension) {
    unsigned char u = static_cast<unsigned char>(c);
    // Each letter becomes a bracket holding both cases, so "m4a" gives "*.[mM]4[aA]".
    if (std::isalpha(u)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(u));
      glob += static_cast<char>(std::toupper(u));
      glob += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      glob += '[';
      glob += c;
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

}  // namespace shell
