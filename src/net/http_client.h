// A small blocking HTTP client over libcurl: http and https only (redirects
// too), the system's trust store, one fresh handle per request.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace vellarion_lib::net {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  std::optional<std::string> body;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Receives the body in pieces; returning false aborts the transfer.
using BodySink = std::function<bool(std::string_view chunk)>;

// Sends the request and reads the whole body. The error is the client's
// description of why no reply arrived. A reply outside 2xx whose body breaks
// off comes back with an empty body.
shell::Result<HttpResponse> send(const HttpRequest& request);

struct StreamedResponse {
  long status = 0;
  // Set when the reply arrived but its body broke off (or `sink` refused it).
  std::optional<std::string> body_error;
};

// Sends the request; when the status is 2xx the body goes to `sink` piece by
// piece, otherwise the body is not read. The error is why no reply arrived.
shell::Result<StreamedResponse> send_streaming(const HttpRequest& request, const BodySink& sink);

// "404 Not Found", "201 Created": the code and its standard reason phrase.
std::string status_line(long status);

}  // namespace vellarion_lib::net
