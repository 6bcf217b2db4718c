// The media server as the players meet it: a real server on 127.0.0.1,
// real files under a temporary HOME, raw HTTP over a socket.
#include "media_server/media_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media_server/http_server.h"

namespace vellarion_lib::media_server {
namespace {

namespace fs = std::filesystem;
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The 100-byte file most cases read: byte i is the digit i % 10.
std::string clip_bytes(std::size_t first = 0, std::size_t last = 99) {
  std::string bytes;
  // Each byte is '0' + i % 10, and both bounds are inclusive: clip_bytes(98, 99) gives "89",
  // clip_bytes(70, 99) gives the last thirty bytes, and clip_bytes() gives the whole 100-byte
  // file.
  for (std::size_t i = first; i <= last; ++i) bytes += static_cast<char>('0' + i % 10);
  return bytes;
}

// Creates any missing parent folders first, so a fixture can name a deep path in one call; the
// ofstream truncates an existing file and writes the bytes as given.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// One parsed reply. Headers keep the server's order and any repeats, so a test can compare the
// whole list exactly.
struct Response {
  int status = 0;
  HeaderList headers;
  std::string body;

  // Returns the first header whose name matches exactly, case included, or nullopt when there is
  // none.
  std::optional<std::string> header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
      if (n == name) return v;
    }
    return std::nullopt;
  }
};

// One client connection, read reply by reply.
class Connection {
 public:
  // `receive_buffer`, when set, is the socket's receive buffer: a small one
  // makes a client that does not read stall the server's reply at once.
  explicit Connection(std::uint16_t port, int receive_buffer = 0)
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Only a guard against a hanging test, not a timing check.
    timeval guard{20, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    // A receive-buffer size of 0 or less leaves the system default in place.
    if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // Tests check connected() before sending, because a failed connect leaves the object usable
    // but useless.
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  // Copying is deleted so that exactly one object owns, and closes, the descriptor.
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return connected_; }

  // True only when one call takes the whole string. MSG_NOSIGNAL makes a send to a peer that has
  // closed return an error instead of raising SIGPIPE in the test process.
  bool send(const std::string& data) {
    return ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
  }

