/*
 * Drives CallEvents against a fake page that keeps each script's completion callback until the
 * test runs it, so the tests decide when the page reports back and can check when the reply goes
 * out.
 */
#include "ipc/channel_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shell {
namespace {

// Stands in for the page: keeps each script until the test lets it "run".
struct FakePage {
  std::vector<std::string> received;
  // Completion callbacks, indexed like `received`; calling one is what tells CallEvents that the
  // script ran.
  std::vector<std::function<void()>> pending;
  std::vector<std::string> log;

  CallEvents::RunScript runner() {
    return [this](const std::string& script, std::function<void()> done) {
      received.push_back(script);
      pending.push_back(std::move(done));
    };
  }
  void run(std::size_t i) {
    log.push_back("ran " + received[i]);
    pending[i]();
  }
};

TEST(CallEvents, AReplyWithoutMessagesGoesAtOnce) {
  FakePage page;
  auto events = std::make_shared<CallEvents>(page.runner());
  bool replied = false;
  events->finish([&] { replied = true; });
  EXPECT_TRUE(replied);
}

TEST(CallEvents, TheReplyWaitsUntilEveryMessageHasRunInThePage) {
  FakePage page;
  auto events = std::make_shared<CallEvents>(page.runner());
  events->send(3, R"({"event":"Started","data":{}})");
  events->send(3, R"({"event":"Progress","data":{"chunkLength":10}})");
  events->send(3, R"({"event":"Finished"})");
  events->finish([&] { page.log.push_back("reply"); });

  // Scripts reach the page in the order sent; the page may report back in any order.
  ASSERT_EQ(page.received.size(), 3u);
  EXPECT_THAT(page.received[0], testing::HasSubstr("\"Started\""));
  EXPECT_THAT(page.received[2], testing::HasSubstr("\"Finished\""));
  // Run out of order: while the middle message is still pending, in_flight_ stays above zero and
  // the reply stays held.
  page.run(2);
  page.run(0);
  EXPECT_THAT(page.log, testing::Not(testing::Contains("reply")));
  page.run(1);
  ASSERT_EQ(page.log.size(), 4u);
  EXPECT_EQ(page.log.back(), "reply");
}

TEST(CallEvents, TheScriptCallsOnlyTheRegisteredFunctionOfThatChannel) {
  // The largest 32-bit id is written out in decimal, and the optional chaining makes the script do
  // nothing when the channel or its table is gone.
  EXPECT_EQ(channel_delivery_script(4294967295u, R"({"event":"Finished"})"),
            R"(void window.__vellarionChannels?.[4294967295]?.({"event":"Finished"});)");
}

}  // namespace
}  // namespace shell
