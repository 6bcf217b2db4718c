/*
 * Tests AsideFile, which writes into a temporary file in the target folder and gives it its final
 * name only on commit. It also tests remove_abandoned_aside_files, which clears such temporary
 * files left behind by earlier runs. Each test gets a fresh temporary home from the fixture and
 * checks folder contents by name, so any leftover temporary file shows up as an extra entry. The
 * cases cover committing over a name, dropping an uncommitted file, a long final name, many
 * threads committing unique names at once, copying from a folder, and which leftover files the
 * cleanup removes.
 */
#include "core/file_writing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "temp_home.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

using vellarion_test::names_in;
using vellarion_test::read_file;

// A fresh temporary home for each test; folder is its documents folder, which starts out empty.
class AsideFileTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome home;
  fs::path folder = home.documents();
};

TEST_F(AsideFileTest, FinalNameAppearsOnlyOnCommit) {
  auto file = AsideFile::create(folder, "result.png");
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(file->write(std::string_view("first half ")).ok());
  // Written bytes stay under the temporary name until the commit.
  EXPECT_FALSE(fs::exists(folder / "result.png"));
  ASSERT_TRUE(file->write(std::string_view("second half")).ok());
  ASSERT_TRUE(file->commit_replacing("result.png").ok());
  EXPECT_EQ(read_file(folder / "result.png"), "first half second half");
  // After the commit only the final name remains; no temporary file is left beside it.
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"result.png"});
}

TEST_F(AsideFileTest, DroppedFileLeavesNothing) {
  {
    auto file = AsideFile::create(folder, "result.png");
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->write(std::string_view("partial")).ok());
  }
  // Destroying an uncommitted file removes its temporary file, so the folder is empty again.
  EXPECT_TRUE(names_in(folder).empty());
}

// A final name one byte under the limit leaves no room for extra characters, so this checks that
// creating and committing still succeed.
TEST_F(AsideFileTest, LongFinalNameStillFitsTheTemporaryName) {
  const std::string name = std::string(250, 'n') + ".png";  // 254 bytes: the limit is 255
  auto file = AsideFile::create(folder, name);
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(file->commit_replacing(name).ok());
  EXPECT_TRUE(fs::exists(folder / name));
}

TEST_F(AsideFileTest, ConcurrentUniqueCommitsNeverShareOrReplaceAName) {
  // The base name is already taken, so commit_unique must neither overwrite this file nor hand out
  // its name.
  std::ofstream(folder / "stamp_node.png") << "already there";
  constexpr int writers = 16;
  std::vector<std::string> names(writers);
  std::vector<std::thread> threads;
  for (int i = 0; i < writers; ++i) {
    threads.emplace_back([&, i] {
      auto file = AsideFile::create(folder, "stamp_node.png");
      // A writer that fails leaves its slot empty, which the assertion below reports with its
      // index.
      if (!file) return;
      if (!file->write(std::string_view("writer " + std::to_string(i)))) return;
      auto name = file->commit_unique("stamp_node", ".png");
      if (name) names[static_cast<std::size_t>(i)] = *name;
    });
  }
  for (auto& t : threads) t.join();

  EXPECT_EQ(read_file(folder / "stamp_node.png"), "already there");
  std::set<std::string> distinct;
  for (int i = 0; i < writers; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    ASSERT_FALSE(name.empty()) << "writer " << i;
    distinct.insert(name);
    EXPECT_EQ(read_file(folder / name), "writer " + std::to_string(i));
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(writers));
  EXPECT_EQ(names_in(folder).size(), static_cast<std::size_t>(writers + 1));  // no temporary file left
  // With the base name taken and 16 writers, the names handed out are exactly stamp_node-2.png
  // through stamp_node-17.png, one each.
  for (int n = 2; n <= writers + 1; ++n) EXPECT_EQ(distinct.count("stamp_node-" + std::to_string(n) + ".png"), 1u);
}

TEST_F(AsideFileTest, CopyFromAFolderFails) {
  auto file = AsideFile::create(folder, "copy.bin");
  ASSERT_TRUE(file.ok());
  auto copied = file->copy_from(home.home());
  ASSERT_FALSE(copied.ok());
  // The error text is the system's message for EISDIR, passed through unchanged.
  EXPECT_EQ(copied.error(), "Is a directory");
}

TEST_F(AsideFileTest, PartFilesAbandonedByEarlierRunsAreRemoved) {
  const fs::path day = folder / "2026-01-02";
  fs::create_directories(day);
  const fs::path outside = home.home() / "elsewhere";
  fs::create_directories(outside);
  auto write = [](const fs::path& path) { std::ofstream(path) << "partial"; };
  // Written by an earlier run, cut off: gone.
  const std::vector<fs::path> abandoned = {folder / ".clip.mp4.part-0123456789ab", day / ".a_b.png.part-cafe00112233"};
  // Anything else stays.
  const std::vector<fs::path> kept = {
      folder / "clip.mp4",
      folder / "clip.mp4.part-0123456789ab",     // not hidden
      folder / ".clip.mp4.part-0123456789AB",    // not the random part's spelling
      folder / ".clip.mp4.part-0123456789a",     // too short
      folder / ".clip.mp4.part-0123456789ab.x",  // more after it
      outside / ".clip.mp4.part-0123456789ab",   // outside the folder
  };
  for (const auto& path : abandoned) write(path);
  for (const auto& path : kept) write(path);
  // Every file starts an hour old, so only its name and location, not its age, decide whether the
  // cleanup removes it.
  const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& path : abandoned) fs::last_write_time(path, earlier);
  for (const auto& path : kept) fs::last_write_time(path, earlier);
  fs::create_symlink(outside, folder / "linked");  // not followed

  // Files changed after this moment belong to the current run and must be kept.
  const auto started = fs::file_time_type::clock::now();
  // This run's own files: one still being written, one written (by another
  // process, say) since the start.
  auto writing = AsideFile::create(day, "now.png");
  ASSERT_TRUE(writing.ok());
  fs::last_write_time(writing->path(), earlier);  // however old it looks, its writer holds it
  const fs::path recent = folder / ".later.png.part-aaaaaaaaaaaa";
  write(recent);
  // One second after started, so its age alone protects it.
  fs::last_write_time(recent, started + std::chrono::seconds(1));

  // The return value counts removed files, here the two abandoned ones.
  EXPECT_EQ(remove_abandoned_aside_files(folder, started), abandoned.size());
  for (const auto& path : abandoned) EXPECT_FALSE(fs::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(writing->path()));
  EXPECT_TRUE(fs::exists(recent));
  // The writer's temporary file survived the cleanup and still commits normally.
  ASSERT_TRUE(writing->write(std::string_view("done")).ok());
  ASSERT_TRUE(writing->commit_replacing("now.png").ok());
  EXPECT_EQ(read_file(day / "now.png"), "done");
  // A folder that does not exist removes nothing and reports zero instead of failing.
  EXPECT_EQ(remove_abandoned_aside_files(home.home() / "missing", started), 0u);
}

}  // namespace
}  // namespace shell
