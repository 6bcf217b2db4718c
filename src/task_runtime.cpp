/*
 * Runs a task on a detached thread, returning false when the thread cannot be created.
 */
#include "task_runtime.h"

#include <system_error>
#include <thread>

namespace vellarion_lib {

bool spawn_detached(std::function<void()> task) {
  try {
    std::thread(std::move(task)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace vellarion_lib
