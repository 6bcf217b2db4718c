// Replicate model commands: a model, one of its versions, a search and a
// collection, each the service's JSON reply passed on unchanged.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "args/record_reader.h"
#include "result.h"

namespace vellarion_lib::commands {

struct ReplicateModelRequest {
  std::string api_key;
  std::string owner;
  std::string name;
};

struct ReplicateModelVersionRequest {
  std::string api_key;
  std::string owner;
  std::string name;
  std::string version_id;
};

struct ReplicateSearchRequest {
  std::string api_key;
  std::string query;
};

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
using namespace vellarion_lib::commands;

template <>
struct RecordTraits<ReplicateModelRequest> {
  static constexpr std::string_view name = "ReplicateModelRequest";
  static constexpr auto fields =
      std::make_tuple(field("api_key", &ReplicateModelRequest::api_key), field("owner", &ReplicateModelRequest::owner),
                      field("name", &ReplicateModelRequest::name));
};
template <>
struct RecordTraits<ReplicateModelVersionRequest> {
  static constexpr std::string_view name = "ReplicateModelVersionRequest";
  static constexpr auto fields = std::make_tuple(field("api_key", &ReplicateModelVersionRequest::api_key),
                                                 field("owner", &ReplicateModelVersionRequest::owner),
                                                 field("name", &ReplicateModelVersionRequest::name),
                                                 field("version_id", &ReplicateModelVersionRequest::version_id));
};
template <>
struct RecordTraits<ReplicateSearchRequest> {
  static constexpr std::string_view name = "ReplicateSearchRequest";
  static constexpr auto fields = std::make_tuple(field("api_key", &ReplicateSearchRequest::api_key),
                                                 field("query", &ReplicateSearchRequest::query));
};
template <>
struct RecordTraits<ReplicateCollectionRequest> {
  static constexpr std::string_view name = "ReplicateCollectionRequest";
  static constexpr auto fields = std::make_tuple(field("api_key", &ReplicateCollectionRequest::api_key),
                                                 field("slug", &ReplicateCollectionRequest::slug));
};

}  // namespace vellarion_lib::args
