/*
 * Tests, under both path walks, that opening refuses any path holding a link, a "." or "..", or a
 * relative form, and that a checked open reruns its check when the open fails on a link. The
 * fixture builds a Documents folder with links pointing in and out, plus a folder and an outward
 * link that tests trade with an exchanging rename. within_documents serves as the check a caller
 * hands to open_checked. The last test swaps the pair from a second thread while the asset scope
 * and the file scope open repeatedly, and expects neither ever to read the outside file.
 */
#include "core/checked_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "core/file_scope.h"
#include "schemes/asset_scope.h"
#include "temp_home.h"

namespace fs = std::filesystem;

namespace {

// What the descriptor reads ("" for none).
std::string read_all(int fd) {
  std::string bytes;
  char chunk[256];
  ssize_t n;
  while (fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(n));
  return bytes;
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << bytes;
}

bool exchange(const fs::path& a, const fs::path& b) {
  // RENAME_EXCHANGE trades the two names in one step, so one name is always the real folder and
  // the other the outward link; returns false when the exchange fails.
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Documents/real/file.txt and, outside Documents, outside/file.txt; links
// into the first and out to the second; "race", a folder, and "race-swap", a
// link to the folder outside, that a test may trade places.
class LinksAroundDocumentsTest : public testing::Test {
 protected:
  vellarion_test::TempHome temp_home;
  // Canonical, so expected paths compare equal to resolved ones even when the temporary home
  // itself lies behind a link.
  const fs::path documents = fs::canonical(temp_home.documents());
  const fs::path outside = fs::canonical(temp_home.home()) / "outside";

  void SetUp() override {
    write_file(documents / "real/file.txt", "inside");
    write_file(outside / "file.txt", "outside");
    fs::create_symlink(documents / "real", documents / "folder-link");
    fs::create_symlink(documents / "real/file.txt", documents / "file-link.txt");
    fs::create_symlink(outside, documents / "out-link");
    write_file(documents / "race/file.txt", "inside");
    fs::create_symlink(outside, documents / "race-swap");
  }

  // The containment check of the Documents folder, as the media server's.
  std::optional<fs::path> within_documents(const fs::path& requested) const {
    // Resolving follows the links that exist, so the returned path is where the request really
    // leads. Unlike the plain scope, a path that does not exist is refused here too.
    shell::FileScope scope({"$DOCUMENT/**"}, false);
    auto resolved = scope.resolve(requested.string(), documents);
    if (!resolved || !fs::exists(*resolved)) return std::nullopt;
    return *resolved;
  }
};

class CheckedOpenTest : public LinksAroundDocumentsTest, public testing::WithParamInterface<shell::PathWalk> {};

TEST_P(CheckedOpenTest, OpensOnlyAPathWithoutLinks) {
  struct Case {
    fs::path path;
    std::string bytes;  // empty: refused
    // Every errno accepted for a refusal; a link among the folders may be reported as ELOOP or
    // ENOTDIR, and either passes.
    std::vector<int> errors = {};
  } cases[] = {
      {documents / "real/file.txt", "inside"},
      {documents / "file-link.txt", "", {ELOOP}},
      {documents / "folder-link/file.txt", "", {ELOOP, ENOTDIR}},
      {documents / "out-link/file.txt", "", {ELOOP, ENOTDIR}},
      {documents / "real/missing.txt", "", {ENOENT}},
      {documents / "real/../real/file.txt", "", {EINVAL}},
      {documents / "./real/file.txt", "", {EINVAL}},
      {"real/file.txt", "", {EINVAL}},
  };
  for (const Case& c : cases) {
    shell::UniqueFd file = shell::open_without_links(c.path, O_RDONLY, GetParam());
    // Saved at once, before the read and the assertions below can overwrite errno.
    int error = errno;
    EXPECT_EQ(read_all(file.get()), c.bytes) << c.path;
    // A successful case ends after its content check; only refusals also check validity and errno.
    if (!c.bytes.empty()) continue;
    EXPECT_FALSE(file.valid()) << c.path;
    EXPECT_THAT(c.errors, testing::Contains(error)) << c.path << ": " << std::strerror(error);
  }
}

TEST_P(CheckedOpenTest, ALinkInsideIsFollowedByTheCheckAndTheTargetOpened) {
  auto opened =
      shell::open_checked([&] { return within_documents(documents / "folder-link/file.txt"); }, O_RDONLY, GetParam());
  // The check resolves folder-link to the real folder, and the link-free resolved path is what
  // gets opened and reported.
  ASSERT_TRUE(opened.path);
  EXPECT_EQ(*opened.path, documents / "real/file.txt");
  EXPECT_EQ(read_all(opened.file.get()), "inside");
}

TEST_P(CheckedOpenTest, AFolderSwappedForALinkAfterTheCheckIsCheckedAgain) {
  // The check passes on the folder; before the open, the folder and the link
  // out trade places. Checked again, the path now leads out and is refused.
  int checks = 0;
  auto opened = shell::open_checked(
      [&] {
        auto allowed = within_documents(documents / "race/file.txt");
        // The swap happens only after the first check has approved the path, so the first open
        // meets the link. The second check sees that the path now leads outside and refuses,
        // ending the attempt with no path.
        if (++checks == 1) exchange(documents / "race", documents / "race-swap");
        return allowed;
      },
      O_RDONLY, GetParam());
  // Exactly two checks: one before the swap, and one after the failed open, which refuses.
  EXPECT_EQ(checks, 2);
  EXPECT_FALSE(opened.path);
  EXPECT_FALSE(opened.file.valid());
}

TEST_P(CheckedOpenTest, APathThatKeepsChangingEndsWithTheLastFailure) {
  int checks = 0;
  auto opened = shell::open_checked(
      [&] {
        ++checks;
        // The check approves a link every time, so every open fails with ELOOP.
        return std::optional<fs::path>(documents / "file-link.txt");
      },
      O_RDONLY, GetParam());
  // Three checks mean two retries before giving up. The result keeps the still-approved path and
  // reports the last failure's errno.
  EXPECT_EQ(checks, 3);
  ASSERT_TRUE(opened.path);
  EXPECT_FALSE(opened.file.valid());
  EXPECT_EQ(opened.error, ELOOP);
}

TEST_P(CheckedOpenTest, AnotherFailureIsNotRetried) {
  int checks = 0;
  auto opened = shell::open_checked(
      [&] {
        ++checks;
        return std::optional<fs::path>(documents / "real");
      },
      O_WRONLY, GetParam());
  // EISDIR from opening a folder for writing is no link failure, so the check runs only once.
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(opened.error, EISDIR);
}

INSTANTIATE_TEST_SUITE_P(Walks, CheckedOpenTest,
                         testing::Values(shell::PathWalk::kernel_if_available, shell::PathWalk::by_component),
                         [](const testing::TestParamInfo<shell::PathWalk>& param) {
                           // Gives the instantiations readable suffixes, Kernel or ByComponent, in
                           // the test names.
                           return param.param == shell::PathWalk::by_component ? "ByComponent" : "Kernel";
                         });

// The asset scheme's and the file plugin's opens while "race" and the link
// out trade places again and again: what they open is never the file
// outside.
TEST_F(LinksAroundDocumentsTest, NeitherTheAssetSchemeNorTheFilePluginOpensTheFileOutside) {
  shell::AssetScope assets({"$DOCUMENT/**"});
  shell::FileScope files({"$DOCUMENT/**"}, false);
  std::string requested = (documents / "race/file.txt").string();
  // Each entry returns what its open read, or the empty string when it refused.
  std::map<std::string, std::function<std::string()>> opens = {
      {"asset scheme", [&] { return read_all(assets.open(requested, documents).file.get()); }},
      {"file plugin", [&] { return read_all(files.open(requested, documents, O_RDONLY).file.get()); }},
  };

  for (const auto& [name, open] : opens) {
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
      while (!stop.load()) {
        // Counts only exchanges that succeeded, so swaps > 0 below proves the layout did change
        // while the opens ran.
        if (exchange(documents / "race", documents / "race-swap")) ++swaps;
      }
    });
    std::map<std::string, int> seen;  // what was read -> how often
    // 4000 opens per scope. Each read gives "inside", or "" when an open met the link and was
    // refused, but never "outside".
    for (int i = 0; i < 4000; ++i) ++seen[open()];
    // Stopped and joined before the assertions, so the swapper thread never outlives the locals it
    // captures.
    stop = true;
    swapper.join();

    EXPECT_GT(swaps.load(), 0) << name;
    EXPECT_EQ(seen.count("outside"), 0u) << name << " read the file outside " << seen["outside"] << " times";
  }
}

}  // namespace
