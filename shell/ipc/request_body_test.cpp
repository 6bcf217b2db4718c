/*
 * Feeds read_to_end scripted streams that hand out fixed pieces and then end or fail, checking
 * that the body comes back byte for byte or that the read fails with the stream's message.
 */
#include "ipc/request_body.h"

#include <gtest/gtest.h>

#include "ipc/scripted_stream.h"

namespace shell {
namespace {

using testing::StreamScript;

Result<std::string> read_script(StreamScript script) {
  GInputStream* stream = testing::scripted_stream_new(script);
  auto body = read_to_end(stream);
  g_object_unref(stream);
  return body;
}

TEST(RequestBody, ReadsEveryPieceInOrderWhateverTheirSizes) {
  // Over 3 MiB, past 2 MiB, so the room doubles six times from 64 KiB to 4 MiB; the i * 7 pattern
  // makes any misplaced byte show.
  std::string large(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  struct Case {
    const char* name;
    StreamScript script;
    std::string body;
  };
  const Case cases[] = {
      {"nothing", {{}, ""}, ""},
      {"one piece", {{R"({"req":{"id":"a"}})"}, ""}, R"({"req":{"id":"a"}})"},
      {"empty pieces between", {{"{", "", "}", ""}, ""}, "{}"},
      {"bytes of every value", {{std::string("\0\x01\xff\x80", 4)}, ""}, std::string("\0\x01\xff\x80", 4)},
      {"several megabytes in one piece", {{large}, ""}, large},
      {"several megabytes in odd pieces",
       {{large.substr(0, 1), large.substr(1, 300000), large.substr(300001)}, ""},
       large},
  };
  for (const auto& c : cases) {
    auto body = read_script(c.script);
    ASSERT_TRUE(body.ok()) << c.name << ": " << body.error();
    EXPECT_EQ(*body, c.body) << c.name;
  }
}

TEST(RequestBody, AFailedReadFailsTheBodyRatherThanHandingOnWhatCameBefore) {
  // Fails once with no data at all and once after a partial JSON text, which must not come back as
  // a body.
  for (const auto& pieces : {std::vector<std::string>{}, std::vector<std::string>{R"({"req": {"id": "a", "te)"}}) {
    auto body = read_script({pieces, "Connection reset"});
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(), "The command bridge could not read the request's body: Connection reset");
  }
}

}  // namespace
}  // namespace shell
