// The request and error handling shared by every Replicate command: one fresh
// client per call, the user's token as a bearer token, and the three failure
// texts the interface receives unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace vellarion_lib::commands {

// The API base this build talks to (origin followed by "/v1").
std::string_view replicate_api_base();

struct ReplicateRequest {
  std::string method = "GET";
  std::string path;  // under the base, segments already encoded: "/models/a%2Fb/x"
  std::string api_key;
  std::optional<std::string> json_body;  // sent with Content-Type application/json
};

// "/models/<owner>/<name>", each value one encoded path segment.
std::string replicate_model_path(std::string_view owner, std::string_view name);

// Sends the request and parses the reply. Fails with "Request failed: ...",
// "Replicate API error: <status line> - <body>" or "Failed to parse response: ...".
shell::Result<nlohmann::ordered_json> send_replicate_request(const ReplicateRequest& request);

}  // namespace vellarion_lib::commands
