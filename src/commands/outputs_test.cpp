/*
 * Tests the output commands against a temporary home folder and a local download server. They
 * cover the extension rule, day-folder generation saves of text and downloaded media, node-stamped
 * saves of base64 or downloaded bytes, the Documents-only folder rule, and failure paths. Each
 * OutputsTest gets a fresh TempHome and DownloadServer; `outputs` is the default folder under that
 * home's Documents. Failure tests check the error text, often only its prefix, and that no file,
 * folder or request was left behind. File names are matched by pattern because they carry the
 * current local second.
 */
#include "commands/outputs.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "commands/download_to_file.h"
#include "commands/time_stamps.h"
#include "download_server.h"
#include "temp_home.h"

namespace vellarion_lib::commands {
namespace {

namespace fs = std::filesystem;

using vellarion_test::names_in;
using vellarion_test::read_file;

// rfind with start position 0 can only match at the front, so this is a prefix test.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A body larger than one network read, with every byte value.
std::string large_body() {
  // 3 << 20 is 3,145,728 bytes, filled with a repeating computed pattern so that a truncated or
  // reordered body does not compare equal.
  std::string body(3 << 20, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 7919) % 251);
  return body;
}

TEST(InferExtensionFromUrl, PicksTheLastDottedPartOrTheDefault) {
  // Traced cases. The query is cut before the last dot is sought, so "a.b?x=1.mp4" gives "b". A
  // fragment is not cut, so "a.png#frag" falls back. "safetensors" is over five characters, and
  // "p\xc3\xa9" holds non-ASCII bytes; both fall back.
  const std::pair<std::string, std::string> cases[] = {
      {"https://cdn.example.com/out/cat.PNG?token=1", "png"},
      {"https://cdn.example.com/clip.webm", "webm"},
      {"https://cdn.example.com/photo.jpeg", "jpeg"},
      {"https://cdn.example.com/model.safetensors", "dflt"},
      {"https://cdn.example.com/file", "dflt"},
      {"https://cdn.example.com/a.png#frag", "dflt"},
      {"https://cdn.example.com/trailing.", "dflt"},
      {"https://cdn.example.io", "io"},
      {"https://cdn.example.com/a.b?x=1.mp4", "b"},
      {"https://cdn.example.com/caf\xc3\xa9.p\xc3\xa9", "dflt"},
      {"no dot at all", "dflt"},
  };
  for (const auto& [url, extension] : cases) EXPECT_EQ(infer_extension_from_url(url, "dflt"), extension) << url;
}

class OutputsTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome home;
  vellarion_test::DownloadServer server;
  // The default folder every save uses when output_dir is absent or empty.
  fs::path outputs = home.documents() / "Vellarion" / "Outputs";

  static SaveGenerationRequest generation(std::string output_url, std::string media_type) {
    // Metadata in declaration order (prompt, model_id, workflow_snapshot, media_type). Output_dir
    // stays unset, so saves land under `outputs`.
    return {std::move(output_url), {"a prompt", "fal-ai/flux/dev", "{}", std::move(media_type)}, std::nullopt};
  }
};

// The reply's path lies in today's folder, named "<stamp>_<uuid>.<ext>",
// with the stamp's date that of the folder.
void expect_generation_file(const SaveGenerationResponse& reply, const fs::path& outputs, const std::string& ext) {
  // Lower-case hex; the version digit 4 and the variant digit 8, 9, a or b mark a random version 4
  // UUID.
  static const std::regex uuid(R"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})");
  EXPECT_TRUE(std::regex_match(reply.generation_id, uuid)) << reply.generation_id;
  fs::path path = reply.file_path;
  EXPECT_EQ(path.filename().string(), reply.file_name);
  // Path layout is base / day / name, so two levels up from the file is the base.
  EXPECT_EQ(path.parent_path().parent_path(), outputs);
  std::string day = path.parent_path().filename().string();
  ASSERT_TRUE(std::regex_match(day, std::regex(R"(\d{4}-\d\d-\d\d)"))) << day;
  // From "YYYY-MM-DD", positions 0, 5 and 8 give "YYYYMMDD", which must begin the file name.
  std::string compact_day = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
  // The stamp "YYYYMMDD_HHMMSS" is 15 characters, so substr(8, 7) is "_HHMMSS". The name must be
  // the folder's date, that time, "_", the id, "." and the extension.
  EXPECT_EQ(reply.file_name, compact_day + reply.file_name.substr(8, 7) + "_" + reply.generation_id + "." + ext);
  EXPECT_TRUE(std::regex_match(reply.file_name.substr(0, 15), std::regex(R"(\d{8}_\d{6})"))) << reply.file_name;
}

