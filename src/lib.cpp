#include "lib.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "app_config.h"
#include "build_settings.h"
#include "commands/leftovers.h"
#include "core/app.h"
#include "core/folders.h"
#include "core/single_instance.h"
#include "embedded_interface.h"
#include "media_server/media_server.h"
#include "shell_setup.h"
#include "task_runtime.h"
#include "window/painting_mode.h"

namespace vellarion_lib {

namespace {

constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

[[noreturn]] void fail(const char* message, const char* cause = nullptr) {
  if (cause != nullptr) {
    std::fprintf(stderr, "%s: %s\n", message, cause);
  } else {
    std::fprintf(stderr, "%s\n", message);
  }
  std::fflush(stderr);
  std::exit(101);
}

struct ContextJob {
  const shell::AssetTable* assets = nullptr;
  std::optional<shell::AppContext> context;
  std::string failure;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "context-create");
  try {
    job->context = vellarion_config::generate_context(*job->assets);
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

// Builds the application context on a thread with an 8 MiB stack and waits.
shell::AppContext build_context_on_own_thread(const shell::AssetTable& assets) {
  ContextJob job;
  job.assets = &assets;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK);
  pthread_t thread;
  int rc = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) fail("unable to create thread with 8MiB stack", std::strerror(rc));
  pthread_join(thread, nullptr);
  if (!job.context) fail("the generated application context failed during its creation", job.failure.c_str());
  return std::move(*job.context);
}

// One app per data folder: a second start hands over to the running one (its
// window comes forward) and ends before it has started anything, so two
// instances never write the same files. A start under automation refuses
// instead: the driver must get an app of its own, or hear why not.
shell::InstanceClaim claim_data_folder() {
  auto data = shell::folders::data_dir(vellarion_config::build::APP_IDENTIFIER);
  shell::InstanceClaim claim;
  if (!data) {
    claim.outcome = shell::InstanceClaim::Outcome::Primary;  // no home: no files to keep apart
    return claim;
  }
  shell::InstanceOptions options;
  options.identifier = vellarion_config::build::APP_IDENTIFIER;
  options.data_dir = *data;
  options.hand_over = !shell::launched_by_web_driver();
  return shell::claim_instance(options);
}

}  // namespace

void run() {
  // First, while this is the only thread: it sets the environment that the
  // web view's processes inherit.
  shell::choose_painting_mode(shell::renders_in_software());
  shell::InstanceClaim claim = claim_data_folder();
  if (claim.outcome == shell::InstanceClaim::Outcome::HandedOver) return;
  if (claim.outcome == shell::InstanceClaim::Outcome::Refused)
    fail("Vellarion is already running", claim.message.c_str());
  const auto started = std::filesystem::file_time_type::clock::now();
  media_server::SERVER_PORT.get_or_init([] { return media_server::start(); });
  // Off the way to the window: what cut-off downloads and copies of earlier
  // runs left behind goes.
  spawn_detached([started] { commands::remove_leftover_parts(started); });

  shell::AppBuilder builder = configured_shell();

  shell::AppContext context = build_context_on_own_thread(vellarion_config::embedded_interface());

  shell::Status status = builder.run(std::move(context), claim.instance.get());
  if (!status) fail("error while running the Vellarion application", status.error().c_str());
}

}  // namespace vellarion_lib
