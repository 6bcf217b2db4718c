/*
 * Tests the two head readers against fixed expectations and against each other. The cases cover a
 * full record, how keys are taken (repeats, escapes, nesting, odd value kinds), and texts both
 * readers must take or refuse. A seeded mutation run checks that whatever the scanner takes, the
 * library takes with the same head.
 */
#include "commands/project_head.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bounded_json.h"

namespace vellarion_lib::commands {
namespace {

using nlohmann::json;

// A head as values (each text parsed), so that the two readers' texts of one
// value ("\u0070" and "p") compare equal.
json as_values(const ProjectHead& head) {
  // Present values are parsed from their stored text, so "{}" and "[]" become empty containers;
  // absent ones become the string "absent".
  auto value = [](const std::optional<std::string>& text) { return text ? json::parse(*text) : json("absent"); };
  auto count = [](const std::optional<std::size_t>& n) { return n ? json(*n) : json("absent"); };
  return {{"version", value(head.version)},
          {"has_state", head.has_state},
          {"id", value(head.id)},
          {"name", value(head.name)},
          {"createdAt", value(head.created_at)},
          {"lastModified", value(head.last_modified)},
          {"nodes", count(head.node_count)},
          {"edges", count(head.edge_count)}};
}

// The outer object is one level and each bracket adds another: nested(3) is {"a":[[1]]}.
std::string nested(std::size_t depth) {
  std::string text = "{\"a\":";
  for (std::size_t i = 1; i < depth; ++i) text += "[";
  text += "1";
  for (std::size_t i = 1; i < depth; ++i) text += "]";
  return text + "}";
}

// It holds an "id" and a "nodes" inside a node's data that must not be taken as the state's, and
// it puts "version" after "state".
const std::string RECORD =
    R"({"state":{"id":"p1","name":"Plan \"A\" \u00e9","createdAt":1700000000000,"lastModified":1.7e12,)"
    R"("nodes":[{"id":"n1","data":{"id":"not this","nodes":[]}},{"id":"n2"}],"edges":[],)"
    R"("viewport":{"x":0,"y":0,"zoom":1}},"version":1})";

TEST(ProjectHead, ReadsWhatTheFileSaysOfItsWorkflow) {
  // Both readers must yield the same values for the record.
  for (auto read : {read_project_head, read_project_head_slowly}) {
    auto head = read(RECORD);
    ASSERT_TRUE(head);
    EXPECT_EQ(as_values(*head), (json{{"version", 1},
                                      {"has_state", true},
                                      {"id", "p1"},
                                      {"name", "Plan \"A\" \u00e9"},
                                      {"createdAt", 1700000000000},
                                      {"lastModified", 1.7e12},
                                      {"nodes", 2},
                                      {"edges", 0}}));
  }
  // The summary is compared as parsed JSON, so member order and spelling do not matter.
  auto head = read_project_head(RECORD);
  EXPECT_EQ(json::parse(project_head_json(*head)),
            json::parse(R"({"version":1,"state":{"id":"p1","name":"Plan \"A\" \u00e9","createdAt":1700000000000,)"
                        R"("lastModified":1.7e12,"nodeCount":2,"edgeCount":0}})"));
}

TEST(ProjectHead, TakesEachKeyAsAParserDoes) {
  struct Case {
    const char* text;
    json expected;  // the head's values that are present
  } cases[] = {
      {R"({"version":1})", {{"version", 1}}},
      {R"({"state":[1,2],"version":"x"})", {{"version", "x"}}},
      {R"({"state":{}})", {{"has_state", true}}},
      {R"({"state":{"nodes":"none","edges":{"a":1}}})", {{"has_state", true}}},
      // The last of a key given twice counts, a whole "state" among them.
      {R"({"state":{"id":"a","id":"b","nodes":[1],"nodes":7}})", {{"has_state", true}, {"id", "b"}}},
      {R"({"state":{"id":"a","nodes":[1]},"state":{"name":"n"}})", {{"has_state", true}, {"name", "n"}}},
      {R"({"state":{"id":"a"},"state":null})", json::object()},
      // Keys as escapes are the same keys; nested ones and top-level ones are not the state's.
      {R"({"st\u0061te":{"\u0069d":"p","x":{"id":"q"},"nodes":[[],{"nodes":[1,2,3]}]}})",
       {{"has_state", true}, {"id", "p"}, {"nodes", 2}}},
      {R"({"id":"top","name":"top","nodes":[1]})", json::object()},
      {R"({"state":{"id":null,"name":5,"createdAt":"x","lastModified":[1],"edges":[{}]}})",
       {{"has_state", true}, {"id", nullptr}, {"name", 5}, {"createdAt", "x"}, {"lastModified", "[]"}, {"edges", 1}}},
      {" \t\r\n{ \"state\" : { \"nodes\" : [ 1 , 2 ] } } \n", {{"has_state", true}, {"nodes", 2}}},
  };
  for (const auto& c : cases) {
    for (auto read : {read_project_head, read_project_head_slowly}) {
      auto head = read(c.text);
      ASSERT_TRUE(head) << c.text;
      json values = as_values(*head);
      // Every field starts absent or false, and each case overrides only the fields it names.
      json expected = {{"version", "absent"},   {"has_state", false},       {"id", "absent"},    {"name", "absent"},
                       {"createdAt", "absent"}, {"lastModified", "absent"}, {"nodes", "absent"}, {"edges", "absent"}};
      for (const auto& [key, value] : c.expected.items()) {
        // An object or an array stands as its kind.
        expected[key] = value == "[]" ? json::array() : value;
      }
      EXPECT_EQ(values, expected) << c.text;
    }
  }
}