  // Bytes beyond one reply stay in buffer_ for the next call, which is how pipelined replies are
  // read one at a time. The result is nullopt when the socket ends or times out before a full
  // reply arrives, when the status line is not HTTP/1.1, or when a body is expected but
  // Content-Length is absent.
  std::optional<Response> read_response(bool head_only = false) {
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!receive()) return std::nullopt;
    }
    Response response;
    // The head keeps the last header's CRLF (end + 2), so every header line ends in "\r\n" for the
    // loop below. The erase also drops the blank line (end + 4).
    std::string head = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);
    std::size_t line_end = head.find("\r\n");
    std::string status_line = head.substr(0, line_end);
    if (status_line.rfind("HTTP/1.1 ", 0) != 0) return std::nullopt;
    // The three characters after "HTTP/1.1 ": "HTTP/1.1 206 Partial Content" gives 206.
    response.status = std::stoi(status_line.substr(9, 3));
    for (std::size_t at = line_end + 2; at < head.size();) {
      std::size_t next = head.find("\r\n", at);
      std::string line = head.substr(at, next - at);
      std::size_t colon = line.find(": ");
      response.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
      at = next + 2;
    }
    // A HEAD reply announces Content-Length but sends no body, so reading one would swallow the
    // next reply.
    if (head_only) return response;
    auto length = response.header("Content-Length");
    if (!length) return std::nullopt;
    std::size_t wanted = std::stoull(*length);
    while (buffer_.size() < wanted) {
      if (!receive()) return std::nullopt;
    }
    response.body = buffer_.substr(0, wanted);
    buffer_.erase(0, wanted);
    return response;
  }

  // Waits, without reading, until the server ends the connection (a close
  // or a reset); false when the test's guard runs out first.
  bool ended_by_server() {
    // Only POLLRDHUP is requested, so arriving data does not end the wait; HUP and ERR are
    // reported regardless. The 20 s limit matches the receive guard.
    pollfd watched{fd_, POLLRDHUP, 0};
    return ::poll(&watched, 1, 20'000) == 1 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }

  // True when the server has not ended the connection so far.
  bool still_open() {
    pollfd watched{fd_, POLLRDHUP, 0};
    // A zero timeout checks once; no event means no close or reset has arrived yet.
    return ::poll(&watched, 1, 0) == 0;
  }

  // True when the server has closed its side and nothing more is pending.
  bool closed_by_server() {
    // Unread buffered bytes mean the server sent more than the reply. recv returning 0 is end of
    // stream; if the server keeps the connection open, recv waits out the 20 s guard and then
    // fails.
    if (!buffer_.empty()) return false;
    char byte;
    return ::recv(fd_, &byte, 1, 0) == 0;
  }

 private:
  bool receive() {
    char chunk[64 * 1024];
    // Reads up to 64 KiB; false on end of stream, on an error or when the receive guard runs out.
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  int fd_;
  bool connected_ = false;
  // Bytes received but not yet consumed by read_response.
  std::string buffer_;
};

// How target_for spells a path.
enum class Spelling { upper_hex, lower_hex, unencoded };

// "/" and the absolute path percent-encoded as one component, as the
// interface builds media URLs; unencoded, the path's own first "/" leads.
std::string target_for(const fs::path& path, Spelling spelling) {
  // The raw absolute path, with real slashes; the table expects the server to answer such a target
  // with 404 (UnencodedSlashes).
  if (spelling == Spelling::unencoded) return path.string();
  const char* digits = spelling == Spelling::upper_hex ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string target = "/";
  for (unsigned char c : path.string()) {
    // Unreserved characters stay; every other byte, '/' included, becomes %XX, so "/tmp/a b"
    // becomes "/%2Ftmp%2Fa%20b".
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      target += static_cast<char>(c);
    } else {
      target += '%';
      // High nibble, then low nibble: '/' (0x2F) gives "%2F", or "%2f" with lower_hex.
      target += digits[c >> 4];
      target += digits[c & 15];
    }
  }
  return target;
}

// One server serves the whole suite. HOME is pointed at a fresh temporary folder and every fixture
// file exists before start() runs.
class MediaServerTest : public testing::Test {
 public:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vellarion-media-XXXXXX";
    // mkdtemp fills in the XXXXXX of the local array, and the path is copied out of it before the
    // array goes out of scope.
    home_ = new fs::path(::mkdtemp(pattern));
    ::setenv("HOME", home_->c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (*home_ / ".config").c_str(), 1);

    fs::path uploads = *home_ / "Documents/Vellarion/Uploads";
    write_file(uploads / "clip.mp4", clip_bytes());
    write_file(uploads / "empty.mp3", "");
    for (const char* name :
         {"CLIP.MOV", "scan.tiff", "noext", ".hidden", "100%zz.wav", "odd.mp4?v=2", "bad\xEF\xBF\xBD.flac"}) {
      write_file(uploads / name, "media");
    }
    write_file(*home_ / "Documents/Vellarion/Outputs/real.webm", "webm");
    // A link whose target stays inside Documents/Vellarion; the reply uses the target's type
    // (video/webm).
    fs::create_symlink(*home_ / "Documents/Vellarion/Outputs/real.webm", uploads / "inner-link.mp4");
    write_file(*home_ / "secret.mp4", "secret");
    // A link from Uploads to a file outside Documents, expected to be refused.
    fs::create_symlink(*home_ / "secret.mp4", uploads / "link.mp4");
    // Documents/Renders lies under Documents but outside Vellarion and is expected to be served;
    // DocumentsX only shares the name prefix and is expected to be refused.
    write_file(*home_ / "Documents/Renders/2024-05-01/chosen.mp4", "chosen");
    write_file(*home_ / "DocumentsX/sibling.mp4", "sibling");
    fs::create_symlink(*home_ / "secret.mp4", *home_ / "Documents/Renders/link.mp4");

    // stderr is captured around start() alone, so StartUpLineNamesThePort sees exactly what start
    // printed.
    testing::internal::CaptureStderr();
    port_ = start();
    start_up_line_ = new std::string(testing::internal::GetCapturedStderr());
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    // Errors are ignored so that a half-built tree does not fail the teardown.
    fs::remove_all(*home_, ignored);
    delete home_;
    delete start_up_line_;
  }

 protected:
  // The only Host value the table accepts: localhost, a missing port, no Host line or two Host
  // lines all get 404.
  static std::string host() { return "127.0.0.1:" + std::to_string(port_); }

  static std::string get(const std::string& target, const std::string& extra = "") {
    // Each line in `extra` must end in CRLF; the final CRLF closes the head.
    return "GET " + target + " HTTP/1.1\r\nHost: " + host() + "\r\n" + extra + "\r\n";
  }

  // Uses a fresh connection for each request, closed on return; nullopt when connect or send fails
  // or no full reply arrives.
  static std::optional<Response> exchange(const std::string& request) {
    Connection connection(port_);
    if (!connection.connected() || !connection.send(request)) return std::nullopt;
    return connection.read_response();
  }

  // Created in SetUpTestSuite and freed in TearDownTestSuite.
  static inline fs::path* home_ = nullptr;
  static inline std::string* start_up_line_ = nullptr;
  static inline std::uint16_t port_ = 0;
};

