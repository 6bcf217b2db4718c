#include "commands/output_folder.h"

#include <algorithm>
#include <system_error>

#include "commands/outputs.h"
#include "core/folders.h"

namespace vellarion_lib::commands {

namespace {

// Where `path` leads: links followed as far as it exists, the rest as written
// without "." and "..".
std::optional<std::filesystem::path> resolved(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  std::filesystem::path out = std::filesystem::weakly_canonical(absolute, ec);
  if (ec) return std::nullopt;
  return out;
}

// A caller's folder may not take the files anywhere else: not into an
// autostart folder, not through a link that leads out of Documents.
shell::Status check_inside_documents(const std::filesystem::path& folder, const std::string& as_given) {
  auto documents = shell::folders::documents_dir();
  if (!documents) return shell::error("Could not find documents directory");
  auto base = resolved(*documents);
  auto target = resolved(folder);
  // "/a/bc" is not below "/a/b", though the text starts the same.
  if (base && target &&
      std::mismatch(base->begin(), base->end(), target->begin(), target->end()).first == base->end()) {
    return shell::Ok{};
  }
  return shell::error("Output folder must be inside the Documents folder: " + as_given);
}

}  // namespace

shell::Result<std::filesystem::path> chosen_output_dir(const std::optional<std::string>& output_dir) {
  if (!output_dir || output_dir->empty()) return outputs_dir();
  const std::string& text = *output_dir;
  std::filesystem::path folder(text);
  if (text == "~" || text.rfind("~/", 0) == 0) {
    if (auto home = shell::folders::home_dir()) folder = home->native() + text.substr(1);
  }
  TRY(check_inside_documents(folder, text));
  return folder;
}

}  // namespace vellarion_lib::commands
