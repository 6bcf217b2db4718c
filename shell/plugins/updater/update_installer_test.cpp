/*
 * Runs install_update against a local download server, with freshly generated minisign keys and a
 * gzip tar archive holding one random program. One test installs a signed release over an
 * executable kept open, as a running process would. It checks the new content, the permissions,
 * the progress events, and that the open file still reads the old content. Another test runs each
 * kind of failure and checks its message and that the folder holds only the untouched old
 * executable. A last test checks that installed_executable finds the test binary.
 */
#include "plugins/updater/update_installer.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "download_server.h"
#include "minisign_signer.h"
#include "tar_gz_writer.h"
#include "temp_home.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using vellarion_test::names_in;
using vellarion_test::read_file;

constexpr const char* kOldProgram = "#!/bin/sh\necho the installed build\n";

// A fixed seed gives the same bytes on every run.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// Signs with a fixed trusted comment and throws on failure, so tests can sign inline inside
// initializers.
std::string sign(const vellarion_test::MinisignKeyPair& keys, const std::string& data) {
  auto signature = vellarion_test::minisign_sign(keys.secret_key_file, data, "timestamp:0\tfile:vellarion.tar.gz");
  if (!signature) throw std::runtime_error(signature.error());
  return *signature;
}

// Records the progress callbacks. Consecutive Progress calls collapse into one name, so the
// sequence does not depend on how the download is split, while downloaded sums their lengths.
struct Events {
  std::vector<std::string> names;
  std::optional<std::uint64_t> content_length;
  std::uint64_t downloaded = 0;

  UpdateProgress progress() {
    return {[this](std::optional<std::uint64_t> length) {
              names.push_back("Started");
              content_length = length;
            },
            [this](std::uint64_t chunk) {
              if (names.empty() || names.back() != "Progress") names.push_back("Progress");
              downloaded += chunk;
            },
            [this] { names.push_back("Finished"); }};
  }
};

class UpdateInstallerTest : public testing::Test {
 protected:
  // Each test starts with the old program written and made executable in its own temporary home.
  UpdateInstallerTest() {
    fs::create_directories(folder);
    std::ofstream(executable, std::ios::binary) << kOldProgram;
    fs::permissions(executable, fs::perms(0755));
  }

  // Builds an install of the given server path, with the test key and the fixture's executable as
  // the target.
  UpdateInstall release(const std::string& path, const std::string& signature) const {
    return {server.url(path), signature, vellarion_test::minisign_public_key_base64(keys), executable};
  }

  // The installed program is as it was and nothing else lies beside it.
  void expect_untouched() const {
    EXPECT_EQ(read_file(executable), kOldProgram);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"vellarion"});
  }

  vellarion_test::TempHome home;
  fs::path folder = home.home() / "opt" / "vellarion";
  fs::path executable = folder / "vellarion";
  vellarion_test::MinisignKeyPair keys = vellarion_test::generate_minisign_keys();
  vellarion_test::DownloadServer server;
  // Random bytes do not compress: the archive is larger than a progress step.
  std::string program = random_bytes(300'000, 1);
  // With 300,000 incompressible bytes the archive exceeds the 64 KiB progress step, so at least
  // one Progress event is expected.
  std::string archive = vellarion_test::gzip(vellarion_test::tar_archive({{"vellarion", program}}));
};

TEST_F(UpdateInstallerTest, InstallsASignedReleaseOverTheRunningExecutable) {
  server.serve("/vellarion.tar.gz", archive);
  // The running process keeps the file it was started from.
  int running = ::open(executable.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(running, 0);

  Events events;
  Status installed = install_update(release("/vellarion.tar.gz", sign(keys, archive)), events.progress());
  ASSERT_TRUE(installed) << installed.error();

  EXPECT_EQ(read_file(executable), program);
  EXPECT_EQ(fs::status(executable).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"vellarion"});
  char old[64] = {};
  // Reads through the descriptor opened before the install. It still shows the old program, since
  // the rename replaced the directory entry and not the file already open. Up to 63 bytes are
  // read, enough for the old program, and a failed read counts as empty.
  ssize_t n = ::pread(running, old, sizeof old - 1, 0);
  ::close(running);
  EXPECT_EQ(std::string(old, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), kOldProgram);

  // One Started, at least one Progress, then Finished, with both the announced length and the byte
  // count matching the archive.
  EXPECT_EQ(events.names, (std::vector<std::string>{"Started", "Progress", "Finished"}));
  EXPECT_EQ(events.content_length, archive.size());
  EXPECT_EQ(events.downloaded, archive.size());
}

