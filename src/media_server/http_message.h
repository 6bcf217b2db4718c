// One HTTP request as the server hands it to the handler, and the reply the
// handler decides on: status, headers in sending order and where the body
// comes from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/unique_fd.h"

namespace vellarion_lib::media_server {

using shell::UniqueFd;

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  std::string method;
  std::string target;           // as sent, after the method
  int http_minor = 1;           // HTTP/1.<minor>
  std::vector<Header> headers;  // in the order received
};

// A slice of an open file, sent straight from disk.
struct FileBody {
  UniqueFd file;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct Reply {
  int status = 200;
  std::vector<Header> headers;  // sent in this order, before the server's own
  std::variant<std::string, FileBody> body;
};

// Case-insensitive ASCII comparison, for header names and tokens.
inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace vellarion_lib::media_server
