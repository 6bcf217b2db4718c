// What a project file says of its workflow at its top, read without building
// the record: the home page lists every workflow from these before the
// records themselves are read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vellarion_lib::commands {

// The values the page checks before it uses a record, each as a JSON text
// (an array or an object stands as "[]" or "{}"), and how many nodes and
// edges the record lists. A key given twice counts by its last value, as a
// JSON parser takes it.
struct ProjectHead {
  std::optional<std::string> version;  // the file's "version"
  bool has_state = false;              // its "state" is an object; the rest are state's
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> created_at;
  std::optional<std::string> last_modified;
  std::optional<std::size_t> node_count;  // when "nodes" is an array
  std::optional<std::size_t> edge_count;  // when "edges" is an array
};

// The head of a text that is one JSON object as the store takes it (nested at
// most MAX_JSON_DEPTH levels, UTF-8 without a byte-order mark, no escaped lone
// surrogate, no number beyond a double's range), in one pass over it that
// builds nothing; nullopt for any other text. It accepts nothing that the
// JSON library's parser refuses, and may refuse what the library would take
// (read_project_head_slowly decides those).
std::optional<ProjectHead> read_project_head(std::string_view text);

// The same by the JSON library's own parser: the head of a text it takes for
// one JSON object, or nullopt. Several times slower.
std::optional<ProjectHead> read_project_head_slowly(std::string_view text);

// {"version": …, "state": {"id": …, "name": …, "createdAt": …, "lastModified": …,
//  "nodeCount": n, "edgeCount": n}}, each key present only when the file has it.
std::string project_head_json(const ProjectHead& head);

}  // namespace vellarion_lib::commands
