// The SQL bridge's argument objects, read from the JSON text the page sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace shell {

// `load`: { "db": "sqlite:vellarion.db" }
struct SqlLoadRequest {
  std::string db;
};

// `execute` and `select`: { "db": name, "query": sql, "values": [..] }; absent
// or null values mean none.
struct SqlStatementRequest {
  std::string db;
  std::string query;
  nlohmann::ordered_json values = nlohmann::ordered_json::array();
};

// `close`: { "db": name } or no name for every database.
struct SqlCloseRequest {
  std::optional<std::string> db;
};

Result<SqlLoadRequest> read_sql_load_request(std::string_view command, const std::string& args_json);
Result<SqlStatementRequest> read_sql_statement_request(std::string_view command, const std::string& args_json);
Result<SqlCloseRequest> read_sql_close_request(std::string_view command, const std::string& args_json);

}  // namespace shell
