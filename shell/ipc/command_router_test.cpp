/*
 * Routes names through a router with one plugin, one own-command handler and two permission
 * entries, and checks the text the resolver captured: a result, or "error: " followed by the
 * rejection message.
 */
#include "ipc/command_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_reply.h"

namespace {

// Sends an empty argument object from window "main" unless another label is given, and returns
// what the call's resolver captured.
std::string route(const shell::CommandRouter& router, const std::string& command, const std::string& window = "main") {
  vellarion_test::CapturedReply c;
  router.route(shell::Invocation{command, "{}", c.resolver()}, window);
  return c.text();
}

}  // namespace

TEST(CommandRouter, PermissionCheckPluginsAndOwnCommands) {
  shell::PermissionTable permissions({{"plugin:app|version", "main"}, {"plugin:sql|load", "main"}});
  std::vector<shell::Plugin> plugins = {{"app", [](std::string_view command, shell::Invocation& inv) {
                                           if (command != "version") return false;
                                           inv.resolver.resolve_json("\"0.1.3\"");
                                           return true;
                                         }}};
  auto own = [](shell::Invocation& inv) {
    if (inv.command != "get_media_server_port") return false;
    inv.resolver.resolve_json("4242");
    return true;
  };
  shell::CommandRouter router(plugins, own, permissions);

  EXPECT_EQ(route(router, "plugin:app|version"), "\"0.1.3\"");
  EXPECT_EQ(route(router, "plugin:app|version", "other"), "error: Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(route(router, "plugin:window|set_title"), "error: Command plugin:window|set_title not allowed by ACL");
  // Allowed by the table, but no plugin is named "sql", so passing the permission check alone is
  // not enough.
  EXPECT_EQ(route(router, "plugin:sql|load"), "error: Command plugin:sql|load not found");  // allowed, no body
  EXPECT_EQ(route(router, "get_media_server_port"), "4242");  // own commands skip the check
  // Names are compared case-sensitively: the handler takes only the exact lowercase name.
  EXPECT_EQ(route(router, "Get_media_server_port"), "error: Command Get_media_server_port not found");
}
