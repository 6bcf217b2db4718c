/*
 * Sends one HTTP request to the build-time API base and turns the reply into parsed JSON or one of
 * three error texts. The key is checked before anything is sent, the path is appended to the base
 * as it is, and a body adds a JSON Content-Type header after Authorization.
 */
#include "commands/replicate_request.h"

#include <algorithm>
#include <utility>

#include "commands/percent_encoding.h"
#include "core/bounded_json.h"
#include "net/http_client.h"
#include "net/http_status.h"

#ifndef VELLARION_REPLICATE_API_BASE
#error "VELLARION_REPLICATE_API_BASE must be defined by the build"
#endif

namespace vellarion_lib::commands {

namespace {

// A header value may not hold control characters: a line break in a pasted
// token would otherwise end the header and smuggle text into the request.
bool fits_in_header(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    // Tab is the only control character allowed; DEL (0x7F) is refused along with the rest.
    return (c < 0x20 && c != '\t') || c == 0x7F;
  });
}

}  // namespace

// The base comes from a build macro, and the #error above stops any build that does not define it.
std::string_view replicate_api_base() { return VELLARION_REPLICATE_API_BASE; }

std::string replicate_model_path(std::string_view owner, std::string_view name) {
  // For example, owner "a/b" and name "x" give "/models/a%2Fb/x".
  return "/models/" + encode_path_segment(owner) + "/" + encode_path_segment(name);
}

shell::Result<nlohmann::ordered_json> send_replicate_request(const ReplicateRequest& request) {
  if (!fits_in_header(request.api_key)) {
    return shell::error("Request failed: the API key holds a control character that cannot be sent in a header");
  }

  shell::http::Request http;
  http.method = request.method;
  http.url = std::string(replicate_api_base()) + request.path;
  http.headers.emplace_back("Authorization", "Bearer " + request.api_key);
  if (request.json_body) {
    http.headers.emplace_back("Content-Type", "application/json");
    http.body = *request.json_body;
  }

  auto response = shell::http::send(http);
  if (!response) return shell::error("Request failed: " + response.error());

  // Any status outside 200 to 299, redirects included, is an error that carries the body
  // unchanged.
  if (response->status < 200 || response->status > 299) {
    return shell::error("Replicate API error: " + shell::http::status_line(response->status) + " - " + response->body);
  }

  // Parsing happens only after a 2xx status, so an error reply's body never needs to be JSON.
  auto parsed = shell::parse_bounded_json<nlohmann::ordered_json>(response->body);
  if (!parsed) return shell::error("Failed to parse response: " + parsed.error());
  return parsed;
}

}  // namespace vellarion_lib::commands
