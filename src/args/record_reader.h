// Reads a request record from the argument document, the way every backend
// command receives its `req`: from an object by key (unknown keys ignored, a
// known key given twice refused, the first missing field reported) or from an
// array of the fields in declared order. Errors are the reader's reasons
// ("missing field `node_id`", "invalid type: integer `5`, expected a string",
// "invalid length 2, expected struct X with 3 elements", ...).
//
// A record describes itself with a RecordTraits specialisation:
//
//   template <> struct RecordTraits<FinishMediaUploadRequest> {
//     static constexpr std::string_view name = "FinishMediaUploadRequest";
//     static constexpr auto fields = std::make_tuple(
//         field("file_key", &FinishMediaUploadRequest::file_key));
//   };
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "args/json_document.h"
#include "core/result.h"
#include "ipc/arguments.h"

namespace vellarion_lib::args {

template <class Record>
struct RecordTraits;  // specialised per record

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class Record, class Member>
struct Field {
  std::string_view key;
  Member Record::*member;
  bool may_end_array = false;  // the array form may stop before it (and the fields after it)
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member) {
  return {key, member};
}

// An optional field added to a record after its array form was in use: an
// array that stops before it still reads, and its length is checked without it.
template <class Record, class Member>
constexpr Field<Record, Member> trailing_optional_field(std::string_view key, Member Record::*member) {
  static_assert(is_optional<Member>::value, "only an optional field may be left out of the array form");
  return {key, member, true};
}

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T, class = void>
struct is_record : std::false_type {};
template <class T>
struct is_record<T, std::void_t<decltype(RecordTraits<T>::name)>> : std::true_type {};

template <class T>
shell::Result<T> decode(const JsonValue& value);

namespace detail {

inline shell::Error invalid_type(const JsonValue& value, std::string_view expected) {
  return shell::error(shell::invalid_type(describe_unexpected(value), expected));
}

template <class Record>
std::string expectation(std::size_t count) {
  return "struct " + std::string(RecordTraits<Record>::name) + " with " + std::to_string(count) +
         (count == 1 ? " element" : " elements");
}

// A field that may be left out of the object form reads as empty.
template <class Member>
constexpr bool may_be_absent() {
  return is_optional<Member>::value;
}

// Decodes `value` into the member `f` names; the reason when it does not fit.
template <class Record, class Member>
std::optional<shell::Error> decode_into(Record& record, const Field<Record, Member>& f, const JsonValue& value) {
  auto decoded = decode<Member>(value);
  if (!decoded) return std::move(decoded).take_error();
  record.*(f.member) = std::move(decoded).value();
  return std::nullopt;
}

// Calls `visit(field, index)` for each field of the record, in declared order.
template <class Fields, class Visit>
void for_each_field(const Fields& fields, Visit visit) {
  std::size_t index = 0;
  std::apply([&](const auto&... f) { (visit(f, index++), ...); }, fields);
}

template <class Record>
shell::Result<Record> decode_object(const JsonValue& value) {
  constexpr auto& fields = RecordTraits<Record>::fields;
  constexpr std::size_t count = std::tuple_size_v<std::decay_t<decltype(fields)>>;
  Record record{};
  bool seen[count] = {};

  for (const JsonMember& member : value.members) {
    std::optional<shell::Error> failure;
    for_each_field(fields, [&](const auto& f, std::size_t i) {
      if (failure || member.key != f.key) return;
      if (seen[i]) {
        failure = shell::error("duplicate field `" + std::string(f.key) + "`");
        return;
      }
      seen[i] = true;
      failure = decode_into(record, f, member.value);
    });
    if (failure) return std::move(*failure);
  }

  std::optional<shell::Error> missing;
  for_each_field(fields, [&](const auto& f, std::size_t i) {
    using Member = std::remove_reference_t<decltype(record.*(f.member))>;
    if (!missing && !seen[i] && !may_be_absent<Member>()) {
      missing = shell::error(shell::missing_field(f.key));
    }
  });
  if (missing) return std::move(*missing);
  return record;
}

template <class Record>
shell::Result<Record> decode_array(const JsonValue& value) {
  constexpr auto& fields = RecordTraits<Record>::fields;
  constexpr std::size_t count = std::tuple_size_v<std::decay_t<decltype(fields)>>;
  std::size_t required = 0;
  for_each_field(fields, [&](const auto& f, std::size_t) { required += f.may_end_array ? 0 : 1; });
  Record record{};
  std::optional<shell::Error> failure;
  for_each_field(fields, [&](const auto& f, std::size_t i) {
    if (failure) return;
    if (i >= value.items.size()) {
      if (f.may_end_array) return;
      failure = shell::error("invalid length " + std::to_string(i) + ", expected " + expectation<Record>(required));
      return;
    }
    failure = decode_into(record, f, value.items[i]);
  });
  if (failure) return std::move(*failure);
  if (value.items.size() > count) {
    return shell::error("invalid length " + std::to_string(value.items.size()) + ", expected fewer elements in array");
  }
  return record;
}

}  // namespace detail

template <class T>
shell::Result<T> decode(const JsonValue& value) {
  using Kind = JsonValue::Kind;
  if constexpr (std::is_same_v<T, std::string>) {
    if (value.kind != Kind::String) return detail::invalid_type(value, "a string");
    return value.string;
  } else if constexpr (is_optional<T>::value) {
    if (value.kind == Kind::Null) return T{};
    auto inner = decode<typename T::value_type>(value);
    if (!inner) return std::move(inner).take_error();
    return T{std::move(inner).value()};
  } else if constexpr (is_vector<T>::value) {
    if (value.kind != Kind::Array) return detail::invalid_type(value, "a sequence");
    T items;
    items.reserve(value.items.size());
    for (const JsonValue& item : value.items) {
      auto decoded = decode<typename T::value_type>(item);
      if (!decoded) return std::move(decoded).take_error();
      items.push_back(std::move(decoded).value());
    }
    return items;
  } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
    return to_ordered_json(value);
  } else if constexpr (is_record<T>::value) {
    if (value.kind == Kind::Object) return detail::decode_object<T>(value);
    if (value.kind == Kind::Array) return detail::decode_array<T>(value);
    return detail::invalid_type(value, "struct " + std::string(RecordTraits<T>::name));
  } else {
    static_assert(is_record<T>::value, "no decoder for this field type");
  }
}

// Reads the command's one argument from the invocation's argument text: the
// member `key` of the top-level object, decoded into T. Failures are the
// complete "invalid args `<key>` for command `<name>`: <reason>" text.
template <class T>
shell::Result<T> read_argument(const JsonValue& document, std::string_view command, std::string_view key) {
  auto fail = [&](const std::string& reason) { return shell::error(shell::invalid_args(key, command, reason)); };
  const JsonValue* arg = document.kind == JsonValue::Kind::Object ? document.find(key) : nullptr;
  if (arg == nullptr) {
    return fail("command " + std::string(command) + " missing required key " + std::string(key));
  }
  auto decoded = decode<T>(*arg);
  if (!decoded) return fail(decoded.error());
  return decoded;
}

}  // namespace vellarion_lib::args
