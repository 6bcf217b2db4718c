/*
 * Builds the application shell with its plugins and routes every invoke call to the command
 * dispatcher.
 */
#include "shell_setup.h"

#include "dispatcher.h"
#include "plugins/plugins.h"

namespace vellarion_lib {

shell::AppBuilder configured_shell() {
  shell::AppBuilder builder;
  // This order is the registration order that the start-up test checks.
  builder.plugin(shell::plugins::updater())
      .plugin(shell::plugins::opener())
      .plugin(shell::plugins::dialog())
      .plugin(shell::plugins::fs())
      .plugin(shell::plugins::process())
      .plugin(shell::plugins::sql())
      .plugin(shell::plugins::credentials());
  builder.invoke_handler(dispatch);
  return builder;
}

}  // namespace vellarion_lib
