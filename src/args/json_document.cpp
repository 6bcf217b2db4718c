/*
 * Turns argument text into a JsonValue tree through nlohmann's SAX parser, keeping object members
 * in document order along with keys given twice. It also turns a tree back into a plain nlohmann
 * value, or into the short names that type errors use. DocumentBuilder keeps a stack of the arrays
 * and objects still open and adds each finished value to the innermost one. It stops the parse
 * once nesting passes shell::MAX_JSON_DEPTH. The builder and the destructor both keep explicit
 * stacks rather than recursing once per level.
 */
#include "json_document.h"

#include <cmath>
#include <sstream>

#include "core/bounded_json.h"

namespace vellarion_lib::args {

namespace {

// Builds a JsonValue tree from nlohmann's SAX events.
class DocumentBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Holds the whole document once the outermost value closes; a scalar document is stored here
  // directly by add.
  JsonValue root;
  // Reason for a stopped parse, either the parser's message or the depth error; it stays empty
  // when a handler refused without giving one.
  std::string failure;

  bool null() override { return add(JsonValue{}); }
  bool boolean(bool v) override {
    JsonValue j;
    j.kind = JsonValue::Kind::Boolean;
    j.boolean = v;
    return add(std::move(j));
  }
  bool number_integer(number_integer_t v) override {
    JsonValue j;
    j.kind = JsonValue::Kind::Integer;
    j.integer = v;
    return add(std::move(j));
  }
  bool number_unsigned(number_unsigned_t v) override {
    JsonValue j;
    j.kind = JsonValue::Kind::Unsigned;
    j.unsigned_integer = v;
    return add(std::move(j));
  }
  bool number_float(number_float_t v, const string_t&) override {
    JsonValue j;
    j.kind = JsonValue::Kind::Float;
    j.floating = v;
    return add(std::move(j));
  }
  bool string(string_t& v) override {
    JsonValue j;
    j.kind = JsonValue::Kind::String;
    j.string = std::move(v);
    return add(std::move(j));
  }
  // Refuses binary values; returning false from any handler ends the parse.
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    JsonValue j;
    j.kind = JsonValue::Kind::Object;
    return open(std::move(j));
  }
  // Only remembers the key; the value that follows, scalar or container, picks it up in add or
  // open.
  bool key(string_t& k) override {
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    JsonValue j;
    j.kind = JsonValue::Kind::Array;
    return open(std::move(j));
  }
  bool end_array() override { return close(); }
  // Returning false makes sax_parse stop at the first error, so failure holds that one message.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    failure = ex.what();
    return false;
  }

 private:
  // Containers opened but not yet closed, innermost last; its size is the current nesting depth.
  std::vector<JsonValue> stack_;
  std::vector<std::string> keys_;  // the key under which each open object member goes
  std::string pending_key_;

  // An object member takes pending_key_ as it stands, so a key repeated in the text becomes a
  // second member instead of replacing the first.
  bool add(JsonValue v) {
    if (stack_.empty()) {
      root = std::move(v);
      return true;
    }
    JsonValue& parent = stack_.back();
    if (parent.kind == JsonValue::Kind::Array) {
      parent.items.push_back(std::move(v));
    } else {
      parent.members.push_back(JsonMember{std::move(pending_key_), std::move(v)});
    }
    return true;
  }
  bool open(JsonValue v) {
    // The check runs before the push, so with a limit of 128 the 128th open container is accepted
    // and the 129th stops the parse.
    if (stack_.size() >= shell::MAX_JSON_DEPTH) {
      failure = shell::nested_too_deep();
      return false;
    }
    // Saves the key this container will be filed under, because key() calls inside it overwrite
    // pending_key_ before it closes.
    keys_.push_back(std::move(pending_key_));
    stack_.push_back(std::move(v));
    return true;
  }
  bool close() {
    JsonValue done = std::move(stack_.back());
    stack_.pop_back();
    // Brings back that saved key so that add files the finished container under it: in {"a": {"b":
    // 1}} the inner object goes in as "a", not "b".
    pending_key_ = std::move(keys_.back());
    keys_.pop_back();
    return add(std::move(done));
  }
};

