/*
 * Tests for the record reader and the document it reads, checked mostly by comparing whole error
 * strings. The tests cover the object and array forms of request records, the exact reason texts,
 * nested records, and optional fields that may end an array. They also cover arguments of any JSON
 * value, the nesting bound, iterative freeing of deep trees, and duplicate keys. read_error folds
 * every outcome into one string so that a single EXPECT_EQ checks it.
 */
#include "args/record_reader.h"

#include <gtest/gtest.h>

#include "commands/outputs.h"
#include "commands/replicate_predictions.h"
#include "commands/uploads.h"

namespace vellarion_lib::args {
namespace {

using commands::CopyMediaUploadRequest;
using commands::FinishMediaUploadRequest;
using commands::ReplicateCreateRequest;
using commands::SaveGenerationRequest;
using commands::SaveOutputRequest;

// Returns "ok", the reader's full error, or the parse error prefixed with "parse: ", so a depth
// failure can be told apart from a decode failure; the defaults give the "cmd"/"req" prefix the
// tests expect.
template <class T>
std::string read_error(const std::string& json, std::string_view command = "cmd", std::string_view key = "req") {
  auto doc = parse_json(json);
  if (!doc) return "parse: " + doc.error();
  auto r = read_argument<T>(*doc, command, key);
  return r ? "ok" : r.error();
}

TEST(RecordReader, ReadsTheObjectAndTheArrayForm) {
  // The members come in a different order from the declared fields, and the unknown "extra" key,
  // nested values and all, is skipped.
  auto doc = parse_json(R"({"req": {"file_name": "a.png", "extra": [1, {"x": 2}], "node_id": "n1",
                                    "source_path": "/tmp/a.png"}})");
  ASSERT_TRUE(doc);
  auto object_form = read_argument<CopyMediaUploadRequest>(*doc, "media_upload_copy_from_path", "req");
  ASSERT_TRUE(object_form) << object_form.error();
  EXPECT_EQ(object_form->node_id, "n1");
  EXPECT_EQ(object_form->source_path, "/tmp/a.png");
  EXPECT_EQ(object_form->file_name, "a.png");

  // The array form follows declared order: node_id, source_path, file_name.
  doc = parse_json(R"({"req": ["n1", "/tmp/a.png", "a.png"]})");
  auto array_form = read_argument<CopyMediaUploadRequest>(*doc, "media_upload_copy_from_path", "req");
  ASSERT_TRUE(array_form);
  EXPECT_EQ(array_form->source_path, "/tmp/a.png");
}

