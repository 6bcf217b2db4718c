// The one HTTP client of the program, over libcurl, for the backend's
// commands and the shell's updater alike: blocking, http and https only
// (redirects too), the system's trust store, one fresh handle per request.
// It adds no header of its own beyond what libcurl sends by default.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace shell::http {

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  std::optional<std::string> body;
  // Offer compressed transfer encodings (the body is decoded on arrival).
  bool accept_compressed = true;
  // Bounds a caller may set; a request has none of its own.
  std::optional<std::uint64_t> max_body_size;  // a longer body fails the transfer
  std::optional<long> connect_timeout_seconds;
  // No byte sent or received for this long ends the transfer; a slow
  // trickle does not.
  std::optional<long> stall_timeout_seconds;
};

struct Response {
  long status = 0;
  std::string body;
};

// Sends the request and reads the whole body. The error is the client's
// description of why no reply arrived. A reply outside 2xx whose body breaks
// off comes back with an empty body.
Result<Response> send(const Request& request);

// Receives a 2xx body.
struct BodyReceiver {
  // Once, before the first piece (also for an empty body): the length the
  // server announced, if any. Optional.
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  // Each piece in order; returning false aborts the transfer.
  std::function<bool(std::string_view piece)> piece;
};

struct StreamedResponse {
  long status = 0;
  // Set when the reply arrived but its body broke off (or was refused).
  std::optional<std::string> body_error;
};

// Sends the request; when the status is 2xx the body goes to `receiver`
// piece by piece, otherwise the body is not read. The error is why no reply
// arrived.
Result<StreamedResponse> send_streaming(const Request& request, const BodyReceiver& receiver);

}  // namespace shell::http
