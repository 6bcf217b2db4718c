// The update feed: one JSON document describing the newest release,
//
//   { "version": "0.1.4", "notes": "…", "pub_date": "2026-12-01T00:00:00Z",
//     "platforms": { "linux-x86_64": { "url": "https://…/vellarion.tar.gz",
//                                      "signature": "<minisign signature file>" } } }
//
// and the decision whether it offers something newer than the running version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace shell {

inline constexpr std::string_view UPDATE_TARGET = "linux-x86_64";

struct AvailableUpdate {
  std::string version;
  std::string current_version;
  std::string date;       // pub_date, or empty
  std::string body;       // the release notes, or empty
  std::string url;        // the archive
  std::string signature;  // its minisign signature file
};

// A semantic version "MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]" (a leading "v"
// allowed); compares by precedence: <0, 0, >0. Fails on anything else.
Result<int> compare_versions(std::string_view a, std::string_view b);

// Reads the feed; nothing when it offers no newer version for this platform.
Result<std::optional<AvailableUpdate>> newer_release(std::string_view feed_json, std::string_view current_version,
                                                     std::string_view target = UPDATE_TARGET);

}  // namespace shell
