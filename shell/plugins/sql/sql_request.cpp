/*
 * Reads the SQL bridge's request objects from the page's JSON argument text. Each reader parses
 * the whole text with parse_args, then takes "db" and, for statements, "query" and "values"; any
 * failure is returned as the reader's error.
 */
#include "plugins/sql/sql_request.h"

#include "ipc/arguments.h"

namespace shell {

namespace {
using Json = nlohmann::ordered_json;
}  // namespace

Result<SqlLoadRequest> read_sql_load_request(std::string_view command, const std::string& args_json) {
  Json args = TRY(parse_args<Json>(command, args_json));
  SqlLoadRequest request;
  // The final true is passed for fields whose result is dereferenced at once, so a missing "db"
  // fails here instead of leaving an empty name.
  request.db = *TRY(string_arg(args, "db", command, true));
  return request;
}

Result<SqlStatementRequest> read_sql_statement_request(std::string_view command, const std::string& args_json) {
  Json args = TRY(parse_args<Json>(command, args_json));
  SqlStatementRequest request;
  request.db = *TRY(string_arg(args, "db", command, true));
  request.query = *TRY(string_arg(args, "query", command, true));
  // An absent or null "values" leaves the default empty array; any other non-array, such as a
  // number or an object, is refused rather than wrapped.
  auto values = args.find("values");
  if (values != args.end() && !values->is_null()) {
    if (!values->is_array()) return error(invalid_args("values", command, expected_type("an array")));
    request.values = *values;
  }
  return request;
}

Result<SqlCloseRequest> read_sql_close_request(std::string_view command, const std::string& args_json) {
  Json args = TRY(parse_args<Json>(command, args_json));
  SqlCloseRequest request;
  // Passed false and kept as an optional, so a request with no "db" means every database.
  request.db = TRY(string_arg(args, "db", command, false));
  return request;
}

}  // namespace shell
