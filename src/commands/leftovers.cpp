/*
 * Removes aside files left before `started` from the outputs, uploads and projects folders,
 * skipping any folder whose path could not be found.
 */
#include "commands/leftovers.h"

#include "commands/outputs.h"
#include "commands/projects.h"
#include "commands/uploads.h"
#include "core/file_writing.h"

namespace vellarion_lib::commands {

void remove_leftover_parts(std::filesystem::file_time_type started) {
  for (const auto& folder : {outputs_dir(), uploads_dir(), projects_dir()}) {
    if (folder) shell::remove_abandoned_aside_files(*folder, started);
  }
}

}  // namespace vellarion_lib::commands
