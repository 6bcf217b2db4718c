// The page's workflows, one file per project in the app's data folder
// ($XDG_DATA_HOME/<identifier>/projects): written aside and renamed, so a
// crash never leaves half a record under a project's name, and read back all
// together at start. The page owns what a record holds; these commands store
// JSON objects under names derived from the project's id, so no text from
// the page decides where a file goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "args/record_reader.h"
#include "core/result.h"

namespace vellarion_lib::commands {

// A record travels as its JSON text: read as one string, checked and
// written as it came, it costs the backend a fraction of building it as a
// tree (a 10,000-node workflow's 5 MB took 400 ms more that way).
struct WriteProjectRequest {
  std::string id;
  std::string text;  // one JSON object
};

struct DeleteProjectRequest {
  std::string id;
  // Further files the load found holding the project (another name, a
  // second copy); each is removed while it still holds it.
  std::optional<std::vector<std::string>> files;
};

struct WriteActiveProjectRequest {
  std::string text;  // one JSON object
};

struct SetProjectFileAsideRequest {
  std::string file;  // a name the load listed
};

struct ReadProjectsRequest {
  std::vector<std::string> files;  // names the listing gave
};

struct SetAsideResponse {
  std::string path;  // where the file is kept now
};

// A reply that is JSON text already (the stored records, spliced in as read).
struct JsonText {
  std::string text;
};

nlohmann::ordered_json to_json(const SetAsideResponse& r);

// $XDG_DATA_HOME/<identifier>/projects, else ~/.local/share/<identifier>/projects; creates nothing.
shell::Result<std::filesystem::path> projects_dir();

// "<lower-case hex SHA-256 of the id's bytes>.json".
std::string project_file_name(std::string_view id);

// The file that records which project is open.
inline constexpr std::string_view ACTIVE_PROJECT_FILE = "active.json";

// {"folder": <path>, "projects": [{"file": <name>, "record": <the file's JSON>}, ...],
//  "unreadable": [{"file": <name>, "reason": <why>}, ...], "active": <active.json's JSON or null>}:
// every project file of the folder (by name order) whose text is a JSON
// object; the others listed as unreadable. Reads only: nothing is moved.
shell::Result<JsonText> load_projects();

// {"folder": <path>, "projects": [{"file": <name>, "bytes": <its size>, "summary": <what it says
//  of its workflow>}, ...], "unreadable": [...], "active": ...}: the folder as load_projects gives
// it, each record replaced by its summary (project_head.h's project_head_json): the home page
// lists the workflows from these while the records are read.
shell::Result<JsonText> list_projects();

// {"projects": [{"file": <name>, "record": <the file's JSON>}, ...], "unreadable": [{"file": <name>,
//  "reason": <why>}, ...], "gone": [<name>, ...]}: the named project files, in the order given,
// checked as load_projects checks them; those no longer there are gone.
shell::Result<JsonText> read_projects(const ReadProjectsRequest& req);

shell::Status write_project(const WriteProjectRequest& req);
// Removes the project's own file and each of `files` that holds it;
// removing a project that has no file is no error.
shell::Status delete_project(const DeleteProjectRequest& req);
shell::Status write_active_project(const WriteActiveProjectRequest& req);
// Renames a project file (or active.json) to "<file>.unreadable-<ms>", where
// the store no longer reads it and nothing writes over it.
shell::Result<SetAsideResponse> set_project_file_aside(const SetProjectFileAsideRequest& req);

}  // namespace vellarion_lib::commands

namespace vellarion_lib::args {

template <>
struct RecordTraits<commands::WriteProjectRequest> {
  static constexpr std::string_view name = "WriteProjectRequest";
  static constexpr auto fields = std::make_tuple(field("id", &commands::WriteProjectRequest::id),
                                                 field("text", &commands::WriteProjectRequest::text));
};
template <>
struct RecordTraits<commands::DeleteProjectRequest> {
  static constexpr std::string_view name = "DeleteProjectRequest";
  static constexpr auto fields =
      std::make_tuple(field("id", &commands::DeleteProjectRequest::id),
                      trailing_optional_field("files", &commands::DeleteProjectRequest::files));
};
template <>
struct RecordTraits<commands::WriteActiveProjectRequest> {
  static constexpr std::string_view name = "WriteActiveProjectRequest";
  static constexpr auto fields = std::make_tuple(field("text", &commands::WriteActiveProjectRequest::text));
};
template <>
struct RecordTraits<commands::ReadProjectsRequest> {
  static constexpr std::string_view name = "ReadProjectsRequest";
  static constexpr auto fields = std::make_tuple(field("files", &commands::ReadProjectsRequest::files));
};
template <>
struct RecordTraits<commands::SetProjectFileAsideRequest> {
  static constexpr std::string_view name = "SetProjectFileAsideRequest";
  static constexpr auto fields = std::make_tuple(field("file", &commands::SetProjectFileAsideRequest::file));
};

}  // namespace vellarion_lib::args
