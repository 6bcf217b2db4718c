/*
 * Moves values between the page's JSON and SQLite: bind_values maps each array element to a
 * statement parameter through bind_one, and column_value turns one column of the current row back
 * into JSON. Binding checks the count first and stops at the first value that fails, returning
 * that value's error. Every SQLite return code goes through database_status, which adds the
 * connection's error message.
 */
#include "plugins/sql/sql_values.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>

namespace shell {

namespace {

// The message comes from the connection that owns the statement, so it describes the call that
// just failed on it.
Status database_status(sqlite3_stmt* statement, int code) {
  if (code == SQLITE_OK) return Ok{};
  sqlite3* db = sqlite3_db_handle(statement);
  return error("error returned from database: (code: " + std::to_string(code) + ") " + sqlite3_errmsg(db));
}

Status bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  return database_status(
      statement, sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status bind_one(sqlite3_stmt* statement, int index, const nlohmann::ordered_json& value) {
  using Type = nlohmann::ordered_json::value_t;
  switch (value.type()) {
    case Type::null:
      return database_status(statement, sqlite3_bind_null(statement, index));
    case Type::boolean:
      return database_status(statement, sqlite3_bind_int64(statement, index, value.get<bool>() ? 1 : 0));
    case Type::number_integer:
      return database_status(statement, sqlite3_bind_int64(statement, index, value.get<std::int64_t>()));
    // Non-negative JSON integers usually arrive here rather than as number_integer. For example,
    // 9223372036854775807 binds, but 9223372036854775808 is refused.
    case Type::number_unsigned: {
      auto number = value.get<std::uint64_t>();
      // A larger value would wrap around or lose digits as REAL: refuse it.
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return error("value " + std::to_string(index) + " (" + std::to_string(number) +
                     ") does not fit a 64-bit signed integer");
      return database_status(statement, sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(number)));
    }
    case Type::number_float:
      return database_status(statement, sqlite3_bind_double(statement, index, value.get<double>()));
    case Type::string:
      return bind_text(statement, index, value.get_ref<const std::string&>());
    default:
      // Arrays and objects, and any other remaining type, are bound as compact JSON text;
      // error_handler_t::replace keeps invalid UTF-8 in strings from throwing during the dump.
      return bind_text(statement, index, value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
}

// count_of(1, "value") gives "1 value", and count_of(2, "value") gives "2 values".
std::string count_of(std::size_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace

Status bind_values(sqlite3_stmt* statement, const nlohmann::ordered_json& values) {
  // SQLite reports the largest parameter index here, so "?1, ?3" counts as 3. For example, "select
  // ?, ?" with [1] gives "the statement takes 2 values, 1 given".
  const int expected = sqlite3_bind_parameter_count(statement);
  if (values.size() != static_cast<std::size_t>(expected))
    return error("the statement takes " + count_of(static_cast<std::size_t>(expected), "value") + ", " +
                 std::to_string(values.size()) + " given");
  // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
  int index = 1;
  for (const auto& value : values) {
    Status bound = bind_one(statement, index++, value);
    if (!bound) return bound;
  }
  return Ok{};
}

nlohmann::ordered_json column_value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
      // The text is fetched before its byte count, the order SQLite needs for the count to match
      // the returned buffer; the explicit length keeps embedded NUL bytes.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
      // An empty blob yields a size of 0, so the loop never reads through the pointer, even if it
      // is null.
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      auto array = nlohmann::ordered_json::array();
      for (std::size_t i = 0; i < size; ++i) array.push_back(bytes[i]);
      return array;
    }
    default:
      // Reached for SQLITE_NULL, which becomes JSON null.
      return nullptr;
  }
}

}  // namespace shell
