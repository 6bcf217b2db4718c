#include "core/single_instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace shell {

namespace {

// Holds the pid of the instance that has the folder; never removed, so that
// two starts always lock the same file.
constexpr const char* LOCK_FILE = "instance.lock";
constexpr auto RETRY_INTERVAL = std::chrono::milliseconds(100);
constexpr const char* STARTUP_ID_KEY = "vellarion-startup-id";

// The GApplication that carries the startup notification id of a later start
// to the running one, the way GTK's own application class does, so that
// the window it brings forward may take the focus.
struct InstanceApplication {
  GApplication parent;
};
struct InstanceApplicationClass {
  GApplicationClass parent_class;
};

GType instance_application_get_type();
G_DEFINE_TYPE(InstanceApplication, instance_application, G_TYPE_APPLICATION)

void add_startup_id(GApplication* app, GVariantBuilder* builder) {
  G_APPLICATION_CLASS(instance_application_parent_class)->add_platform_data(app, builder);
  const char* id = g_getenv("DESKTOP_STARTUP_ID");
  if (id == nullptr || *id == '\0') id = g_getenv("XDG_ACTIVATION_TOKEN");
  if (id != nullptr && *id != '\0') {
    g_variant_builder_add(builder, "{sv}", "desktop-startup-id", g_variant_new_string(id));
  }
}

void keep_startup_id(GApplication* app, GVariant* platform_data) {
  G_APPLICATION_CLASS(instance_application_parent_class)->before_emit(app, platform_data);
  const char* id = nullptr;
  g_variant_lookup(platform_data, "desktop-startup-id", "&s", &id);
  g_object_set_data_full(G_OBJECT(app), STARTUP_ID_KEY, g_strdup(id), g_free);
}

void instance_application_class_init(InstanceApplicationClass* klass) {
  GApplicationClass* app = G_APPLICATION_CLASS(klass);
  app->add_platform_data = add_startup_id;
  app->before_emit = keep_startup_id;
}

void instance_application_init(InstanceApplication*) {}

bool try_lock(int fd) { return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0; }

void write_holder(int fd) {
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    g_warning("cannot write this process's id into the instance lock: %s", std::strerror(errno));
  }
}

// "(process 1234) " when the lock file names the holder.
std::string holder_of(int fd) {
  char text[32] = {};
  ssize_t n = fd >= 0 ? pread(fd, text, sizeof text - 1, 0) : -1;
  if (n <= 0) return "";
  std::string_view digits(text, static_cast<std::size_t>(n));
  while (!digits.empty() && (digits.back() == '\n' || digits.back() == ' ')) digits.remove_suffix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return "";
  return "(process " + std::string(digits) + ") ";
}

// Lets the main context run for `interval`: a later start's calls to the name
// this start may already own are answered meanwhile.
void wait_dispatching(std::chrono::milliseconds interval) {
  bool done = false;
  g_timeout_add(
      static_cast<guint>(interval.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace

struct AppInstance::Parts {
  std::string bus_name;
  int lock_fd = -1;
  GApplication* app = nullptr;  // the registration last made, while it is kept
  bool owns_name = false;
  Activate activate;

  ~Parts() {
    release_name();
    if (lock_fd >= 0) close(lock_fd);
  }

  void drop_registration() {
    if (app != nullptr) g_object_unref(app);
    app = nullptr;
    owns_name = false;
  }

  // Gives the name up and waits until the bus has taken it back, so that the
  // next start that asks finds it free.
  void release_name() {
    GDBusConnection* bus = app != nullptr && owns_name ? g_application_get_dbus_connection(app) : nullptr;
    if (bus != nullptr) {
      GError* failure = nullptr;
      GVariant* reply =
          g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "ReleaseName", g_variant_new("(s)", bus_name.c_str()), G_VARIANT_TYPE("(u)"),
                                      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &failure);
      if (reply != nullptr) g_variant_unref(reply);
      if (failure != nullptr) g_warning("cannot give up the name %s: %s", bus_name.c_str(), failure->message);
      g_clear_error(&failure);
    }
    drop_registration();
  }

  // One attempt at the name; the registration is kept either way (as the
  // owner's, or as the way to the instance that owns it).
  BusFinding register_on_bus() {
    drop_registration();
    app = G_APPLICATION(g_object_new(instance_application_get_type(), "application-id", bus_name.c_str(), "flags",
                                     G_APPLICATION_DEFAULT_FLAGS, nullptr));
    g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
                       auto* parts = static_cast<Parts*>(data);
                       const char* id =
                           static_cast<const char*>(g_object_get_data(G_OBJECT(application), STARTUP_ID_KEY));
                       std::string startup_id = id != nullptr ? id : "";
                       g_object_set_data(G_OBJECT(application), STARTUP_ID_KEY, nullptr);
                       // Before the app has its window (a start that came while
                       // this one still waited for its folder) there is nothing
                       // to bring forward: the window comes up anyway.
                       if (parts->activate) parts->activate(startup_id);
                     }),
                     this);
    GError* failure = nullptr;
    if (!g_application_register(app, nullptr, &failure)) {
      g_warning("cannot use the session bus to find another instance: %s", failure->message);
      g_clear_error(&failure);
      drop_registration();
      return BusFinding::NoBus;
    }
    // Without a session bus GApplication registers as an application of its own.
    if (g_application_get_dbus_connection(app) == nullptr) {
      drop_registration();
      return BusFinding::NoBus;
    }
    if (g_application_get_is_remote(app)) return BusFinding::HeldByAnother;
    owns_name = true;
    return BusFinding::Owned;
  }

  void hand_over() {
    g_application_activate(app);
    if (GDBusConnection* bus = g_application_get_dbus_connection(app))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
};

