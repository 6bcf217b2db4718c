/*
 * Answers the process plugin's two calls, restart and exit. Each one does its real work in a
 * low-priority GTK idle callback that runs after the handler has returned.
 */
#include <glib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/process_image.h"
#include "ipc/arguments.h"
#include "plugins/plugins.h"

namespace shell::plugins {

namespace {

// Runs `task` from the main loop once the current callback has returned.
template <class Task>
void when_idle(Task task) {
  // The copy lives on the heap and belongs to the idle source, whose destroy callback frees it
  // after its single run.
  auto* owned = new Task(std::move(task));
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<Task*>(data); });
}

// Replaces the process with a fresh start of the installed executable. On
// success nothing returns (and the call is never answered).
void restart(Invocation& invocation) {
  // The resolver is captured by value because the task runs after this handler has returned, and
  // `invocation` is only a reference.
  when_idle([resolver = invocation.resolver] {
    auto line = own_command_line();
    if (!line) return resolver.reject("failed to restart: " + line.error());
    std::vector<char*> argv;
    // execv takes mutable char pointers into strings that `line` keeps alive until the call, and
    // it needs a null entry at the end.
    for (std::string& a : line->arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(line->executable.c_str(), argv.data());
    // execv returns only when it fails, and it leaves the reason in errno.
    resolver.reject("failed to restart " + line->executable.string() + ": " + std::strerror(errno));
  });
}

void exit_process(Invocation& invocation) {
  auto args = parse_args("exit", invocation.args_json);
  if (!args) return invocation.resolver.reject(args.error());
  auto code = args->find("code");
  if (code == args->end()) return invocation.resolver.reject(invalid_args("code", "exit", missing_field("code")));
  // This rejects fractions and anything outside int: 3 passes, while 1.5 or 2147483648 is refused
  // before get<int> runs.
  if (!code->is_number_integer() || *code < INT32_MIN || *code > INT32_MAX) {
    return invocation.resolver.reject(invalid_args("code", "exit", expected_type("a 32-bit integer")));
  }
  int status = code->get<int>();
  // The answer goes out before quitting, because nothing runs after std::exit.
  invocation.resolver.resolve_json("null");
  when_idle([status] {
    gtk_main_quit();
    std::exit(status);
  });
}

}  // namespace

Plugin process() {
  return Plugin{"process", [](std::string_view command, Invocation& invocation) {
                  if (command == "restart") {
                    restart(invocation);
                    return true;
                  }
                  if (command == "exit") {
                    exit_process(invocation);
                    return true;
                  }
                  return false;
                }};
}

}  // namespace shell::plugins
