// Replicate model commands: a model, one of its versions, a search and a
// collection, each the service's JSON reply passed on unchanged.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "args/record_reader.h"
#include "core/result.h"

namespace vellarion_lib::commands {

// Owner and name each become one percent-encoded path segment, so a slash inside either stays part
// of that value.
struct ReplicateModelRequest {
  std::string api_key;
  std::string owner;
  std::string name;
};

// version_id is appended as its own encoded segment after the model path, e.g. "v/1?x#y" goes out
// as versions/v%2F1%3Fx%23y.
struct ReplicateModelVersionRequest {
  std::string api_key;
  std::string owner;
  std::string name;
  std::string version_id;
};

// query is sent as a query-string value in which only letters and digits stay literal; an empty
// query sends "query=" with nothing after it.
struct ReplicateSearchRequest {
  std::string api_key;
  std::string query;
};

// slug becomes the one segment after /collections/.
struct ReplicateCollectionRequest {
  std::string api_key;
  std::string slug;
};

shell::Result<nlohmann::ordered_json> replicate_get_model(const ReplicateModelRequest& req);
shell::Result<nlohmann::ordered_json> replicate_get_model_version(const ReplicateModelVersionRequest& req);
shell::Result<nlohmann::ordered_json> replicate_search_models(const ReplicateSearchRequest& req);
shell::Result<nlohmann::ordered_json> replicate_get_collection(const ReplicateCollectionRequest& req);

}  // namespace vellarion_lib::commands

namespace vellarion_lib::args {

// Field order here is also the element order of the list form of req, so a list must hold exactly
// these three values in this order.
template <>
struct RecordTraits<commands::ReplicateModelRequest> {
  // This name appears in argument errors, in the manner of "expected struct ReplicateGetRequest
  // with 2 elements".
  static constexpr std::string_view name = "ReplicateModelRequest";
  // Field names are the keys of the object form; a repeated key or a missing one refuses the whole
  // req.
  static constexpr auto fields = std::make_tuple(field("api_key", &commands::ReplicateModelRequest::api_key),
                                                 field("owner", &commands::ReplicateModelRequest::owner),
                                                 field("name", &commands::ReplicateModelRequest::name));
};
template <>
struct RecordTraits<commands::ReplicateModelVersionRequest> {
  static constexpr std::string_view name = "ReplicateModelVersionRequest";
  static constexpr auto fields =
      std::make_tuple(field("api_key", &commands::ReplicateModelVersionRequest::api_key),
                      field("owner", &commands::ReplicateModelVersionRequest::owner),
                      field("name", &commands::ReplicateModelVersionRequest::name),
                      field("version_id", &commands::ReplicateModelVersionRequest::version_id));
};
template <>
struct RecordTraits<commands::ReplicateSearchRequest> {
  static constexpr std::string_view name = "ReplicateSearchRequest";
  static constexpr auto fields = std::make_tuple(field("api_key", &commands::ReplicateSearchRequest::api_key),
                                                 field("query", &commands::ReplicateSearchRequest::query));
};
template <>
struct RecordTraits<commands::ReplicateCollectionRequest> {
  static constexpr std::string_view name = "ReplicateCollectionRequest";
  static constexpr auto fields = std::make_tuple(field("api_key", &commands::ReplicateCollectionRequest::api_key),
                                                 field("slug", &commands::ReplicateCollectionRequest::slug));
};

}  // namespace vellarion_lib::args