TEST_F(MediaServerTest, StartUpLineNamesThePort) {
  // start() must print exactly one line, naming the port it actually bound.
  EXPECT_EQ(*start_up_line_, "[media-server] listening on http://127.0.0.1:" + std::to_string(port_) + "\n");
  EXPECT_NE(port_, 0);
}

// One row of the request table. Content-Length is left out of `headers` because the test appends
// it from the body's size.
struct ServeCase {
  std::string name;
  std::string path;  // below HOME
  Spelling spelling = Spelling::upper_hex;
  std::string raw_suffix = {};    // appended to the target as it is
  std::string header_lines = {};  // "Name: value\r\n" lines; "{port}" stands for the port
  int status = 200;
  HeaderList headers = {};  // the media server's own, in order
  std::string body = {};
};

// gtest prints a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const ServeCase& c, std::ostream* out) { *out << c.name; }

// The headers of a full-file 200 reply, in the order the server sends them.
HeaderList whole(const std::string& type) {
  return {{"Content-Type", type}, {"Accept-Ranges", "bytes"}, {"Access-Control-Allow-Origin", "vellarion://localhost"}};
}

// A 206 reply puts Content-Range second, between the type and Accept-Ranges.
HeaderList part(const std::string& type, const std::string& content_range) {
  return {{"Content-Type", type},
          {"Content-Range", content_range},
          {"Accept-Ranges", "bytes"},
          {"Access-Control-Allow-Origin", "vellarion://localhost"}};
}

// The headers of the 404 and 500 error replies.
const HeaderList kPlainText = {{"Content-Type", "text/plain; charset=UTF-8"}};
const std::string kClip = "Documents/Vellarion/Uploads/clip.mp4";
// The table is built before the server has a port, so "{port}" is filled in when each case runs.
const std::string kHostLine = "Host: 127.0.0.1:{port}\r\n";

class ServeTableTest : public MediaServerTest, public testing::WithParamInterface<ServeCase> {};

TEST_P(ServeTableTest, AnswersWithStatusHeadersAndBody) {
  const ServeCase& c = GetParam();
  std::string lines = c.header_lines;
  // Replaces every "{port}", including both in the TwoHosts case.
  for (std::size_t at; (at = lines.find("{port}")) != std::string::npos;) lines.replace(at, 6, std::to_string(port_));
  // raw_suffix is added unencoded, so "?v=2" or "%00" reaches the server as written.
  std::string target = target_for(*home_ / c.path, c.spelling) + c.raw_suffix;
  Connection connection(port_);
  ASSERT_TRUE(connection.connected());
  ASSERT_TRUE(connection.send("GET " + target + " HTTP/1.1\r\n" + lines + "\r\n"));
  auto response = connection.read_response();
  ASSERT_TRUE(response) << target;

  HeaderList expected = c.headers;
  // Content-Length must be the server's last header, and its value is the expected body's size.
  expected.emplace_back("Content-Length", std::to_string(c.body.size()));
  EXPECT_EQ(response->status, c.status) << target;
  EXPECT_EQ(response->headers, expected) << target;
  EXPECT_EQ(response->body, c.body) << target;
}

