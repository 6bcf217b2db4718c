// Hands work to the GTK main thread, where every GTK and WebKit call belongs.
#pragma once

#include <functional>

namespace shell {

// Queues `task` to run on the main loop; returns at once.
void post_to_main(std::function<void()> task);

// Runs `task` on the main loop and waits until it has finished. Must not be
// called from the main thread itself (it would wait for itself).
void run_on_main_and_wait(std::function<void()> task);

}  // namespace shell