TEST_F(OutputsTest, TextIsWrittenAsItIsWithoutTheNetwork) {
  auto saved = save_generation_result(generation("# Title\nZeile mit Umlauten: äöü\n", "text"));
  ASSERT_TRUE(saved.ok()) << saved.error();
  expect_generation_file(*saved, outputs, "txt");
  EXPECT_EQ(read_file(saved->file_path), "# Title\nZeile mit Umlauten: äöü\n");
  // Exactly one name in the day folder: the aside file was committed and no part file remains.
  EXPECT_EQ(names_in(fs::path(saved->file_path).parent_path()).size(), 1u);
}

TEST_F(OutputsTest, MediaIsDownloadedWithTheExtensionOfItsType) {
  const std::string body = large_body();
  server.serve("/out/cat.PNG", body);
  server.serve("/out/clip", "video bytes");
  server.serve("/out/voice.Wav", "audio bytes");
  struct Case {
    std::string path;
    std::string media_type;
    std::string extension;
    std::string body;
  };
  const Case cases[] = {
      {"/out/cat.PNG?token=1", "image", "png", body},    {"/out/clip", "image", "png", "video bytes"},
      {"/out/clip", "video", "mp4", "video bytes"},      {"/out/clip", "audio", "mp3", "video bytes"},
      {"/out/voice.Wav", "audio", "wav", "audio bytes"}, {"/out/cat.PNG", "Image", "bin", body},
      {"/out/clip", "3d-model", "bin", "video bytes"},
  };
  for (const auto& c : cases) {
    auto saved = save_generation_result(generation(server.url(c.path), c.media_type));
    ASSERT_TRUE(saved.ok()) << c.media_type << ": " << saved.error();
    expect_generation_file(*saved, outputs, c.extension);
    EXPECT_TRUE(read_file(saved->file_path) == c.body) << c.path;
  }
}

// Both saves almost surely share one second; the UUID in each name keeps the paths apart and
// neither replaces the other.
TEST_F(OutputsTest, TwoSavesInOneSecondAreTwoFilesOfOneDay) {
  auto first = save_generation_result(generation("one", "text"));
  auto second = save_generation_result(generation("two", "text"));
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first->file_path, second->file_path);
  EXPECT_EQ(read_file(first->file_path), "one");
  EXPECT_EQ(read_file(second->file_path), "two");
}

TEST_F(OutputsTest, DownloadsSendNoUserAgentOfTheirOwn) {
  server.serve("/plain.png", "bytes");
  ASSERT_TRUE(save_generation_result(generation(server.url("/plain.png"), "image")).ok());
  EXPECT_EQ(server.last_header("/plain.png", "User-Agent"), std::nullopt);
  EXPECT_EQ(server.last_header("/plain.png", "Host"), "127.0.0.1:" + server.url("").substr(17));

  server.serve("/node.png", "bytes");
  ASSERT_TRUE(download_and_save_output({"n1", server.url("/node.png"), "png", std::nullopt}).ok());
  // One download is one request; no probe or retry request is made first.
  EXPECT_EQ(server.requests_for("/node.png"), 1);
  EXPECT_EQ(server.last_header("/node.png", "User-Agent"), std::nullopt);
}

TEST_F(OutputsTest, RedirectsAreFollowed) {
  server.serve("/final/image.webp", "moved bytes");
  // The reply's body comes only from the redirect target, so the saved bytes prove the redirect
  // was followed.
  server.redirect("/start", server.url("/final/image.webp"));
  auto saved = save_generation_result(generation(server.url("/start"), "image"));
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_file(saved->file_path), "moved bytes");
}