TEST(RecordReader, ErrorTexts) {
  // Every reason below is wrapped in this prefix, which names the key first and then the command.
  const std::string prefix = "invalid args `req` for command `cmd`: ";
  // Missing fields are reported in declared order, so {} names node_id; 5 and -5 cover the
  // unsigned and signed integer kinds; a top-level array has no "req" member, so it counts as a
  // missing key.
  struct Case {
    std::string json;
    std::string reason;
  } cases[] = {
      {R"({"req": {"node_id": "n", "file_name": "f"}})", "missing field `source_path`"},
      {R"({"req": {}})", "missing field `node_id`"},
      {R"({"req": {"node_id": "n", "node_id": "m", "source_path": "s", "file_name": "f"}})",
       "duplicate field `node_id`"},
      {R"({"req": {"node_id": 5, "source_path": "s", "file_name": "f"}})",
       "invalid type: integer `5`, expected a string"},
      {R"({"req": {"node_id": -5, "source_path": "s", "file_name": "f"}})",
       "invalid type: integer `-5`, expected a string"},
      {R"({"req": {"node_id": null, "source_path": "s", "file_name": "f"}})", "invalid type: null, expected a string"},
      {R"({"req": {"node_id": true, "source_path": "s", "file_name": "f"}})",
       "invalid type: boolean `true`, expected a string"},
      {R"({"req": {"node_id": 1.5, "source_path": "s", "file_name": "f"}})",
       "invalid type: floating point `1.5`, expected a string"},
      {R"({"req": {"node_id": [], "source_path": "s", "file_name": "f"}})",
       "invalid type: sequence, expected a string"},
      {R"({"req": {"node_id": {}, "source_path": "s", "file_name": "f"}})", "invalid type: map, expected a string"},
      {R"({"req": "text"})", "invalid type: string \"text\", expected struct CopyMediaUploadRequest"},
      {R"({"req": 7})", "invalid type: integer `7`, expected struct CopyMediaUploadRequest"},
      {R"({"req": ["n", "s"]})", "invalid length 2, expected struct CopyMediaUploadRequest with 3 elements"},
      {R"({"req": []})", "invalid length 0, expected struct CopyMediaUploadRequest with 3 elements"},
      {R"({"req": ["n", "s", "f", "g"]})", "invalid length 4, expected fewer elements in array"},
      {R"({"req": ["n", 1, "f"]})", "invalid type: integer `1`, expected a string"},
      {R"({"request": {}})", "command cmd missing required key req"},
      {R"(["n", "s", "f"])", "command cmd missing required key req"},
  };
  // Streaming the input JSON shows which case failed.
  for (const auto& c : cases) {
    EXPECT_EQ(read_error<CopyMediaUploadRequest>(c.json), prefix + c.reason) << c.json;
  }
  // Checks run in document order: a bad value before a repeated key wins.
  EXPECT_EQ(read_error<CopyMediaUploadRequest>(R"({"req": {"node_id": 1, "node_id": "m"}})"),
            prefix + "invalid type: integer `1`, expected a string");
  // An unknown key given twice is ignored like any unknown key.
  EXPECT_EQ(read_error<FinishMediaUploadRequest>(R"({"req": {"x": 1, "x": 2, "file_key": "k"}})"), "ok");
  // With a count of one, the expectation uses the singular "element".
  EXPECT_EQ(read_error<FinishMediaUploadRequest>(R"({"req": []})"),
            prefix + "invalid length 0, expected struct FinishMediaUploadRequest with 1 element");
}

