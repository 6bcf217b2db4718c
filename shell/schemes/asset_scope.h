// Which local files the asset scheme may serve: patterns such as
// "$DOCUMENT/Vellarion/Uploads/**", matched component by component against
// the canonical path ("**" any number of folders, "*" any run of characters
// within one name; names that begin with a dot match too).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/unique_fd.h"

namespace shell {

struct OpenedAsset {
  int status = 200;            // 403: outside the scope, missing or no file; 404: it could not be opened
  std::string error;           // why, for 404
  std::filesystem::path path;  // canonical
  UniqueFd file;
  std::uint64_t size = 0;
};

class AssetScope {
 public:
  explicit AssetScope(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {}

  // The canonical path of `requested` when it exists and lies in the scope;
  // `documents` stands for $DOCUMENT (canonicalised before matching).
  std::optional<std::filesystem::path> resolve(const std::string& requested,
                                               const std::optional<std::filesystem::path>& documents) const;

  // Opens the regular file that `requested` names when the scope allows it:
  // the path resolved and checked, then that very path opened without
  // following links, so a folder swapped for a link meanwhile cannot lead
  // the open out of the scope.
  OpenedAsset open(const std::string& requested, const std::optional<std::filesystem::path>& documents) const;

 private:
  std::vector<std::string> patterns_;
};

// The path of an asset URL ("asset://localhost/<percent-encoded path>"):
// the text after the first "/", percent-decoded.
std::string asset_url_path(std::string_view uri_path);

}  // namespace shell
