// The updater's two kinds of GET over libcurl: a small document read whole
// (the feed) and a download streamed piece by piece (the archive). Only http
// and https addresses, redirects included; TLS with the system's trust store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace shell::http {

// The body of a 2xx reply; fails on any other status and on a body longer
// than `max_size`.
Result<std::string> fetch_text(const std::string& url, std::size_t max_size);

struct DownloadObserver {
  // Once, before the first piece: the length the server announced, if any.
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  // Each piece of the body, in order; returning false aborts the download.
  std::function<bool(std::string_view piece)> piece;
};

// Streams the body of a 2xx reply to the observer. Fails on any other status,
// on a body that breaks off before its announced length, and on a body longer
// than `max_size`.
Status download(const std::string& url, std::uint64_t max_size, const DownloadObserver& observer);

}  // namespace shell::http