TEST(RecordReader, NestedRecordsOptionalFieldsAndAnyValue) {
  // The nested GenerationMetadata record is given in its array form inside an object-form request,
  // and media_type is its fourth field.
  auto ok = parse_json(R"({"req": {"output_url": "u", "metadata": ["p", "m", "{}", "image"]}})");
  auto save = read_argument<SaveGenerationRequest>(*ok, "save_generation_result", "req");
  ASSERT_TRUE(save);
  EXPECT_EQ(save->metadata.media_type, "image");
  // A nested error carries no field path: the missing model_id is reported under the outer
  // command's prefix alone.
  EXPECT_EQ(read_error<SaveGenerationRequest>(R"({"req": {"output_url": "u", "metadata": {"prompt": "p"}}})",
                                              "save_generation_result"),
            "invalid args `req` for command `save_generation_result`: missing field `model_id`");
  // The nested record's length error names the nested struct and its 4 fields.
  EXPECT_EQ(
      read_error<SaveGenerationRequest>(R"({"req": {"output_url": "u", "metadata": ["p"]}})"),
      "invalid args `req` for command `cmd`: invalid length 1, expected struct GenerationMetadata with 4 elements");

  // `output_dir` came to SaveGenerationRequest later: its array form may end before it.
  auto two = parse_json(R"({"req": ["u", ["p", "m", "{}", "image"]]})");
  // The array stops before the trailing optional output_dir, which therefore reads as empty.
  auto without = read_argument<SaveGenerationRequest>(*two, "save_generation_result", "req");
  ASSERT_TRUE(without) << without.error();
  EXPECT_FALSE(without->output_dir.has_value());
  auto three = parse_json(R"({"req": ["u", ["p", "m", "{}", "image"], "/home/me/Documents/out"]})");
  auto with = read_argument<SaveGenerationRequest>(*three, "save_generation_result", "req");
  ASSERT_TRUE(with) << with.error();
  EXPECT_EQ(with->output_dir, "/home/me/Documents/out");
  // The required count leaves out the trailing optional field, so SaveGenerationRequest expects 2
  // elements rather than 3.
  EXPECT_EQ(read_error<SaveGenerationRequest>(R"({"req": ["u"]})"),
            "invalid args `req` for command `cmd`: invalid length 1, expected struct SaveGenerationRequest with 2 "
            "elements");
  // The third place may hold null, but a fourth element goes past all 3 declared fields.
  EXPECT_EQ(read_error<SaveGenerationRequest>(R"({"req": ["u", ["p", "m", "{}", "image"], null, 4]})"),
            "invalid args `req` for command `cmd`: invalid length 4, expected fewer elements in array");
  // An optional field that is present must still have the right inner type.
  EXPECT_EQ(read_error<SaveGenerationRequest>(R"({"req": {"output_url": "u", "metadata": ["p", "m", "{}", "t"],
                                                          "output_dir": 3}})"),
            "invalid args `req` for command `cmd`: invalid type: integer `3`, expected a string");

  // `output_dir` may be absent or null in the object form, but has its place in the array form.
  for (const char* json : {R"({"req": {"node_id": "n", "extension": "png", "bytes_base64": ""}})",
                           R"({"req": {"node_id": "n", "extension": "png", "bytes_base64": "", "output_dir": null}})",
                           R"({"req": ["n", "png", "", null]})"}) {
    // SaveOutputRequest's output_dir is a plain optional field: the object form may omit it or
    // give null, while the array form must still give its place.
    auto doc = parse_json(json);
    auto r = read_argument<SaveOutputRequest>(*doc, "save_output_to_disk", "req");
    ASSERT_TRUE(r) << json << ": " << r.error();
    EXPECT_FALSE(r->output_dir.has_value());
  }
  // Because output_dir is not marked as a trailing optional field, it counts toward the 4 elements
  // the array form needs.
  EXPECT_EQ(
      read_error<SaveOutputRequest>(R"({"req": ["n", "png", ""]})"),
      "invalid args `req` for command `cmd`: invalid length 3, expected struct SaveOutputRequest with 4 elements");
  EXPECT_EQ(read_error<SaveOutputRequest>(R"({"req": {"node_id": "n", "extension": "e", "bytes_base64": "",
                                                      "output_dir": 3}})"),
            "invalid args `req` for command `cmd`: invalid type: integer `3`, expected a string");

  // `input` takes any value, null included, but must be present; its key order survives.
  auto create = parse_json(R"({"req": ["k", "o", "n", "latest", {"z": 1, "a": [true, null]}]})");
  auto c = read_argument<ReplicateCreateRequest>(*create, "replicate_create_prediction", "req");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->input.dump(), R"({"z":1,"a":[true,null]})");
  // A field of any JSON value accepts null, because that decode takes every kind.
  EXPECT_EQ(read_error<ReplicateCreateRequest>(R"({"req": {"api_key": "k", "owner": "o", "name": "n",
                                                           "version": "v", "input": null}})"),
            "ok");
  // Such a field is not a std::optional, so leaving it out is still a missing field.
  EXPECT_EQ(read_error<ReplicateCreateRequest>(R"({"req": {"api_key": "k", "owner": "o", "name": "n",
                                                           "version": "v"}})"),
            "invalid args `req` for command `cmd`: missing field `input`");
}

// A bare string argument under its own key, with no record around it.
TEST(RecordReader, PlainStringArgument) {
  EXPECT_EQ(read_error<std::string>(R"({"filePath": "/tmp/a.png"})", "copy_image_to_clipboard", "filePath"), "ok");
  EXPECT_EQ(read_error<std::string>(R"({"req": "/tmp/a.png"})", "copy_image_to_clipboard", "filePath"),
            "invalid args `filePath` for command `copy_image_to_clipboard`: command copy_image_to_clipboard missing "
            "required key filePath");
  EXPECT_EQ(read_error<std::string>(R"({"filePath": 1})", "copy_image_to_clipboard", "filePath"),
            "invalid args `filePath` for command `copy_image_to_clipboard`: invalid type: integer `1`, expected a "
            "string");
}

