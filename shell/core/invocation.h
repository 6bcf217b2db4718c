// One call from the page through the command bridge, and the way it is
// answered. Free of GTK so that the dispatcher and its tests need no display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace shell {

// A successful reply holding JSON text (records, values, null).
struct JsonReply {
  std::string json;
};

// A successful reply holding raw bytes (file contents); reaches the page as a
// Uint8Array, never as a JSON array of numbers.
struct BytesReply {
  std::vector<std::uint8_t> bytes;
};

// A failed call: the page receives exactly this text.
struct ErrorReply {
  std::string message;
};

using Reply = std::variant<JsonReply, BytesReply, ErrorReply>;

// Answers one invocation exactly once. May be called from any thread; the
// shell delivers the reply on the main thread.
class Resolver {
 public:
  using Deliver = std::function<void(Reply)>;
  explicit Resolver(Deliver deliver);

  void resolve_json(std::string json) const;
  void resolve_bytes(std::vector<std::uint8_t> bytes) const;
  void reject(std::string message) const;
  void answer(Reply reply) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A channel the page registered for a call's progress messages; its id comes
// in the call's arguments.
using ChannelId = std::uint32_t;

// Hands one JSON message to a channel of the page. May be called from any
// thread; the messages a thread sends before it answers the call reach the
// page, in the order sent, before the reply does.
using ChannelSender = std::function<void(ChannelId channel, std::string message_json)>;

struct Invocation {
  std::string command;    // "save_generation_result", "plugin:app|version", ...
  std::string args_json;  // the argument object exactly as the page wrote it
  Resolver resolver;
  ChannelSender send_to_channel = nullptr;  // null where no page listens (tests)
};

// The program's handler for its own commands: returns true when it took the
// call (and will answer it through the resolver), false when no body exists.
using InvokeHandler = std::function<bool(Invocation&)>;

}  // namespace shell
