#include "net/stall_watch.h"

#include <gtest/gtest.h>

namespace shell::http {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(StallWatch, OnlyATransferThatMovesNothingForTheWholeLimitIsStalled) {
  const StallWatch::Clock::time_point start{};
  StallWatch waiting(seconds(60), start);
  EXPECT_FALSE(waiting.stalled(start + seconds(59), 0)) << "waiting for the reply, within the limit";
  EXPECT_TRUE(waiting.stalled(start + seconds(60), 0)) << "no byte since the start";

  // One byte every 10 s is slow, not stalled; the limit counts from the last byte.
  StallWatch trickle(seconds(60), start);
  std::uint64_t moved = 0;
  for (int tick = 1; tick <= 300; ++tick) {
    if (tick % 10 == 0) ++moved;
    ASSERT_FALSE(trickle.stalled(start + seconds(tick), moved)) << tick;
  }
  EXPECT_FALSE(trickle.stalled(start + seconds(359), moved));
  EXPECT_TRUE(trickle.stalled(start + seconds(360), moved)) << "60 s after the last byte";

  // A redirect starts the count again: a change downwards is movement too.
  StallWatch redirected(seconds(5), start);
  EXPECT_FALSE(redirected.stalled(start + seconds(4), 900));
  EXPECT_FALSE(redirected.stalled(start + seconds(8), 0));
  EXPECT_FALSE(redirected.stalled(start + milliseconds(12'999), 0));
  EXPECT_TRUE(redirected.stalled(start + seconds(13), 0));
}

}  // namespace
}  // namespace shell::http
