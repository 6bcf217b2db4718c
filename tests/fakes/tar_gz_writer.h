// Builds release archives for tests: tar (ustar) entries as chosen, gzipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellarion_test {

struct TarEntry {
  std::string name;
  std::string content;
  char type = '0';        // '0' file, '5' folder, '2' symbolic link, ...
  std::string link = {};  // the target of a link
};

// The entries, then the two zero blocks that end an archive.
std::string tar_archive(const std::vector<TarEntry>& entries);

std::string gzip(std::string_view data);

}  // namespace vellarion_test
