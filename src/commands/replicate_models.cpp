/*
 * Four read-only model commands each build a path relative to the API base, percent-encoding every
 * caller value. Each hands that path and the key to send_replicate_request and returns its parsed
 * JSON unchanged.
 */
#include "commands/replicate_models.h"

#include "commands/percent_encoding.h"
#include "commands/replicate_request.h"

namespace vellarion_lib::commands {

namespace {

// Leaves the method and body at their defaults, which the tests expect to go out as a GET with no
// body and no Content-Type.
shell::Result<nlohmann::ordered_json> get(const std::string& api_key, std::string path) {
  ReplicateRequest request;
  request.path = std::move(path);
  request.api_key = api_key;
  return send_replicate_request(request);
}

}  // namespace

shell::Result<nlohmann::ordered_json> replicate_get_model(const ReplicateModelRequest& req) {
  return get(req.api_key, replicate_model_path(req.owner, req.name));
}

shell::Result<nlohmann::ordered_json> replicate_get_model_version(const ReplicateModelVersionRequest& req) {
  return get(req.api_key,
             replicate_model_path(req.owner, req.name) + "/versions/" + encode_path_segment(req.version_id));
}

shell::Result<nlohmann::ordered_json> replicate_search_models(const ReplicateSearchRequest& req) {
  return get(req.api_key, "/search?query=" + encode_query_value(req.query));
}

shell::Result<nlohmann::ordered_json> replicate_get_collection(const ReplicateCollectionRequest& req) {
  return get(req.api_key, "/collections/" + encode_path_segment(req.slug));
}

}  // namespace vellarion_lib::commands
