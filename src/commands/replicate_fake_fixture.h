// Tests of the Replicate commands talk to the fake Replicate service on the
// loopback address the test build compiles in; a build pointed anywhere else
// skips them rather than reach a real service.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/replicate_request.h"
#include "fake_replicate.h"

namespace vellarion_lib::commands {

inline constexpr std::string_view FAKE_REPLICATE_BASE = "http://127.0.0.1:47613/v1";
inline constexpr std::uint16_t FAKE_REPLICATE_PORT = 47613;

class ReplicateFakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (replicate_api_base() != FAKE_REPLICATE_BASE) {
      GTEST_SKIP() << "built against " << replicate_api_base()
                   << "; configure with -DVELLARION_REPLICATE_API_BASE=" << FAKE_REPLICATE_BASE
                   << " to run the Replicate tests against the loopback fake";
    }
    vellarion_test::add_sample_catalogue(fake);
    auto started = fake.start(FAKE_REPLICATE_PORT);
    ASSERT_TRUE(started) << started.error();
  }

  // The one request the fake has seen.
  vellarion_test::RecordedRequest only_request() const {
    auto requests = fake.requests();
    if (requests.size() != 1) {
      ADD_FAILURE() << "expected one request, the fake saw " << requests.size();
      return {};
    }
    return requests.front();
  }

  vellarion_test::FakeReplicate fake;
  const std::string key{vellarion_test::FAKE_REPLICATE_TOKEN};
};

}  // namespace vellarion_lib::commands
