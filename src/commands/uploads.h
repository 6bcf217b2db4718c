// Media upload commands: copy a picked file into Documents/Vellarion/Uploads,
// or build one there from base64 chunks (begin, append, finish).
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "args/record_reader.h"
#include "core/result.h"

namespace vellarion_lib::commands {

// The bytes come from source_path; file_name supplies only the extension of the key, so a slash in
// it matters only after its last "." and otherwise falls back to "bin".
struct CopyMediaUploadRequest {
  std::string node_id;
  std::string source_path;
  std::string file_name;
};

// The key made from node_id and file_name comes back in BeginMediaUploadResponse.
struct BeginMediaUploadRequest {
  std::string node_id;
  std::string file_name;
  std::string mime_type;
};

// bytes_base64 holds one padded base64 chunk, decoded whole before anything is written; an empty
// string appends nothing but still creates the file.
struct AppendMediaUploadChunkRequest {
  std::string file_key;
  std::string bytes_base64;
};

// Finish needs only the key; it returns the absolute path of the file named by the key.
struct FinishMediaUploadRequest {
  std::string file_key;
};

// file_key is what the caller passes to append and finish; absolute_path names the same file as
// text.
struct BeginMediaUploadResponse {
  std::string file_key;
  std::string absolute_path;
};

struct FinishMediaUploadResponse {
  std::string absolute_path;
};

// Members come out in declaration order because ordered_json keeps insertion order.
nlohmann::ordered_json to_json(const BeginMediaUploadResponse& r);
nlohmann::ordered_json to_json(const FinishMediaUploadResponse& r);

// Documents/Vellarion/Uploads; creates nothing.
shell::Result<std::filesystem::path> uploads_dir();
// The file-key rule: a key names one file directly inside Uploads.
shell::Result<std::filesystem::path> upload_path_from_key(const std::string& key);

shell::Result<FinishMediaUploadResponse> media_upload_copy_from_path(const CopyMediaUploadRequest& req);
shell::Result<BeginMediaUploadResponse> media_upload_begin(const BeginMediaUploadRequest& req);
shell::Status media_upload_append_chunk(const AppendMediaUploadChunkRequest& req);
shell::Result<FinishMediaUploadResponse> media_upload_finish(const FinishMediaUploadRequest& req);

}  // namespace vellarion_lib::commands

namespace vellarion_lib::args {

// Each specialisation pairs a JSON member name with the struct field it fills; renaming a string
// here changes what callers must send.
template <>
struct RecordTraits<commands::CopyMediaUploadRequest> {
  static constexpr std::string_view name = "CopyMediaUploadRequest";
  static constexpr auto fields = std::make_tuple(field("node_id", &commands::CopyMediaUploadRequest::node_id),
                                                 field("source_path", &commands::CopyMediaUploadRequest::source_path),
                                                 field("file_name", &commands::CopyMediaUploadRequest::file_name));
};
// BeginMediaUploadRequest reads node_id, file_name and mime_type.
template <>
struct RecordTraits<commands::BeginMediaUploadRequest> {
  static constexpr std::string_view name = "BeginMediaUploadRequest";
  static constexpr auto fields = std::make_tuple(field("node_id", &commands::BeginMediaUploadRequest::node_id),
                                                 field("file_name", &commands::BeginMediaUploadRequest::file_name),
                                                 field("mime_type", &commands::BeginMediaUploadRequest::mime_type));
};
// AppendMediaUploadChunkRequest reads file_key and bytes_base64.
template <>
struct RecordTraits<commands::AppendMediaUploadChunkRequest> {
  static constexpr std::string_view name = "AppendMediaUploadChunkRequest";
  static constexpr auto fields =
      std::make_tuple(field("file_key", &commands::AppendMediaUploadChunkRequest::file_key),
                      field("bytes_base64", &commands::AppendMediaUploadChunkRequest::bytes_base64));
};
// FinishMediaUploadRequest reads only file_key.
template <>
struct RecordTraits<commands::FinishMediaUploadRequest> {
  static constexpr std::string_view name = "FinishMediaUploadRequest";
  static constexpr auto fields = std::make_tuple(field("file_key", &commands::FinishMediaUploadRequest::file_key));
};

}  // namespace vellarion_lib::args
