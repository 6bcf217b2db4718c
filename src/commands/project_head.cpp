/*
 * Reads a project file's head: the top-level "version", and from the "state" object its id, name,
 * createdAt, lastModified and the lengths of nodes and edges. Two readers do this and must agree.
 * HeadScanner validates the text in one recursive-descent pass, tagging each value with a Role
 * from child_role so that only keys directly under the top object or under "state" are noted.
 * HeadSax derives the same roles from the JSON library's SAX events using a stack of frames. Both
 * keep scalars as JSON text and containers as "{}" or "[]", and a repeated key overwrites the
 * earlier one.
 */
#include "commands/project_head.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bounded_json.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellarion_lib::commands {

namespace {

// What a value is to the head.
enum class Role { other, top, version, state, id, name, created_at, last_modified, nodes, edges };

// Only the top and state objects have named children; every other parent yields Role::other. So an
// "id" in a node under state.nodes is ignored, since array elements are Role::other.
Role child_role(Role parent, std::string_view key) {
  if (parent == Role::top) {
    if (key == "version") return Role::version;
    if (key == "state") return Role::state;
  } else if (parent == Role::state) {
    if (key == "id") return Role::id;
    if (key == "name") return Role::name;
    if (key == "createdAt") return Role::created_at;
    if (key == "lastModified") return Role::last_modified;
    if (key == "nodes") return Role::nodes;
    if (key == "edges") return Role::edges;
  }
  return Role::other;
}

// state, nodes and edges have no slot; has_state and the counts stand for them.
std::optional<std::string>* text_slot(ProjectHead& head, Role role) {
  switch (role) {
    case Role::version:
      return &head.version;
    case Role::id:
      return &head.id;
    case Role::name:
      return &head.name;
    case Role::created_at:
      return &head.created_at;
    case Role::last_modified:
      return &head.last_modified;
    default:
      return nullptr;
  }
}

// Runs as a new "state" value begins, so a repeated "state" wipes the earlier one:
// {"state":{"id":"a"},"state":null} ends with no id and has_state false.
void clear_state(ProjectHead& head) {
  head.has_state = false;
  head.id.reset();
  head.name.reset();
  head.created_at.reset();
  head.last_modified.reset();
  head.node_count.reset();
  head.edge_count.reset();
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Its only caller, escape(), passes at most 0x10FFFF with surrogate pairs already combined; for
// example, 0xE9 takes the two-byte branch and gives C3 A9.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Whether a number token's value is within a double's range, as the library
// reads it: one beyond the largest double is refused, one too small to tell
// from zero is taken as zero. The token is well-formed.
bool within_double_range(std::string_view token) {
  double value = 0;
  auto [end, code] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (code == std::errc()) return std::isfinite(value);
  if (code != std::errc::result_out_of_range) return false;
  // Out of range either way: the order of magnitude tells which.
  std::size_t i = token.front() == '-' ? 1 : 0;
  long long magnitude = 0;
  // magnitude becomes the decimal position of the first significant digit, plus the exponent.
  // 123.4 gives 3. 0.001 gives -2: the leading zero is skipped, and each zero after the point
  // subtracts one.
  if (token[i] != '0') {
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++magnitude, ++i;
  } else {
    ++i;
  }
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (magnitude == 0) {
      while (i < token.size() && token[i] == '0') --magnitude, ++i;
    }
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negative = token[i] == '-';
    if (token[i] == '+' || token[i] == '-') ++i;
    long long exponent = 0;
    // The cap at 2^40 keeps a long run of exponent digits from overflowing long long.
    for (; i < token.size(); ++i) exponent = std::min<long long>(exponent * 10 + (token[i] - '0'), 1LL << 40);
    magnitude += negative ? -exponent : exponent;
  }
  // A positive value means overflow, which is refused: -1e309 gives 1 + 309. Otherwise the value
  // underflowed toward zero and is taken: 1e-400 gives 1 - 400.
  return magnitude <= 0;
}

// One pass over the text, validating it as the JSON library's parser does
// and noting the head's values on the way.
class HeadScanner {
 public:
  explicit HeadScanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // The text must start with '{' after blanks, so arrays, scalars and a leading byte-order mark
  // are refused. Only blanks may follow the object, so {"a":1}{} fails.
  std::optional<ProjectHead> run() {
    skip_space();
    if (p_ == end_ || *p_ != '{') return std::nullopt;
    if (!value(Role::top)) return std::nullopt;
    skip_space();
    if (p_ != end_) return std::nullopt;
    return head_;
  }

