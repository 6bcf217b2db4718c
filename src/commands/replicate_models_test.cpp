/*
 * Checks the four model commands against the loopback fake: the method, target, bearer header and
 * empty body of each request, and that replies come back with their key order kept. It also covers
 * how values are percent-encoded in paths and in the search query, and the error texts for non-2xx
 * replies, unparseable or over-deep bodies, an unreachable service and a token with a line break.
 * The fake records every request, so checks read back() or compare against a count taken before
 * the call.
 */
#include "commands/replicate_models.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/replicate_fake_fixture.h"

namespace vellarion_lib::commands {
namespace {

using nlohmann::ordered_json;
using Call = std::function<shell::Result<ordered_json>()>;

// Empty subclass so these tests run under their own suite name with the shared fake setup.
class ReplicateModelsTest : public ReplicateFakeTest {};

// Keys deliberately out of alphabetical order: the reply must come back as sent.
ordered_json unsorted_model(const std::string& owner, const std::string& name) {
  // owner and name are spliced into the JSON text unescaped, so they must not hold quotes or
  // backslashes.
  return ordered_json::parse(
      R"({"url": "u", "owner": ")" + owner + R"(", "name": ")" + name +
      R"(", "description": "zebra model", "latest_version": {"id": "v9", "openapi_schema": {"z": 1, "a": 2}}, "a_last": true})");
}

TEST_F(ReplicateModelsTest, EachCommandGetsItsPathWithTheTokenAndPassesTheReplyOn) {
  ordered_json model = unsorted_model("zoo", "zebra");
  ordered_json version = ordered_json::parse(R"({"id": "v9", "openapi_schema": {"z": 1, "a": 2}, "cog_version": "1"})");
  ordered_json collection =
      ordered_json::parse(R"({"slug": "animals", "name": "Animals", "models": [{"b": 1, "a": 2}]})");
  fake.add_model(model);
  fake.add_version("zoo", "zebra", version);
  fake.add_collection(collection);

  struct Case {
    const char* label;
    Call call;
    std::string target;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"model",
       [&] {
         return replicate_get_model({key, "zoo", "zebra"});
       },
       "/v1/models/zoo/zebra", model.dump()},
      {"version",
       [&] {
         return replicate_get_model_version({key, "zoo", "zebra", "v9"});
       },
       "/v1/models/zoo/zebra/versions/v9", version.dump()},
      {"search",
       [&] {
         return replicate_search_models({key, "zebra"});
       },
       "/v1/search?query=zebra", ordered_json({{"query", "zebra"}, {"models", {model}}}).dump()},
      {"collection",
       [&] {
         return replicate_get_collection({key, "animals"});
       },
       "/v1/collections/animals", collection.dump()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The fake already holds requests from earlier cases, so the count taken before the call
    // proves each call sends exactly one.
    std::size_t before = fake.requests().size();
    auto result = c.call();
    ASSERT_TRUE(result) << result.error();
    // ordered_json dumps members in insertion order, so equal text also proves the reply's key
    // order was kept.
    EXPECT_EQ(result->dump(), c.reply);

    auto requests = fake.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& sent = requests.back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, c.target);
    // A request without a JSON body carries the bearer token but no Content-Type and an empty
    // body.
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + key);
    EXPECT_EQ(sent.header("Content-Type"), std::nullopt);
    EXPECT_EQ(sent.body, "");
  }
}

// Each value must become exactly one segment: unreserved -_.~ stay literal, % becomes %25, every
// UTF-8 byte is encoded, and an empty owner leaves an empty segment between two slashes.
TEST_F(ReplicateModelsTest, EveryValueIsOnePercentEncodedPathSegment) {
  struct Case {
    Call call;
    std::string target;
  };
  const std::vector<Case> cases = {
      {[&] {
         return replicate_get_model({key, "a/b", "x"});
       },
       "/v1/models/a%2Fb/x"},
      {[&] {
         return replicate_get_model({key, "what?", "n#1"});
       },
       "/v1/models/what%3F/n%231"},
      {[&] {
         return replicate_get_model({key, "two words", "caf\xC3\xA9"});
       },
       "/v1/models/two%20words/caf%C3%A9"},
      {[&] {
         return replicate_get_model({key, "a-b_c.d~", "100%"});
       },
       "/v1/models/a-b_c.d~/100%25"},
      {[&] {
         return replicate_get_model({key, "", "x"});
       },
       "/v1/models//x"},
      // Bare dot segments would be folded away by the client and reach another path.
      {[&] {
         return replicate_get_model({key, "..", "."});
       },
       "/v1/models/%2E%2E/%2E"},
      {[&] {
         return replicate_get_model_version({key, "o", "n", "v/1?x#y"});
       },
       "/v1/models/o/n/versions/v%2F1%3Fx%23y"},
      {[&] {
         return replicate_get_collection({key, "a b/c"});
       },
       "/v1/collections/a%20b%2Fc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    (void)c.call();
    auto requests = fake.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().target, c.target);
  }
}

// With both models registered, the reply's owner "a/b" shows the request named the model owned by
// "a/b", not one reached by splitting at the slash.
TEST_F(ReplicateModelsTest, AnOwnerHoldingASlashNamesTheModelItBelongsTo) {
  fake.add_model(unsorted_model("a/b", "x"));
  fake.add_model(unsorted_model("a", "b"));
  auto result = replicate_get_model({key, "a/b", "x"});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ((*result)["owner"], "a/b");
}

