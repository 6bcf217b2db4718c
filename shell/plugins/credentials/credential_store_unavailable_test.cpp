// Without a Secret Service (the session bus address leads nowhere) every
// call fails with a clear error, and the secret lands nowhere on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "plugins/credentials/credential_store.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Points the session bus at a socket that does not exist before GLib first
// connects, under a temporary HOME.
class NoSecretService : public ::testing::Environment {
 public:
  static inline fs::path home;

  void SetUp() override {
    char pattern[] = "/tmp/vellarion-nokeyring-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str(), 1);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new NoSecretService);

TEST(CredentialStoreUnavailable, FailsClearlyAndWritesNothing) {
  CredentialStore store("com.vellarion.credential-test");
  const std::string secret = "fal-must-not-leak-3c9a";
  const std::string prefix = "Credential store unavailable: ";

  auto stored = store.set("falApiKey", secret);
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().rfind(prefix, 0), 0u) << stored.error();
  EXPECT_EQ(stored.error().find(secret), std::string::npos);

  auto read = store.get("falApiKey");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().rfind(prefix, 0), 0u) << read.error();

  auto removed = store.remove("replicateApiKey");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().rfind(prefix, 0), 0u) << removed.error();

  // No fallback file of any kind under HOME.
  for (const auto& entry : fs::recursive_directory_iterator(NoSecretService::home)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(secret), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace shell