 private:
  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool value(Role role) {
    skip_space();
    if (p_ == end_) return false;
    const char* start = p_;
    // Cleared before parsing so that a repeated "state" replaces the earlier one whole; has_state
    // turns true only when this value closes as an object.
    if (role == Role::state) clear_state(head_);
    switch (*p_) {
      case '{':
        if (!object(role)) return false;
        if (role == Role::state) head_.has_state = true;
        break;
      case '[':
        if (!array(role)) return false;
        break;
      case '"':
        if (!string(nullptr)) return false;
        break;
      case 't':
        if (!literal("true")) return false;
        break;
      case 'f':
        if (!literal("false")) return false;
        break;
      case 'n':
        if (!literal("null")) return false;
        break;
      default:
        if (!number()) return false;
    }
    if (auto* slot = text_slot(head_, role)) {
      if (*start == '{') {
        *slot = "{}";
      } else if (*start == '[') {
        *slot = "[]";
      } else {
        *slot = std::string(start, p_);
      }
    }
    // An array already set the count in array(); any other kind cancels a count left by an earlier
    // key, as in {"nodes":[1],"nodes":7}.
    if (role == Role::nodes && *start != '[') head_.node_count.reset();
    if (role == Role::edges && *start != '[') head_.edge_count.reset();
    return true;
  }

  bool literal(std::string_view word) {
    // The length is checked first, so a cut word such as "tru" at the end is refused without
    // reading past it.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool object(Role role) {
    ++p_;
    // Objects and arrays share depth_: a text nested exactly MAX_JSON_DEPTH levels passes, and one
    // level more fails.
    if (++depth_ > shell::MAX_JSON_DEPTH) return false;
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      --depth_;
      return true;
    }
    bool keyed = role == Role::top || role == Role::state;
    for (;;) {
      skip_space();
      // This check is also reached after a comma, so both {"a":1,} and {a:1} fail here.
      if (p_ == end_ || *p_ != '"') return false;
      Role child = Role::other;
      if (keyed) {
        std::string key;
        if (!string(&key)) return false;
        child = child_role(role, key);
      } else if (!string(nullptr)) {
        return false;
      }
      skip_space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      if (!value(child)) return false;
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      break;
    }
    --depth_;
    return true;
  }

