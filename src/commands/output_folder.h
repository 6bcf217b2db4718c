// The folder the output commands save into: the caller's choice, which must
// lie in the user's Documents folder, else Documents/Vellarion/Outputs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace vellarion_lib::commands {

// Absent, null or empty: Documents/Vellarion/Outputs. Otherwise the text
// with a leading "~" (alone or before "/") replaced by the home folder, used
// only when, with links resolved as far as it exists (the folder may not
// exist yet) and taken from the working folder if relative, it is the
// Documents folder or lies below it. Creates nothing.
shell::Result<std::filesystem::path> chosen_output_dir(const std::optional<std::string>& output_dir);

}  // namespace vellarion_lib::commands
