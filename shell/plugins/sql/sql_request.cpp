#include "plugins/sql/sql_request.h"

namespace shell {

namespace {

using Json = nlohmann::ordered_json;

Result<Json> read_object(std::string_view command, const std::string& args_json) {
  Json args = Json::parse(args_json.empty() ? std::string("{}") : args_json, nullptr, false);
  if (args.is_discarded() || !args.is_object())
    return error("invalid args for command `" + std::string(command) + "`: expected a JSON object");
  return args;
}

Error field_error(std::string_view command, std::string_view key, std::string_view reason) {
  return error("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
               "`: " + std::string(reason));
}

// A string field; a missing one is an error unless `optional`.
Result<std::optional<std::string>> read_string(std::string_view command, const Json& args, std::string_view key,
                                               bool optional) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) {
    if (optional) return std::optional<std::string>();
    return field_error(command, key, "missing field `" + std::string(key) + "`");
  }
  if (!it->is_string()) return field_error(command, key, "invalid type: expected a string");
  return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

Result<SqlLoadRequest> read_sql_load_request(std::string_view command, const std::string& args_json) {
  Json args = TRY(read_object(command, args_json));
  SqlLoadRequest request;
  request.db = *TRY(read_string(command, args, "db", false));
  return request;
}

Result<SqlStatementRequest> read_sql_statement_request(std::string_view command, const std::string& args_json) {
  Json args = TRY(read_object(command, args_json));
  SqlStatementRequest request;
  request.db = *TRY(read_string(command, args, "db", false));
  request.query = *TRY(read_string(command, args, "query", false));
  auto values = args.find("values");
  if (values != args.end() && !values->is_null()) {
    if (!values->is_array()) return field_error(command, "values", "invalid type: expected an array");
    request.values = *values;
  }
  return request;
}

Result<SqlCloseRequest> read_sql_close_request(std::string_view command, const std::string& args_json) {
  Json args = TRY(read_object(command, args_json));
  SqlCloseRequest request;
  request.db = TRY(read_string(command, args, "db", true));
  return request;
}

}  // namespace shell