TEST_F(UpdateInstallerTest, AnyFailureLeavesTheInstalledProgramAndNoFileBehind) {
  auto other_keys = vellarion_test::generate_minisign_keys();
  std::string tampered = archive;
  // Flipping one bit in the middle keeps the size but breaks the signature.
  tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 1);
  // Validly signed, but it holds an entry besides the program, which extraction rejects.
  std::string signed_junk = vellarion_test::gzip(vellarion_test::tar_archive({{"vellarion", "x"}, {"extra", "y"}}));
  std::string not_gzip = random_bytes(2000, 2);

  server.serve("/good.tar.gz", archive);
  server.serve("/tampered.tar.gz", tampered);
  // Serves half the archive while announcing the full length.
  server.cut_short("/cut.tar.gz", archive.substr(0, archive.size() / 2), archive.size());
  server.serve("/missing.tar.gz", "gone", 404);
  server.serve("/junk.tar.gz", signed_junk);
  server.serve("/not-gzip.tar.gz", not_gzip);

  struct Case {
    const char* what;
    UpdateInstall install;
    const char* message;
  };
  UpdateInstall no_key = release("/good.tar.gz", sign(keys, archive));
  no_key.public_key = "";
  UpdateInstall bad_key = no_key;
  // A value that does not parse as a public key.
  bad_key.public_key = "bm90IGEga2V5";
  UpdateInstall not_web = release("/good.tar.gz", sign(keys, archive));
  // A file address, which the HTTP layer refuses after the first aside file exists, so its removal
  // is exercised too.
  not_web.url = "file://" + executable.string();
  const std::vector<Case> cases = {
      {"tampered archive", release("/tampered.tar.gz", sign(keys, archive)), "signature does not verify"},
      {"signed with another key", release("/good.tar.gz", sign(other_keys, archive)), "made with another key"},
      {"download cut short", release("/cut.tar.gz", sign(keys, archive)), "cannot download"},
      {"archive missing", release("/missing.tar.gz", sign(keys, archive)), "answered with status 404"},
      {"no signature", release("/good.tar.gz", ""), "the update's signature is unreadable"},
      {"no key built in", no_key, "no update signing key is built into this program"},
      {"unusable key", bad_key, "the built-in update signing key is unusable"},
      {"not a web address", not_web, "only http and https"},
      {"signed archive with another entry", release("/junk.tar.gz", sign(keys, signed_junk)),
       "unexpected entry: extra"},
      {"signed file that is no archive", release("/not-gzip.tar.gz", sign(keys, not_gzip)), "archive is corrupt"},
  };
  for (const Case& c : cases) {
    Events events;
    Status installed = install_update(c.install, events.progress());
    ASSERT_FALSE(installed) << c.what;
    EXPECT_THAT(installed.error(), HasSubstr(c.message)) << c.what;
    // Checked after every case, so a leftover temporary file from any one of them fails the test.
    expect_untouched();
  }
  // Without a usable key or signature nothing was fetched at all.
  EXPECT_EQ(server.requests_for("/good.tar.gz"), 1);
}

TEST(InstalledExecutable, IsTheFileThisProcessRunsFrom) {
  auto executable = installed_executable();
  ASSERT_TRUE(executable) << executable.error();
  // The test binary itself, so the link must lead to a regular file with its name.
  EXPECT_EQ(executable->filename(), "update_installer_test");
  EXPECT_TRUE(fs::is_regular_file(*executable));
}

}  // namespace
}  // namespace shell