struct FailedDownload {
  std::string name;
  std::string error_prefix;  // for save_generation_result
};

TEST_F(OutputsTest, FailedDownloadsLeaveNoFile) {
  server.serve("/gone.png", "not found page", 404);
  server.serve("/broken.png", "oops", 500);
  server.cut_short("/cut.png", std::string(64 * 1024, 'x'), 1 << 20);
  server.redirect("/to-local-file", "file:///etc/passwd");
  const std::uint16_t closed = vellarion_test::closed_loopback_port();
  // Each URL fails at a different stage: a 404 or 500 status, a body that ends early, a redirect
  // to a file: URL, a file: URL given directly, a closed loopback port, and text that is no URL.
  const std::pair<std::string, std::string> cases[] = {
      {server.url("/gone.png"), "Download failed with status: 404 Not Found"},
      {server.url("/broken.png"), "Download failed with status: 500 Internal Server Error"},
      {server.url("/cut.png"), "Failed to read response body: "},
      {server.url("/to-local-file"), "Failed to download output: "},
      {"file:///etc/passwd", "Failed to download output: "},
      {"http://127.0.0.1:" + std::to_string(closed) + "/x.png", "Failed to download output: "},
      {"not a url", "Failed to download output: "},
  };
  for (const auto& [url, error] : cases) {
    auto saved = save_generation_result(generation(url, "image"));
    ASSERT_FALSE(saved.ok()) << url;
    EXPECT_TRUE(starts_with(saved.error(), error)) << url << ": " << saved.error();
    // A prefix ending in a space must be followed by the underlying cause, not left bare.
    if (error.back() == ' ') {
      EXPECT_GT(saved.error().size(), error.size()) << "the cause follows the prefix";
    }
  }
  // The day folder was made before the downloads failed; it holds nothing.
  ASSERT_EQ(names_in(outputs).size(), 1u);
  EXPECT_TRUE(names_in(outputs / names_in(outputs)[0]).empty());
  // The 404 was requested once: a failed status is not retried.
  EXPECT_EQ(server.requests_for("/gone.png"), 1);
}

// The limit is 60 s in the app; here 1 s. A server that never answers and one
// that stops in the middle of the body both end the download.
TEST_F(OutputsTest, ADownloadThatReceivesNothingForTheStallLimitFails) {
  server.never_answer("/silent.mp4");
  server.stall_after("/stalled.mp4", std::string(64 * 1024, 'x'), 1 << 20);
  const fs::path folder = outputs / "stalls";
  ASSERT_TRUE(shell::create_folder(folder).ok());
  constexpr DownloadErrorTexts texts{"Failed to download output: ", "Failed to write output file: "};
  const std::pair<std::string, std::string> cases[] = {
      {"/silent.mp4", "Failed to download output: nothing was received for 1 s"},
      {"/stalled.mp4", "Failed to read response body: nothing was received for 1 s"},
  };
  for (const auto& [path, error] : cases) {
    // The trailing 1 is the stall limit in seconds used here. The first case tests the wait for
    // any answer; the second, a pause in the middle of the body.
    auto file = download_aside(server.url(path), folder, "clip.mp4", texts, 1);
    ASSERT_FALSE(file.ok()) << path;
    EXPECT_EQ(file.error(), error);
  }
  EXPECT_TRUE(names_in(folder).empty()) << "the part file is removed";
}

TEST_F(OutputsTest, OutputsFolderThatCannotBeMade) {
  // Documents is replaced by a plain file, so the folder check still passes but creating Outputs
  // below it must fail.
  fs::remove(home.documents());
  std::ofstream(home.documents()) << "a file where the folder should be";
  auto saved = save_generation_result(generation("text", "text"));
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(starts_with(saved.error(), "Failed to create output directory: ")) << saved.error();
}

