/*
 * Drives SqlBridge through handle against real database files under a temporary home. The bridge's
 * folder is the configuration folder of a fixed identifier. Each call gets a resolver backed by a
 * promise, so a test can queue several calls and wait on the replies later. Replies are compared
 * as text, with rejections prefixed by "error: ".
 */
#include "plugins/sql/sql_bridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/folders.h"
#include "temp_home.h"

namespace shell {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kIdentifier = "app.vellarion.test";

// Success text, or "error: " and the rejection's text.
std::string text_of(const Reply& reply) {
  if (const auto* json = std::get_if<JsonReply>(&reply)) return json->json;
  if (const auto* failure = std::get_if<ErrorReply>(&reply)) return "error: " + failure->message;
  // Covers any reply that is neither JSON nor an error.
  return "bytes";
}

class SqlBridgeTest : public ::testing::Test {
 protected:
  // The tests expect this folder to resolve to config_folder() below, inside the temporary home.
  void SetUp() override { bridge_ = std::make_unique<SqlBridge>(folders::config_dir(kIdentifier)); }
  // Destroying the bridge waits for its queued statements, so it goes before the temporary home
  // does.
  void TearDown() override { bridge_.reset(); }

  // Hands the call to the bridge without waiting for its answer.
  std::future<Reply> send(std::string_view command, const Json& args) {
    // The promise is shared because the resolver is copied into worker jobs and must keep it
    // alive.
    auto promise = std::make_shared<std::promise<Reply>>();
    auto answer = promise->get_future();
    Resolver resolver([promise](Reply reply) { promise->set_value(std::move(reply)); });
    EXPECT_TRUE(bridge_->handle(command, args.dump(), resolver)) << command;
    return answer;
  }
  // Blocks until the worker answers.
  std::string call(std::string_view command, const Json& args) { return text_of(send(command, args).get()); }
  std::string execute(const std::string& query, const Json& values = Json::array(),
                      const std::string& db = "sqlite:vellarion.db") {
    return call("execute", {{"db", db}, {"query", query}, {"values", values}});
  }
  std::string select(const std::string& query, const Json& values = Json::array(),
                     const std::string& db = "sqlite:vellarion.db") {
    return call("select", {{"db", db}, {"query", query}, {"values", values}});
  }

  std::filesystem::path config_folder() const { return home_ / ".config" / kIdentifier; }

