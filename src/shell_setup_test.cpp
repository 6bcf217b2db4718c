/*
 * Pins the plugin list of the configured shell, by name and in order, so any change to that list
 * must update this test too.
 */
#include "shell_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellarion_lib {
namespace {

TEST(ShellSetup, PluginsAreRegisteredInStartUpOrder) {
  shell::AppBuilder builder = configured_shell();
  std::vector<std::string> names;
  for (const auto& plugin : builder.plugins()) names.push_back(plugin.name);
  EXPECT_EQ(names, (std::vector<std::string>{"updater", "opener", "dialog", "fs", "process", "sql", "credentials"}));
}

}  // namespace
}  // namespace vellarion_lib