std::vector<ServeCase> serve_cases() {
  // Builds a 206 case for the clip; "/100" is the clip's size. ranged("Suffix", "bytes=-30", 70,
  // 99) expects bytes 70 to 99.
  auto ranged = [](std::string name, std::string value, std::size_t first, std::size_t last) {
    std::string content_range = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/100";
    return ServeCase{.name = std::move(name),
                     .path = kClip,
                     .header_lines = kHostLine + "Range: " + value + "\r\n",
                     .status = 206,
                     .headers = part("video/mp4", content_range),
                     .body = clip_bytes(first, last)};
  };
  // For Range values the server is expected to ignore: a plain 200 with the whole clip and no
  // Content-Range.
  auto whole_clip = [](std::string name, std::string value) {
    return ServeCase{.name = std::move(name),
                     .path = kClip,
                     .header_lines = kHostLine + "Range: " + value + "\r\n",
                     .headers = whole("video/mp4"),
                     .body = clip_bytes()};
  };
  // A 200 case for a file in Uploads; the body defaults to the "media" written for each extra
  // fixture.
  auto served = [](std::string name, std::string file, std::string type, std::string body = "media") {
    return ServeCase{.name = std::move(name),
                     .path = "Documents/Vellarion/Uploads/" + file,
                     .header_lines = kHostLine,
                     .headers = whole(type),
                     .body = std::move(body)};
  };
  // A 404 case. The defaults give the uppercase spelling, no suffix and the correct Host line.
  auto missing = [](std::string name, std::string path, Spelling spelling = Spelling::upper_hex,
                    std::string suffix = "", std::string lines = kHostLine) {
    return ServeCase{.name = std::move(name),
                     .path = std::move(path),
                     .spelling = spelling,
                     .raw_suffix = std::move(suffix),
                     .header_lines = std::move(lines),
                     .status = 404,
                     .headers = kPlainText,
                     .body = "Not found"};
  };
  // Worked ranges on the 100-byte clip: "bytes=50-1000" is clamped to 50-99, "-500" covers 0-99,
  // "bytes=7" runs to 99, and "100-" starts past the end, so the whole clip is sent. "odd.mp4?v=2"
  // is a real file name whose extension "mp4?v=2" is unknown, while "clip.mp4?x=1" names no file.
  // Of two Range headers, the first counts whatever its case.
  return {
      served("WholeFile", "clip.mp4", "video/mp4", clip_bytes()),
      ranged("FromZero", "bytes=0-", 0, 99),
      ranged("FirstTwo", "bytes=0-1", 0, 1),
      ranged("EndClamped", "bytes=50-1000", 50, 99),
      ranged("Suffix", "bytes=-30", 70, 99),
      ranged("SuffixLargerThanFile", "bytes=-500", 0, 99),
      ranged("PlusSigns", "bytes=+5-+9", 5, 9),
      ranged("NoDash", "bytes=7", 7, 99),
      whole_clip("StartPastEnd", "bytes=100-"),
      whole_clip("Reversed", "bytes=60-50"),
      whole_clip("EmptySuffix", "bytes=-0"),
      whole_clip("BareDash", "bytes=-"),
      whole_clip("TwoRanges", "bytes=0-1,5-6"),
      whole_clip("Blank", "bytes= 0-1"),
      whole_clip("CapitalUnit", "Bytes=0-1"),
      whole_clip("NotANumber", "bytes=x-1"),
      whole_clip("TooLarge", "bytes=99999999999999999999-"),
      ServeCase{"EmptyFile", "Documents/Vellarion/Uploads/empty.mp3", Spelling::upper_hex, "",
                kHostLine + "Range: bytes=0-\r\n", 200, whole("audio/mpeg"), ""},
      ServeCase{"LowerCaseRangeName", kClip, Spelling::upper_hex, "", kHostLine + "range: bytes=0-1\r\n", 206,
                part("video/mp4", "bytes 0-1/100"), clip_bytes(0, 1)},
      ServeCase{"FirstRangeHeaderCounts", kClip, Spelling::upper_hex, "",
                kHostLine + "RANGE: bytes=5-6\r\nRange: bytes=0-1\r\n", 206, part("video/mp4", "bytes 5-6/100"),
                clip_bytes(5, 6)},
      served("UpperCaseExtension", "CLIP.MOV", "video/quicktime"),
      served("Tiff", "scan.tiff", "application/octet-stream"),
      served("NoDot", "noext", "application/octet-stream"),
      served("DotName", ".hidden", "application/octet-stream"),
      served("TypeOfTheLinkTarget", "inner-link.mp4", "video/webm", "webm"),
      ServeCase{"LowerCaseEscapes", kClip, Spelling::lower_hex, "", kHostLine, 200, whole("video/mp4"), clip_bytes()},
      ServeCase{"StrayPercentStays", "Documents/Vellarion/Uploads/100", Spelling::upper_hex, "%zz.wav", kHostLine, 200,
                whole("audio/wav"), "media"},
      ServeCase{"QuestionMarkIsPartOfTheName", "Documents/Vellarion/Uploads/odd.mp4", Spelling::upper_hex, "?v=2",
                kHostLine, 200, whole("application/octet-stream"), "media"},
      ServeCase{"InvalidUtf8BecomesReplacement", "Documents/Vellarion/Uploads/bad", Spelling::upper_hex, "%FF.flac",
                kHostLine, 200, whole("audio/flac"), "media"},
      missing("QueryAfterExistingName", kClip, Spelling::upper_hex, "?x=1"),
      ServeCase{"ChosenOutputFolderUnderDocuments", "Documents/Renders/2024-05-01/chosen.mp4", Spelling::upper_hex, "",
                kHostLine, 200, whole("video/mp4"), "chosen"},
      missing("DotDotEscape", "Documents/Vellarion/../../secret.mp4"),
      missing("OutsideDocuments", "secret.mp4"),
      missing("SiblingSharingThePrefix", "DocumentsX/sibling.mp4"),
      missing("MissingFile", "Documents/Vellarion/Uploads/missing.mp4"),
      missing("SymlinkLeadingOut", "Documents/Vellarion/Uploads/link.mp4"),
      missing("SymlinkOutsideVellarionLeadingOut", "Documents/Renders/link.mp4"),
      missing("UnencodedSlashes", kClip, Spelling::unencoded),
      missing("NulByte", kClip, Spelling::upper_hex, "%00"),
      missing("WrongHost", kClip, Spelling::upper_hex, "", "Host: localhost:{port}\r\n"),
      missing("HostWithoutPort", kClip, Spelling::upper_hex, "", "Host: 127.0.0.1\r\n"),
      missing("NoHost", kClip, Spelling::upper_hex, "", ""),
      missing("TwoHosts", kClip, Spelling::upper_hex, "", kHostLine + kHostLine),
      ServeCase{"Folder", "Documents/Vellarion/Uploads", Spelling::upper_hex, "", kHostLine, 500, kPlainText,
                "Failed to read file"},
      ServeCase{"FolderWithRange", "Documents/Vellarion/Uploads", Spelling::upper_hex, "",
                kHostLine + "Range: bytes=0-\r\n", 500, kPlainText, "Failed to read file"},
  };
}