  vellarion_test::TempHome temp_home_;
  // Declared after temp_home_, so it is initialised only once the temporary home exists.
  const std::filesystem::path home_ = temp_home_.home();
  std::unique_ptr<SqlBridge> bridge_;
};

TEST_F(SqlBridgeTest, LoadCreatesTheFileInTheConfigFolderAndAnswersTheName) {
  // The answer is the name as JSON. The file exists by now because the job opens it before
  // answering.
  EXPECT_EQ(call("load", {{"db", "sqlite:vellarion.db"}}), R"("sqlite:vellarion.db")");
  EXPECT_TRUE(std::filesystem::is_regular_file(config_folder() / "vellarion.db"));
  // CREATE changes nothing, and no row has been inserted on this connection yet, so the answer is
  // [0,0].
  EXPECT_EQ(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"), "[0,0]");
  EXPECT_EQ(execute("INSERT INTO t (v) VALUES (?1)", {"one"}), "[1,1]");
  // Keys follow the selected column order, so v comes before id.
  EXPECT_EQ(select("SELECT v, id FROM t"), R"([{"v":"one","id":1}])");
}

TEST_F(SqlBridgeTest, NamesOutsideTheConfigFolderAreRefused) {
  const char* invalid = "invalid database name";
  struct Case {
    const char* name;
    const char* starts;
  };
  // Parent paths, absolute paths, an empty name, sub-folders and backslashes are all refused; a
  // different scheme gets its own message.
  const Case cases[] = {
      {"sqlite:../x.db", invalid},
      {"sqlite:/etc/x", invalid},
      {"sqlite:", invalid},
      {"sqlite:a/b.db", invalid},
      {"sqlite:..", invalid},
      {"sqlite:a\\b.db", invalid},
      {"mysql:x", "unsupported database \"mysql:x\": only \"sqlite:\" databases are supported"},
  };
  for (const Case& c : cases) {
    std::string answer = call("load", {{"db", c.name}});
    EXPECT_TRUE(answer.starts_with(std::string("error: ") + c.starts)) << c.name << " -> " << answer;
  }
  // A length of 13 keeps the NUL and the bytes after it in the name.
  std::string with_nul = call("load", {{"db", std::string("sqlite:a\0b.db", 13)}});
  EXPECT_TRUE(with_nul.starts_with(std::string("error: ") + invalid)) << with_nul;
  EXPECT_FALSE(std::filesystem::exists(home_ / ".config" / "x.db"));
  // Refused names never reach a worker, so the folder is never created.
  EXPECT_FALSE(std::filesystem::exists(config_folder()));
}

TEST_F(SqlBridgeTest, StatementsBeforeLoadAndBadArgumentsAreRejected) {
  // There is no entry for the name yet, so the rejection comes at once rather than from a worker.
  EXPECT_EQ(execute("SELECT 1"), "error: database sqlite:vellarion.db not loaded");
  EXPECT_EQ(select("SELECT 1"), "error: database sqlite:vellarion.db not loaded");
  call("load", {{"db", "sqlite:vellarion.db"}});
  EXPECT_EQ(call("execute", {{"db", "sqlite:vellarion.db"}}),
            "error: invalid args `query` for command `execute`: missing field `query`");
  EXPECT_EQ(call("select", {{"db", "sqlite:vellarion.db"}, {"query", "SELECT ?1"}, {"values", "x"}}),
            "error: invalid args `values` for command `select`: invalid type: expected an array");
  EXPECT_EQ(call("load", Json::array()), "error: invalid args for command `load`: expected a JSON object");
  EXPECT_EQ(select("SELECT * FROM missing"), "error: error returned from database: (code: 1) no such table: missing");
  // A null values field is accepted as no values.
  EXPECT_EQ(select("SELECT 1 AS one", nullptr), R"([{"one":1}])");

  Resolver unused([](Reply) {});
  // An unknown command returns false and leaves the resolver unanswered.
  EXPECT_FALSE(bridge_->handle("drop", "{}", unused));
}

TEST_F(SqlBridgeTest, TwoLoadsOfOneNameShareTheConnection) {
  EXPECT_EQ(call("load", {{"db", "sqlite:vellarion.db"}}), R"("sqlite:vellarion.db")");
  // A temporary table exists only on the connection that made it.
  EXPECT_EQ(execute("CREATE TEMP TABLE seen (v INTEGER)"), "[0,0]");
  EXPECT_EQ(execute("INSERT INTO seen (v) VALUES (?1)", {7}), "[1,1]");
  // The second load reuses the entry, so the temporary table made on the first connection is still
  // visible.
  EXPECT_EQ(call("load", {{"db", "sqlite:vellarion.db"}}), R"("sqlite:vellarion.db")");
  EXPECT_EQ(select("SELECT v FROM seen"), R"([{"v":7}])");
}

TEST_F(SqlBridgeTest, StatementsRunInArrivalOrder) {
  // Every call is queued before any answer is read. The execute right after the load still finds
  // the name, because load adds the entry before it posts.
  auto loaded = send("load", {{"db", "sqlite:vellarion.db"}});
  auto created = send(
      "execute",
      {{"db", "sqlite:vellarion.db"}, {"query", "CREATE TABLE seq (n INTEGER NOT NULL)"}, {"values", Json::array()}});
  std::vector<std::future<Reply>> inserts;
  for (int n = 1; n <= 100; ++n)
    inserts.push_back(send(
        "execute", {{"db", "sqlite:vellarion.db"}, {"query", "INSERT INTO seq (n) VALUES (?1)"}, {"values", {n}}}));
  auto listed =
      send("select",
           {{"db", "sqlite:vellarion.db"}, {"query", "SELECT n FROM seq ORDER BY rowid"}, {"values", Json::array()}});
  EXPECT_EQ(text_of(loaded.get()), R"("sqlite:vellarion.db")");
  EXPECT_EQ(text_of(created.get()), "[0,0]");
  // The worker runs jobs in the order they were posted, so the n-th insert gets rowid n.
  for (int n = 1; n <= 100; ++n) EXPECT_EQ(text_of(inserts[n - 1].get()), "[1," + std::to_string(n) + "]");
  Json rows = Json::parse(text_of(listed.get()));
  ASSERT_EQ(rows.size(), 100u);
  for (int n = 1; n <= 100; ++n) EXPECT_EQ(rows[n - 1]["n"], n);
}

TEST_F(SqlBridgeTest, CloseEndsTheNameUntilItIsLoadedAgain) {
  call("load", {{"db", "sqlite:vellarion.db"}});
  call("load", {{"db", "sqlite:other.db"}});
  execute("CREATE TABLE kept (v TEXT)");
  execute("INSERT INTO kept (v) VALUES (?1)", {"row"});
  EXPECT_EQ(call("close", {{"db", "sqlite:vellarion.db"}}), "true");
  // The closed name is gone from the map, so the statement is refused at once.
  EXPECT_EQ(select("SELECT v FROM kept"), "error: database sqlite:vellarion.db not loaded");
  EXPECT_EQ(call("close", {{"db", "sqlite:vellarion.db"}}), "false");
  EXPECT_EQ(select("SELECT 2 AS two", Json::array(), "sqlite:other.db"), R"([{"two":2}])");
  // An empty object closes every open database; with none left, the next close answers false.
  EXPECT_EQ(call("close", Json::object()), "true");
  EXPECT_EQ(call("close", Json::object()), "false");

  call("load", {{"db", "sqlite:vellarion.db"}});
  // The row was written to the file, so a fresh connection sees it.
  EXPECT_EQ(select("SELECT v FROM kept"), R"([{"v":"row"}])");
}

TEST_F(SqlBridgeTest, PreloadOpensAheadAndReportsFailuresOnStandardError) {
  testing::internal::CaptureStderr();
  bridge_->preload({"sqlite:vellarion.db", "sqlite:../away.db"});
  // Preload's load was posted first on this database's worker, so the table creation finds an open
  // connection.
  EXPECT_EQ(execute("CREATE TABLE p (v INTEGER)"), "[0,0]");
  bridge_.reset();  // waits for every queued statement
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::filesystem::is_regular_file(config_folder() / "vellarion.db"));
  EXPECT_NE(logged.find("[sql] cannot load sqlite:../away.db: invalid database name"), std::string::npos) << logged;
  // No failure is logged for the name that loaded.
  EXPECT_EQ(logged.find("vellarion.db:"), std::string::npos) << logged;
}

}  // namespace
}  // namespace shell
