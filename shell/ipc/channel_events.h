// Delivery of channel messages to the page. The page keeps its channels in
// `window.__vellarionChannels` (id → function, see interface/app/channel.ts);
// the shell calls the function of a channel with each message and injects
// nothing of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/invocation.h"

namespace shell {

// The script that hands `message_json` to the page's function for `channel`;
// nothing happens when the page has no such channel (any more).
std::string channel_delivery_script(ChannelId channel, std::string_view message_json);

// Holds one call's reply back until every message it sent to a channel has
// reached the page. All members are called on the main thread.
class CallEvents : public std::enable_shared_from_this<CallEvents> {
 public:
  // Runs `script` in the page, then calls `done` once it has run (or failed).
  using RunScript = std::function<void(const std::string& script, std::function<void()> done)>;

  explicit CallEvents(RunScript run_script) : run_script_(std::move(run_script)) {}

  void send(ChannelId channel, std::string_view message_json);

  // Runs `deliver_reply` at once when no message is still on its way, else
  // right after the last one has run.
  void finish(std::function<void()> deliver_reply);

 private:
  void delivered();

  RunScript run_script_;
  std::size_t in_flight_ = 0;
  std::function<void()> held_reply_;
};

}  // namespace shell
