// Runs against a real Secret Service: each test process starts a private
// D-Bus session bus with an unlocked gnome-keyring on it
// (scripts/private-keyring.sh), under a temporary HOME, so nothing touches
// the developer's own keyring.
#include "plugins/credentials/credential_store.h"

#include <gio/gio.h>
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

constexpr const char* kLoginCollection = "/org/freedesktop/secrets/collection/login";
constexpr const char* kLoginPassword = "vellarion-test-login";  // scripts/private-keyring.sh

// One call on the session bus; false (with the reason printed) when it fails.
bool call_keyring(const char* path, const char* interface, const char* method, GVariant* args,
                  const GVariantType* reply_type, GVariant** reply = nullptr) {
  GError* failure = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (bus == nullptr) {
    ADD_FAILURE() << "no session bus: " << failure->message;
    g_error_free(failure);
    return false;
  }
  GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", path, interface, method, args,
                                                 reply_type, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &failure);
  g_object_unref(bus);
  if (answer == nullptr) {
    ADD_FAILURE() << method << " failed: " << failure->message;
    g_error_free(failure);
    return false;
  }
  if (reply != nullptr)
    *reply = answer;
  else
    g_variant_unref(answer);
  return true;
}

// Locks the login collection the way a desktop does when the session locks.
bool lock_login_keyring() {
  const gchar* objects[] = {kLoginCollection, nullptr};
  return call_keyring("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                      g_variant_new("(^ao)", objects), G_VARIANT_TYPE("(aoo)"));
}

// Unlocks it with its password through gnome-keyring's own interface, which
// asks for no prompt (the password travels in a plain session of this
// connection).
bool unlock_login_keyring() {
  GVariant* opened = nullptr;
  if (!call_keyring("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                    g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"), &opened)) {
    return false;
  }
  const gchar* session = nullptr;
  g_variant_get_child(opened, 1, "&o", &session);
  const std::string password(kLoginPassword);
  GVariant* secret =
      g_variant_new("(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                    g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1), "text/plain");
  bool unlocked = call_keyring("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                               "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", kLoginCollection, secret),
                               G_VARIANT_TYPE("()"));
  g_variant_unref(opened);
  return unlocked;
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

// No one can answer an unlock prompt here (no prompter runs on the private
// bus): the read fails as a refused unlock does, and the entry stays as it was.
TEST_F(CredentialStoreTest, ALockedKeyringIsNoMissingKey) {
  CredentialStore store(kIdentifier);
  const std::string secret = "fal-kept-while-locked";
  ASSERT_TRUE(store.set("falApiKey", secret).ok());
  ASSERT_TRUE(lock_login_keyring());

  auto read = store.get("falApiKey");
  ASSERT_FALSE(read.ok()) << "a locked entry read as " << (read->has_value() ? "a value" : "no entry");
  EXPECT_EQ(read.error(), KEYRING_LOCKED);
  // A name with no entry at all still reads as no entry: nothing to unlock.
  auto missing = store.get("replicateApiKey");
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_EQ(*missing, std::nullopt);

  // Nothing is written over it or removed, and neither says otherwise.
  auto replaced = store.set("falApiKey", "fal-over-it");
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.error(), KEYRING_LOCKED);
  auto removed = store.remove("falApiKey");
  ASSERT_FALSE(removed.ok()) << "a locked entry was reported removed";
  EXPECT_EQ(removed.error(), KEYRING_LOCKED);

  ASSERT_TRUE(unlock_login_keyring());
  auto after = store.get("falApiKey");
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(*after, std::optional<std::string>(secret));
  ASSERT_TRUE(store.remove("falApiKey").ok());
  EXPECT_EQ(*store.get("falApiKey"), std::nullopt);
}

}  // namespace
}  // namespace shell
