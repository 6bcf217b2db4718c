#include "core/single_instance.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_home.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// A probe process claiming a data folder as the app does (single_instance_probe.cpp),
// on the test's session bus unless told otherwise.
class Probe {
 public:
  Probe(const fs::path& data_dir, const std::string& mode, int wait_ms,
        const std::vector<std::pair<std::string, std::string>>& env = {}) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE));
    for (const auto& [name, value] : env) g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
    std::string wait = std::to_string(wait_ms);
    GError* failure = nullptr;
    process_ = g_subprocess_launcher_spawn(launcher, &failure, SINGLE_INSTANCE_PROBE, data_dir.c_str(), mode.c_str(),
                                           wait.c_str(), nullptr);
    g_object_unref(launcher);
    if (process_ == nullptr) {
      ADD_FAILURE() << "cannot start the probe: " << failure->message;
      g_clear_error(&failure);
      return;
    }
    lines_ = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
  }

  ~Probe() {
    if (process_ == nullptr) return;
    if (!g_subprocess_get_if_exited(process_) && !ended_) g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(lines_);
    g_object_unref(process_);
  }

  // The next line the probe prints; empty at its end. Waits as long as it
  // takes, within a generous watchdog that fails the test.
  std::string next_line() {
    struct Read {
      bool done = false;
      std::string line;
    } read;
    g_data_input_stream_read_line_async(
        lines_, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* outcome = static_cast<Read*>(data);
          gchar* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr);
          outcome->line = line != nullptr ? line : "";
          g_free(line);
          outcome->done = true;
        },
        &read);
    bool expired = false;
    guint watchdog = g_timeout_add_seconds(
        60,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &expired);
    while (!read.done && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(watchdog);
    if (expired) {
      ADD_FAILURE() << "the probe printed nothing for 60 s";
      g_subprocess_force_exit(process_);
      while (!read.done) g_main_context_iteration(nullptr, TRUE);
    }
    return read.line;
  }

  void send(const std::string& command) {
    std::string line = command + "\n";
    GOutputStream* input = g_subprocess_get_stdin_pipe(process_);
    g_output_stream_write_all(input, line.data(), line.size(), nullptr, nullptr, nullptr);
    g_output_stream_flush(input, nullptr, nullptr);
  }

  // Waits for the probe to end; its exit status, or -1 when a signal ended it.
  int exit_status() {
    g_subprocess_wait(process_, nullptr, nullptr);
    ended_ = true;
    return g_subprocess_get_if_exited(process_) ? g_subprocess_get_exit_status(process_) : -1;
  }

  void end() {
    send("exit");
    exit_status();
  }

  void kill_hard() {
    g_subprocess_send_signal(process_, SIGKILL);
    exit_status();
  }

  std::string pid() const { return g_subprocess_get_identifier(process_); }

 private:
  GSubprocess* process_ = nullptr;
  GDataInputStream* lines_ = nullptr;
  bool ended_ = false;
};

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class SingleInstance : public testing::Test {
 protected:
  vellarion_test::TempHome home;
  fs::path folder(const std::string& name) { return home.home() / name / "app.vellarion.desktop"; }
};

TEST_F(SingleInstance, ASecondStartHandsOverAndTheFirstWindowIsAskedToComeForward) {
  Probe first(folder("a"), "hand-over", 10000);
  ASSERT_EQ(first.next_line(), "primary");

  Probe second(folder("a"), "hand-over", 10000, {{"DESKTOP_STARTUP_ID", "launcher-1_TIME42"}});
  EXPECT_EQ(second.next_line(), "handed-over");
  EXPECT_EQ(second.exit_status(), 0);
  EXPECT_EQ(first.next_line(), "activated launcher-1_TIME42");

  // Every later start does the same.
  Probe third(folder("a"), "hand-over", 10000);
  EXPECT_EQ(third.next_line(), "handed-over");
  EXPECT_EQ(first.next_line(), "activated ");
  first.end();
}

TEST_F(SingleInstance, AStartUnderAutomationIsRefusedAndSaysWhoHasTheFolder) {
  Probe first(folder("a"), "hand-over", 10000);
  ASSERT_EQ(first.next_line(), "primary");

  Probe driven(folder("a"), "refuse", 10000);
  std::string said = driven.next_line();
  EXPECT_TRUE(starts_with(said, "refused another instance (process " + first.pid() + ") has the data folder ")) << said;
  EXPECT_NE(said.find("a start under automation does not hand over to it"), std::string::npos) << said;
  EXPECT_EQ(driven.exit_status(), 101);

  // The first was not asked for its window.
  first.send("ping");
  EXPECT_EQ(first.next_line(), "pong");
  first.end();
}