// gtest names each instance after `name`, so names must be unique and contain only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Requests, ServeTableTest, testing::ValuesIn(serve_cases()),
                         [](const testing::TestParamInfo<ServeCase>& param) { return param.param.name; });

TEST_F(MediaServerTest, LargeFilesStreamWholeAndByRange) {
  // Just over 5 MiB, streamed whole and then in part.
  std::string bytes(5 * 1024 * 1024 + 3, '\0');
  // Consecutive bytes differ (each step adds 7919, about 31 after the shift), so a slice read from
  // the wrong offset would not match.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 8);
  fs::path file = *home_ / "Documents/Vellarion/Outputs/large.mkv";
  write_file(file, bytes);

  auto all = exchange(get(target_for(file, Spelling::upper_hex)));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->status, 200);
  // EXPECT_TRUE keeps a failure from printing megabytes, as EXPECT_EQ would.
  EXPECT_TRUE(all->body == bytes);

  auto slice = exchange(get(target_for(file, Spelling::upper_hex), "Range: bytes=1048570-4194310\r\n"));
  ASSERT_TRUE(slice);
  EXPECT_EQ(slice->status, 206);
  EXPECT_EQ(slice->header("Content-Range"), "bytes 1048570-4194310/" + std::to_string(bytes.size()));
  // The range is inclusive, so the body is 4194310 - 1048570 + 1 = 3145741 bytes.
  EXPECT_TRUE(slice->body == bytes.substr(1048570, 4194310 - 1048570 + 1));
}

