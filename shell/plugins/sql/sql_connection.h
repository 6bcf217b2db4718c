// One open SQLite database file, with foreign keys enforced. Used from one
// thread at a time (the database's worker); opened in serialised mode all the
// same.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.h"

struct sqlite3;

namespace shell {

struct SqlExecuteResult {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

class SqlConnection {
 public:
  // Opens the file, creating it (but not its folder) when missing.
  static Result<SqlConnection> open(const std::filesystem::path& file);

  // Runs one statement with `values` bound to ?1..?N; rows it yields are
  // dropped.
  Result<SqlExecuteResult> execute(const std::string& query, const nlohmann::ordered_json& values);

  // Runs one query: an array of row objects keyed by column name, in column
  // order.
  Result<nlohmann::ordered_json> select(const std::string& query, const nlohmann::ordered_json& values);

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  explicit SqlConnection(sqlite3* db) : db_(db) {}

  std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace shell
