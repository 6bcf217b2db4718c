/*
 * Starts and reads predictions: each command sends its request through send_replicate_request and
 * reduces the parsed reply to four members. to_json turns that reduction back into the JSON the
 * page receives.
 */
#include "commands/replicate_predictions.h"

#include "commands/percent_encoding.h"
#include "commands/replicate_request.h"

namespace vellarion_lib::commands {

namespace {

using nlohmann::ordered_json;

// Empty string when the member is missing or not a string, so a wrong type never throws.
std::string text_member(const ordered_json& reply, const char* key) {
  auto it = reply.find(key);
  if (it == reply.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

// Only the four members the caller needs; the service's reply carries many more.
ReplicatePredictionResponse reduce(const ordered_json& reply) {
  ReplicatePredictionResponse response;
  // A reply that is not an object yields empty id and status, null output and no error.
  if (!reply.is_object()) return response;
  response.id = text_member(reply, "id");
  response.status = text_member(reply, "status");
  // output is copied whatever its type, null included; error is kept only when it is a string.
  if (auto it = reply.find("output"); it != reply.end()) response.output = *it;
  if (auto it = reply.find("error"); it != reply.end() && it->is_string()) {
    response.error = it->get<std::string>();
  }
  return response;
}

shell::Result<ReplicatePredictionResponse> reduced(shell::Result<ordered_json> reply) {
  // A failed send passes its error text through unchanged.
  if (!reply) return std::move(reply).take_error();
  return reduce(*reply);
}

}  // namespace

ordered_json to_json(const ReplicatePredictionResponse& r) {
  ordered_json out = ordered_json::object();
  out["id"] = r.id;
  out["status"] = r.status;
  out["output"] = r.output;
  out["error"] = r.error ? ordered_json(*r.error) : ordered_json(nullptr);
  return out;
}

shell::Result<ReplicatePredictionResponse> replicate_create_prediction(const ReplicateCreateRequest& req) {
  ordered_json body = ordered_json::object();
  body["input"] = req.input;

  ReplicateRequest request;
  request.method = "POST";
  request.api_key = req.api_key;
  // Only the exact word picks the model's own endpoint; anything else is a version id.
  if (req.version == "latest") {
    request.path = replicate_model_path(req.owner, req.name) + "/predictions";
  } else {
    // A version id goes in the body, so the path is /predictions alone; the match is
    // case-sensitive, so "Latest" is sent as a version id.
    body["version"] = req.version;
    request.path = "/predictions";
  }
  request.json_body = body.dump();
  return reduced(send_replicate_request(request));
}

shell::Result<ReplicatePredictionResponse> replicate_get_prediction(const ReplicateGetRequest& req) {
  ReplicateRequest request;
  request.path = "/predictions/" + encode_path_segment(req.prediction_id);
  request.api_key = req.api_key;
  return reduced(send_replicate_request(request));
}

}  // namespace vellarion_lib::commands
