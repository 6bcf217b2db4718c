// The command dispatcher: routes each of the program's own commands, by exact
// name, to its body on a thread of its own; answers the port query inline.
#pragma once

#include <array>
#include <string_view>

#include "core/invocation.h"

namespace vellarion_lib {

struct CommandName {
  std::string_view name;
  std::string_view arg_key;  // "" for a command that reads no argument
};

inline constexpr std::array<CommandName, 22> COMMAND_TABLE = {{
    {"replicate_get_model", "req"},
    {"replicate_get_model_version", "req"},
    {"replicate_search_models", "req"},
    {"replicate_get_collection", "req"},
    {"replicate_create_prediction", "req"},
    {"replicate_get_prediction", "req"},
    {"media_upload_begin", "req"},
    {"media_upload_append_chunk", "req"},
    {"media_upload_finish", "req"},
    {"media_upload_copy_from_path", "req"},
    {"get_media_server_port", ""},
    {"save_generation_result", "req"},
    {"download_and_save_output", "req"},
    {"save_output_to_disk", "req"},
    {"copy_image_to_clipboard", "filePath"},
    {"load_projects", ""},
    {"list_projects", ""},
    {"read_projects", "req"},
    {"write_project", "req"},
    {"delete_project", "req"},
    {"write_active_project", "req"},
    {"set_project_file_aside", "req"},
}};

// The shell's invoke handler. Returns false, touching nothing, for a name
// outside the table; otherwise takes the call and answers it later (or, for
// the port query, at once).
bool dispatch(shell::Invocation& invocation);

}  // namespace vellarion_lib
