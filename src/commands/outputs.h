// Output commands: save a generation result into its day folder, save base64
// bytes or a downloaded body under a node-stamped name, and the extension rule.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "args/record_reader.h"
#include "core/result.h"

namespace vellarion_lib::commands {

// Only media_type is read by save_generation_result; it picks the extension. The other fields
// travel with the request unused by the save itself.
struct GenerationMetadata {
  std::string prompt;
  std::string model_id;
  std::string workflow_snapshot;
  std::string media_type;
};

struct SaveGenerationRequest {
  // For media type "text", this is the text to write rather than a URL.
  std::string output_url;
  GenerationMetadata metadata;
  // The base of the day folders; absent, null or empty: Documents/Vellarion/Outputs.
  std::optional<std::string> output_dir;
};

struct SaveGenerationResponse {
  // A random version 4 UUID, also embedded in file_name.
  std::string generation_id;
  // Built from the chosen folder as given, so it is relative when output_dir was relative.
  std::string file_path;
  std::string file_name;
};

struct SaveOutputRequest {
  // Must contain no '/', '\\' or NUL, nor may extension; otherwise the save fails with "Invalid
  // file key" before any folder is created.
  std::string node_id;
  std::string extension;
  // Padded base64: a length that is not a multiple of 4 is refused.
  std::string bytes_base64;
  std::optional<std::string> output_dir;
};

struct DownloadAndSaveRequest {
  std::string node_id;
  std::string url;
  // Used as given: unlike save_generation_result, the URL's own extension is not consulted.
  std::string extension;
  std::optional<std::string> output_dir;
};

struct SaveOutputResponse {
  // Despite the name, this is folder / file_name from the chosen folder, so it stays relative when
  // output_dir was relative.
  std::string absolute_path;
  std::string file_name;
};

nlohmann::ordered_json to_json(const SaveGenerationResponse& r);
nlohmann::ordered_json to_json(const SaveOutputResponse& r);

// Documents/Vellarion/Outputs; creates nothing.
shell::Result<std::filesystem::path> outputs_dir();

// The extension of the URL's last dotted part (1 to 5 ASCII letters or
// digits, lower-cased), else `fallback`.
std::string infer_extension_from_url(const std::string& url, const std::string& fallback);

shell::Result<SaveGenerationResponse> save_generation_result(const SaveGenerationRequest& req);
shell::Result<SaveOutputResponse> save_output_to_disk(const SaveOutputRequest& req);
shell::Result<SaveOutputResponse> download_and_save_output(const DownloadAndSaveRequest& req);

}  // namespace vellarion_lib::commands

namespace vellarion_lib::args {

// The tuple order gives the record's fields in order, with these strings as their names.
template <>
struct RecordTraits<commands::GenerationMetadata> {
  static constexpr std::string_view name = "GenerationMetadata";
  static constexpr auto fields =
      std::make_tuple(field("prompt", &commands::GenerationMetadata::prompt),
                      field("model_id", &commands::GenerationMetadata::model_id),
                      field("workflow_snapshot", &commands::GenerationMetadata::workflow_snapshot),
                      field("media_type", &commands::GenerationMetadata::media_type));
};
template <>
struct RecordTraits<commands::SaveGenerationRequest> {
  static constexpr std::string_view name = "SaveGenerationRequest";
  // `output_dir` came later: the array form may end before it.
  static constexpr auto fields =
      std::make_tuple(field("output_url", &commands::SaveGenerationRequest::output_url),
                      field("metadata", &commands::SaveGenerationRequest::metadata),
                      trailing_optional_field("output_dir", &commands::SaveGenerationRequest::output_dir));
};
template <>
struct RecordTraits<commands::SaveOutputRequest> {
  static constexpr std::string_view name = "SaveOutputRequest";
  static constexpr auto fields = std::make_tuple(field("node_id", &commands::SaveOutputRequest::node_id),
                                                 field("extension", &commands::SaveOutputRequest::extension),
                                                 field("bytes_base64", &commands::SaveOutputRequest::bytes_base64),
                                                 field("output_dir", &commands::SaveOutputRequest::output_dir));
};
template <>
struct RecordTraits<commands::DownloadAndSaveRequest> {
  static constexpr std::string_view name = "DownloadAndSaveRequest";
  static constexpr auto fields = std::make_tuple(field("node_id", &commands::DownloadAndSaveRequest::node_id),
                                                 field("url", &commands::DownloadAndSaveRequest::url),
                                                 field("extension", &commands::DownloadAndSaveRequest::extension),
                                                 field("output_dir", &commands::DownloadAndSaveRequest::output_dir));
};

}  // namespace vellarion_lib::args
