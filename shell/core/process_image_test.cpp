/*
 * Checks cmdline splitting, the handling of a deleted-executable link, and that reading the real
 * /proc/self names this test binary.
 */
#include "core/process_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(Restart, StartsTheInstalledExecutableWithTheSameArguments) {
  using V = std::vector<std::string>;
  // The 34 bytes stop right after x, so the last argument has no closing NUL and is still read;
  // the empty piece between the two NULs is kept.
  EXPECT_EQ(shell::split_command_line(std::string("/usr/bin/vellarion\0--automation\0\0x\0", 34)),
            (V{"/usr/bin/vellarion", "--automation", "", "x"}));
  EXPECT_EQ(shell::split_command_line(""), V{});

  char pattern[] = "/tmp/vellarion-restart-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  fs::path installed = dir / "vellarion";
  std::ofstream(installed) << "new";
  // The suffixed path does not exist, so the suffix is stripped.
  EXPECT_EQ(shell::executable_to_restart(installed.string() + " (deleted)"), installed);  // replaced by an update
  EXPECT_EQ(shell::executable_to_restart(installed.string()), installed);
  std::ofstream(dir / "odd (deleted)") << "x";  // a file really named so is kept
  EXPECT_EQ(shell::executable_to_restart((dir / "odd (deleted)").string()), dir / "odd (deleted)");
  fs::remove_all(dir);

  auto own = shell::own_command_line();
  ASSERT_TRUE(own) << own.error();
  // Compares by file identity, since the two paths may be spelled differently.
  EXPECT_TRUE(fs::equivalent(own->executable, "/proc/self/exe"));
  EXPECT_FALSE(own->arguments.empty());
}