TEST_F(SingleInstance, AnotherDataFolderOnTheSameBusRunsAnInstanceOfItsOwn) {
  Probe first(folder("a"), "hand-over", 10000);
  ASSERT_EQ(first.next_line(), "primary");
  Probe other(folder("b"), "refuse", 10000);
  EXPECT_EQ(other.next_line(), "primary");
  other.end();
  first.end();
}

TEST_F(SingleInstance, AStartWaitsForAnInstanceThatIsLeavingAndThenRuns) {
  Probe first(folder("a"), "hand-over", 10000);
  ASSERT_EQ(first.next_line(), "primary");
  first.send("leave");
  ASSERT_EQ(first.next_line(), "left");

  // The leaving instance still has the folder: a start that cannot wait is refused…
  Probe impatient(folder("a"), "hand-over", 0);
  std::string said = impatient.next_line();
  EXPECT_TRUE(starts_with(said, "refused another instance (process " + first.pid() + ")")) << said;
  EXPECT_NE(said.find("cannot be reached to bring its window forward"), std::string::npos) << said;

  // …and one that waits runs once the leaving one has ended, never handing over to it.
  Probe next(folder("a"), "hand-over", 60000);
  first.end();
  EXPECT_EQ(next.next_line(), "primary");
  next.end();
}

TEST_F(SingleInstance, AnInstanceThatWasKilledLeavesTheFolderToTheNextStart) {
  Probe first(folder("a"), "hand-over", 10000);
  ASSERT_EQ(first.next_line(), "primary");
  first.kill_hard();
  Probe next(folder("a"), "hand-over", 60000);
  EXPECT_EQ(next.next_line(), "primary");
  next.end();
}

TEST_F(SingleInstance, WithoutASessionBusTheFolderLockKeepsASecondStartOut) {
  const std::vector<std::pair<std::string, std::string>> no_bus = {
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vellarion-test-bus"}};
  Probe first(folder("a"), "hand-over", 10000, no_bus);
  ASSERT_EQ(first.next_line(), "primary");

  Probe second(folder("a"), "hand-over", 200, no_bus);
  std::string said = second.next_line();
  EXPECT_TRUE(starts_with(
      said, "refused another instance (process " + first.pid() + ") has the data folder " + folder("a").string()))
      << said;
  EXPECT_EQ(second.exit_status(), 101);

  first.end();
  Probe third(folder("a"), "hand-over", 200, no_bus);
  EXPECT_EQ(third.next_line(), "primary");
  third.end();
}

TEST(SingleInstanceName, NamesTheFolderNotItsSpelling) {
  vellarion_test::TempHome home;
  fs::path folder = home.home() / "data";
  fs::create_directories(folder / "inner");
  fs::create_directory_symlink(folder, home.home() / "link");
  std::string name = instance_bus_name("app.vellarion.desktop", folder);
  EXPECT_TRUE(g_application_id_is_valid(name.c_str())) << name;
  EXPECT_TRUE(starts_with(name, "app.vellarion.desktop.data_")) << name;
  EXPECT_EQ(instance_bus_name("app.vellarion.desktop", folder / "inner" / ".."), name);
  EXPECT_EQ(instance_bus_name("app.vellarion.desktop", home.home() / "link"), name);
  EXPECT_NE(instance_bus_name("app.vellarion.desktop", home.home() / "other"), name);
}

TEST(SingleInstanceSteps, WhatAStartDoesWithWhatItFound) {
  using enum BusFinding;
  using enum ClaimStep;
  struct Case {
    bool locked;
    BusFinding bus;
    bool hand_over;
    bool waited;
    ClaimStep step;
  };
  const Case cases[] = {
      // The folder is this start's, and no one else answers for it.
      {true, NoBus, true, false, Run},
      {true, Owned, false, false, Run},
      // A running instance has the folder and the name.
      {false, HeldByAnother, true, false, HandOver},
      {false, HeldByAnother, false, false, Refuse},
      // The name's owner let go of the folder (it just ended): wait for the
      // name, and run without it at the end.
      {true, HeldByAnother, true, false, Wait},
      {true, HeldByAnother, true, true, Run},
      // The folder's holder is not on the bus (leaving, or out of its reach):
      // wait for the folder, and refuse at the end.
      {false, Owned, true, false, Wait},
      {false, Owned, true, true, Refuse},
      {false, NoBus, true, false, Wait},
      {false, NoBus, false, true, Refuse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_claim_step(c.locked, c.bus, c.hand_over, c.waited), c.step)
        << "locked " << c.locked << ", bus " << static_cast<int>(c.bus) << ", hand over " << c.hand_over << ", waited "
        << c.waited;
  }
}

}  // namespace
}  // namespace shell
