/*
 * Tests the upload commands inside a temporary home from TempHome, so Uploads lies under that
 * home's documents folder. They check the folder lookup and the key rule, the names copying gives
 * files, copy failures and their order, the begin, append and finish path, and that failed appends
 * leave an existing file as it was. Most tests also count the entries in Uploads to show that
 * nothing extra is left behind.
 */
#include "commands/uploads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "temp_home.h"

namespace vellarion_lib::commands {
namespace {

namespace fs = std::filesystem;

using vellarion_test::read_file;

// Binary mode keeps the bytes exactly as given.
void write_file(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

class UploadsTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome home;
  // This is the folder the commands must use, and uploads_dir has to agree with it.
  fs::path uploads = home.documents() / "Vellarion" / "Uploads";
  fs::path source = home.home() / "picked.bin";

  // Each test starts with a source file holding known bytes to copy.
  void SetUp() override { write_file(source, "picked bytes"); }

  std::size_t files_in_uploads() const {
    std::size_t count = 0;
    // Every entry counts, folders included.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(uploads)) ++count;
    return count;
  }
};

TEST_F(UploadsTest, FolderAndKeyRule) {
  auto dir = uploads_dir();
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(*dir, uploads);
  auto path = upload_path_from_key("2026-03-09_14-05-07_n1_1773065107000000000.png");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(*path, uploads / "2026-03-09_14-05-07_n1_1773065107000000000.png");
  // uploads_dir and upload_path_from_key only compute paths; neither creates the folder.
  EXPECT_FALSE(fs::exists(uploads)) << "looking up the folder creates nothing";

  for (const std::string& key :
       std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "../x", std::string("..\0x", 4)}) {
    // The last key is built with an explicit length of 4 so its NUL is kept; built from a plain
    // literal, the string would stop at the NUL.
    auto refused = upload_path_from_key(key);
    ASSERT_FALSE(refused.ok()) << key;
    EXPECT_EQ(refused.error(), "Invalid file key") << key;
  }
}

TEST_F(UploadsTest, CopyNamesTheFileAfterStampNodeClockAndExtension) {
  // Each name is paired with the extension pattern its key must end with: case is kept, only the
  // last "." of the last component counts, a leading dot or no dot gives "bin", and "notes."
  // leaves an empty extension after the dot.
  const std::pair<std::string, std::string> cases[] = {
      {"Clip.MOV", R"(\.MOV)"},      {"README", R"(\.bin)"},      {".profile", R"(\.bin)"},
      {"archive.tar.gz", R"(\.gz)"}, {"notes.", R"(\.)"},         {"folder.d/file", R"(\.bin)"},
      {"a/.hidden.txt", R"(\.txt)"}, {"photo.jpeg", R"(\.jpeg)"},
  };
  for (const auto& [file_name, extension] : cases) {
    auto copied = media_upload_copy_from_path({"node-7", source.string(), file_name});
    ASSERT_TRUE(copied.ok()) << file_name << ": " << copied.error();
    fs::path path = copied->absolute_path;
    EXPECT_EQ(path.parent_path(), uploads);
    EXPECT_TRUE(std::regex_match(path.filename().string(),
                                 std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_node-7_\d{19})" + extension)))
        << file_name << " -> " << path.filename();
    EXPECT_EQ(read_file(path), "picked bytes");
  }
  // One file per case and no more: the aside file of each copy does not remain.
  EXPECT_EQ(files_in_uploads(), std::size(cases)) << "no temporary file is left";
}

TEST_F(UploadsTest, TwoCopiesOfOneFileForOneNodeAreTwoFiles) {
  auto first = media_upload_copy_from_path({"n1", source.string(), "a.png"});
  auto second = media_upload_copy_from_path({"n1", source.string(), "a.png"});
  ASSERT_TRUE(first.ok() && second.ok());
  // The nanosecond part of the key keeps two copies made back to back apart.
  EXPECT_NE(first->absolute_path, second->absolute_path);
  EXPECT_EQ(files_in_uploads(), 2u);
}

TEST_F(UploadsTest, CopyFollowsALinkToTheSource) {
  // The source is a link; the copy reads through it and produces a regular file with the target's
  // bytes.
  fs::create_symlink(source, home.home() / "link.bin");
  auto copied = media_upload_copy_from_path({"n1", (home.home() / "link.bin").string(), "link.bin"});
  ASSERT_TRUE(copied.ok()) << copied.error();
  EXPECT_EQ(read_file(copied->absolute_path), "picked bytes");
  EXPECT_FALSE(fs::is_symlink(copied->absolute_path));
}

TEST_F(UploadsTest, CopyFailuresInTheirOrder) {
  struct Case {
    CopyMediaUploadRequest request;
    std::string error;
  };
  // The source is checked before the key, a node id or extension holding a slash or backslash
  // makes the key invalid, and a folder passes the existence check but fails while copying.
  const Case cases[] = {
      {{"n1", (home.home() / "missing.png").string(), "missing.png"}, "Source file not found"},
      {{"a/b", source.string(), "x.png"}, "Invalid file key"},
      {{"a\\b", source.string(), "x.png"}, "Invalid file key"},
      {{"n1", source.string(), "x.a\\b"}, "Invalid file key"},  // the extension is part of the key
      {{"n1", home.home().string(), "folder.png"}, "Failed to copy file: Is a directory"},
  };
  for (const auto& c : cases) {
    auto copied = media_upload_copy_from_path(c.request);
    ASSERT_FALSE(copied.ok()) << c.request.node_id;
    EXPECT_EQ(copied.error(), c.error);
    // The folder is made before any other check, so it exists even for the first case.
    EXPECT_TRUE(fs::is_directory(uploads)) << "the folder is made before the other checks";
    EXPECT_EQ(files_in_uploads(), 0u) << c.error << ": nothing is left in Uploads";
  }
}

TEST_F(UploadsTest, UploadsFolderThatCannotBeMade) {
  fs::remove(home.documents());
  // A file now sits where the documents folder was, so the Uploads folder cannot be created.
  write_file(home.documents(), "a file where the folder should be");
  // The source is missing too, but the folder error comes first.
  auto copied = media_upload_copy_from_path({"n1", (home.home() / "missing").string(), "x.png"});
  ASSERT_FALSE(copied.ok());
  EXPECT_EQ(copied.error().rfind("Failed to create uploads directory: ", 0), 0u) << copied.error();
  auto begun = media_upload_begin({"n1", "x.png", "image/png"});
  ASSERT_FALSE(begun.ok());
  // Both commands make the folder through ensure_uploads_dir, so they fail with the same text.
  EXPECT_EQ(begun.error(), copied.error());
}

TEST_F(UploadsTest, ChunkedUploadBuildsTheFile) {
  auto begun = media_upload_begin({"node-3", "Voice.WAV", "audio/wav"});
  ASSERT_TRUE(begun.ok()) << begun.error();
  // The extension keeps its case: "Voice.WAV" ends the key in ".WAV".
  EXPECT_TRUE(std::regex_match(begun->file_key, std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_node-3_\d{19}\.WAV)")));
  EXPECT_EQ(fs::path(begun->absolute_path), uploads / begun->file_key);
  EXPECT_EQ(read_file(begun->absolute_path), "");

  // The middle chunk is empty and appends nothing; as the last check shows, the two others
  // together give "abcdef".
  for (const char* chunk : {"YWJj", "", "ZGVm"}) {
    auto appended = media_upload_append_chunk({begun->file_key, chunk});
    ASSERT_TRUE(appended.ok()) << appended.error();
  }
  auto finished = media_upload_finish({begun->file_key});
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(finished->absolute_path, begun->absolute_path);
  EXPECT_EQ(read_file(finished->absolute_path), "abcdef");
}

TEST_F(UploadsTest, AppendFailuresLeaveTheFileAsItWas) {
  fs::create_directories(uploads);
  write_file(uploads / "held.bin", "kept");
  fs::create_directory(uploads / "folder.bin");
  // Writes through this link reach /dev/full and fail with ENOSPC, which tests the error path of
  // the write loop.
  fs::create_symlink("/dev/full", uploads / "full.bin");

  struct Case {
    AppendMediaUploadChunkRequest request;
    std::string error;
  };
  // Decoding errors come before the file is opened, a folder fails at open, /dev/full fails at
  // write, and a key holding a slash fails before anything else.
  const Case cases[] = {
      {{"held.bin", "YQ"}, "Failed to decode base64: invalid length 2: padded base64 has a multiple of 4 characters"},
      {{"held.bin", "YR=="},
       "Failed to decode base64: invalid last symbol 'R' at offset 1: its unused bits are not zero"},
      {{"held.bin", "YW Jj"},
       "Failed to decode base64: invalid length 5: padded base64 has a multiple of 4 characters"},
      {{"folder.bin", "YWJj"}, "Failed to open upload file: Is a directory"},
      {{"full.bin", "YWJj"}, "Failed to write upload chunk: No space left on device"},
      {{"../held.bin", "YWJj"}, "Invalid file key"},
  };
  for (const auto& c : cases) {
    auto appended = media_upload_append_chunk(c.request);
    ASSERT_FALSE(appended.ok()) << c.request.file_key;
    EXPECT_EQ(appended.error(), c.error);
  }
  // None of the failures changed the existing file.
  EXPECT_EQ(read_file(uploads / "held.bin"), "kept");
}

TEST_F(UploadsTest, EmptyChunkCreatesAMissingFile) {
  fs::create_directories(uploads);
  // O_CREAT in append makes an empty chunk for a never-begun key create the file.
  ASSERT_TRUE(media_upload_append_chunk({"never-begun.bin", ""}).ok());
  EXPECT_TRUE(fs::is_regular_file(uploads / "never-begun.bin"));
}

TEST_F(UploadsTest, FinishWithoutAFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"2026-03-09_14-05-07_n1_1.png", "Upload file not found"},
      {"", "Invalid file key"},
      {".", "Invalid file key"},
      {"..", "Invalid file key"},
      {"a/b", "Invalid file key"},
  };
  for (const auto& [key, error] : cases) {
    auto finished = media_upload_finish({key});
    ASSERT_FALSE(finished.ok()) << key;
    EXPECT_EQ(finished.error(), error) << key;
  }
  // Finish is the only command called here, and it never makes the folder, even for a refused key.
  EXPECT_FALSE(fs::exists(uploads)) << "append and finish create no folder";
}

}  // namespace
}  // namespace vellarion_lib::commands
