#include "plugins/sql/sql_connection.h"

#include <sqlite3.h>

#include <functional>

#include "plugins/sql/sql_values.h"

namespace shell {

namespace {

// How long a write waits for another connection's lock (the same file may be
// open twice while a closed connection finishes its queue).
constexpr int kBusyTimeoutMs = 5000;

Error database_error(sqlite3* db) {
  return error("error returned from database: (code: " + std::to_string(sqlite3_extended_errcode(db)) + ") " +
               sqlite3_errmsg(db));
}

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Result<Statement> prepare(sqlite3* db, const std::string& query, const nlohmann::ordered_json& values) {
  // SQLite would stop reading at a NUL and drop the rest unseen.
  if (query.find('\0') != std::string::npos) return error("the query holds a NUL character");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, query.c_str(), static_cast<int>(query.size()) + 1, &raw, &tail) != SQLITE_OK)
    return database_error(db);
  Statement statement(raw);
  if (!statement) return error("the query holds no statement");
  // A second statement would silently not run.
  sqlite3_stmt* next = nullptr;
  if (sqlite3_prepare_v2(db, tail, -1, &next, nullptr) != SQLITE_OK) return database_error(db);
  if (next != nullptr) {
    sqlite3_finalize(next);
    return error("the query holds more than one statement");
  }
  TRY(bind_values(statement.get(), values));
  return statement;
}

// Steps through every row, handing each to `on_row`.
Status run(sqlite3* db, sqlite3_stmt* statement, const std::function<void()>& on_row) {
  for (;;) {
    int code = sqlite3_step(statement);
    if (code == SQLITE_DONE) return Ok{};
    if (code != SQLITE_ROW) return database_error(db);
    on_row();
  }
}

}  // namespace

void SqlConnection::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Result<SqlConnection> SqlConnection::open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  int code =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  SqlConnection connection(raw);
  if (code != SQLITE_OK) {
    if (raw == nullptr)
      return error("error returned from database: (code: " + std::to_string(code) + ") out of memory");
    return database_error(raw);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK) return database_error(raw);
  return connection;
}

Result<SqlExecuteResult> SqlConnection::execute(const std::string& query, const nlohmann::ordered_json& values) {
  sqlite3* db = db_.get();
  Statement statement = TRY(prepare(db, query, values));
  const std::int64_t changes_before = sqlite3_total_changes64(db);
  TRY(run(db, statement.get(), [] {}));
  // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE;
  // a statement that changed nothing must not report that older count.
  SqlExecuteResult result;
  result.rows_affected = sqlite3_total_changes64(db) != changes_before ? sqlite3_changes64(db) : 0;
  result.last_insert_id = sqlite3_last_insert_rowid(db);
  return result;
}

Result<nlohmann::ordered_json> SqlConnection::select(const std::string& query, const nlohmann::ordered_json& values) {
  sqlite3* db = db_.get();
  Statement statement = TRY(prepare(db, query, values));
  auto rows = nlohmann::ordered_json::array();
  const int columns = sqlite3_column_count(statement.get());
  TRY(run(db, statement.get(), [&] {
    auto row = nlohmann::ordered_json::object();
    for (int c = 0; c < columns; ++c) row[sqlite3_column_name(statement.get(), c)] = column_value(statement.get(), c);
    rows.push_back(std::move(row));
  }));
  return rows;
}

}  // namespace shell