  bool array(Role role) {
    ++p_;
    if (++depth_ > shell::MAX_JSON_DEPTH) return false;
    std::size_t count = 0;
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
    } else {
      for (;;) {
        // Elements always take Role::other, so nothing inside nodes or edges is taken as the
        // state's.
        if (!value(Role::other)) return false;
        ++count;
        skip_space();
        if (p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          continue;
        }
        if (*p_ != ']') return false;
        ++p_;
        break;
      }
    }
    --depth_;
    // Set after the closing bracket, so [1,2] gives 2 and [] gives 0.
    if (role == Role::nodes) head_.node_count = count;
    if (role == Role::edges) head_.edge_count = count;
    return true;
  }

  // Follows JSON's number grammar: an optional minus, then a lone 0 or digits led by 1-9, then
  // optional fraction and exponent parts each needing a digit. "01" stops after the 0, and the
  // caller refuses the 1.
  bool number() {
    const char* start = p_;
    bool plain = true;  // no fraction or exponent: only a long one can leave a double's range
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    } else {
      return false;
    }
    if (p_ != end_ && *p_ == '.') {
      plain = false;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      plain = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    std::string_view token(start, static_cast<std::size_t>(p_ - start));
    // A plain integer shorter than 300 characters stays below 10^300, inside a double's range, so
    // no conversion is needed.
    if (plain && token.size() < 300) return true;
    return within_double_range(token);
  }

  // Four hex digits after "\u" (at p_), as a code unit.
  bool code_unit(std::uint32_t& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      int digit = hex_value(p_[i]);
      if (digit < 0) return false;
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    p_ += 4;
    return true;
  }

  // An escape at p_ (after the backslash), decoded into `out` when given.
  bool escape(std::string* out) {
    if (p_ == end_) return false;
    char c = *p_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        if (out) out->push_back(c);
        return true;
      case 'b':
        if (out) out->push_back('\b');
        return true;
      case 'f':
        if (out) out->push_back('\f');
        return true;
      case 'n':
        if (out) out->push_back('\n');
        return true;
      case 'r':
        if (out) out->push_back('\r');
        return true;
      case 't':
        if (out) out->push_back('\t');
        return true;
      case 'u': {
        std::uint32_t unit;
        if (!code_unit(unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a low surrogate alone
        // A high surrogate must be followed at once by an escaped low one. The pair combines as
        // 0x10000 + (high - 0xD800) * 1024 + (low - 0xDC00), so D83D DE00 gives 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          std::uint32_t low;
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
          p_ += 2;
          if (!code_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        if (out) append_utf8(*out, unit);
        return true;
      }
      default:
        return false;
    }
  }

  // A well-formed UTF-8 sequence of two to four bytes at p_.
  bool utf8_sequence() {
    auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    auto within = [](unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; };
    unsigned char lead = byte(0);
    std::ptrdiff_t left = end_ - p_;
    std::ptrdiff_t length;
    // The second byte's range narrows by lead byte, as in path_text's sequence_length, but a fault
    // here refuses the whole text.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (within(lead, 0xC2, 0xDF)) {
      length = 2;
    } else if (within(lead, 0xE0, 0xEF)) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (within(lead, 0xF0, 0xF4)) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // left < length catches a character cut by the end of the text.
    if (left < length || !within(byte(1), low, high)) return false;
    for (std::ptrdiff_t i = 2; i < length; ++i) {
      if (!within(byte(i), 0x80, 0xBF)) return false;
    }
    p_ += length;
    return true;
  }

  // A string at p_ (its opening quote); its decoded text goes into `text` when given.
  bool string(std::string* text) {
    ++p_;
    const char* run = p_;  // the plain bytes not yet copied into `text`
    for (;;) {
#if defined(__SSE2__)
      // Sixteen bytes at a time while none is a quote, a backslash, a control
      // character or part of a multi-byte character (those compare below a
      // space as signed bytes).
      const __m128i quote = _mm_set1_epi8('"');
      const __m128i backslash = _mm_set1_epi8('\\');
      const __m128i space = _mm_set1_epi8(0x20);
      while (end_ - p_ >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                       _mm_cmplt_epi8(bytes, space));
        int mask = _mm_movemask_epi8(special);
        if (mask != 0) {
          // ctz gives the first flagged byte: a mask of 0b1000 moves p_ three bytes, leaving that
          // byte for the checks below.
          p_ += __builtin_ctz(static_cast<unsigned>(mask));
          break;
        }
        p_ += 16;
      }
#endif
      if (p_ == end_) return false;
      auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        if (text) text->append(run, p_);
        ++p_;
        return true;
      }
      if (c == '\\') {
        // Plain bytes since run are flushed before the escape's decoded bytes, keeping text in
        // order; run restarts after the escape.
        if (text) text->append(run, p_);
        ++p_;
        if (!escape(text)) return false;
        run = p_;
      } else if (c < 0x20) {
        return false;
      } else if (c >= 0x80) {
        // A valid multi-byte character is skipped, not copied; it stays in the run and is appended
        // with it.
        if (!utf8_sequence()) return false;
      } else {
        ++p_;
      }
    }
  }

  // p_ only moves forward, depth_ counts open containers, and head_ collects values as they are
  // met.
  const char* p_;
  const char* end_;
  std::size_t depth_ = 0;
  ProjectHead head_;
};