AppInstance::AppInstance(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

AppInstance::~AppInstance() = default;

void AppInstance::on_activate(Activate activate) { parts_->activate = std::move(activate); }

void AppInstance::leave() { parts_->release_name(); }

std::string instance_bus_name(const std::string& identifier, const std::filesystem::path& data_dir) {
  std::error_code ignored;
  std::filesystem::path folder = std::filesystem::weakly_canonical(data_dir, ignored);
  if (folder.empty()) folder = data_dir;
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, folder.c_str(), -1);
  std::string name = identifier + ".data_" + std::string(digest, 16);
  g_free(digest);
  return name;
}

ClaimStep next_claim_step(bool folder_locked, BusFinding bus, bool hand_over, bool waited_enough) {
  bool found_running = bus == BusFinding::HeldByAnother;
  if (folder_locked && !found_running) return ClaimStep::Run;
  // The instance that owns the name has the folder: it is running.
  if (!folder_locked && found_running) return hand_over ? ClaimStep::HandOver : ClaimStep::Refuse;
  // Either the name's owner has let go of the folder (it just ended, and the
  // bus has not noticed yet), or the folder's holder is not on this bus (it
  // is leaving and gave its name up, or it runs where the bus does not reach).
  if (!waited_enough) return ClaimStep::Wait;
  return folder_locked ? ClaimStep::Run : ClaimStep::Refuse;
}

InstanceClaim claim_instance(const InstanceOptions& options) {
  std::error_code failure;
  std::filesystem::create_directories(options.data_dir, failure);
  auto parts = std::make_unique<AppInstance::Parts>();
  parts->bus_name = instance_bus_name(options.identifier, options.data_dir);
  std::filesystem::path lock_path = options.data_dir / LOCK_FILE;
  parts->lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A folder that cannot hold the lock leaves only the bus to keep instances apart.
  if (parts->lock_fd < 0) g_warning("cannot open %s: %s", lock_path.c_str(), std::strerror(errno));

  bool locked = parts->lock_fd < 0 || try_lock(parts->lock_fd);
  BusFinding bus = BusFinding::NoBus;
  bool bus_usable = true;
  const auto deadline = std::chrono::steady_clock::now() + options.wait;
  for (;;) {
    if (!locked) locked = try_lock(parts->lock_fd);
    if (bus_usable && bus != BusFinding::Owned) {
      bus = parts->register_on_bus();
      bus_usable = bus != BusFinding::NoBus;
    }
    bool waited = std::chrono::steady_clock::now() >= deadline;
    InstanceClaim claim;
    switch (next_claim_step(locked, bus, options.hand_over, waited)) {
      case ClaimStep::Run:
        if (parts->lock_fd >= 0) write_holder(parts->lock_fd);
        if (bus == BusFinding::HeldByAnother) {
          g_warning("the name %s stays taken on the session bus; a later start will not find this window",
                    parts->bus_name.c_str());
          parts->drop_registration();
        }
        claim.outcome = InstanceClaim::Outcome::Primary;
        claim.instance = std::make_unique<AppInstance>(std::move(parts));
        return claim;
      case ClaimStep::HandOver:
        parts->hand_over();
        claim.outcome = InstanceClaim::Outcome::HandedOver;
        return claim;
      case ClaimStep::Refuse:
        claim.outcome = InstanceClaim::Outcome::Refused;
        claim.message = "another instance " + holder_of(parts->lock_fd) + "has the data folder " +
                        options.data_dir.string() +
                        (bus == BusFinding::HeldByAnother ? "; a start under automation does not hand over to it"
                                                          : " and cannot be reached to bring its window forward");
        return claim;
      case ClaimStep::Wait:
        wait_dispatching(RETRY_INTERVAL);
        break;
    }
  }
}

}  // namespace shell
