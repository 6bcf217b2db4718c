// Keeps the reply a resolver was given, for tests that answer calls in place.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "core/invocation.h"

namespace vellarion_test {

struct CapturedReply {
  std::shared_ptr<shell::Reply> reply = std::make_shared<shell::Reply>(shell::ErrorReply{"<no reply>"});
  shell::Resolver resolver() {
    auto slot = reply;
    return shell::Resolver([slot](shell::Reply r) { *slot = std::move(r); });
  }
  // The JSON text, "error: <message>", or "bytes".
  std::string text() const {
    if (auto* e = std::get_if<shell::ErrorReply>(reply.get())) return "error: " + e->message;
    if (auto* j = std::get_if<shell::JsonReply>(reply.get())) return j->json;
    return "bytes";
  }
};

}  // namespace vellarion_test
