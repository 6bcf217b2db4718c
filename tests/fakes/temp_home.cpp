/*
 * TempHome creates a new temporary home, records and unsets the home and XDG variables, then
 * points HOME at it; its destructor restores each variable, HOME included, and deletes the folder.
 */
#include "temp_home.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace vellarion_test {

namespace {

constexpr const char* VARIABLES[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"};

}  // namespace

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vellarion-home-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern becomes the folder's path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  home_ = pattern;
  std::filesystem::create_directories(documents());
  for (const char* name : VARIABLES) {
    const char* value = std::getenv(name);
    // Absent variables are saved as nullopt, so the destructor unsets them rather than setting
    // empty values.
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    ::unsetenv(name);
  }
  ::setenv("HOME", home_.c_str(), 1);
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(home_, ec);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  // A stream that failed to open gives empty content.
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted because directory order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vellarion_test