// "<local stamp>_<node>.<ext>" for the current second and the next ones.
std::vector<std::string> names_for_coming_seconds(const std::string& node, const std::string& ext, int seconds) {
  std::vector<std::string> names;
  std::time_t now = std::time(nullptr);
  for (int i = 0; i < seconds; ++i) {
    std::time_t when = now + i;
    std::tm parts{};
    // localtime_r fills the caller's struct instead of a shared one, so the names use local time
    // like the saves do.
    localtime_r(&when, &parts);
    // Same format as prepare_node_stamped_target, so these are exactly the names a save in those
    // seconds would try first.
    names.push_back(format_time(parts, "%Y-%m-%d_%H-%M-%S") + "_" + node + "." + ext);
  }
  return names;
}

TEST_F(OutputsTest, SaveOutputWritesTheBytesUnderANodeStampedName) {
  auto saved = save_output_to_disk({"node-5", "png", "iVBORw0KGgo=", std::nullopt});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_TRUE(std::regex_match(saved->file_name, std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_node-5\.png)")));
  EXPECT_EQ(fs::path(saved->absolute_path), outputs / saved->file_name);
  // The expected bytes are the decoded form of the base64 sent above.
  EXPECT_EQ(read_file(saved->absolute_path), "\x89PNG\r\n\x1a\n");
}

TEST_F(OutputsTest, OutputFolderChoices) {
  const fs::path documents = home.documents();
  const fs::path cwd = fs::current_path();
  // The first link lies inside Documents but leads out to an autostart folder; the second lies
  // outside but leads into Documents. Only the link's target decides.
  fs::create_directories(home.home() / ".config/autostart");
  fs::create_symlink(home.home() / ".config/autostart", documents / "startup");  // leads out
  fs::create_symlink(documents / "Vellarion", home.home() / "vellarion-link");   // leads in
  // Relative choices are taken from the working folder, so moving it into Documents makes
  // "relative/x" allowed and "../outside" refused.
  fs::current_path(documents);
  const std::pair<std::optional<std::string>, fs::path> allowed[] = {
      {std::nullopt, outputs},
      {"", outputs},
      {"~/Documents/out", documents / "out"},
      {(documents / "a/b").string(), documents / "a/b"},  // made with its parents
      {documents.string(), documents},
      {(home.home() / "vellarion-link/Saved").string(), home.home() / "vellarion-link/Saved"},
      {"relative/x", "relative/x"},  // from the working folder, here Documents
      {"~other/x", "~other/x"},      // not expanded: relative too
  };
  for (const auto& [output_dir, folder] : allowed) {
    auto saved = save_output_to_disk({"n1", "txt", "YWJj", output_dir});
    ASSERT_TRUE(saved.ok()) << output_dir.value_or("(none)") << ": " << saved.error();
    EXPECT_EQ(fs::path(saved->absolute_path), folder / saved->file_name);
    // Operator / with an absolute right side yields that path, while a relative one is joined to
    // Documents, matching the working folder set above.
    EXPECT_EQ(read_file(documents / fs::path(saved->absolute_path)), "abc") << output_dir.value_or("(none)");
  }
  // Saving through the link that leads in created the folder at its real place inside Documents.
  EXPECT_TRUE(fs::is_directory(documents / "Vellarion/Saved"));
  EXPECT_TRUE(fs::is_directory(documents / "~other/x"));

  // "~" alone is the home folder itself, not inside Documents. "startup/new/deeper" does not
  // exist, but its existing part resolves through the link to autostart. "new/../../escape"
  // normalizes to the home folder's "escape".
  const std::string refused[] = {
      "~/Desktop/out",
      "~",
      (home.home() / "abs").string(),
      (documents / "startup").string(),             // a link out of Documents
      (documents / "startup/new/deeper").string(),  // below it, not made yet
      (documents / "../Desktop").string(),
      (documents / "new/../../escape").string(),
      "/etc",
      "../outside",
  };
  for (const std::string& output_dir : refused) {
    for (const char* command : {"save_output_to_disk", "download_and_save_output", "save_generation_result"}) {
      std::string error;
      if (command == std::string("save_output_to_disk")) {
        error = save_output_to_disk({"n1", "txt", "YWJj", output_dir}).error();
      } else if (command == std::string("download_and_save_output")) {
        error = download_and_save_output({"n1", server.url("/never.bin"), "bin", output_dir}).error();
      } else {
        SaveGenerationRequest request = generation("text", "text");
        request.output_dir = output_dir;
        error = save_generation_result(request).error();
      }
      // The error repeats the text exactly as given, before any "~" expansion, and is the same for
      // all three commands.
      EXPECT_EQ(error, "Output folder must be inside the Documents folder: " + output_dir) << command;
    }
  }
  // Refused before any work: nothing was made, fetched or written.
  EXPECT_EQ(server.requests_for("/never.bin"), 0);
  EXPECT_FALSE(fs::exists(home.home() / "Desktop"));
  EXPECT_FALSE(fs::exists(home.home() / "abs"));
  EXPECT_FALSE(fs::exists(home.home() / ".config/autostart/new"));
  EXPECT_TRUE(names_in(home.home() / ".config/autostart").empty());
  EXPECT_FALSE(fs::exists(home.home() / "escape"));
  fs::current_path(cwd);
}

TEST_F(OutputsTest, GenerationResultsGoToTheDayFolderOfTheChosenBase) {
  const fs::path base = home.documents() / "Renders";
  SaveGenerationRequest request = generation("chosen", "text");
  request.output_dir = base.string();
  auto saved = save_generation_result(request);
  ASSERT_TRUE(saved.ok()) << saved.error();
  expect_generation_file(*saved, base, "txt");
  EXPECT_EQ(read_file(saved->file_path), "chosen");
  // With a chosen base, the default Outputs folder is not even created.
  EXPECT_FALSE(fs::exists(outputs));

  // An empty string counts as absent and falls back to Outputs.
  request.output_dir = "";
  saved = save_generation_result(request);
  ASSERT_TRUE(saved.ok()) << saved.error();
  expect_generation_file(*saved, outputs, "txt");
}

TEST_F(OutputsTest, SaveOutputRefusals) {
  const fs::path target = home.documents() / "new-folder";
  struct Case {
    SaveOutputRequest request;
    std::string error;
    bool folder_made;
  };
  // The four key refusals come before folder creation, so the folder stays unmade. "YQ" fails only
  // at decoding, after the folder was created, so it exists but is empty.
  const Case cases[] = {
      {{"a/b", "png", "YWJj", target.string()}, "Invalid file key", false},
      {{"a\\b", "png", "YWJj", target.string()}, "Invalid file key", false},
      {{"n1", "p/ng", "YWJj", target.string()}, "Invalid file key", false},
      {{"n1", "p\\ng", "YWJj", target.string()}, "Invalid file key", false},
      {{"n1", "png", "YQ", target.string()},
       "Failed to decode base64: invalid length 2: padded base64 has a multiple of 4 characters",
       true},
  };
  for (const auto& c : cases) {
    auto saved = save_output_to_disk(c.request);
    ASSERT_FALSE(saved.ok()) << c.request.node_id;
    EXPECT_EQ(saved.error(), c.error);
    EXPECT_EQ(fs::exists(target), c.folder_made) << c.error;
    if (fs::exists(target)) {
      EXPECT_TRUE(names_in(target).empty());
    }
  }
}

TEST_F(OutputsTest, SaveOutputNeverReplacesAFileOfTheSameName) {
  const fs::path folder = home.documents() / "out";
  fs::create_directories(folder);
  // Whichever second the call falls in, its name is taken already.
  for (const auto& name : names_for_coming_seconds("n1", "txt", 3)) std::ofstream(folder / name) << "earlier";
  auto saved = save_output_to_disk({"n1", "txt", "bGF0ZXI=", folder.string()});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_TRUE(std::regex_match(saved->file_name, std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_n1-2\.txt)")))
      << saved->file_name;
  EXPECT_EQ(read_file(saved->absolute_path), "later");
  // The earlier files are untouched; the "-2" name was added beside them.
  for (const auto& name : names_for_coming_seconds("n1", "txt", 3)) {
    if (fs::exists(folder / name)) {
      EXPECT_EQ(read_file(folder / name), "earlier");
    }
  }
}

TEST_F(OutputsTest, ConcurrentSavesForOneNodeLoseNothing) {
  constexpr int callers = 12;
  // Each slot starts as an error because a Result needs some value before the thread assigns it.
  std::vector<shell::Result<SaveOutputResponse>> results(callers, shell::error("not run"));
  const char* payloads[] = {
      "MA==", "MQ==", "Mg==", "Mw==", "NA==", "NQ==", "Ng==", "Nw==", "OA==", "OQ==", "MTA=", "MTE="};  // "0" to "11"
  std::vector<std::thread> threads;
  for (int i = 0; i < callers; ++i) {
    // All twelve threads save for the same node, mostly in the same second, so they race for the
    // same names and commit_unique must give each a distinct one.
    threads.emplace_back([&, i] { results[i] = save_output_to_disk({"n1", "txt", payloads[i], std::nullopt}); });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> paths;
  for (int i = 0; i < callers; ++i) {
    ASSERT_TRUE(results[i].ok()) << results[i].error();
    paths.insert(results[i]->absolute_path);
    EXPECT_EQ(read_file(results[i]->absolute_path), std::to_string(i));
  }
  EXPECT_EQ(paths.size(), static_cast<std::size_t>(callers));
  // Exactly twelve names: every save has its own file with its own payload, and no part file
  // remains.
  EXPECT_EQ(names_in(outputs).size(), static_cast<std::size_t>(callers));
}

TEST_F(OutputsTest, DownloadAndSaveWritesTheBody) {
  const std::string body = large_body();
  server.serve("/result.bin", body);
  const fs::path folder = home.documents() / "downloads";
  auto saved = download_and_save_output({"node-9", server.url("/result.bin"), "mp4", folder.string()});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_TRUE(std::regex_match(saved->file_name, std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_node-9\.mp4)")));
  EXPECT_EQ(fs::path(saved->absolute_path), folder / saved->file_name);
  EXPECT_TRUE(read_file(saved->absolute_path) == body);

  for (const auto& name : names_for_coming_seconds("node-9", "mp4", 3)) {
    // Only missing names are filled, so the first saved file keeps its body and the second
    // download must pick another name.
    if (!fs::exists(folder / name)) std::ofstream(folder / name) << "earlier";
  }
  auto again = download_and_save_output({"node-9", server.url("/result.bin"), "mp4", folder.string()});
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_NE(again->absolute_path, saved->absolute_path);
  EXPECT_TRUE(read_file(saved->absolute_path) == body);
  EXPECT_TRUE(read_file(again->absolute_path) == body);
}

TEST_F(OutputsTest, DownloadAndSaveFailures) {
  server.serve("/gone", "", 404);
  server.cut_short("/cut", "first part", 100000);
  server.cut_short("/cut-at-once", "", 100000);  // the reply's head, then nothing
  server.redirect("/to-local-file", "file:///etc/passwd", 301);
  const fs::path folder = home.documents() / "downloads";
  const std::pair<DownloadAndSaveRequest, std::string> cases[] = {
      {{"n/1", server.url("/gone"), "bin", folder.string()}, "Invalid file key"},
      {{"n1", server.url("/gone"), "bin", folder.string()}, "Download failed with status: 404 Not Found"},
      {{"n1", server.url("/cut"), "bin", folder.string()}, "Failed to read response body: "},
      {{"n1", server.url("/cut-at-once"), "bin", folder.string()}, "Failed to read response body: "},
      {{"n1", server.url("/to-local-file"), "bin", folder.string()}, "Failed to download: "},
      {{"n1", "file:///etc/passwd", "bin", folder.string()}, "Failed to download: "},
  };
  for (const auto& [request, error] : cases) {
    auto saved = download_and_save_output(request);
    ASSERT_FALSE(saved.ok()) << request.url;
    EXPECT_TRUE(starts_with(saved.error(), error)) << request.url << ": " << saved.error();
  }
  EXPECT_EQ(server.requests_for("/gone"), 1) << "a bad node id is refused before any request";
  // The folder exists because the folder is created before each download, yet every failure
  // removed its part file.
  ASSERT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(names_in(folder).empty());
}

}  // namespace
}  // namespace vellarion_lib::commands
