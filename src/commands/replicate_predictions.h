// Replicate prediction commands: start a prediction, read one's state.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "args/record_reader.h"
#include "core/result.h"

namespace vellarion_lib::commands {

// With version "latest" the request goes to the model's own predictions endpoint, e.g. owner
// vellarion-test and name image-model reach /models/vellarion-test/image-model/predictions;
// otherwise owner and name are not sent.
struct ReplicateCreateRequest {
  std::string api_key;
  std::string owner;
  std::string name;
  std::string version;  // a version id, or exactly "latest"
  // Any JSON value, sent unchanged as the body's input member.
  nlohmann::ordered_json input;
};

// prediction_id becomes one encoded segment after /predictions/.
struct ReplicateGetRequest {
  std::string api_key;
  std::string prediction_id;
};

struct ReplicatePredictionResponse {
  std::string id;
  std::string status;
  nlohmann::ordered_json output;  // null when absent
  // Empty when the reply had no string error; to_json then writes null.
  std::optional<std::string> error;
};

// Always writes id, status, output and error in that order, e.g.
// {"id":"fake-prediction-1","status":"starting","output":null,"error":null}.
nlohmann::ordered_json to_json(const ReplicatePredictionResponse& r);

shell::Result<ReplicatePredictionResponse> replicate_create_prediction(const ReplicateCreateRequest& req);
shell::Result<ReplicatePredictionResponse> replicate_get_prediction(const ReplicateGetRequest& req);

}  // namespace vellarion_lib::commands

namespace vellarion_lib::args {

template <>
struct RecordTraits<commands::ReplicateCreateRequest> {
  static constexpr std::string_view name = "ReplicateCreateRequest";
  // Field order is the list form's order, so a list req holds five values: api_key, owner, name,
  // version and input.
  static constexpr auto fields = std::make_tuple(field("api_key", &commands::ReplicateCreateRequest::api_key),
                                                 field("owner", &commands::ReplicateCreateRequest::owner),
                                                 field("name", &commands::ReplicateCreateRequest::name),
                                                 field("version", &commands::ReplicateCreateRequest::version),
                                                 field("input", &commands::ReplicateCreateRequest::input));
};
template <>
struct RecordTraits<commands::ReplicateGetRequest> {
  static constexpr std::string_view name = "ReplicateGetRequest";
  static constexpr auto fields = std::make_tuple(field("api_key", &commands::ReplicateGetRequest::api_key),
                                                 field("prediction_id", &commands::ReplicateGetRequest::prediction_id));
};

}  // namespace vellarion_lib::args
