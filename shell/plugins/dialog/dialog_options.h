// The open dialog's options as the page sends them, and the filters made
// from them (extensions matched whatever their case: holiday.MP4 shows under
// a filter that names mp4).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace shell {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct OpenDialogOptions {
  bool directory = false;
  bool multiple = false;
  std::string title;
  std::optional<std::string> default_path;
  std::vector<DialogFilter> filters;
};

// Reads `{ "options": { "directory", "multiple", "title", "defaultPath",
// "filters": [{ "name", "extensions" }] } }`; every option may be left out.
Result<OpenDialogOptions> parse_open_dialog_options(std::string_view args_json);

// "mp4" -> "*.[mM][pP]4": a glob that matches the extension in any case.
std::string extension_glob(std::string_view extension);

}  // namespace shell
