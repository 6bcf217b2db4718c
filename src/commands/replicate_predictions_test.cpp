/*
 * Tests for creating and reading predictions against the fixture's local server, which records
 * each request it receives and answers from predictions it holds or from answers a test sets. Each
 * test calls replicate_create_prediction or replicate_get_prediction, then checks the reduced
 * result and the exact method, target, headers and body the server saw. Creating with the version
 * "latest" goes to the model's own path, and any other version string goes to the general
 * predictions path with the version in the body. Failures are checked against the shared error
 * prefixes from send_replicate_request.
 */
#include "commands/replicate_predictions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "commands/replicate_fake_fixture.h"

namespace vellarion_lib::commands {
namespace {

using nlohmann::ordered_json;

class ReplicatePredictionsTest : public ReplicateFakeTest {};

// Returns the index of the first header name equal to name, ignoring ASCII case, or -1 when none
// matches; the two-range std::equal also rejects names of a different length, so "Auth" never
// matches "Authorization".
std::ptrdiff_t position(const std::vector<std::string>& names, const std::string& name) {
  auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
    return std::equal(n.begin(), n.end(), name.begin(), name.end(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
  });
  return it == names.end() ? -1 : it - names.begin();
}

TEST_F(ReplicatePredictionsTest, LatestPostsTheInputAloneToTheModelsOwnPath) {
  // Key order and the null inside "b" must survive: ordered_json keeps insertion order, so the
  // expected body repeats the input member for member.
  ordered_json input = ordered_json::parse(R"({"prompt": "a cat", "num_outputs": 2, "b": [1.5, null]})");
  auto result = replicate_create_prediction({key, "vellarion-test", "image-model", "latest", input});
  ASSERT_TRUE(result) << result.error();  // the fake answers 201 Created
  // to_json keeps only id, status, output and error, in that order, whatever else the reply held.
  EXPECT_EQ(to_json(*result).dump(), R"({"id":"fake-prediction-1","status":"starting","output":null,"error":null})");

  auto sent = only_request();
  EXPECT_EQ(sent.method, "POST");
  // "latest" selects the model's own path and is not sent itself; the body holds only the input.
  EXPECT_EQ(sent.target, "/v1/models/vellarion-test/image-model/predictions");
  EXPECT_EQ(sent.body, R"({"input":{"prompt":"a cat","num_outputs":2,"b":[1.5,null]}})");
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + key);
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  auto names = sent.header_names();
  // There is exactly one Content-Type header in either spelling, and it comes right after
  // Authorization, the order in which send_replicate_request adds them.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n == "Content-Type" || n == "content-type"; }),
            1);
  ASSERT_GE(position(names, "Authorization"), 0);
  EXPECT_EQ(position(names, "Content-Type"), position(names, "Authorization") + 1);

  // The fake keeps the created prediction; its version member is the one the fake holds for this
  // model.
  auto stored = fake.prediction("fake-prediction-1");
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["version"], "v1-image");
}

TEST_F(ReplicatePredictionsTest, AnyOtherVersionIsAVersionIdForTheGeneralPath) {
  struct Case {
    std::string version;
    std::string body;
    bool accepted;  // by the fake, which knows only v1-image
  };
  // Only the exact lower-case "latest" is special: "Latest", "latest " and "" are all sent as
  // version ids, and the fake answers 422 for every id but "v1-image".
  const std::vector<Case> cases = {
      {"v1-image", R"({"input":{"p":"x"},"version":"v1-image"})", true},
      {"Latest", R"({"input":{"p":"x"},"version":"Latest"})", false},
      {"latest ", R"({"input":{"p":"x"},"version":"latest "})", false},
      {"", R"({"input":{"p":"x"},"version":""})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.version + "]");
    // Counting requests before and after each call shows that it sends exactly one, even when it
    // is refused.
    std::size_t before = fake.requests().size();
    auto result = replicate_create_prediction({key, "vellarion-test", "image-model", c.version, {{"p", "x"}}});
    auto requests = fake.requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().target, "/v1/predictions");
    EXPECT_EQ(requests.back().body, c.body);
    if (c.accepted) {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(result->status, "starting");
    } else {
      ASSERT_FALSE(result);
      // rfind(prefix, 0) == 0 tests that the error starts with the prefix; the status line comes
      // from the reply's code, and the rest is the reply body.
      EXPECT_EQ(result.error().rfind("Replicate API error: 422 Unprocessable Entity - {", 0), 0u) << result.error();
    }
  }
}

