/*
 * Exercises dispatch through the same Invocation a shell would build. Each test invokes commands
 * by name with raw argument text, collects the reply through a promise, and checks the reply text
 * and the files left under a temporary home. Together the tests cover exact-name matching against
 * the table, the port query answered inline, and argument errors reported before any body runs.
 * They also cover reply field order, writing, listing, reading and deleting projects, and two
 * commands running at the same time.
 */
#include "dispatcher.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>

#include "commands/projects.h"
#include "media_server/media_server.h"
#include "temp_home.h"

namespace fs = std::filesystem;

namespace vellarion_lib {
namespace {

// The outcome of one call: "error: <text>" or the JSON reply.
struct Call {
  // Shared so that the resolver's own copy keeps the promise alive if it replies after the Call is
  // gone. It is declared before future because members are initialized in declaration order and
  // future is taken from it.
  std::shared_ptr<std::promise<std::string>> promise = std::make_shared<std::promise<std::string>>();
  std::future<std::string> future = promise->get_future();
  // What dispatch returned: false means the name was not taken and no reply will come.
  bool handled = false;

  // Waits at most 30 seconds, so a call that never replies fails its assertion with "<no reply>"
  // instead of hanging the run; get may be called only once per Call.
  std::string wait() {
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return "<no reply>";
    return future.get();
  }
};

// Builds the invocation with a resolver that turns each reply kind into text: errors gain an
// "error: " prefix, JSON replies pass through unchanged, and byte replies become the marker
// "<bytes>".
std::unique_ptr<Call> invoke(const std::string& command, const std::string& args) {
  auto call = std::make_unique<Call>();
  auto promise = call->promise;
  shell::Invocation invocation{command, args, shell::Resolver([promise](shell::Reply reply) {
                                 if (auto* e = std::get_if<shell::ErrorReply>(&reply)) {
                                   promise->set_value("error: " + e->message);
                                 } else if (auto* j = std::get_if<shell::JsonReply>(&reply)) {
                                   promise->set_value(j->json);
                                 } else {
                                   promise->set_value("<bytes>");
                                 }
                               })};
  call->handled = dispatch(invocation);
  return call;
}

// Each test gets a fresh temp_home; home is initialized after it, in declaration order, and is the
// root that the expectations look under.
class DispatcherTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome temp_home;
  const fs::path home = temp_home.home();
};

TEST_F(DispatcherTest, NamesOutsideTheTableAreNotHandled) {
  // Near misses of table names: changed case, a trailing space, a prefix of a name, the empty name
  // and a plugin-style name must all fall through.
  for (const char* name : {"media_upload", "Get_media_server_port", "get_media_server_port ", "save_generation", "",
                           "plugin:app|version", "SAVE_OUTPUT_TO_DISK"}) {
    auto call = invoke(name, "{}");
    EXPECT_FALSE(call->handled) << name;
  }
  // A set drops duplicates, so a size of 22 shows that every table entry has a name of its own.
  std::set<std::string_view> names;
  for (const auto& entry : COMMAND_TABLE) names.insert(entry.name);
  EXPECT_EQ(names.size(), 22u);
}

TEST_F(DispatcherTest, PortQueryIsAnsweredInlineWhateverTheArguments) {
  auto before = invoke("get_media_server_port", "{}");
  // The port may be unset in a test process; the query then replies with an error, and the test
  // fills in 4242 so the rest has a port to compare. If the port is already set, get_or_init keeps
  // the existing value.
  if (!media_server::SERVER_PORT.get()) {
    ASSERT_EQ(before->wait(), "error: Media server not started");
    media_server::SERVER_PORT.get_or_init([] { return std::uint16_t{4242}; });
  }
  std::string port = std::to_string(*media_server::SERVER_PORT.get());
  // Argument text ranging from empty to non-JSON: the port query reads none of it, so each call
  // must get the same decimal port text.
  for (const char* args : {"", "{}", R"({"req": 5})", "[1,2]", "not json at all"}) {
    auto call = invoke("get_media_server_port", args);
    EXPECT_TRUE(call->handled);
    // Answered before dispatch returned: no task was started for it.
    ASSERT_EQ(call->future.wait_for(std::chrono::seconds(0)), std::future_status::ready) << args;
    EXPECT_EQ(call->future.get(), port) << args;
  }
}

TEST_F(DispatcherTest, ArgumentErrorsComeBeforeTheBodyRuns) {
  // Each case breaks the argument in a different way: a wrong key name, a missing field, a
  // repeated field, positional arrays of the wrong length, and truncated JSON.
  struct Case {
    const char* command;
    const char* args;
    // The full expected reply, or nullptr where only the reply's prefix is compared.
    const char* expected;
  } cases[] = {
      {"copy_image_to_clipboard", R"({"req": "/tmp/a.png"})",
       "error: invalid args `filePath` for command `copy_image_to_clipboard`: command copy_image_to_clipboard "
       "missing required key filePath"},
      {"save_generation_result", R"({"req": {"metadata": {"prompt": "p", "model_id": "m",
                                    "workflow_snapshot": "{}", "media_type": "text"}}})",
       "error: invalid args `req` for command `save_generation_result`: missing field `output_url`"},
      {"media_upload_finish", R"({"req": {"file_key": "a", "file_key": "b"}})",
       "error: invalid args `req` for command `media_upload_finish`: duplicate field `file_key`"},
      {"media_upload_begin", R"({"req": ["n", "f.png"]})",
       "error: invalid args `req` for command `media_upload_begin`: invalid length 2, expected struct "
       "BeginMediaUploadRequest with 3 elements"},
      {"replicate_get_prediction", R"({"req": ["key"]})",
       "error: invalid args `req` for command `replicate_get_prediction`: invalid length 1, expected struct "
       "ReplicateGetRequest with 2 elements"},
      {"save_output_to_disk", "{\"req\": ", nullptr},
  };
  for (const auto& c : cases) {
    auto call = invoke(c.command, c.args);
    ASSERT_TRUE(call->handled);
    std::string reply = call->wait();
    if (c.expected != nullptr) {
      EXPECT_EQ(reply, c.expected);
    } else {
      // rfind from position 0 can match only at the start, so this checks that the reply begins
      // with the prefix.
      EXPECT_EQ(reply.rfind("error: invalid args `req` for command `save_output_to_disk`: ", 0), 0u) << reply;
    }
  }
  // Nothing was written by any refused call.
  EXPECT_FALSE(fs::exists(home / "Documents" / "Vellarion"));
}

