#include "core/file_writing.h"

#include <gtest/gtest.h>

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

class AsideFileTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome home;
  fs::path folder = home.documents();
};

TEST_F(AsideFileTest, FinalNameAppearsOnlyOnCommit) {
  auto file = AsideFile::create(folder, "result.png");
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(file->write(std::string_view("first half ")).ok());
  EXPECT_FALSE(fs::exists(folder / "result.png"));
  ASSERT_TRUE(file->write(std::string_view("second half")).ok());
  ASSERT_TRUE(file->commit_replacing("result.png").ok());
  EXPECT_EQ(read_file(folder / "result.png"), "first half second half");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"result.png"});
}

TEST_F(AsideFileTest, DroppedFileLeavesNothing) {
  {
    auto file = AsideFile::create(folder, "result.png");
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->write(std::string_view("partial")).ok());
  }
  EXPECT_TRUE(names_in(folder).empty());
}

TEST_F(AsideFileTest, LongFinalNameStillFitsTheTemporaryName) {
  const std::string name = std::string(250, 'n') + ".png";  // 254 bytes: the limit is 255
  auto file = AsideFile::create(folder, name);
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(file->commit_replacing(name).ok());
  EXPECT_TRUE(fs::exists(folder / name));
}

TEST_F(AsideFileTest, ConcurrentUniqueCommitsNeverShareOrReplaceAName) {
  std::ofstream(folder / "stamp_node.png") << "already there";
  constexpr int writers = 16;
  std::vector<std::string> names(writers);
  std::vector<std::thread> threads;
  for (int i = 0; i < writers; ++i) {
    threads.emplace_back([&, i] {
      auto file = AsideFile::create(folder, "stamp_node.png");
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
  for (int n = 2; n <= writers + 1; ++n) EXPECT_EQ(distinct.count("stamp_node-" + std::to_string(n) + ".png"), 1u);
}

TEST_F(AsideFileTest, CopyFromAFolderFails) {
  auto file = AsideFile::create(folder, "copy.bin");
  ASSERT_TRUE(file.ok());
  auto copied = file->copy_from(home.home());
  ASSERT_FALSE(copied.ok());
  EXPECT_EQ(copied.error(), "Is a directory");
}

}  // namespace
}  // namespace shell
