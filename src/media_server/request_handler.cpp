#include "media_server/request_handler.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/checked_open.h"
#include "core/folders.h"
#include "media_server/contained_path.h"
#include "media_server/media_types.h"
#include "media_server/path_decoding.h"
#include "media_server/range_rule.h"
#include "schemes/app_scheme.h"

namespace vellarion_lib::media_server {

namespace {

Reply error_reply(int status, std::string text) {
  return Reply{status, {{"Content-Type", "text/plain; charset=UTF-8"}}, std::move(text)};
}

Reply not_found() { return error_reply(404, "Not found"); }

const Header* first_header(const Request& request, std::string_view name) {
  for (const Header& header : request.headers) {
    if (equals_ignoring_ascii_case(header.name, name)) return &header;
  }
  return nullptr;
}

bool addressed_to_us(const Request& request, std::uint16_t server_port) {
  const Header* host = nullptr;
  for (const Header& header : request.headers) {
    if (!equals_ignoring_ascii_case(header.name, "Host")) continue;
    if (host != nullptr) return false;  // two Host headers: ambiguous
    host = &header;
  }
  return host != nullptr && host->value == "127.0.0.1:" + std::to_string(server_port);
}

}  // namespace

Reply handle_request(const Request& request, std::uint16_t server_port) {
  if (!addressed_to_us(request, server_port)) return not_found();

  std::string decoded = decode_request_path(request.target);
  // The file system would stop reading the name at the NUL.
  if (decoded.find('\0') != std::string::npos) return not_found();

  auto documents = shell::folders::documents_dir();
  if (!documents) return not_found();
  // The same folder the asset scheme and the file plugin reach: outputs may
  // be saved into any folder under Documents. What is opened is the file at
  // the checked path, reached without links, so a folder swapped for a link
  // after the check cannot lead the open out of Documents.
  std::filesystem::path candidate(decoded);
  // Non-blocking, so that a FIFO placed in the folder cannot hold the
  // server; regular files read the same either way.
  auto opened = shell::open_checked([&] { return resolve_within(candidate, *documents); }, O_RDONLY | O_NONBLOCK);
  if (!opened.path) return not_found();
  if (!opened.file.valid()) {
    // Gone, or still changing under us after the checks: as if missing.
    if (shell::changed_since_check(opened.error)) return not_found();
    return error_reply(500, "Cannot open file");
  }
  UniqueFd file = std::move(opened.file);

  struct stat metadata {};
  if (::fstat(file.get(), &metadata) != 0) return error_reply(500, "Cannot read file");
  if (!S_ISREG(metadata.st_mode)) return error_reply(500, "Failed to read file");
  auto size = static_cast<std::uint64_t>(metadata.st_size);

  std::string media_type(media_type_for(*opened.path));
  const Header* range_header = first_header(request, "Range");

  if (range_header != nullptr) {
    if (auto range = usable_range(range_header->value, size)) {
      std::string content_range =
          "bytes " + std::to_string(range->start) + "-" + std::to_string(range->end) + "/" + std::to_string(size);
      return Reply{206,
                   {{"Content-Type", media_type},
                    {"Content-Range", std::move(content_range)},
                    {"Accept-Ranges", "bytes"},
                    {"Access-Control-Allow-Origin", std::string(shell::APP_ORIGIN)}},
                   FileBody{std::move(file), range->start, range->length()}};
    }
  }

  return Reply{200,
               {{"Content-Type", media_type},
                {"Accept-Ranges", "bytes"},
                {"Access-Control-Allow-Origin", std::string(shell::APP_ORIGIN)}},
               FileBody{std::move(file), 0, size}};
}

}  // namespace vellarion_lib::media_server
