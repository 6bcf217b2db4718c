// The Replicate commands as the page reaches them: through the dispatcher,
// with `req` as JSON text.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "commands/replicate_fake_fixture.h"
#include "dispatcher.h"

namespace vellarion_lib::commands {
namespace {

// Runs each command through dispatch, the way the page reaches it, against the fake that
// ReplicateFakeTest starts.
class ReplicateDispatchTest : public ReplicateFakeTest {
 protected:
  // Dispatches one command and waits for its reply: the resolver fulfils a shared promise, so
  // reply.get() blocks until the command answers and would hang if it never resolved.
  shell::Reply call(const std::string& command, const std::string& args_json) {
    // Held by shared_ptr so the promise lives as long as any copy of the resolver lambda inside
    // the invocation.
    auto promise = std::make_shared<std::promise<shell::Reply>>();
    auto reply = promise->get_future();
    shell::Invocation invocation{command, args_json,
                                 shell::Resolver([promise](shell::Reply r) { promise->set_value(std::move(r)); })};
    // The test requires dispatch to return true for every command used here, bad args included;
    // refusals arrive as an ErrorReply through the resolver.
    EXPECT_TRUE(dispatch(invocation));
    return reply.get();
  }
};

// Folds a reply into one comparable string: the JSON text, the error message prefixed with "error:
// ", or "bytes" for any other alternative.
std::string json_of(const shell::Reply& reply) {
  if (const auto* json = std::get_if<shell::JsonReply>(&reply)) return json->json;
  if (const auto* failure = std::get_if<shell::ErrorReply>(&reply)) return "error: " + failure->message;
  return "bytes";
}

TEST_F(ReplicateDispatchTest, CommandsAnswerThroughTheBridge) {
  struct Case {
    std::string command;
    std::string args;
    std::string reply;
    std::string target;
  };
  // Each case pairs a command and its args JSON with the expected reply and the target the fake
  // last saw; the collection's extra page member is accepted, and create answers with the
  // four-member reduction.
  const std::vector<Case> cases = {
      // The list form of `req`, five values in field order.
      {"replicate_create_prediction",
       R"({"req": ["r8_fake_token", "vellarion-test", "image-model", "latest", {"prompt": "x"}]})",
       R"({"id":"fake-prediction-1","status":"starting","output":null,"error":null})",
       "/v1/models/vellarion-test/image-model/predictions"},
      {"replicate_get_prediction", R"({"req": {"prediction_id": "fake-prediction-1", "api_key": "r8_fake_token"}})",
       R"({"id":"fake-prediction-1","status":"starting","output":null,"error":null})",
       "/v1/predictions/fake-prediction-1"},
      {"replicate_get_collection", R"({"req": {"api_key": "r8_fake_token", "slug": "text-to-image", "page": 2}})",
       R"({"slug":"text-to-image","name":"Text to image","description":"Models that make images from text","models":[{"owner":"vellarion-test","name":"image-model"}]})",
       "/v1/collections/text-to-image"},
      {"replicate_get_model", R"({"req": ["r8_fake_token", "vellarion-test", "missing"]})",
       R"(error: Replicate API error: 404 Not Found - {"detail":"Not found."})", "/v1/models/vellarion-test/missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(json_of(call(c.command, c.args)), c.reply);
    // back() is the request this case just caused; even the missing model's 404 shows that the
    // request went out.
    EXPECT_EQ(fake.requests().back().target, c.target);
  }
}

TEST_F(ReplicateDispatchTest, ABadReqIsRefusedBeforeAnythingIsSent) {
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  };
  // A req is refused while it is read in three ways: a list of the wrong length, a missing field
  // and a repeated field. Each error names the argument and the command.
  const std::vector<Case> cases = {
      {"replicate_get_prediction", R"({"req": ["r8_fake_token"]})",
       "invalid args `req` for command `replicate_get_prediction`: invalid length 1, expected struct "
       "ReplicateGetRequest with 2 elements"},
      {"replicate_create_prediction", R"({"req": {"api_key": "k", "owner": "o", "name": "n", "version": "latest"}})",
       "invalid args `req` for command `replicate_create_prediction`: missing field `input`"},
      {"replicate_search_models", R"({"req": {"api_key": "k", "query": "a", "query": "b"}})",
       "invalid args `req` for command `replicate_search_models`: duplicate field `query`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(json_of(call(c.command, c.args)), "error: " + c.error);
  }
  // Checked once after all cases: no refused req may reach the fake.
  EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace vellarion_lib::commands
