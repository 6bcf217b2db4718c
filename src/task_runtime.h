// Where command bodies run: each call on a thread of its own, so that slow
// downloads can never hold up other commands.
#pragma once

#include <functional>

namespace vellarion_lib {

// Starts `task` on a new detached thread. Returns false when no thread could
// be made; the caller then answers the call itself.
bool spawn_detached(std::function<void()> task);

}  // namespace vellarion_lib
