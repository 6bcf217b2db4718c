/*
 * Queues closures onto the default GLib main context; one function returns at once, the other
 * blocks until the closure has run.
 */
#include "core/main_thread.h"

#include <glib.h>

#include <condition_variable>
#include <mutex>

namespace shell {

namespace {

gboolean run_task(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  // Each task runs once: its heap copy is freed and the source is removed.
  delete task;
  return G_SOURCE_REMOVE;
}

}  // namespace

void post_to_main(std::function<void()> task) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                             nullptr);
}

void run_on_main_and_wait(std::function<void()> task) {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  post_to_main([&] {
    task();
    std::lock_guard lock(mutex);
    done = true;
    // Notifying while holding the lock keeps the waiter from returning and destroying these locals
    // before notify_one finishes.
    done_cv.notify_one();
  });
  std::unique_lock lock(mutex);
  done_cv.wait(lock, [&] { return done; });
}

}  // namespace shell
