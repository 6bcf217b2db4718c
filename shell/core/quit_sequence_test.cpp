#include "core/quit_sequence.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace shell {
namespace {

using namespace std::chrono_literals;

// Stands in for the page and the app: keeps each request to store, counts the quits.
struct Probe {
  std::vector<std::function<void()>> asked;
  int quits = 0;

  QuitSequence::Steps steps() {
    return {[this](std::function<void()> answered) { asked.push_back(std::move(answered)); }, [this] { ++quits; }};
  }
};

// Runs the default main context until `done` holds; fails after a generous
// watchdog instead of hanging when it never does.
void run_until(const std::function<bool()>& done) {
  bool expired = false;
  guint watchdog = g_timeout_add_seconds(
      30,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(watchdog);
  ASSERT_FALSE(expired) << "the main loop never got there";
}

// Lets every source that is ready now run.
void drain_ready() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(QuitSequence, QuitsOnceThePageHasAnsweredAndNotBefore) {
  Probe probe;
  QuitSequence sequence(probe.steps(), 60s);
  EXPECT_FALSE(sequence.quitting());
  sequence.request();
  EXPECT_TRUE(sequence.quitting());
  ASSERT_EQ(probe.asked.size(), 1u);
  drain_ready();
  EXPECT_EQ(probe.quits, 0);

  probe.asked[0]();
  EXPECT_EQ(probe.quits, 1);
  probe.asked[0]();  // an answer that comes twice
  EXPECT_EQ(probe.quits, 1);
}

TEST(QuitSequence, APageThatNeverAnswersDoesNotKeepTheAppFromQuitting) {
  Probe probe;
  QuitSequence sequence(probe.steps(), 20ms);
  sequence.request();
  run_until([&] { return probe.quits > 0; });
  EXPECT_EQ(probe.quits, 1);

  // Its answer, arriving after all, changes nothing.
  ASSERT_EQ(probe.asked.size(), 1u);
  probe.asked[0]();
  drain_ready();
  EXPECT_EQ(probe.quits, 1);
}

TEST(QuitSequence, ASecondRequestWhileWaitingQuitsAtOnce) {
  Probe probe;
  QuitSequence sequence(probe.steps(), 60s);
  sequence.request();
  EXPECT_EQ(probe.quits, 0);
  sequence.request();
  EXPECT_EQ(probe.quits, 1);
  EXPECT_EQ(probe.asked.size(), 1u);  // the page is asked only once

  // Neither the page's late answer nor further requests quit again.
  probe.asked[0]();
  sequence.request();
  drain_ready();
  EXPECT_EQ(probe.quits, 1);
}

TEST(QuitSequence, APageThatCannotBeAskedQuitsAtOnceAndLeavesNoTimerBehind) {
  int quits = 0;
  {
    QuitSequence sequence({[](std::function<void()> answered) { answered(); }, [&] { ++quits; }}, 10ms);
    sequence.request();
    EXPECT_EQ(quits, 1);
    // Past the bound: the timer is gone and does not quit a second time.
    gint64 end = g_get_monotonic_time() + 50'000;
    while (g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
  }
  EXPECT_EQ(quits, 1);
}

TEST(QuitSequence, AnAnswerAfterTheSequenceIsGoneDoesNothing) {
  Probe probe;
  {
    QuitSequence sequence(probe.steps(), 10ms);
    sequence.request();
  }
  ASSERT_EQ(probe.asked.size(), 1u);
  probe.asked[0]();
  gint64 end = g_get_monotonic_time() + 50'000;
  while (g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(probe.quits, 0);
}

}  // namespace
}  // namespace shell