// Quotes a string for error text by escaping quote and backslash and writing a newline as \n;
// other bytes pass unchanged, so a"b becomes "a\"b".
std::string debug_quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Prints a float for error text with up to 17 significant digits. A whole number below 1e16 gets
// ".0" when the stream wrote neither a point nor an exponent, so 3.0 reads 3.0 rather than 3,
// while 1.5 stays 1.5.
std::string float_text(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e16) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    std::string t = s.str();
    if (t.find_first_of(".e") == std::string::npos) t += ".0";
    return t;
  }
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

}  // namespace

JsonValue::~JsonValue() {
  // A leaf returns at once, without allocating the work list.
  if (items.empty() && members.empty()) return;
  std::vector<JsonValue> pending;
  // Moves every child onto the work list and empties both vectors, so each moved value's own
  // destructor later finds no children and returns early.
  auto take_children = [&pending](JsonValue& value) {
    for (JsonValue& item : value.items) pending.push_back(std::move(item));
    for (JsonMember& member : value.members) pending.push_back(std::move(member.value));
    value.items.clear();
    value.members.clear();
  };
  take_children(*this);
  // Each pass takes one value off the list and queues its children before that value is destroyed,
  // so stack use stays flat at any depth.
  while (!pending.empty()) {
    JsonValue next = std::move(pending.back());
    pending.pop_back();
    take_children(next);
  }  // each value is freed once it has no children left
}

const JsonValue* JsonValue::find(std::string_view key) const {
  const JsonValue* found = nullptr;
  // Keeps scanning after a match, so the last of a repeated key wins.
  for (const auto& [k, v] : members) {
    if (k == key) found = &v;
  }
  return found;
}

shell::Result<JsonValue> parse_json(std::string_view text) {
  DocumentBuilder builder;
  // The final true makes the parse strict: text left after the first complete value, as in {"a":
  // 1} x, is an error.
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
  // The fallback covers a handler that returned false without setting failure, such as binary.
  if (!ok) return shell::error(builder.failure.empty() ? "invalid JSON" : builder.failure);
  return std::move(builder.root);
}

nlohmann::ordered_json to_ordered_json(const JsonValue& value) {
  using Kind = JsonValue::Kind;
  switch (value.kind) {
    case Kind::Null:
      return nullptr;
    case Kind::Boolean:
      return value.boolean;
    case Kind::Integer:
      return value.integer;
    case Kind::Unsigned:
      return value.unsigned_integer;
    case Kind::Float:
      return value.floating;
    case Kind::String:
      return value.string;
    case Kind::Array: {
      auto out = nlohmann::ordered_json::array();
      for (const auto& item : value.items) out.push_back(to_ordered_json(item));
      return out;
    }
    case Kind::Object: {
      auto out = nlohmann::ordered_json::object();
      for (const auto& [k, v] : value.members) out[k] = to_ordered_json(v);
      return out;
    }
  }
  return nullptr;
}

std::string describe_unexpected(const JsonValue& value) {
  using Kind = JsonValue::Kind;
  switch (value.kind) {
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return std::string("boolean `") + (value.boolean ? "true" : "false") + "`";
    // nlohmann reports a negative integer as number_integer and a non-negative one as
    // number_unsigned, so both kinds print as integer: -5 and 5 read integer `-5` and integer `5`.
    case Kind::Integer:
      return "integer `" + std::to_string(value.integer) + "`";
    case Kind::Unsigned:
      return "integer `" + std::to_string(value.unsigned_integer) + "`";
    case Kind::Float:
      return "floating point `" + float_text(value.floating) + "`";
    case Kind::String:
      return "string " + debug_quoted(value.string);
    case Kind::Array:
      return "sequence";
    case Kind::Object:
      return "map";
  }
  return "value";
}

}  // namespace vellarion_lib::args