TEST(ProjectHead, RefusesWhatTheParserRefuses) {
  // A text exactly at the limit must be taken, and one level more refused, by both readers.
  std::string deepest = nested(shell::MAX_JSON_DEPTH);
  std::string too_deep = nested(shell::MAX_JSON_DEPTH + 1);
  std::string long_number = "{\"a\":1" + std::string(308, '0') + "}";    // 1e308
  std::string longer_number = "{\"a\":1" + std::string(309, '0') + "}";  // beyond a double
  struct Case {
    std::string text;
    bool taken;
  } cases[] = {
      {"{}", true},
      {deepest, true},
      {too_deep, false},
      {R"({"a":1e-400,"b":-0,"c":0.5E+3,"d":123456789012345678901234567890})", true},
      {R"({"a":1.7976931348623157e308})", true},
      {R"({"a":1.7976931348623159e308})", false},
      {R"({"a":-1e309})", false},
      {long_number, true},
      {longer_number, false},
      {R"({"a":"\ud83d\ude00 \u00e9 \/ \b\f\n\r\t"})", true},
      {"{\"a\":\"\xF0\x9F\x98\x80 \xC3\xA9 \xE2\x82\xAC\"}", true},
      {R"({"a":"\ud83d"})", false},
      {R"({"a":"\ude00"})", false},
      {R"({"a":"\ud83d\u0041"})", false},
      {R"({"a":"\x"})", false},
      {R"({"a":"\u12G4"})", false},
      {"{\"a\":\"\x01\"}", false},
      {"{\"a\":\"\xFF\"}", false},
      {"{\"a\":\"\xC0\xAF\"}", false},
      {"{\"a\":\"\xED\xA0\x80\"}", false},
      {"{\"a\":\"\xF4\x90\x80\x80\"}", false},
      {"{\"a\":\"\xE2\x82\"}", false},
      {"\xEF\xBB\xBF{}", false},
      {"", false},
      {"[]", false},
      {"\"text\"", false},
      {"1", false},
      {"{", false},
      {R"({"a":1}x)", false},
      {R"({"a":1}{})", false},
      {R"({"a":01})", false},
      {R"({"a":1.})", false},
      {R"({"a":.5})", false},
      {R"({"a":1e})", false},
      {R"({"a":+1})", false},
      {R"({"a":1,})", false},
      {R"({"a":[1,]})", false},
      {R"({"a":tru})", false},
      {R"({"a":nul})", false},
      {R"({a:1})", false},
      {"{\"a\":\f1}", false},
      {"{\"a\":\"open", false},
  };
  // Each reader on its own must match the expected verdict.
  for (const auto& c : cases) {
    EXPECT_EQ(read_project_head(c.text).has_value(), c.taken) << c.text;
    EXPECT_EQ(read_project_head_slowly(c.text).has_value(), c.taken) << c.text;
  }
}

// Texts made from a record by changing, cutting and repeating its bytes:
// whatever the quick reading takes, the parser takes as well, with the same
// head.
TEST(ProjectHead, TakesNothingTheParserRefusesAndReadsTheSameHead) {
  // A fixed seed makes every run see the same texts.
  std::mt19937 random(12345);
  // Holds JSON punctuation, escape letters, digits and some non-ASCII bytes, so edits can break
  // UTF-8 as well as syntax.
  const std::string alphabet = "{}[]\":,\\ u0123456789eE.-+tfnlrasdbx\xC3\xA9\xED\xA0\xF0\x9F\x80";
  std::vector<std::string> seeds = {RECORD, R"({"state":{"id":"\ud83d\ude00","nodes":[[[]]]},"version":0})",
                                    R"({"a":[1.5e3,-0.0,true,false,null,"\u0000"]})"};
  std::size_t taken = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string text = seeds[random() % seeds.size()];
    // One to three edits per text: replace a byte, insert one, erase one to four, or copy a slice
    // of up to seven bytes right after itself.
    for (auto edits = 1 + random() % 3; edits > 0; --edits) {
      std::size_t at = random() % (text.size() + 1);
      switch (random() % 4) {
        case 0:
          if (at < text.size()) text[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          text.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
        case 2:
          if (at < text.size()) text.erase(at, 1 + random() % 4);
          break;
        default:
          text.insert(at, text.substr(at, random() % 8));
      }
    }
    auto quick = read_project_head(text);
    auto slow = read_project_head_slowly(text);
    // The library's verdict, reached on its own: no leading byte-order mark, text it accepts, and
    // an object.
    bool parsed = !text.starts_with("\xEF\xBB\xBF") && json::accept(text) && json::parse(text).is_object();
    ASSERT_EQ(slow.has_value(), parsed) << text;
    if (quick) {
      ++taken;
      // Anything the scanner takes, the library must take with equal values.
      ASSERT_TRUE(slow) << text;
      ASSERT_EQ(as_values(*quick), as_values(*slow)) << text;
    } else {
      // Nothing here is beyond the quick reading: it refuses only what the parser does.
      ASSERT_FALSE(slow) << text;
    }
  }
  // More than 10000 of the 200000 texts must be taken, so the comparison above is really
  // exercised.
  EXPECT_GT(taken, 10000u);
}

}  // namespace
}  // namespace vellarion_lib::commands
