#include "plugins/opener/opener.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/file_scope.h"
#include "core/folders.h"
#include "ipc/arguments.h"
#include "plugins/opener/reveal.h"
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

// `{"path": "<absolute path>"}`: a file or folder within the file scope,
// shown in its folder by the file manager.
void reveal_item_in_dir(const FileScope& file_scope, Invocation& invocation) {
  constexpr std::string_view command = "reveal_item_in_dir";
  auto args = parse_args(command, invocation.args_json);
  if (!args) return invocation.resolver.reject(args.error());
  auto path = string_arg(*args, "path", command, true);
  if (!path) return invocation.resolver.reject(path.error());
  const std::string& requested = **path;
  auto target = file_scope.resolve(requested, folders::documents_dir());
  if (!target) return invocation.resolver.reject(target.error());
  std::error_code ec;
  if (!std::filesystem::exists(*target, ec)) return invocation.resolver.reject("File not found: " + requested);
  reveal_in_file_manager(*target, requested, invocation.resolver);
}

struct OpenerState {
  std::vector<std::string> url_scope;
  FileScope file_scope{{}, true};  // nothing until the plugin starts
};

}  // namespace

// The link interception itself lives in the window's navigation policy,
// which opens intercepted links through open_url_in_scope as well.
Plugin opener() {
  auto state = std::make_shared<OpenerState>();
  Plugin plugin{"opener", [state](std::string_view command, Invocation& invocation) {
                  if (command == "open_url") {
                    open_url(state->url_scope, invocation);
                  } else if (command == "reveal_item_in_dir") {
                    reveal_item_in_dir(state->file_scope, invocation);
                  } else {
                    return false;
                  }
                  return true;
                }};
  plugin.start = [state](const PluginHost& host) {
    state->url_scope = host.context->url_scope;
    // The same files as the file plugin may reach.
    state->file_scope = FileScope(host.context->file_scope, host.context->plugins.fs_require_literal_leading_dot);
  };
  return plugin;
}

}  // namespace shell::plugins
