#include "ipc/channel_events.h"

namespace shell {

std::string channel_delivery_script(ChannelId channel, std::string_view message_json) {
  // `void` keeps the script's own value undefined, whatever the page's
  // function returns (a promise cannot come back to the shell).
  std::string script = "void window.__vellarionChannels?.[" + std::to_string(channel) + "]?.(";
  script.append(message_json);
  script += ");";
  return script;
}

void CallEvents::send(ChannelId channel, std::string_view message_json) {
  ++in_flight_;
  run_script_(channel_delivery_script(channel, message_json), [self = shared_from_this()] { self->delivered(); });
}

void CallEvents::finish(std::function<void()> deliver_reply) {
  if (in_flight_ == 0) {
    deliver_reply();
    return;
  }
  held_reply_ = std::move(deliver_reply);
}

void CallEvents::delivered() {
  if (in_flight_ > 0) --in_flight_;
  if (in_flight_ == 0 && held_reply_) {
    auto deliver_reply = std::move(held_reply_);
    held_reply_ = nullptr;
    deliver_reply();
  }
}

}  // namespace shell