// The library's parser, noting the head as the scanner does.
class HeadSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  ProjectHead head;
  // Set by refuse(), whether a callback or the parser stopped the parse.
  bool failed = false;

  bool null() override { return scalar("null"); }
  bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
  // Values are kept as the library dumps them, so an escaped string can be spelled differently
  // from the scanner's raw text yet equal as a value.
  bool number_integer(number_integer_t value) override { return scalar(nlohmann::json(value).dump()); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(nlohmann::json(value).dump()); }
  bool number_float(number_float_t value, const string_t&) override {
    // A non-finite value is refused, as within_double_range refuses its token in the scanner.
    if (!std::isfinite(value)) return refuse();
    return scalar(nlohmann::json(value).dump());
  }
  bool string(string_t& value) override { return scalar(nlohmann::json(value).dump()); }
  bool binary(binary_t&) override { return refuse(); }
  bool key(string_t& name) override {
    next_ = child_role(frames_.back().role, name);
    return true;
  }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return refuse(); }

 private:
  // One open container: its role, its kind, and, for an array, how many elements have begun in it.
  struct Frame {
    Role role;
    bool object;
    std::size_t count = 0;
  };

  // The first value is the top. Under an array, the element is counted and gets Role::other. Under
  // an object, the value takes the role its key set, which is then reset.
  Role take_role() {
    if (frames_.empty()) return Role::top;
    Frame& parent = frames_.back();
    if (!parent.object) {
      ++parent.count;
      return Role::other;
    }
    Role role = next_;
    next_ = Role::other;
    return role;
  }

  // Mirrors the scanner's value(): a slot takes the text, a new "state" wipes the earlier one, and
  // nodes or edges lose their count until an array closes under them.
  void note(Role role, const std::string& text) {
    if (auto* slot = text_slot(head, role)) *slot = text;
    if (role == Role::state) clear_state(head);
    if (role == Role::nodes) head.node_count.reset();
    if (role == Role::edges) head.edge_count.reset();
  }

  bool scalar(const std::string& text) {
    // A scalar with no open container is a whole text such as "1".
    if (frames_.empty()) return refuse();  // not an object
    note(take_role(), text);
    return true;
  }

  bool open(bool object) {
    if (frames_.empty() && !object) return refuse();
    Role role = take_role();
    // The new container would sit at depth size + 1, the same limit the scanner checks with
    // ++depth_.
    if (frames_.size() + 1 > shell::MAX_JSON_DEPTH) return refuse();
    // Noted before the push, so clear_state runs before any of state's members arrive.
    note(role, object ? "{}" : "[]");
    frames_.push_back({role, object});
    return true;
  }

  bool close() {
    Frame frame = frames_.back();
    frames_.pop_back();
    if (frame.role == Role::state && frame.object) head.has_state = true;
    if (frame.role == Role::nodes && !frame.object) head.node_count = frame.count;
    if (frame.role == Role::edges && !frame.object) head.edge_count = frame.count;
    return true;
  }

  bool refuse() {
    failed = true;
    return false;
  }

  std::vector<Frame> frames_;
  Role next_ = Role::other;
};

}  // namespace

std::optional<ProjectHead> read_project_head(std::string_view text) { return HeadScanner(text).run(); }

std::optional<ProjectHead> read_project_head_slowly(std::string_view text) {
  // The scanner's run() wants '{' first and so refuses this prefix too; refusing it here keeps the
  // readers' verdicts equal.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  HeadSax sax;
  if (!nlohmann::json::sax_parse(text, &sax) || sax.failed) return std::nullopt;
  return sax.head;
}

std::string project_head_json(const ProjectHead& head) {
  // Members of one object, each given as its JSON text.
  auto members = [](std::initializer_list<std::pair<std::string_view, const std::optional<std::string>*>> list) {
    std::string json = "{";
    for (const auto& [key, value] : list) {
      // Absent values are skipped; a size above 1 means a member is already written, so commas go
      // only between members.
      if (!*value) continue;
      if (json.size() > 1) json += ",";
      json += "\"";
      json += key;
      json += "\":";
      json += **value;
    }
    return json + "}";
  };
  auto count = [](const std::optional<std::size_t>& n) {
    return n ? std::optional<std::string>(std::to_string(*n)) : std::nullopt;
  };
  std::optional<std::string> state;
  // With has_state but no fields, "state" is written as {}; without has_state it is left out.
  if (head.has_state) {
    auto nodes = count(head.node_count);
    auto edges = count(head.edge_count);
    state = members({{"id", &head.id},
                     {"name", &head.name},
                     {"createdAt", &head.created_at},
                     {"lastModified", &head.last_modified},
                     {"nodeCount", &nodes},
                     {"edgeCount", &edges}});
  }
  return members({{"version", &head.version}, {"state", &state}});
}

}  // namespace vellarion_lib::commands