TEST_F(MediaServerTest, IdleConnectionsDoNotHoldUpOtherClients) {
  std::string target = target_for(*home_ / kClip, Spelling::upper_hex);
  // One client sends nothing and one sends only its request line; a third client must still be
  // answered.
  Connection silent(port_);
  Connection half_sent(port_);
  ASSERT_TRUE(silent.connected() && half_sent.connected());
  ASSERT_TRUE(half_sent.send("GET " + target + " HTTP/1.1\r\n"));

  auto other = exchange(get(target));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->body, clip_bytes());

  // The waiting connection is still served once its request is complete.
  ASSERT_TRUE(half_sent.send("Host: " + host() + "\r\nRange: bytes=0-1\r\n\r\n"));
  auto late = half_sent.read_response();
  ASSERT_TRUE(late);
  EXPECT_EQ(late->body, "01");
}

TEST_F(MediaServerTest, KeepsTheConnectionForFurtherRequests) {
  std::string target = target_for(*home_ / kClip, Spelling::upper_hex);
  Connection connection(port_);
  ASSERT_TRUE(connection.connected());

  ASSERT_TRUE(connection.send(get(target, "Range: bytes=0-1\r\n")));
  auto first = connection.read_response();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, "01");

  // HEAD announces the length and sends no body; then two pipelined requests.
  ASSERT_TRUE(connection.send("HEAD " + target + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n" +
                              get(target, "Range: bytes=98-\r\n") + get(target, "Range: bytes=-3\r\n")));
  auto head = connection.read_response(/*head_only=*/true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->header("Content-Length"), "100");
  auto second = connection.read_response();
  auto third = connection.read_response();
  ASSERT_TRUE(second && third);
  // "bytes=98-" gives bytes 98 and 99 ("89"); "bytes=-3" gives the last three, 97 to 99 ("789").
  EXPECT_EQ(second->body, "89");
  EXPECT_EQ(third->body, "789");
  // A connection that stays open gets no Connection header.
  EXPECT_EQ(third->header("Connection"), std::nullopt);
}

TEST_F(MediaServerTest, ClosesWhenTheClientAsks) {
  std::string target = target_for(*home_ / kClip, Spelling::upper_hex);
  // "Close" appears after another token and with a capital letter; HTTP/1.0 with no keep-alive
  // also closes.
  for (const std::string& request : {get(target, "Connection: keep-alive, Close\r\n"),
                                     "GET " + target + " HTTP/1.0\r\nHost: " + host() + "\r\n\r\n"}) {
    Connection connection(port_);
    ASSERT_TRUE(connection.connected() && connection.send(request));
    auto response = connection.read_response();
    ASSERT_TRUE(response) << request;
    EXPECT_EQ(response->body, clip_bytes());
    EXPECT_EQ(response->header("Connection"), "close");
    // After the reply, the server must have closed its side.
    EXPECT_TRUE(connection.closed_by_server()) << request;
  }
}

TEST_F(MediaServerTest, RejectsHeadsItCannotRead) {
  struct Case {
    std::string request;
    int status;
  };
  std::string target = target_for(*home_ / kClip, Spelling::upper_hex);
  // A header over 16 KiB gives 431, a header line without a colon gives 400, HTTP/2.0 gives 505
  // and a chunked body gives 501; each reply closes the connection.
  for (const Case& c : {Case{get(target, "X-Filler: " + std::string(17 * 1024, 'x') + "\r\n"), 431},
                        Case{"GET " + target + " HTTP/1.1\r\nHost " + host() + "\r\n\r\n", 400},
                        Case{"GET " + target + " HTTP/2.0\r\n\r\n", 505},
                        Case{get(target, "Transfer-Encoding: chunked\r\n") + "0\r\n\r\n", 501}}) {
    Connection connection(port_);
    ASSERT_TRUE(connection.connected() && connection.send(c.request));
    auto response = connection.read_response();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->header("Connection"), "close");
    EXPECT_TRUE(connection.closed_by_server());
  }
}

