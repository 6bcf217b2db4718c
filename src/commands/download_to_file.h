// Downloads a URL's body into a file written aside, streaming it to disk.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/file_writing.h"
#include "core/result.h"

namespace vellarion_lib::commands {

// The error prefixes that differ between the commands that download.
struct DownloadErrorTexts {
  std::string_view request_failed;  // "Failed to download output: "
  std::string_view write_failed;    // "Failed to write output file: "
};

// A download that receives nothing for this long fails like one cut off, so
// that a stalled server never holds a save (and its part file) for ever.
inline constexpr long DOWNLOAD_STALL_SECONDS = 60;

// GETs `url` with a fresh client and writes a 2xx body into a new aside file
// for `final_name` in `folder`, ready to be committed. Fails with
// "<request_failed><client's text>", "Download failed with status: <code
// reason>", "Failed to read response body: <client's text>" or
// "<write_failed><system's text>"; on failure no file is left behind. Tests
// shorten `stall_seconds`.
shell::Result<shell::AsideFile> download_aside(const std::string& url, const std::filesystem::path& folder,
                                               std::string_view final_name, const DownloadErrorTexts& texts,
                                               long stall_seconds = DOWNLOAD_STALL_SECONDS);

}  // namespace vellarion_lib::commands
