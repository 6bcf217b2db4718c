#pragma once

namespace vellarion_lib {

// Starts the media server, builds the shell with its plugins and the command
// dispatcher, builds the application context and runs the event loop until
// the user quits.
void run();

}  // namespace vellarion_lib
