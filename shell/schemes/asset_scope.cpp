/*
 * Decides which local file the asset scheme may serve, then opens it. resolve refuses any path
 * that is not absolute or that holds a NUL. It canonicalises the rest, which follows links and
 * needs the file to exist, and accepts the result only when one of the scope patterns matches its
 * components, with $DOCUMENT bound to `documents`. open runs resolve inside open_checked and turns
 * each outcome into an OpenedAsset status. On success it hands over a blocking descriptor of a
 * regular file together with that file's size.
 */
#include "schemes/asset_scope.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <system_error>

#include "core/checked_open.h"
#include "core/file_scope.h"
#include "core/text_encoding.h"

namespace shell {

// Only the slash that separates host from path is dropped; the real path's own leading slash
// arrives encoded, so "/%2Fhome%2Fa.png" becomes "/home/a.png". Empty input gives an empty string.
std::string asset_url_path(std::string_view uri_path) {
  if (!uri_path.empty() && uri_path.front() == '/') uri_path.remove_prefix(1);
  return percent_decode(uri_path);
}

std::optional<std::filesystem::path> AssetScope::resolve(const std::string& requested,
                                                         const std::optional<std::filesystem::path>& documents) const {
  // Refused before the filesystem is touched. A NUL would end the string at the system call, so
  // the path that was matched and the path that was opened could differ.
  if (requested.empty() || requested.front() != '/' || requested.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  std::error_code ec;
  // canonical fails for a path that does not exist, so a missing file is refused here. It also
  // resolves links, so a link is judged by where it leads.
  std::filesystem::path canonical = std::filesystem::canonical(requested, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> path = path_components(canonical);
  for (const std::string& pattern : patterns_) {
    // Any one matching pattern is enough, so the order of patterns_ does not change the result.
    if (scope_pattern_matches(pattern, path, documents, /*literal_leading_dot=*/false)) return canonical;
  }
  return std::nullopt;
}

OpenedAsset AssetScope::open(const std::string& requested,
                             const std::optional<std::filesystem::path>& documents) const {
  OpenedAsset asset;
  // Non-blocking, so that a FIFO in the scope cannot hold the request.
  CheckedOpen opened = open_checked([&] { return resolve(requested, documents); }, O_RDONLY | O_NONBLOCK);
  struct stat info {};
  // 403 covers three cases: resolve refused the path; the open failed in a way changed_since_check
  // reports; or the descriptor is not a regular file, such as a folder or a FIFO. A path that
  // resolved but could not be opened for another reason falls through to the 404 below.
  if (!opened.path || (!opened.file.valid() && changed_since_check(opened.error)) ||
      (opened.file.valid() && (::fstat(opened.file.get(), &info) != 0 || !S_ISREG(info.st_mode)))) {
    asset.status = 403;
    return asset;
  }
  asset.path = *opened.path;
  if (!opened.file.valid()) {
    asset.status = 404;
    asset.error = "Error opening file " + asset.path.string() + ": " + std::strerror(opened.error);
    return asset;
  }
  // Reads of the regular file block as usual from here on.
  ::fcntl(opened.file.get(), F_SETFL, ::fcntl(opened.file.get(), F_GETFL) & ~O_NONBLOCK);
  asset.file = std::move(opened.file);
  // info was filled by fstat on this same descriptor, so the size belongs to the file actually
  // opened.
  asset.size = static_cast<std::uint64_t>(info.st_size);
  return asset;
}

}  // namespace shell
