// One running app per data folder. A start on a data folder that a running
// instance already has hands over to it (the running window comes forward)
// and ends, so two instances never write the same files. The instances meet
// on the session bus under a name of that folder; a lock file in the folder
// keeps them apart where the bus does not reach (no session bus, another
// session on the same home).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace shell {

struct InstanceOptions {
  std::string identifier;  // the application identifier
  std::filesystem::path data_dir;
  // Whether a start that finds a running instance hands over to it (a
  // person's start) or refuses with a message (a start under automation,
  // which must get an app of its own or fail).
  bool hand_over = true;
  // How long a start waits for an instance that is on its way out (it let go
  // of the bus name and still stores its work, or it just ended and the bus
  // has not noticed yet) before it refuses.
  std::chrono::milliseconds wait = std::chrono::seconds(10);
};

// The running instance's hold on its data folder: the lock, and its name on
// the session bus through which later starts reach it. Used on the main loop.
class AppInstance {
 public:
  // A later start asked for the window; `startup_id` is that start's startup
  // notification id (empty when it had none), for the window to come forward with.
  using Activate = std::function<void(const std::string& startup_id)>;

  ~AppInstance();
  AppInstance(const AppInstance&) = delete;
  AppInstance& operator=(const AppInstance&) = delete;

  void on_activate(Activate activate);

  // The app is quitting: it gives up its name on the bus, so that a later
  // start waits for the data folder instead of handing over to a window that
  // is going away. The folder stays held until the process ends.
  void leave();

  struct Parts;
  explicit AppInstance(std::unique_ptr<Parts> parts);

 private:
  std::unique_ptr<Parts> parts_;
};

struct InstanceClaim {
  enum class Outcome { Primary, HandedOver, Refused };
  Outcome outcome = Outcome::Refused;
  std::unique_ptr<AppInstance> instance;  // for Primary
  std::string message;                    // for Refused: why
};

// Claims the data folder for this process, or hands over to (or refuses
// because of) the instance that has it. Blocks for at most about
// `options.wait` (more only while the session bus itself does not answer).
InstanceClaim claim_instance(const InstanceOptions& options);

// The name on the session bus for instances of one data folder: the
// identifier, then "data_" and 16 hex digits of the SHA-256 of the folder's
// canonical path, so that instances of other homes on the same bus (a test
// suite's) are never taken for this one.
std::string instance_bus_name(const std::string& identifier, const std::filesystem::path& data_dir);

// What one look at the lock and the bus found, and what a start does then.
enum class BusFinding { NoBus, Owned, HeldByAnother };
enum class ClaimStep { Run, HandOver, Refuse, Wait };
ClaimStep next_claim_step(bool folder_locked, BusFinding bus, bool hand_over, bool waited_enough);

}  // namespace shell
