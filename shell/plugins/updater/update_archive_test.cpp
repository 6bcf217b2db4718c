/*
 * Builds tar.gz bytes with the test helpers, writes them into a temporary home, unpacks them to a
 * file there and checks either the extracted bytes or the error text. One test round-trips several
 * sizes. Another runs a table of damaged or foreign archives against an expected message each. The
 * last checks that the size bound stops extraction before any output.
 */
#include "plugins/updater/update_archive.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "tar_gz_writer.h"
#include "temp_home.h"

namespace shell {
namespace {

using vellarion_test::gzip;
using vellarion_test::read_file;
using vellarion_test::tar_archive;
using vellarion_test::TarEntry;

std::string random_bytes(std::size_t size) {
  // The fixed seed makes the bytes the same on every run and every call, so a failing size
  // reproduces.
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

class UpdateArchiveTest : public testing::Test {
 protected:
  // Unpacks `archive_bytes`; the extracted bytes land in `extracted`.
  Status unpack(const std::string& archive_bytes, std::uint64_t max_size = kMaxUpdateExecutableSize) {
    auto archive = home.home() / "release.tar.gz";
    // The temporary stream is flushed and closed at the end of this statement, before extraction
    // opens the file.
    std::ofstream(archive, std::ios::binary) << archive_bytes;
    auto out = home.home() / "out";
    // O_TRUNC empties the output, so calls in a loop never see a previous case's bytes.
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Status status = extract_update_executable(archive, fd, max_size);
    ::close(fd);
    // Read even on failure, so a test can check what was written before the error.
    extracted = read_file(out);
    return status;
  }

  vellarion_test::TempHome home;
  std::string extracted;
};

TEST_F(UpdateArchiveTest, UnpacksTheOneExecutableByteForByte) {
  // Sizes around the tar block and the unpacking buffer.
  for (std::size_t size : {1u, 511u, 512u, 513u, 200'000u}) {
    std::string program = random_bytes(size);
    Status status = unpack(gzip(tar_archive({{"vellarion", program}})));
    ASSERT_TRUE(status) << size << ": " << status.error();
    EXPECT_EQ(extracted, program) << size;
  }
}

TEST_F(UpdateArchiveTest, RefusesArchivesThatAreDamagedCutOrHoldAnythingElse) {
  std::string program = random_bytes(5000);
  std::string good_tar = tar_archive({{"vellarion", program}});
  std::string good = gzip(good_tar);
  std::string bad_checksum = good_tar;
  // "vellarion" and its NUL occupy bytes 0-9, so the name still reads the same and only the
  // checksum disagrees.
  bad_checksum[10] = 'x';  // in the name field, after the name's NUL
  std::string flipped = good;
  // Alters one compressed byte mid-stream; the case expects zlib to report the damage.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
  // Removes the last two 512-byte blocks of the tar.
  std::string trailing_zeros_cut = good_tar.substr(0, good_tar.size() - 1024);

  struct Case {
    const char* what;
    std::string archive;
    const char* message;
  };
  // "not gzip at all" passes raw bytes to inflate. "an empty file" gives a first fread of 0. "data
  // after the end blocks" inflates "more" into the End state. "extended header first" is refused
  // for its type before its name is compared.
  const std::vector<Case> cases = {
      {"not gzip at all", program, "the archive is corrupt"},
      {"a flipped bit", flipped, "the archive is corrupt"},
      {"a damaged header", gzip(bad_checksum), "checksum is wrong"},
      {"compressed stream cut", good.substr(0, good.size() / 2), "the archive is truncated"},
      {"tar cut inside the file", gzip(good_tar.substr(0, 2048)), "the archive is truncated"},
      {"no end blocks", gzip(trailing_zeros_cut), "the archive is truncated"},
      {"an empty file", "", "the archive is truncated"},
      {"bytes after the stream", good + "x", "unexpected data after its end"},
      {"data after the end blocks", gzip(good_tar + "more"), "unexpected data after its end"},
      {"no entry", gzip(tar_archive({})), "does not hold `vellarion`"},
      {"another name", gzip(tar_archive({{"vellarion-0.1.4", program}})), "unexpected entry: vellarion-0.1.4"},
      {"a folder in the name", gzip(tar_archive({{"bin/vellarion", program}})), "unexpected entry: bin/vellarion"},
      {"dot slash", gzip(tar_archive({{"./vellarion", program}})), "unexpected entry: ./vellarion"},
      {"a climbing path", gzip(tar_archive({{"../vellarion", program}})), "unexpected entry: ../vellarion"},
      {"an absolute path", gzip(tar_archive({{"/usr/bin/vellarion", program}})), "unexpected entry"},
      {"a symbolic link", gzip(tar_archive({{"vellarion", "", '2', "/bin/sh"}})), "not a regular file"},
      {"a hard link", gzip(tar_archive({{"vellarion", "", '1', "/bin/sh"}})), "not a regular file"},
      {"a folder", gzip(tar_archive({{"vellarion", "", '5'}})), "not a regular file"},
      {"extended header first", gzip(tar_archive({{"PaxHeader", "30 path=x\n", 'x'}, {"vellarion", program}})),
       "not a regular file"},
      {"a second entry", gzip(tar_archive({{"vellarion", program}, {"README", "hi"}})), "unexpected entry: README"},
      {"the file twice", gzip(tar_archive({{"vellarion", program}, {"vellarion", program}})), "more than once"},
      {"an empty executable", gzip(tar_archive({{"vellarion", ""}})), "executable is empty"},
  };
  for (const Case& c : cases) {
    Status status = unpack(c.archive);
    ASSERT_FALSE(status) << c.what;
    EXPECT_THAT(status.error(), testing::HasSubstr(c.message)) << c.what;
  }
}

TEST_F(UpdateArchiveTest, RefusesAnExecutableAboveTheSizeBoundBeforeWritingIt) {
  // 4096 bytes is one over the bound of 4095, so read_header refuses it before entering Data and
  // the output stays empty.
  Status status = unpack(gzip(tar_archive({{"vellarion", random_bytes(4096)}})), 4095);
  ASSERT_FALSE(status);
  EXPECT_THAT(status.error(), testing::HasSubstr("larger than 4095 bytes"));
  EXPECT_EQ(extracted, "");
}

}  // namespace
}  // namespace shell