TEST_F(MediaServerTest, SkipsARequestBodyAndServesTheNextRequest) {
  std::string target = target_for(*home_ / kClip, Spelling::upper_hex);
  Connection connection(port_);
  ASSERT_TRUE(connection.connected());
  // The five body bytes are exactly "GET /", so the next request starts right after them and is
  // still parsed.
  ASSERT_TRUE(connection.send(get(target, "Content-Length: 5\r\nRange: bytes=0-0\r\n") + "GET /" +
                              get(target, "Range: bytes=1-1\r\n")));
  auto first = connection.read_response();
  auto second = connection.read_response();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, "0");
  EXPECT_EQ(second->body, "1");
}

TEST_F(MediaServerTest, ClientsThatStallHoldUpNoOtherClient) {
  // Readers that ask for a large file and stop reading it (as a paused
  // player does), and clients that send one byte of a request and wait:
  // more of each than there were threads for.
  std::string bytes(16 * 1024 * 1024, 'v');
  fs::path file = *home_ / "Documents/Vellarion/Outputs/stalled.mp4";
  write_file(file, bytes);
  std::string target = target_for(file, Spelling::upper_hex);

  std::vector<std::unique_ptr<Connection>> stalled;
  // A 4096-byte receive buffer with nothing read stalls each 16 MiB reply almost at once.
  for (int i = 0; i < 70; ++i) {
    auto reader = std::make_unique<Connection>(port_, /*receive_buffer=*/4096);
    ASSERT_TRUE(reader->connected() && reader->send(get(target)));
    stalled.push_back(std::move(reader));
  }
  // One byte each, so these requests are never complete.
  for (int i = 0; i < 70; ++i) {
    auto sender = std::make_unique<Connection>(port_);
    ASSERT_TRUE(sender->connected() && sender->send("G"));
    stalled.push_back(std::move(sender));
  }

  // Answered at once, not after the others time out (the client gives up
  // after 20 s, far beyond any other time-out here).
  auto other = exchange(get(target_for(*home_ / kClip, Spelling::upper_hex), "Range: bytes=0-1\r\n"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->body, "01");
}

TEST_F(MediaServerTest, AFolderSwappedForALinkNeverLeadsOutOfDocuments) {
  // While requests for Documents/race/file.txt go on, the folder "race" and
  // a link to a folder outside Documents trade places again and again.
  fs::path documents = *home_ / "Documents";
  write_file(documents / "race/file.txt", "inside");
  write_file(*home_ / "outside/file.txt", "outside");
  // race-swap is a link to a folder outside Documents.
  fs::create_symlink(*home_ / "outside", documents / "race-swap");
  std::string race = (documents / "race").string();
  std::string swap = (documents / "race-swap").string();

  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    while (!stop.load()) {
      // RENAME_EXCHANGE swaps the folder and the link in one atomic step, so Documents/race is
      // either the real folder or the link.
      if (::renameat2(AT_FDCWD, race.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });

  std::string request = get(target_for(documents / "race/file.txt", Spelling::upper_hex));
  Connection connection(port_);
  ASSERT_TRUE(connection.connected());
  std::map<std::string, int> other_replies;  // reply -> how often
  // Every reply must be either the inside file or 404; anything else is counted by status and
  // body.
  for (int i = 0; i < 4000; ++i) {
    if (!connection.send(request)) break;
    auto response = connection.read_response();
    if (!response) {
      ++other_replies["no reply"];
      // A missing reply is recorded and ends the loop, since the connection cannot be read
      // further.
      break;
    }
    bool inside = response->status == 200 && response->body == "inside";
    bool missing = response->status == 404 && response->body == "Not found";
    if (!inside && !missing) ++other_replies[std::to_string(response->status) + " " + response->body];
  }
  stop = true;
  swapper.join();

  // Without at least one swap the race never happened and the empty map proves nothing.
  EXPECT_GT(swaps.load(), 0);
  EXPECT_THAT(other_replies, testing::IsEmpty());
}

// The server's own limits, shortened so that they show at once; its handler
// answers every request with 16 MiB of text.
class ServerLimitsTest : public testing::Test {
 protected:
  static std::uint16_t serve(ServerLimits limits) {
    // The port is read before the move below consumes the server.
    auto server = HttpServer::bind_loopback();
    EXPECT_TRUE(server);
    std::uint16_t port = server->port();
    auto started = std::move(*server).serve_detached(
        [](const Request&) {
          // 16 MiB is far more than a 4096-byte receive buffer holds, so a client that does not
          // read stalls the reply.
          return Reply{200, {}, std::string(16 * 1024 * 1024, 'x')};
        },
        limits);
    EXPECT_TRUE(started);
    return port;
  }

  static std::string request(std::uint16_t port) {
    return "GET /any HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  }
};

TEST_F(ServerLimitsTest, ARequestThatComesTooSlowlyIsClosed) {
  // Under a 100 ms request limit, a connection that sends nothing and one with a partial head are
  // both ended.
  std::uint16_t port = serve({.request_timeout = std::chrono::milliseconds(100)});
  Connection idle(port);
  Connection slow(port);
  ASSERT_TRUE(idle.connected() && slow.connected());
  ASSERT_TRUE(slow.send("GET /any HTTP/1.1\r\n"));
  EXPECT_TRUE(idle.ended_by_server());
  EXPECT_TRUE(slow.ended_by_server());
}

TEST_F(ServerLimitsTest, AReplyTheClientStopsTakingIsEnded) {
  // The client reads nothing, so the reply stops moving and the 100 ms stall limit ends it.
  std::uint16_t port = serve({.stalled_reply_timeout = std::chrono::milliseconds(100)});
  Connection stalled(port, /*receive_buffer=*/4096);
  ASSERT_TRUE(stalled.connected() && stalled.send(request(port)));
  EXPECT_TRUE(stalled.ended_by_server());
}

TEST_F(ServerLimitsTest, AtTheCapANewClientIsServedAndTheLongestWaitingOneClosed) {
  std::uint16_t port = serve({.max_connections = 2});
  Connection first(port);
  ASSERT_TRUE(first.connected() && first.send("G"));
  Connection second(port);
  ASSERT_TRUE(second.connected() && second.send("G"));
  // Both are in before the third comes: the second's byte has been read
  // when the server answers the first request on it.
  ASSERT_TRUE(second.send("ET /any HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"));
  // Reading the reply shows the server has taken both connections before the third arrives.
  ASSERT_TRUE(second.read_response());

  Connection third(port);
  ASSERT_TRUE(third.connected() && third.send(request(port)));
  auto answered = third.read_response();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
  // With the cap at 2, the first connection, still waiting on a one-byte request, is the one
  // closed; the second stays open.
  EXPECT_TRUE(first.ended_by_server());
  EXPECT_TRUE(second.still_open());
}

// A global so that the captureless lambda passed to atexit can reach it.
rlimit descriptor_limit{};

void start_without_descriptors() {
  // No descriptor left for the listening socket; the exit handlers that run
  // after start-up gives up get them back.
  ::getrlimit(RLIMIT_NOFILE, &descriptor_limit);
  // atexit takes a plain function pointer, which is why the lambda captures nothing.
  std::atexit([] { ::setrlimit(RLIMIT_NOFILE, &descriptor_limit); });
  rlimit none = descriptor_limit;
  // Only the soft limit is set to zero, so the server cannot open its listening socket.
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_NOFILE, &none);
  start();
}

TEST(MediaServerStartUp, EndsTheProcessWhenItCannotBind) {
  // The threadsafe style runs the death statement in a newly executed copy of the test binary, not
  // in a fork of this multithreaded process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // start() must exit with code 101 and write exactly one line to stderr, beginning with the
  // failure message.
  EXPECT_EXIT(start_without_descriptors(), testing::ExitedWithCode(101), "^Failed to start media file server: .+\n$");
}

}  // namespace
}  // namespace vellarion_lib::media_server
