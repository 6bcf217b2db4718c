/*
 * Tests SqlConnection directly on a file in a fresh folder made by mkdtemp. It covers binding and
 * reading back values, the counts that execute reports, and the text of each failure. The execute
 * and select helpers record a failure without stopping the test and return an empty value instead.
 */
#include "plugins/sql/sql_connection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace shell {
namespace {

using Json = nlohmann::ordered_json;

// IF NOT EXISTS means a second run changes nothing, and the first test relies on that.
constexpr const char* kCreateGenerations =
    "CREATE TABLE IF NOT EXISTS generations ( id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL "
    "DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL "
    "DEFAULT 'image', created_at INTEGER NOT NULL )";
// Seven placeholders, bound in order from a seven-element array.
constexpr const char* kInsertGeneration =
    "INSERT INTO generations (id, file_path, prompt, model_id, workflow_json, media_type, created_at) VALUES (?1, ?2, "
    "?3, ?4, ?5, ?6, ?7)";

class SqlConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellarion-sql-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    auto opened = SqlConnection::open(folder_ / "test.db");
    ASSERT_TRUE(opened.ok()) << opened.error();
    // Held in an optional because a SqlConnection can only come from the result of open.
    db_.emplace(std::move(opened).value());
  }
  void TearDown() override {
    // The connection is closed before its folder is removed.
    db_.reset();
    std::filesystem::remove_all(folder_);
  }

  SqlExecuteResult execute(const std::string& query, const Json& values = Json::array()) {
    auto done = db_->execute(query, values);
    EXPECT_TRUE(done.ok()) << query << ": " << done.error();
    return done.ok() ? *done : SqlExecuteResult{};
  }
  Json select(const std::string& query, const Json& values = Json::array()) {
    auto rows = db_->select(query, values);
    EXPECT_TRUE(rows.ok()) << query << ": " << rows.error();
    return rows.ok() ? *rows : Json();
  }

  std::filesystem::path folder_;
  std::optional<SqlConnection> db_;
};

TEST_F(SqlConnectionTest, GenerationRowsGoInAndComeBackKeyedInColumnOrder) {
  execute(kCreateGenerations);
  Json values = {"0b7c9a52-1f2e-4c3d-9a8b-7c6d5e4f3a2b",
                 "/home/u/Documents/Vellarion/Outputs/a.png",
                 "a cat",
                 "fal-ai/flux",
                 "{}",
                 "image",
                 1714567890123};
  SqlExecuteResult inserted = execute(kInsertGeneration, values);
  // The first row of a fresh table gets rowid 1, even though the primary key is text.
  EXPECT_EQ(inserted.rows_affected, 1);
  EXPECT_EQ(inserted.last_insert_id, 1);

  // LIMIT and OFFSET are bound from 100 and 0.
  Json rows = select(
      "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations ORDER BY "
      "created_at DESC LIMIT ?1 OFFSET ?2",
      {100, 0});
  EXPECT_EQ(rows.dump(),
            R"([{"id":"0b7c9a52-1f2e-4c3d-9a8b-7c6d5e4f3a2b","file_path":"/home/u/Documents/Vellarion/Outputs/a.png",)"
            R"("prompt":"a cat","model_id":"fal-ai/flux","workflow_json":"{}","media_type":"image",)"
            R"("created_at":1714567890123}])");

  // A statement that changes nothing does not report the insert's count.
  EXPECT_EQ(execute(kCreateGenerations).rows_affected, 0);
  // No row matched, so the count is 0 rather than the earlier insert's 1.
  EXPECT_EQ(execute("DELETE FROM generations WHERE id = ?1", {"missing"}).rows_affected, 0);
}

TEST_F(SqlConnectionTest, SixtyFourBitIntegersRoundTripExactly) {
  execute("CREATE TABLE n (v INTEGER)");
  // The first number lies beyond the integers a double holds exactly; the other two are the 64-bit
  // signed limits.
  const char* numbers[] = {"9007199254740993", "-9223372036854775808", "9223372036854775807"};
  for (const char* number : numbers)
    execute("INSERT INTO n (v) VALUES (?1)", Json::parse(std::string("[") + number + "]"));
  Json rows = select("SELECT v FROM n ORDER BY rowid");
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i]["v"].dump(), numbers[i]);

  auto too_large = db_->execute("INSERT INTO n (v) VALUES (?1)", Json::parse("[18446744073709551615]"));
  ASSERT_FALSE(too_large.ok());
  // The unsigned maximum is refused rather than wrapped, and values are numbered from 1.
  EXPECT_EQ(too_large.error(), "value 1 (18446744073709551615) does not fit a 64-bit signed integer");
}