// Builds depth opening brackets followed by the same number of closing ones.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonDocument, NestingIsBoundedAndADeepArgumentFailsItsCallOnly) {
  // The argument object is the first level: 127 arrays inside it still read.
  auto deepest = parse_json(R"({"req": )" + nested_arrays(127) + "}");
  ASSERT_TRUE(deepest) << deepest.error();
  EXPECT_EQ(read_error<SaveGenerationRequest>(R"({"req": )" + nested_arrays(127) + "}"),
            "invalid args `req` for command `cmd`: invalid type: sequence, expected a string");  // its first field

  const std::string too_deep = "parse: arrays and objects nested deeper than 128 levels";
  // One more array makes 129 levels; the "parse: " prefix shows that the parse failed before the
  // reader ran.
  EXPECT_EQ(read_error<SaveGenerationRequest>(R"({"req": )" + nested_arrays(128) + "}"), too_deep);
  // A few hundred KB of nesting is refused as quickly, without exhausting the stack.
  EXPECT_EQ(read_error<SaveGenerationRequest>(R"({"req": )" + nested_arrays(200'000) + "}"), too_deep);
  // Unterminated text gets the depth error, not an end-of-input error, because the limit is
  // reached while the text is still being read.
  EXPECT_EQ(read_error<SaveGenerationRequest>(R"({"req": {"output_url": )" + std::string(200'000, '[')), too_deep);
  std::string objects;
  for (int i = 0; i < 100'000; ++i) objects += R"({"a":)";
  // 100,000 nested objects, never closed, hit the same limit through start_object.
  EXPECT_EQ(read_error<SaveGenerationRequest>(objects), too_deep);
}

TEST(JsonDocument, ADeepTreeIsFreedWithoutRecursion) {
  // Built by hand to bypass the parse bound: a million levels alternating between array and
  // object.
  JsonValue root;
  JsonValue* tip = &root;
  for (int i = 0; i < 1'000'000; ++i) {
    tip->kind = i % 2 == 0 ? JsonValue::Kind::Array : JsonValue::Kind::Object;
    if (i % 2 == 0) {
      tip->items.emplace_back();
      // tip stays valid because each vector receives only this one element and is never grown
      // again.
      tip = &tip->items.back();
    } else {
      tip->members.push_back(JsonMember{"k", JsonValue{}});
      tip = &tip->members.back().value;
    }
  }
  { JsonValue dropped = std::move(root); }  // a recursive free would overflow the stack here
  // Reaching this line is the whole check: destroying the tree did not exhaust the stack.
  SUCCEED();
}

TEST(JsonDocument, KeepsDuplicatesAndRejectsBrokenText) {
  auto doc = parse_json(R"({"a": 1, "a": 2, "b": {"c": "d"}})");
  ASSERT_TRUE(doc);
  // Both "a" members are kept, so three members remain.
  ASSERT_EQ(doc->members.size(), 3u);
  // find returns the last "a"; a non-negative number is stored in unsigned_integer.
  EXPECT_EQ(doc->find("a")->unsigned_integer, 2u);
  // The plain JSON keeps the last value of "a" at the position where "a" first appeared.
  EXPECT_EQ(to_ordered_json(*doc).dump(), R"({"a":2,"b":{"c":"d"}})");
  // These inputs are empty text, an unclosed object, a missing value, a trailing comma, text after
  // the value, and a truncated literal.
  for (const char* broken : {"", "{", R"({"a": })", "[1,]", R"({"a": 1} x)", "nul"}) {
    EXPECT_FALSE(parse_json(broken).ok()) << broken;
  }
}

}  // namespace
}  // namespace vellarion_lib::args
