/*
 * Turns a page's database name into a bare file name: it must start with "sqlite:", and the rest
 * must be non-empty, not "." or "..", and free of '/', '\\' and NUL. For example, "sqlite:app.db"
 * gives "app.db", while "sqlite:../x" and "sqlite:" are refused.
 */
#include "plugins/sql/sql_database_name.h"

namespace shell {

namespace {
constexpr std::string_view kScheme = "sqlite:";
}

Result<std::string> database_file_name(std::string_view database) {
  std::string quoted = "\"" + std::string(database) + "\"";
  if (!database.starts_with(kScheme))
    return error("unsupported database " + quoted + ": only \"sqlite:\" databases are supported");
  std::string_view file = database.substr(kScheme.size());
  if (file.empty()) return error("invalid database name " + quoted + ": the file name is empty");
  // The view is built with an explicit length of 3 so that the NUL byte is one of the characters
  // searched for, rather than ending the set.
  if (file == "." || file == ".." || file.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return error("invalid database name " + quoted + ": the file must lie in the application's configuration folder");
  return std::string(file);
}

}  // namespace shell
