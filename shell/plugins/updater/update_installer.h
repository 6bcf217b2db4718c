// Installing a release: download its archive beside the installed
// executable, check the archive's minisign signature against the built-in
// key, unpack the new executable and rename it over the installed one. Any
// failure leaves the installed executable as it was and no file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "net/http_client.h"

namespace shell {

// Far above any real release; a bound on what a download may fill the disk with.
inline constexpr std::uint64_t kMaxUpdateArchiveSize = 1024ull * 1024 * 1024;

struct UpdateInstall {
  std::string url;                   // the archive
  std::string signature;             // its minisign signature file, from the feed
  std::string public_key;            // the built-in key (Base64 of the public-key file)
  std::filesystem::path executable;  // the file to replace
};

// Progress of the download, reported on the installing thread.
struct UpdateProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> progress;
  std::function<void()> finished;  // the whole archive has arrived
};

// A GET of the updater's (the feed, an archive): the bytes as sent, at most
// `max_body_size` of them, and ended when the server stops answering.
http::Request update_request(std::string url, std::uint64_t max_body_size);

Status install_update(const UpdateInstall& install, const UpdateProgress& progress);

// Where /proc/self/exe leads: the installed executable, also after an
// earlier update replaced it in this run.
Result<std::filesystem::path> installed_executable();

}  // namespace shell