TEST_F(SqlConnectionTest, ValuesBindAsTheirSqliteTypes) {
  struct Case {
    const char* value;
    const char* type;
    const char* back;
  };
  // Booleans bind as integers, a string stays text even when it looks like SQL, and arrays and
  // objects bind as their JSON text with keys in the given order.
  const Case cases[] = {
      {"null", "null", "null"},
      {"true", "integer", "1"},
      {"false", "integer", "0"},
      {"-7", "integer", "-7"},
      {"2.5", "real", "2.5"},
      {R"("it's ?1 -- not SQL")", "text", R"("it's ?1 -- not SQL")"},
      {R"([1,"a",null])", "text", R"("[1,\"a\",null]")"},
      {R"({"z":1,"a":[true]})", "text", R"("{\"z\":1,\"a\":[true]}")"},
  };
  for (const Case& c : cases) {
    Json rows = select("SELECT typeof(?1) AS type, ?1 AS back", Json::array({Json::parse(c.value)}));
    ASSERT_EQ(rows.size(), 1u) << c.value;
    EXPECT_EQ(rows[0]["type"], c.type) << c.value;
    EXPECT_EQ(rows[0]["back"].dump(), c.back) << c.value;
  }
  // A blob comes back as an array of byte values, and non-ASCII text comes back unchanged.
  EXPECT_EQ(select("SELECT x'00ff10' AS b, 'ü' AS t").dump(), R"([{"b":[0,255,16],"t":"ü"}])");
}

TEST_F(SqlConnectionTest, FailuresAreOneReadableText) {
  execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
  // REFERENCES makes child.parent a foreign key, which is enforced because open turns foreign keys
  // on.
  execute("CREATE TABLE child (id TEXT PRIMARY KEY, parent INTEGER REFERENCES parent(id))");
  execute("INSERT INTO parent (id) VALUES (1)");
  execute("INSERT INTO child (id, parent) VALUES ('a', 1)");
  struct Case {
    const char* query;
    Json values;
    const char* message;
  };
  // Constraint failures carry extended codes (1555 for the primary key, 787 for the foreign key),
  // including on deleting a referenced parent. The value-count and statement-count checks produce
  // their own messages.
  const Case cases[] = {
      {"SELEC 1", Json::array(), "error returned from database: (code: 1) near \"SELEC\": syntax error"},
      {"SELECT * FROM x", Json::array(), "error returned from database: (code: 1) no such table: x"},
      {"INSERT INTO child (id, parent) VALUES (?1, ?2)",
       {"a", 1},
       "error returned from database: (code: 1555) UNIQUE constraint failed: child.id"},
      {"INSERT INTO child (id, parent) VALUES (?1, ?2)",
       {"b", 99},
       "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
      {"DELETE FROM parent WHERE id = 1", Json::array(),
       "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
      {"INSERT INTO parent (id) VALUES (?1)", {1, 2}, "the statement takes 1 value, 2 given"},
      {"INSERT INTO parent (id) VALUES (?1)", Json::array(), "the statement takes 1 value, 0 given"},
      {"INSERT INTO parent (id) VALUES (5); DELETE FROM parent", Json::array(),
       "the query holds more than one statement"},
      {"  ", Json::array(), "the query holds no statement"},
  };
  for (const Case& c : cases) {
    auto done = db_->execute(c.query, c.values);
    ASSERT_FALSE(done.ok()) << c.query;
    EXPECT_EQ(done.error(), c.message) << c.query;
  }
  // Nothing of the refused statements was written.
  EXPECT_EQ(select("SELECT (SELECT count(*) FROM parent) AS p, (SELECT count(*) FROM child) AS c").dump(),
            R"([{"p":1,"c":1}])");
}

}  // namespace
}  // namespace shell
