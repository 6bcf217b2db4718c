// A throw-away home folder for tests: HOME points at a new temporary folder
// holding an empty Documents folder, the XDG folder variables are unset, and
// everything is restored and removed afterwards. Beside it, the readers the
// tests check the files they wrote with.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellarion_test {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& home() const { return home_; }
  std::filesystem::path documents() const { return home_ / "Documents"; }

 private:
  std::filesystem::path home_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// The bytes of a file ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

// The names of the entries of a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace vellarion_test
