// What downloads and copies of earlier runs left behind when they were cut
// off (a crash, a kill): hidden part files in the folders the commands write.
#pragma once

#include <filesystem>

namespace vellarion_lib::commands {

// Removes the abandoned part files under Documents/Vellarion/Outputs,
// Documents/Vellarion/Uploads and the projects folder last written before
// `started` (the start of this process); finished files and those still
// being written stay.
void remove_leftover_parts(std::filesystem::file_time_type started);

}  // namespace vellarion_lib::commands
