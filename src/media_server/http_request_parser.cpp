/*
 * Finds where an HTTP/1.x request head ends in a buffer and parses that head into a Request under
 * a strict grammar. find_head_end measures the head, up to and including its empty line, and
 * parse_request_head expects exactly that prefix. Failures come back in ParsedHead.error as
 * malformed, too_large (over 16 KiB or too many headers) or unsupported_version. Header names,
 * values and the target are checked byte by byte, and each failure returns at once.
 */
#include "media_server/http_request_parser.h"

#include <string>

namespace vellarion_lib::media_server {

namespace {

// Token characters as HTTP defines them: letters, digits and the listed symbols. Methods and
// header names must consist only of these.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

bool is_field_value_char(char c) {
  auto byte = static_cast<unsigned char>(c);
  // Accepts tab and every byte from space upward except DEL, including bytes 0x80 and above; all
  // other control bytes are refused.
  return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
}

bool is_target_char(char c) {
  auto byte = static_cast<unsigned char>(c);
  // Visible bytes only: a target holding a space, a tab or any control byte is refused.
  return byte > 0x20 && byte != 0x7F;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Takes the next line off `rest`, without its CRLF or LF; a bare CR inside
// a line makes it unreadable.
std::optional<std::string_view> next_line(std::string_view& rest) {
  auto end = rest.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The trailing CR was already removed, so any CR still present is a bare one.
  if (line.find('\r') != std::string_view::npos) return std::nullopt;
  return line;
}

ParsedHead failure(HeadError error) { return ParsedHead{std::nullopt, error}; }

}  // namespace

std::optional<std::size_t> find_head_end(std::string_view buffer) {
  // Empty lines before the request line are skipped, as clients may send a
  // stray CRLF after a previous request.
  std::size_t start = 0;
  while (start < buffer.size() && (buffer[start] == '\r' || buffer[start] == '\n')) ++start;
  for (std::size_t i = buffer.find('\n', start); i != std::string_view::npos; i = buffer.find('\n', i + 1)) {
    // A newline at i followed by LF or by CRLF is the empty line, and the returned length includes
    // it. For "GET / HTTP/1.1\r\n\r\n" the first LF is at 15 and is followed by CR LF, giving 18,
    // the whole buffer.
    if (i + 1 < buffer.size() && buffer[i + 1] == '\n') return i + 2;
    if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n') return i + 3;
  }
  return std::nullopt;
}

ParsedHead parse_request_head(std::string_view head) {
  // The size limit is checked before any parsing, on the head exactly as given.
  if (head.size() > kMaxHeadBytes) return failure(HeadError::too_large);
  while (!head.empty() && (head.front() == '\r' || head.front() == '\n')) head.remove_prefix(1);

  auto request_line = next_line(head);
  if (!request_line) return failure(HeadError::malformed);
  auto first_space = request_line->find(' ');
  // When there is no first space the search still runs from 0, and the check below refuses the
  // line.
  auto second_space = request_line->find(' ', first_space == std::string_view::npos ? 0 : first_space + 1);
  if (first_space == std::string_view::npos || second_space == std::string_view::npos) {
    return failure(HeadError::malformed);
  }
  Request request;
  std::string_view method = request_line->substr(0, first_space);
  std::string_view target = request_line->substr(first_space + 1, second_space - first_space - 1);
  std::string_view version = request_line->substr(second_space + 1);
  if (!is_token(method) || target.empty()) return failure(HeadError::malformed);
  for (char c : target) {
    if (!is_target_char(c)) return failure(HeadError::malformed);
  }
  // The version must be exactly eight characters: "HTTP/", a digit, a dot and a digit.
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
      version[5] > '9' || version[7] < '0' || version[7] > '9') {
    return failure(HeadError::malformed);
  }
  // A well-formed version with a major number other than 1, such as HTTP/2.0, is reported apart
  // from malformed heads.
  if (version[5] != '1') return failure(HeadError::unsupported_version);
  request.method = std::string(method);
  request.target = std::string(target);
  request.http_minor = version[7] - '0';

  while (true) {
    auto line = next_line(head);
    if (!line) return failure(HeadError::malformed);
    if (line->empty()) break;
    // Folded continuation lines are obsolete and ambiguous.
    if (line->front() == ' ' || line->front() == '\t') return failure(HeadError::malformed);
    auto colon = line->find(':');
    if (colon == std::string_view::npos) return failure(HeadError::malformed);
    std::string_view name = line->substr(0, colon);
    std::string_view value = trim_blanks(line->substr(colon + 1));
    if (!is_token(name)) return failure(HeadError::malformed);
    for (char c : value) {
      if (!is_field_value_char(c)) return failure(HeadError::malformed);
    }
    // Checked before adding, so at most kMaxHeaderCount headers are kept and the next one fails
    // the parse.
    if (request.headers.size() == kMaxHeaderCount) return failure(HeadError::too_large);
    request.headers.push_back({std::string(name), std::string(value)});
  }
  // Text after the empty line means the head was not cut where find_head_end would cut it.
  if (!head.empty()) return failure(HeadError::malformed);
  // On success the error field keeps its default and carries no meaning.
  return ParsedHead{std::move(request), HeadError::malformed};
}

}  // namespace vellarion_lib::media_server
