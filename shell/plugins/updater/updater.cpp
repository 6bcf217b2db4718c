/*
 * Gives the page two commands. "check" fetches the configured feeds and offers any newer release
 * under a numeric handle. "download_and_install" installs an offered release by that handle while
 * sending progress events to a channel. Both do their network work on detached threads that share
 * one UpdaterState through a shared_ptr, so the state lives as long as any of them. The start hook
 * fills the configuration; the mutex guards the offered map and handle counter, an atomic flag
 * allows one install at a time, and "check" must come first since only offered handles are
 * accepted.
 */
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "ipc/arguments.h"
#include "plugins/plugins.h"
#include "plugins/updater/update_feed.h"
#include "plugins/updater/update_installer.h"

namespace shell::plugins {

namespace {

using nlohmann::json;

// A feed is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxFeedSize = 1024 * 1024;

struct UpdaterState {
  // Tried in order by look_for_update.
  std::vector<std::string> endpoints;
  std::string public_key;
  std::string current_version;

  std::mutex mutex;
  // The releases that checks offered, by the handle the page passes back.
  std::map<std::uint32_t, AvailableUpdate> offered;
  // Each offer takes the current value and advances it, so handles are handed out as 1, 2, 3 and
  // so on.
  std::uint32_t next_handle = 1;
  // Two installs at once would race to replace the same file.
  std::atomic<bool> installing{false};
};

// The feed's text, read whole; any status outside 2xx fails.
Result<std::string> fetch_feed(const std::string& url) {
  // Limited to kMaxFeedSize bytes, with the same timeouts as the archive download.
  auto reply = http::send(update_request(url, kMaxFeedSize));
  if (!reply) return std::move(reply).take_error();
  if (reply->status < 200 || reply->status > 299) {
    return error("the server answered with status " + std::to_string(reply->status));
  }
  return std::move(reply->body);
}

// Returns the first endpoint's answer that can be fetched and read, even when it offers nothing. A
// failure moves on to the next endpoint, and if all fail only the last failure is reported. With a
// first feed answering 404 and a second valid one, the second decides.
Result<std::optional<AvailableUpdate>> look_for_update(const UpdaterState& state) {
  if (state.endpoints.empty()) return error("no update feed is configured");
  std::string failure;
  for (const std::string& endpoint : state.endpoints) {
    auto feed = fetch_feed(endpoint);
    if (!feed) {
      failure = "cannot fetch " + endpoint + ": " + feed.error();
      continue;
    }
    auto release = newer_release(*feed, state.current_version);
    if (!release) {
      failure = release.error();
      continue;
    }
    return release;
  }
  return error(failure);
}

void check(const std::shared_ptr<UpdaterState>& state, Invocation& invocation) {
  // The state and resolver are copied into the thread, so both stay valid after the handler
  // returns.
  std::thread([state, resolver = invocation.resolver] {
    auto release = look_for_update(*state);
    if (!release) return resolver.reject("Update check failed: " + release.error());
    if (!release->has_value()) return resolver.resolve_json("null");
    const AvailableUpdate& update = **release;
    std::uint32_t handle = 0;
    {
      // The handle is stored before the reply is sent, so the page can use it at once.
      std::lock_guard lock(state->mutex);
      handle = state->next_handle++;
      state->offered[handle] = update;
    }
    json reply = {{"id", handle}, {"version", update.version}, {"currentVersion", update.current_version}};
    // The feed may leave these out; so does the reply.
    if (!update.date.empty()) reply["date"] = update.date;
    if (!update.body.empty()) reply["body"] = update.body;
    resolver.resolve_json(reply.dump());
  }).detach();
}

// A whole non-negative number of 32 bits: a handle or a channel id.
Result<std::uint32_t> id_arg(const json& args, const char* key, std::string_view command) {
  auto found = args.find(key);
  // An explicit null counts as missing.
  if (found == args.end() || found->is_null()) {
    return error(invalid_args(key, command, missing_field(key)));
  }
  // Negative numbers and fractions are not unsigned in the JSON value and are rejected. So are
  // values above the bound, such as 4294967296.
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() > UINT32_MAX) {
    return error(invalid_args(key, command, expected_type("a whole number from 0 to 4294967295")));
  }
  return found->get<std::uint32_t>();
}

// Data is left out only when null, so Started with an unknown length still carries an empty
// object.
json event(const char* name, json data = nullptr) {
  json message = {{"event", name}};
  if (!data.is_null()) message["data"] = std::move(data);
  return message;
}

void download_and_install(const std::shared_ptr<UpdaterState>& state, Invocation& invocation) {
  constexpr std::string_view command = "download_and_install";
  auto args = parse_args(command, invocation.args_json);
  if (!args) return invocation.resolver.reject(args.error());
  auto handle = id_arg(*args, "id", command);
  if (!handle) return invocation.resolver.reject(handle.error());
  auto channel = id_arg(*args, "onEvent", command);
  if (!channel) return invocation.resolver.reject(channel.error());

  // The release is copied out under the lock so the install thread works on its own copy.
  std::optional<AvailableUpdate> update;
  {
    std::lock_guard lock(state->mutex);
    auto found = state->offered.find(*handle);
    if (found != state->offered.end()) update = found->second;
  }
  if (!update) {
    return invocation.resolver.reject("Update failed: no update with id " + std::to_string(*handle) +
                                      " was offered; check for updates first");
  }
  // exchange returns the old value. True means another install holds the flag, and this call
  // leaves it set.
  if (state->installing.exchange(true)) {
    return invocation.resolver.reject("Update failed: an update is already being installed");
  }

  std::thread([state, update = std::move(*update), channel = *channel, resolver = invocation.resolver,
               send = invocation.send_to_channel] {
    // Events are dropped when the invocation has no channel sender.
    auto emit = [&](const json& message) {
      if (send) send(channel, message.dump());
    };
    UpdateProgress progress;
    progress.started = [&](std::optional<std::uint64_t> length) {
      json data = json::object();
      if (length) data["contentLength"] = *length;
      emit(event("Started", std::move(data)));
    };
    progress.progress = [&](std::uint64_t chunk) { emit(event("Progress", {{"chunkLength", chunk}})); };
    progress.finished = [&] { emit(event("Finished")); };

    Status installed = [&]() -> Status {
      // The path is looked up on each install, and a failure to find it ends the install before
      // any download.
      std::filesystem::path executable = TRY(installed_executable());
      return install_update({update.url, update.signature, state->public_key, executable}, progress);
    }();
    // Cleared whatever the outcome, and before replying, so a page that retries after the reply is
    // not refused.
    state->installing = false;
    // Replied from this thread, after its events, so that they reach the page first.
    if (!installed) return resolver.reject("Update failed: " + installed.error());
    resolver.resolve_json("null");
  }).detach();
}

}  // namespace

Plugin updater() {
  auto state = std::make_shared<UpdaterState>();
  // Returns true for the two commands it handles and false for any other.
  Plugin plugin{"updater", [state](std::string_view command, Invocation& invocation) {
                  if (command == "check") {
                    check(state, invocation);
                    return true;
                  }
                  if (command == "download_and_install") {
                    download_and_install(state, invocation);
                    return true;
                  }
                  return false;
                }};
  // Copies the feed addresses, key and running version from the host's context; the commands read
  // them later.
  plugin.start = [state](const PluginHost& host) {
    state->endpoints = host.context->plugins.updater_endpoints;
    state->public_key = host.context->plugins.updater_pubkey;
    state->current_version = host.context->version;
  };
  return plugin;
}

}  // namespace shell::plugins
