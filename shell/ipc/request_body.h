// Reading a request's body (the argument's JSON text) from its stream.
#pragma once

#include <gio/gio.h>

#include <string>

#include "core/result.h"

namespace shell {

// Reads `stream` to its end. A read that fails fails the whole body: a body
// cut short is never handed on as if it were complete.
Result<std::string> read_to_end(GInputStream* stream);

}  // namespace shell
