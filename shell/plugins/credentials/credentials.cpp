/*
 * Serves the credentials plugin's get, set and delete commands. Arguments are checked on the
 * calling thread, then the work is queued for one background thread that holds the
 * CredentialStore. The start hook passes the host's identifier to the worker, and the worker
 * builds the store from it on the first job that runs after that. Jobs that run before then answer
 * that the store is unavailable. Each job answers its own resolver from that thread.
 */
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "core/bounded_json.h"
#include "plugins/credentials/credential_store.h"
#include "plugins/plugins.h"

namespace shell::plugins {

namespace {

// One thread of the plugin's own runs the blocking libsecret calls in the
// order the page made them, so a "set" is stored before a later "get" reads.
class CredentialWorker {
 public:
  CredentialWorker() {
    // The thread captures the queue's shared_ptr rather than this, so the queue outlives the
    // worker and the detached thread can still drain it.
    std::thread([queue = queue_] { queue->run(); }).detach();
  }
  // Only raises the stop flag; jobs already posted still run before the thread returns.
  ~CredentialWorker() { queue_->stop(); }
  CredentialWorker(const CredentialWorker&) = delete;
  CredentialWorker& operator=(const CredentialWorker&) = delete;

  void set_identifier(std::string identifier) { queue_->set_identifier(std::move(identifier)); }
  void post(std::function<void(const CredentialStore*)> job) { queue_->post(std::move(job)); }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(const CredentialStore*)>> jobs;
    std::optional<std::string> identifier;
    bool stopping = false;

    void set_identifier(std::string value) {
      std::lock_guard lock(mutex);
      identifier = std::move(value);
    }
    void post(std::function<void(const CredentialStore*)> job) {
      {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
      }
      wake.notify_one();
    }
    void stop() {
      {
        std::lock_guard lock(mutex);
        stopping = true;
      }
      wake.notify_one();
    }
    void run() {
      std::unique_ptr<CredentialStore> store;
      for (;;) {
        std::function<void(const CredentialStore*)> job;
        {
          std::unique_lock lock(mutex);
          // The loop exits only when the queue is empty, so a stop never discards jobs already
          // queued.
          wake.wait(lock, [&] { return stopping || !jobs.empty(); });
          if (jobs.empty()) return;
          job = std::move(jobs.front());
          jobs.pop_front();
          // The store is built once and kept. While no identifier has been set it stays null, and
          // the job receives nullptr.
          if (!store && identifier) store = std::make_unique<CredentialStore>(*identifier);
        }
        // Runs outside the lock, so a slow store call never blocks post on other threads.
        job(store.get());
      }
    }
  };
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

// The entry name of the call's arguments, checked before any work is queued.
Result<std::string> entry_name(const nlohmann::json& args) {
  auto name = args.find("name");
  if (name == args.end() || !name->is_string()) return error("Missing string argument \"name\"");
  std::string text = name->get<std::string>();
  if (!is_credential_name(text)) return error("Unknown credential name: expected falApiKey or replicateApiKey");
  return text;
}

// What one call asks for; the value is kept only as long as the call.
struct Request {
  std::string name;
  std::optional<std::string> value;  // for "set"
};

Result<Request> parse_request(std::string_view command, const std::string& args_json) {
  auto args = parse_bounded_json<nlohmann::json>(args_json);
  if (!args && args.error() == nested_too_deep()) return error("Invalid arguments: " + args.error());
  // The parser's own message could quote the text, and so the secret.
  if (!args || !args->is_object()) return error("Invalid arguments: expected a JSON object");
  Request request{TRY(entry_name(*args)), std::nullopt};
  if (command == "set") {
    auto value = args->find("value");
    if (value == args->end() || !value->is_string()) return error("Missing string argument \"value\"");
    request.value = value->get<std::string>();
  }
  return request;
}

void answer(const CredentialStore* store, std::string_view command, const Request& request, const Resolver& resolver) {
  if (store == nullptr) {
    resolver.reject("Credential store unavailable: the shell has not started");
    return;
  }
  if (command == "get") {
    auto secret = store->get(request.name);
    if (!secret.ok()) return resolver.reject(secret.error());
    // The secret is a Result holding an optional. An absent entry answers null, and a present one
    // is dumped as a JSON string, with invalid UTF-8 replaced rather than throwing.
    resolver.resolve_json(secret->has_value()
                              ? nlohmann::json(**secret).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                              : "null");
    return;
  }
  // Only get, set and delete reach here, so anything but set is a delete. A set always has a
  // value, because parse_request required one.
  Status done = command == "set" ? store->set(request.name, *request.value) : store->remove(request.name);
  if (!done.ok()) return resolver.reject(done.error());
  resolver.resolve_json("null");
}

}  // namespace

Plugin credentials() {
  auto worker = std::make_shared<CredentialWorker>();
  Plugin plugin{"credentials", [worker](std::string_view command, Invocation& invocation) {
                  if (command != "get" && command != "set" && command != "delete") return false;
                  auto request = parse_request(command, invocation.args_json);
                  if (!request.ok()) {
                    invocation.resolver.reject(request.error());
                    return true;
                  }
                  // The command is copied because the view may not outlive this call. The resolver
                  // is copied so the job can answer later from the worker thread.
                  worker->post([command = std::string(command), request = std::move(request).value(),
                                resolver = invocation.resolver](const CredentialStore* store) {
                    answer(store, command, request, resolver);
                  });
                  return true;
                }};
  plugin.start = [worker](const PluginHost& host) { worker->set_identifier(host.context->identifier); };
  return plugin;
}

}  // namespace shell::plugins
