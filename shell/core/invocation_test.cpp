/*
 * Checks that a Resolver keeps only its first answer, and that dropping one unanswered still
 * delivers an error.
 */
#include "core/invocation.h"

#include <gtest/gtest.h>

#include "captured_reply.h"

TEST(Resolver, AnswersOnceAndNeverLeavesACallHanging) {
  vellarion_test::CapturedReply c;
  {
    auto r = c.resolver();
    r.resolve_json("1");
    r.reject("second");
  }
  EXPECT_EQ(c.text(), "1");
  vellarion_test::CapturedReply dropped;
  { auto r = dropped.resolver(); }
  EXPECT_EQ(dropped.text(), "error: Command ended without a reply");
}
