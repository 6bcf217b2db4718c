// Runs against a real Secret Service: each test process starts a private
// D-Bus session bus with an unlocked gnome-keyring on it
// (scripts/private-keyring.sh), under a temporary HOME, so nothing touches
// the developer's own keyring.
#include "plugins/credentials/credential_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIdentifier = "com.vellarion.credential-test";

std::string run_and_read(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

bool any_file_contains(const fs::path& root, const std::string& needle) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.find(needle) != std::string::npos) return true;
  }
  return false;
}

// One private keyring per test process (CTest runs every case in its own).
// A keyring that cannot be started fails the tests: they never skip.
class CredentialStoreTest : public ::testing::Test {
 protected:
  static inline fs::path home;
  static inline std::string setup_failure;
  static inline pid_t bus_pid = 0;

  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vellarion-keyring-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      setup_failure = "could not create a temporary HOME";
      return;
    }
    home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    const fs::path runtime = home / "run";
    const std::string started =
        run_and_read(std::string(VELLARION_PRIVATE_KEYRING_SCRIPT) + " " + runtime.string() + " 2>&1");
    const auto newline = started.find('\n');
    bus_pid = newline == std::string::npos ? 0 : std::atoi(started.c_str() + newline + 1);
    if (started.rfind("unix:path=", 0) != 0 || bus_pid <= 0) {
      setup_failure = "could not start a Secret Service: " + started;
      return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", started.substr(0, newline).c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }

  static void TearDownTestSuite() {
    if (bus_pid > 0) kill(bus_pid, SIGTERM);
    std::error_code ignored;
    if (!home.empty()) fs::remove_all(home, ignored);
  }

  void SetUp() override { ASSERT_TRUE(setup_failure.empty()) << setup_failure; }
};

TEST_F(CredentialStoreTest, StoresReplacesAndDeletesAnEntry) {
  CredentialStore store(kIdentifier);
  const std::string secret = "fal-8d1f0c2e-secret-value";

  ASSERT_TRUE(store.set("falApiKey", secret).ok());
  auto read = store.get("falApiKey");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, std::optional<std::string>(secret));

  // A second store instance finds the same entry: it lives in the keyring.
  ASSERT_TRUE(store.set("falApiKey", "fal-replaced").ok());
  EXPECT_EQ(*CredentialStore(kIdentifier).get("falApiKey"), std::optional<std::string>("fal-replaced"));

  // The other key and another application's entry stay apart.
  EXPECT_EQ(*store.get("replicateApiKey"), std::nullopt);
  EXPECT_EQ(*CredentialStore("com.example.other").get("falApiKey"), std::nullopt);

  ASSERT_TRUE(store.remove("falApiKey").ok());
  EXPECT_EQ(*store.get("falApiKey"), std::nullopt);
  EXPECT_TRUE(store.remove("falApiKey").ok()) << "deleting a missing entry is no error";

  EXPECT_FALSE(any_file_contains(home, secret));
  EXPECT_FALSE(any_file_contains(home, "fal-replaced"));
}

TEST_F(CredentialStoreTest, KeepsTextExactly) {
  CredentialStore store(kIdentifier);
  for (const std::string& value :
       std::vector<std::string>{"r8_with spaces and \"quotes\"", "ключ-🔑", std::string(4096, 'k')}) {
    ASSERT_TRUE(store.set("replicateApiKey", value).ok());
    EXPECT_EQ(*store.get("replicateApiKey"), std::optional<std::string>(value));
  }
  ASSERT_TRUE(store.remove("replicateApiKey").ok());
}

TEST_F(CredentialStoreTest, RefusesOtherNames) {
  CredentialStore store(kIdentifier);
  for (const char* name : {"", "falapikey", "openAiKey", "falApiKey "}) {
    EXPECT_FALSE(is_credential_name(name)) << name;
    auto read = store.get(name);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "Unknown credential name: expected falApiKey or replicateApiKey");
    EXPECT_FALSE(store.set(name, "value").ok());
    EXPECT_FALSE(store.remove(name).ok());
  }
  EXPECT_TRUE(is_credential_name("falApiKey"));
  EXPECT_TRUE(is_credential_name("replicateApiKey"));
}

}  // namespace
}  // namespace shell
