// Database names as the page gives them: "sqlite:<file name>", the file lying
// directly in the application's configuration folder.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace shell {

// The file name inside the configuration folder, or why the name is refused.
// Nothing that could leave the folder passes: separators, "." and "..",
// empty names and NUL bytes.
Result<std::string> database_file_name(std::string_view database);

}  // namespace shell