TEST_F(DispatcherTest, ReplyIsTheBodysRecordInItsFieldOrder) {
  // metadata is given as a four-element array, field by field, instead of an object.
  auto call =
      invoke("save_generation_result", R"({"req": {"output_url": "hello", "metadata": ["p", "m", "{}", "text"]}})");
  std::string reply = call->wait();
  // ordered_json keeps keys in the order received, and parsing without exceptions yields a
  // non-object on bad text, so the assertion below prints the reply instead of throwing.
  auto json = nlohmann::ordered_json::parse(reply, nullptr, false);
  ASSERT_TRUE(json.is_object()) << reply;
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"generation_id", "file_path", "file_name"}));
  EXPECT_TRUE(fs::exists(json["file_path"].get<std::string>()));
}

TEST_F(DispatcherTest, ProjectsAreWrittenFromTheirRecordAndLoadedAsTheyAreStored) {
  // The record carries a Unicode escape, escaped quotes and a fraction, to show that it comes back
  // equal as JSON after being stored and loaded.
  std::string record =
      R"({"state":{"id":"p1","name":"Plan","nodes":[{"id":"n","x":0.1,"text":"\u00e9 \"quoted\""}]},"version":1})";
  auto written = invoke("write_project", nlohmann::ordered_json({{"req", {{"id", "p1"}, {"text", record}}}}).dump());
  // A successful write replies with JSON null.
  ASSERT_EQ(written->wait(), "null");
  // The load reads no argument: whatever the call carries is ignored.
  for (const char* args : {"", "{}", "not json at all"}) {
    std::string reply = invoke("load_projects", args)->wait();
    auto json = nlohmann::ordered_json::parse(reply, nullptr, false);
    ASSERT_TRUE(json.is_object()) << reply;
    ASSERT_EQ(json["projects"].size(), 1u) << reply;
    // Compared as parsed JSON, so only the values must match, not how escapes or spacing were
    // spelled when stored.
    EXPECT_EQ(json["projects"][0]["record"], nlohmann::ordered_json::parse(record));
    EXPECT_EQ(json["folder"], (home / ".local/share/app.vellarion.desktop/projects").string());
  }
  EXPECT_EQ(invoke("write_project", R"({"req": {"id": "p1"}})")->wait(),
            "error: invalid args `req` for command `write_project`: missing field `text`");

  // The listing, then the records by the names it gave.
  auto listing = nlohmann::ordered_json::parse(invoke("list_projects", "{}")->wait());
  ASSERT_EQ(listing["projects"].size(), 1u) << listing.dump();
  // The summary keeps version, id and name, and replaces the nodes array with its count.
  EXPECT_EQ(listing["projects"][0]["summary"],
            nlohmann::ordered_json::parse(R"({"version":1,"state":{"id":"p1","name":"Plan","nodeCount":1}})"));
  // The file name taken from the listing is what read_projects is given to find the record.
  nlohmann::ordered_json files = {listing["projects"][0]["file"]};
  auto read = nlohmann::ordered_json::parse(
      invoke("read_projects", nlohmann::ordered_json({{"req", {{"files", files}}}}).dump())->wait());
  ASSERT_EQ(read["projects"].size(), 1u) << read.dump();
  EXPECT_EQ(read["projects"][0]["record"], nlohmann::ordered_json::parse(record));
  EXPECT_EQ(invoke("read_projects", R"({"req": {}})")->wait(),
            "error: invalid args `req` for command `read_projects`: missing field `files`");
}

