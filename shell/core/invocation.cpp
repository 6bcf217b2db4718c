#include "core/invocation.h"

#include <atomic>

namespace shell {

struct Resolver::State {
  Deliver deliver;
  std::atomic<bool> answered{false};

  // A call whose handler dropped it without answering still gets an answer,
  // so that the page's promise never hangs.
  ~State() {
    if (!answered.exchange(true) && deliver) deliver(ErrorReply{"Command ended without a reply"});
  }
};

Resolver::Resolver(Deliver deliver) : state_(std::make_shared<State>()) { state_->deliver = std::move(deliver); }

void Resolver::answer(Reply reply) const {
  // A second answer would resolve a promise twice; the first one wins.
  if (state_->answered.exchange(true)) return;
  state_->deliver(std::move(reply));
}

void Resolver::resolve_json(std::string json) const { answer(JsonReply{std::move(json)}); }

void Resolver::resolve_bytes(std::vector<std::uint8_t> bytes) const { answer(BytesReply{std::move(bytes)}); }

void Resolver::reject(std::string message) const { answer(ErrorReply{std::move(message)}); }

}  // namespace shell
