// Conversion between the page's JSON values and SQLite's: statement
// parameters in, result columns out.
#pragma once

#include <nlohmann/json.hpp>

#include "core/result.h"

struct sqlite3_stmt;

namespace shell {

// Binds values[i] to parameter i + 1, never splicing anything into the SQL:
// null → NULL, booleans → 0/1, integers → 64-bit INTEGER, other numbers →
// REAL, strings → TEXT, arrays and objects → their JSON text. The count must
// match the statement's parameters.
Status bind_values(sqlite3_stmt* statement, const nlohmann::ordered_json& values);

// Column `column` of the current row: INTEGER → integer, REAL → number,
// TEXT → string, NULL → null, BLOB → array of byte values.
nlohmann::ordered_json column_value(sqlite3_stmt* statement, int column);

}  // namespace shell