// A project may be held by files other than its own: one a tool wrote under
// another name, or a second copy. The page names the files its load found
// holding the project, and the delete removes those that still do.
TEST_F(DispatcherTest, ADeleteRemovesEveryNamedFileThatHoldsTheProject) {
  fs::path folder = home / ".local/share/app.vellarion.desktop/projects";
  // Builds a stored record for id with the given lastModified; planted copies get 1, and writes
  // through the command get 2.
  auto text = [](const std::string& id, int time) {
    return nlohmann::ordered_json({{"state", {{"id", id}, {"name", "Plan"}, {"lastModified", time}}}, {"version", 1}})
        .dump();
  };
  auto write = [&](const std::string& id) {
    return invoke("write_project", nlohmann::ordered_json({{"req", {{"id", id}, {"text", text(id, 2)}}}}).dump())
        ->wait();
  };
  // Writes raw content under a chosen name straight into the projects folder, bypassing
  // write_project.
  auto plant = [&](const std::string& name, const std::string& content) {
    std::ofstream(folder / name, std::ios::binary) << content;
  };
  auto del = [&](const nlohmann::ordered_json& req) {
    return invoke("delete_project", nlohmann::ordered_json({{"req", req}}).dump())->wait();
  };
  ASSERT_EQ(write("p1"), "null");
  // Every planted name comes from project_file_name, so each looks like a project file; only the
  // contents tell which project a file holds, and broken holds truncated JSON.
  std::string own = commands::project_file_name("p1");
  std::string copy = commands::project_file_name("an older copy of p1");
  std::string other = commands::project_file_name("a name that holds p2");
  std::string broken = commands::project_file_name("broken");
  plant(copy, text("p1", 1));
  plant(other, text("p2", 1));
  plant(broken, "{\"state\": {\"id\": \"p1\", ");

  // A name that is no project file refuses the whole call: nothing is removed.
  EXPECT_EQ(del({{"id", "p1"}, {"files", {copy, "../p1.json"}}}), "error: Not a project file: ../p1.json");
  // files given as a single string rather than a list is a type error, reported before anything is
  // removed.
  EXPECT_EQ(del({{"id", "p1"}, {"files", copy}}),
            "error: invalid args `req` for command `delete_project`: invalid type: string \"" + copy +
                "\", expected a sequence");
  // Neither refused call removed a file.
  EXPECT_TRUE(fs::exists(folder / own));
  EXPECT_TRUE(fs::exists(folder / copy));

  // missing names a file that does not exist; the delete still succeeds with it in the list.
  std::string missing = commands::project_file_name("gone");
  // The list mixes a copy of p1, a file holding p2, an unreadable file, an absent file and p1's
  // own file; only the two that hold p1 are removed.
  EXPECT_EQ(del({{"id", "p1"}, {"files", {copy, other, broken, missing, own}}}), "null");
  EXPECT_FALSE(fs::exists(folder / own));
  EXPECT_FALSE(fs::exists(folder / copy));
  EXPECT_TRUE(fs::exists(folder / other)) << "a file holding another project stays";
  EXPECT_TRUE(fs::exists(folder / broken)) << "a file that cannot be read stays";

  // Without files, or with none: the project's own file only, as before.
  ASSERT_EQ(write("p3"), "null");
  // files set to null removes just p3's own file.
  EXPECT_EQ(del({{"id", "p3"}, {"files", nullptr}}), "null");
  EXPECT_FALSE(fs::exists(folder / commands::project_file_name("p3")));
  ASSERT_EQ(write("p3"), "null");
  // The positional form, carrying only the id, behaves the same way.
  EXPECT_EQ(invoke("delete_project", R"({"req": ["p3"]})")->wait(), "null");
  EXPECT_FALSE(fs::exists(folder / commands::project_file_name("p3")));
}

// A download held open by the server does not keep a second command waiting.
TEST_F(DispatcherTest, CommandsRunAtTheSameTime) {
  // The server's handler blocks on released until the test sets release, so the download stays
  // pending for as long as the test needs.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  httplib::Server server;
  server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    released.wait();
    res.set_content("late", "text/plain");
  });
  // Binds an ephemeral loopback port first, so its number is known before listening starts on the
  // thread.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });

  auto slow = invoke("download_and_save_output", R"({"req": {"node_id": "slow", "url": "http://127.0.0.1:)" +
                                                     std::to_string(port) + R"(/slow", "extension": "txt"}})");
  // Carries its bytes inline as base64, so this call needs no network.
  auto quick =
      invoke("save_output_to_disk", R"({"req": {"node_id": "quick", "extension": "txt", "bytes_base64": "aGk="}})");
  std::string quick_reply = quick->wait();
  // The quick reply arrived while the slow one is still pending, so the two calls ran at the same
  // time rather than one after the other.
  EXPECT_EQ(slow->future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // Released before waiting on slow; otherwise that wait would run into its 30-second limit.
  release.set_value();
  std::string slow_reply = slow->wait();
  // The server is stopped before the join, since listen_after_bind returns only once the server
  // stops.
  server.stop();
  serving.join();

  EXPECT_NE(quick_reply.find("absolute_path"), std::string::npos) << quick_reply;
  EXPECT_NE(slow_reply.find("absolute_path"), std::string::npos) << slow_reply;
}

}  // namespace
}  // namespace vellarion_lib
