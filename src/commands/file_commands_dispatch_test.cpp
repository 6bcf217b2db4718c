// The upload, output and clipboard commands as the page reaches them: through
// the dispatcher, with their argument as JSON text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <future>
#include <memory>
#include <variant>

#include "dispatcher.h"
#include "temp_home.h"

namespace vellarion_lib::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

using vellarion_test::read_file;

// Drives the file commands through dispatch with JSON argument text and compares the replies as
// text.
class FileCommandsDispatchTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome home;

  // The reply's JSON text, or "error: <message>".
  static std::string call(const std::string& command, const std::string& args_json) {
    // The promise is shared so that every copy of the resolver can fulfil it. get() then blocks
    // until the command answers, whichever thread it answers on.
    auto promise = std::make_shared<std::promise<shell::Reply>>();
    auto reply = promise->get_future();
    shell::Invocation invocation{command, args_json,
                                 shell::Resolver([promise](shell::Reply r) { promise->set_value(std::move(r)); })};
    EXPECT_TRUE(dispatch(invocation));
    shell::Reply answer = reply.get();
    if (const auto* json = std::get_if<shell::JsonReply>(&answer)) return json->json;
    if (const auto* failure = std::get_if<shell::ErrorReply>(&answer)) return "error: " + failure->message;
    // Any other kind of reply is reduced to the word "bytes".
    return "bytes";
  }

  static std::vector<std::string> keys_of(const std::string& json_text) {
    std::vector<std::string> keys;
    // ordered_json keeps keys in the order the reply wrote them, whereas plain nlohmann::json
    // would sort them and hide a reordering.
    const ordered_json parsed = ordered_json::parse(json_text);
    for (const auto& item : parsed.items()) keys.push_back(item.key());
    return keys;
  }
};

TEST_F(FileCommandsDispatchTest, RepliesCarryTheirKeysInOrder) {
  // The test expects the saved file to hold the output_url value itself, here "hello".
  const std::string saved = call("save_generation_result",
                                 R"({"req": {"output_url": "hello", "metadata": {"prompt": "p", "model_id": "m",
                                     "workflow_snapshot": "{}", "media_type": "text"}}})");
  ASSERT_EQ(keys_of(saved), (std::vector<std::string>{"generation_id", "file_path", "file_name"})) << saved;
  EXPECT_EQ(read_file(ordered_json::parse(saved)["file_path"].get<std::string>()), "hello");

  // The upload sequence works like this. begin returns a file key. Appending the chunk "YWJj" adds
  // the bytes "abc" and replies null. finish returns only the absolute path that begin gave.
  const std::string begun = call("media_upload_begin", R"({"req": ["node-1", "voice.wav", "audio/wav"]})");
  ASSERT_EQ(keys_of(begun), (std::vector<std::string>{"file_key", "absolute_path"})) << begun;
  const std::string key = ordered_json::parse(begun)["file_key"];
  EXPECT_EQ(call("media_upload_append_chunk", R"({"req": {"file_key": ")" + key + R"(", "bytes_base64": "YWJj"}})"),
            "null");
  const std::string finished = call("media_upload_finish", R"({"req": [")" + key + R"("]})");
  EXPECT_EQ(finished, ordered_json({{"absolute_path", ordered_json::parse(begun)["absolute_path"]}}).dump());
  EXPECT_EQ(read_file(ordered_json::parse(finished)["absolute_path"].get<std::string>()), "abc");

  // The arguments are positional: node id, extension, base64 bytes and a null output folder. The
  // null folder places the file in Vellarion/Outputs under the temporary documents folder.
  const std::string written = call("save_output_to_disk", R"({"req": ["n1", "txt", "YWJj", null]})");
  ASSERT_EQ(keys_of(written), (std::vector<std::string>{"absolute_path", "file_name"})) << written;
  EXPECT_EQ(fs::path(ordered_json::parse(written)["absolute_path"].get<std::string>()).parent_path(),
            home.documents() / "Vellarion" / "Outputs");
}

TEST_F(FileCommandsDispatchTest, ErrorsReachThePageUnchanged) {
  // cases and expected are matched by index, so both arrays must stay in the same order.
  const std::pair<std::string, std::string> cases[] = {
      {"media_upload_finish", R"({"req": {"file_key": ".."}})"},
      {"media_upload_copy_from_path", R"({"req": {"node_id": "n", "source_path": "/no/such/file", "file_name": "a"}})"},
      {"copy_image_to_clipboard", R"({"filePath": "/no/such/image.png"})"},
      {"copy_image_to_clipboard", R"({"req": "/no/such/image.png"})"},
      {"media_upload_copy_from_path", R"({"req": ["n", "/no/such/file"]})"},
      {"save_output_to_disk", R"({"req": {"node_id": "n", "extension": "png", "output_dir": null}})"},
  };
  // These are the dispatcher's argument errors word for word. copy_image_to_clipboard takes its
  // path only under filePath, and a two-element array for a three-field request is refused by its
  // length.
  const std::string expected[] = {
      "error: Invalid file key",
      "error: Source file not found",
      "error: File not found: /no/such/image.png",
      "error: invalid args `filePath` for command `copy_image_to_clipboard`: command copy_image_to_clipboard "
      "missing required key filePath",
      "error: invalid args `req` for command `media_upload_copy_from_path`: invalid length 2, expected struct "
      "CopyMediaUploadRequest with 3 elements",
      "error: invalid args `req` for command `save_output_to_disk`: missing field `bytes_base64`",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(call(cases[i].first, cases[i].second), expected[i]) << cases[i].first;
  }
}

}  // namespace
}  // namespace vellarion_lib::commands