// The input may be any JSON value, not only an object, and it must reach the body byte for byte,
// with nested keys in their given order rather than sorted.
TEST_F(ReplicatePredictionsTest, InputIsSentUnchangedWhateverItIs) {
  struct Case {
    ordered_json input;
    std::string body;
  };
  const std::vector<Case> cases = {
      {nullptr, R"({"input":null})"},
      {"text", R"({"input":"text"})"},
      {ordered_json::array({3, "caf\xC3\xA9"}), "{\"input\":[3,\"caf\xC3\xA9\"]}"},
      {ordered_json::parse(R"({"z": {"y": 1, "x": 2}, "a": 0})"), R"({"input":{"z":{"y":1,"x":2},"a":0}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto result = replicate_create_prediction({key, "vellarion-test", "image-model", "latest", c.input});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(fake.requests().back().body, c.body);
  }
}

TEST_F(ReplicatePredictionsTest, OwnerAndNameAreEncodedSegmentsOfTheModelPath) {
  (void)replicate_create_prediction({key, "a/b", "n?#", "latest", nullptr});
  // Owner and name are each encoded as one path segment, so "/" becomes %2F, and "?" and "#"
  // become %3F and %23 instead of starting a query or fragment.
  EXPECT_EQ(only_request().target, "/v1/models/a%2Fb/n%3F%23/predictions");
}

TEST_F(ReplicatePredictionsTest, ReadingAPredictionSendsOnlyTheTokenAndKeepsItsOutput) {
  // The stored prediction carries model, logs and metrics, which the reduced result drops.
  fake.put_prediction(ordered_json::parse(R"({"id": "p/1", "model": "o/n", "status": "succeeded",
      "output": ["https://cdn.example/1.png", "https://cdn.example/2.png"], "logs": "done", "metrics": {"t": 1}})"));
  auto result = replicate_get_prediction({key, "p/1"});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(
      to_json(*result).dump(),
      R"({"id":"p/1","status":"succeeded","output":["https://cdn.example/1.png","https://cdn.example/2.png"],"error":null})");

  auto sent = only_request();
  EXPECT_EQ(sent.method, "GET");
  // The id is also one encoded segment: "p/1" becomes p%2F1.
  EXPECT_EQ(sent.target, "/v1/predictions/p%2F1");
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + key);
  // A read carries no json_body, so it sends no Content-Type and an empty body.
  EXPECT_EQ(sent.header("Content-Type"), std::nullopt);
  EXPECT_EQ(sent.body, "");
}

TEST_F(ReplicatePredictionsTest, TheReplyIsReducedToFourMembers) {
  struct Case {
    std::string reply;
    std::string reduced;
  };
  // The reduction is lenient: a member of the wrong type becomes its empty value (numeric id 42
  // and status 7 become "", an object error becomes null), output keeps any JSON value, and a
  // reply that is not an object gives all-empty members instead of an error.
  const std::vector<Case> cases = {
      // A prediction that failed on the service is still a successful read.
      {R"({"id": 42, "status": "failed", "output": null, "error": "CUDA out of memory"})",
       R"({"id":"","status":"failed","output":null,"error":"CUDA out of memory"})"},
      {R"({"id": "p", "status": "processing"})", R"({"id":"p","status":"processing","output":null,"error":null})"},
      {R"({"error": {"msg": "x"}, "output": {"k": [1, 2], "a": true}, "status": 7, "id": "q", "extra": 1})",
       R"({"id":"q","status":"","output":{"k":[1,2],"a":true},"error":null})"},
      {R"({"output": "one text", "error": null})", R"({"id":"","status":"","output":"one text","error":null})"},
      {R"([1, 2, 3])", R"({"id":"","status":"","output":null,"error":null})"},
      {R"("just text")", R"({"id":"","status":"","output":null,"error":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // Each case replaces the fake's answer for the same target, so every pass of the loop reads
    // that case's reply.
    fake.answer("GET", "/v1/predictions/r", {200, c.reply});
    auto result = replicate_get_prediction({key, "r"});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(to_json(*result).dump(), c.reduced);
  }
}

TEST_F(ReplicatePredictionsTest, FailuresKeepTheSharedTexts) {
  // A non-2xx reply becomes "Replicate API error: " followed by the status line and the raw body.
  fake.answer("POST", "/v1/models/o/n/predictions", {402, R"({"detail":"billing"})"});
  auto refused = replicate_create_prediction({key, "o", "n", "latest", nullptr});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), R"(Replicate API error: 402 Payment Required - {"detail":"billing"})");

  // A 200 reply whose body is not JSON fails at parsing, after the status check has passed.
  fake.answer("GET", "/v1/predictions/x", {200, "not json", "text/plain"});
  auto garbled = replicate_get_prediction({key, "x"});
  ASSERT_FALSE(garbled);
  EXPECT_EQ(garbled.error().rfind("Failed to parse response: ", 0), 0u) << garbled.error();

  // The fake answers 404 for an id it does not hold.
  auto missing = replicate_get_prediction({key, "nope"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), R"(Replicate API error: 404 Not Found - {"detail":"Not found."})");

  // With the server stopped the connection itself fails, which gives the "Request failed: "
  // prefix.
  fake.stop();
  auto unreachable = replicate_create_prediction({key, "o", "n", "latest", nullptr});
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().rfind("Request failed: ", 0), 0u) << unreachable.error();
}

}  // namespace
}  // namespace vellarion_lib::commands
