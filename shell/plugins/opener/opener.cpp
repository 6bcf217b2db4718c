#include "plugins/opener/opener.h"

#include <gio/gio.h>

#include <memory>

#include "ipc/arguments.h"
#include "plugins/opener/url_scope.h"
#include "plugins/plugins.h"

namespace shell::plugins {

Status open_url_in_scope(const std::vector<std::string>& url_scope, const std::string& url) {
  auto target = url_in_scope(url_scope, url);
  if (!target) return std::move(target).take_error();
  GError* failure = nullptr;
  if (!g_app_info_launch_default_for_uri(target->c_str(), nullptr, &failure)) {
    std::string reason = failure != nullptr ? failure->message : "no application can open it";
    g_clear_error(&failure);
    return error("Failed to open url " + url + ": " + reason);
  }
  return Ok{};
}

namespace {

void open_url(const std::vector<std::string>& url_scope, Invocation& invocation) {
  auto args = parse_args("open_url", invocation.args_json);
  if (!args) return invocation.resolver.reject(args.error());
  auto url = string_arg(*args, "url", "open_url", true);
  if (!url) return invocation.resolver.reject(url.error());
  auto with = string_arg(*args, "with", "open_url", false);
  if (!with) return invocation.resolver.reject(with.error());
  // Naming a program to run would let the page start any executable.
  if (with->has_value()) {
    return invocation.resolver.reject("Opening with a named application is not supported: " + **with);
  }
  Status opened = open_url_in_scope(url_scope, **url);
  if (!opened) return invocation.resolver.reject(opened.error());
  invocation.resolver.resolve_json("null");
}

}  // namespace

// The link interception itself lives in the window's navigation policy,
// which opens intercepted links through open_url_in_scope as well.
Plugin opener() {
  auto url_scope = std::make_shared<std::vector<std::string>>();
  Plugin plugin{"opener", [url_scope](std::string_view command, Invocation& invocation) {
                  if (command != "open_url") return false;
                  open_url(*url_scope, invocation);
                  return true;
                }};
  plugin.start = [url_scope](const PluginHost& host) { *url_scope = host.context->url_scope; };
  return plugin;
}

}  // namespace shell::plugins
