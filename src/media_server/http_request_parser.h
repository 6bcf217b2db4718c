// Reads the head of an HTTP/1.x request (request line and header fields).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "media_server/http_message.h"

namespace vellarion_lib::media_server {

inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;
inline constexpr std::size_t kMaxHeaderCount = 100;

// Length of the head at the start of `buffer`, up to and including the empty
// line that ends it (CRLF or a bare LF), or nothing while it is incomplete.
std::optional<std::size_t> find_head_end(std::string_view buffer);

enum class HeadError { malformed, too_large, unsupported_version };

struct ParsedHead {
  std::optional<Request> request;
  HeadError error = HeadError::malformed;  // when there is no request
};

// Parses a complete head as `find_head_end` delimits it.
ParsedHead parse_request_head(std::string_view head);

}  // namespace vellarion_lib::media_server