// Unlike path segments, the query also encodes -_.~, and & = + are encoded so a query cannot add a
// parameter of its own.
TEST_F(ReplicateModelsTest, SearchQueryKeepsOnlyLettersAndDigits) {
  struct Case {
    std::string query;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"two words", "/v1/search?query=two%20words"},
      {"a-b_c.d~", "/v1/search?query=a%2Db%5Fc%2Ed%7E"},
      {"x&query=y+z", "/v1/search?query=x%26query%3Dy%2Bz"},
      {"caf\xC3\xA9 2", "/v1/search?query=caf%C3%A9%202"},
      {"", "/v1/search?query="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto result = replicate_search_models({key, c.query});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["query"], c.query);  // the fake decoded it back to the same text
    EXPECT_EQ(fake.requests().back().target, c.target);
  }
}

// Only 2xx counts as success: 201 and 299 pass, 302 fails. A failure reads status, reason phrase,
// " - " and the raw body, so an empty body leaves the text ending in " - "; a body of null parses
// and succeeds.
TEST_F(ReplicateModelsTest, RepliesOutsideTheSuccessRangeAndBadBodiesFailWithTheirTexts) {
  const std::string target = "/v1/models/o/n";
  struct Case {
    vellarion_test::CannedReply reply;
    std::string error;  // empty: success expected
    std::string success_dump;
  };
  const std::vector<Case> cases = {
      {{404, R"({"detail":"Not found."})"}, R"(Replicate API error: 404 Not Found - {"detail":"Not found."})", ""},
      {{401, R"({"title":"Unauthenticated"})"},
       R"(Replicate API error: 401 Unauthorized - {"title":"Unauthenticated"})",
       ""},
      {{500, "upstream broke", "text/plain"}, "Replicate API error: 500 Internal Server Error - upstream broke", ""},
      {{302, "", "text/plain"}, "Replicate API error: 302 Found - ", ""},
      {{201, R"({"b":1,"a":[2,{"d":3,"c":4}]})"}, "", R"({"b":1,"a":[2,{"d":3,"c":4}]})"},
      {{299, "null"}, "", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.status);
    // Sets the fake's canned reply for this target before each call.
    fake.answer("GET", target, c.reply);
    auto result = replicate_get_model({key, "o", "n"});
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(result->dump(), c.success_dump);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

// No canned reply here: the fake itself refuses the wrong token, and its 401 text is passed on.
TEST_F(ReplicateModelsTest, AWrongTokenIsTheServicesUnauthorizedReply) {
  auto result = replicate_get_model({"not-the-token", "vellarion-test", "image-model"});
  ASSERT_FALSE(result);
  // rfind at position 0 is a starts-with check.
  EXPECT_EQ(result.error().rfind("Replicate API error: 401 Unauthorized - {", 0), 0u) << result.error();
  EXPECT_NE(result.error().find("Unauthenticated"), std::string::npos);
}

TEST_F(ReplicateModelsTest, ABodyThatIsNotJsonFailsToParse) {
  // HTML, an empty body and truncated JSON all fail after a 200, with the parser's message
  // following the prefix.
  for (const char* body : {"<html>oops</html>", "", "{\"a\":"}) {
    SCOPED_TRACE(body);
    fake.answer("GET", "/v1/collections/c", {200, body, "text/html"});
    auto result = replicate_get_collection({key, "c"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Failed to parse response: ", 0), 0u) << result.error();
    EXPECT_NE(result.error().find("parse error"), std::string::npos) << result.error();
  }
}

TEST_F(ReplicateModelsTest, AReplyNestedTooDeepFailsToParse) {
  // 200,000 levels of nesting against a limit of 128; the exact message shows that the depth limit
  // refuses the body, not a syntax error.
  fake.answer("GET", "/v1/collections/c", {200, std::string(200'000, '[') + std::string(200'000, ']')});
  auto result = replicate_get_collection({key, "c"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Failed to parse response: arrays and objects nested deeper than 128 levels");
}

TEST_F(ReplicateModelsTest, NothingListeningFailsTheRequest) {
  fake.stop();  // the port stays reserved for this test, so nothing else answers there
  auto result = replicate_get_model({key, "vellarion-test", "image-model"});
  ASSERT_FALSE(result);
  const std::string prefix = "Request failed: ";
  // A transport failure reads "Request failed: " followed by some non-empty detail.
  EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << result.error();
  EXPECT_GT(result.error().size(), prefix.size());
}

TEST_F(ReplicateModelsTest, ATokenWithALineBreakIsNeverSent) {
  // CR LF, a trailing LF and an embedded NUL (kept by giving std::string the length 3) each end in
  // a "Request failed: " error.
  for (const std::string& token : {key + "\r\nX-Injected: 1", key + "\n", std::string("a\0b", 3)}) {
    auto result = replicate_get_model({token, "vellarion-test", "image-model"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Request failed: ", 0), 0u) << result.error();
  }
  // None of the three tokens may reach the fake.
  EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace vellarion_lib::commands
