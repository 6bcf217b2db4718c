#include "commands/projects.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <system_error>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "commands/path_text.h"
#include "commands/project_head.h"
#include "core/bounded_json.h"
#include "core/file_writing.h"
#include "core/folders.h"
#include "core/text_encoding.h"

namespace vellarion_lib::commands {

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Checks that a text is one JSON object nested no deeper than the bridge's
// bound, without building it: the load passes the text on as it is.
class ObjectCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string failure;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return refuse("not JSON text"); }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // The parser's reason quotes the bytes it last read, which need not be
    // UTF-8 where the text is not.
    return refuse(shell::lossy_utf8(e.what()));
  }

 private:
  bool scalar() { return depth_ > 0 || refuse("not a JSON object"); }
  bool open(bool object) {
    if (depth_ == 0 && !object) return refuse("not a JSON object");
    if (++depth_ > shell::MAX_JSON_DEPTH) return refuse(shell::nested_too_deep());
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  bool refuse(std::string why) {
    if (failure.empty()) failure = std::move(why);
    return false;
  }

  std::size_t depth_ = 0;
};

// What the page parses is the record's text as it is: the parser here would
// pass over a byte-order mark, which JSON.parse takes for a stray character.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

shell::Status check_json_object(const std::string& text) {
  // The quick reading takes only what the parser takes; the parser decides
  // the rest, and gives its reason.
  if (read_project_head(text)) return shell::Ok{};
  if (text.starts_with(BYTE_ORDER_MARK)) return shell::error("the text begins with a byte-order mark");
  ObjectCheck check;
  if (!nlohmann::json::sax_parse(text, &check)) return shell::error(check.failure);
  return shell::Ok{};
}

// Reads the id of the project a file holds (its "state" object's "id")
// without building the record.
class StateIdReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::optional<std::string> id;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t& text) override {
    if (next_is_id_) id = text;
    return value();
  }
  bool binary(binary_t&) override { return false; }
  bool key(string_t& name) override {
    next_is_state_ = depth_ == 1 && name == "state";
    next_is_id_ = depth_ == 2 && in_state_ && name == "id";
    return true;
  }
  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 2 && next_is_state_) in_state_ = true;
    return value();
  }
  bool start_array(std::size_t) override {
    ++depth_;
    return value();
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool value() {
    next_is_state_ = next_is_id_ = false;
    return true;
  }
  bool close() {
    if (depth_ == 2) in_state_ = false;
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool next_is_state_ = false;
  bool next_is_id_ = false;
  bool in_state_ = false;
};

// Whether the file at `path` holds the project `id`; a file that cannot be
// read whole holds none.
bool holds_project(const fs::path& path, const std::string& id) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  StateIdReader reader;
  return nlohmann::json::sax_parse(in, &reader) && reader.id == id;
}

std::string system_text(const std::error_code& code) { return code.message(); }

constexpr std::string_view NOT_THERE = "is not there";

// The file's bytes, read in as few calls as its size allows.
shell::Result<std::string> read_whole(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return shell::error(errno == ENOENT ? std::string(NOT_THERE) : "cannot be opened");
  struct stat info {};
  std::size_t expected = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  // One byte more than its size, to see whether it grew meanwhile.
  std::string text(expected + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) text.resize(text.size() * 2);
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return shell::error("cannot be read");
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return text;
}

bool is_project_file_name(const std::string& name) {
  static const std::regex pattern("[0-9a-f]{64}\\.json");
  return std::regex_match(name, pattern);
}

shell::Result<fs::path> ensure_projects_dir() {
  auto dir = TRY(projects_dir());
  if (auto created = shell::create_folder(dir); !created) {
    return shell::error("Failed to create the projects folder " + path_text(dir) + ": " + created.error());
  }
  return dir;
}

// Replaces `name` in the projects folder with `text`, in one step; a text
// that is no JSON object is refused, so every file stays readable.
shell::Status write_record(std::string_view name, const std::string& text) {
  if (auto usable = check_json_object(text); !usable) {
    return shell::error("The record to store is not a JSON object: " + usable.error());
  }
  auto dir = TRY(ensure_projects_dir());
  auto write = [&]() -> shell::Status {
    auto file = TRY(shell::AsideFile::create(dir, name));
    TRY(file.write(text));
    return file.commit_replacing(name);
  };
  if (auto written = write(); !written) {
    return shell::error("Failed to save " + path_text(dir / name) + ": " + written.error());
  }
  return shell::Ok{};
}

// Runs work(i) for each i below count, on several threads when there are
// enough to share (a few are done at once on this one).
template <typename Work>
void on_several_threads(std::size_t count, std::size_t per_thread, Work work) {
  std::atomic<std::size_t> next = 0;
  auto take = [&] {
    for (std::size_t i; (i = next++) < count;) work(i);
  };
  std::size_t helpers = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8) - 1;
  helpers = std::min(helpers, count / per_thread);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(take);
  take();
  for (auto& thread : threads) thread.join();
}

// Each file's text, or why it cannot be used: read and checked on several
// threads, since checking is most of a load's work (a thousand workflows of
// 250 MB took 7 s on one).
std::vector<shell::Result<std::string>> read_checked(const std::vector<fs::path>& files, std::size_t per_thread) {
  std::vector<shell::Result<std::string>> texts(files.size(), shell::error(""));
  on_several_threads(files.size(), per_thread, [&](std::size_t i) {
    auto text = read_whole(files[i]);
    if (text) {
      if (auto usable = check_json_object(*text); !usable) text = std::move(usable).take_error();
    }
    texts[i] = std::move(text);
  });
  return texts;
}

// The project files of the folder and active.json, by name order; none when
// there is no folder yet.
shell::Result<std::vector<fs::path>> folder_files(const fs::path& dir) {
  std::error_code code;
  std::vector<fs::path> files;
  if (fs::exists(dir, code)) {
    fs::directory_iterator entries(dir, code);
    for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
      std::string name = entries->path().filename().string();
      std::error_code kind;
      if ((is_project_file_name(name) || name == ACTIVE_PROJECT_FILE) && entries->is_regular_file(kind)) {
        files.push_back(entries->path());
      }
    }
  }
  if (code) return shell::error("Failed to read the projects folder " + path_text(dir) + ": " + system_text(code));
  std::sort(files.begin(), files.end());
  return files;
}

// What one file says of its workflow, or why it cannot be used.
struct Listed {
  shell::Result<std::string> text = shell::error("");  // the summary's JSON, or active.json's text
  std::size_t bytes = 0;
};

Listed list_one(const fs::path& path, bool whole) {
  auto text = read_whole(path);
  if (!text) return {std::move(text).take_error()};
  Listed listed{shell::error(""), text->size()};
  if (auto head = read_project_head(*text)) {
    listed.text = whole ? std::move(*text) : project_head_json(*head);
  } else if (auto usable = check_json_object(*text); !usable) {
    listed.text = std::move(usable).take_error();
  } else if (whole) {
    listed.text = std::move(*text);
  } else {
    // Taken by the parser where the quick reading is not sure.
    listed.text = project_head_json(*read_project_head_slowly(*text));
  }
  return listed;
}

std::uint64_t milliseconds_now() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

ordered_json to_json(const SetAsideResponse& r) {
  ordered_json json = ordered_json::object();
  json["path"] = r.path;
  return json;
}

shell::Result<fs::path> projects_dir() {
  auto data = shell::folders::data_dir(vellarion_config::build::APP_IDENTIFIER);
  if (!data) return shell::error("Could not find the data directory");
  return *data / "projects";
}

std::string project_file_name(std::string_view id) {
  static const int sodium_ready = sodium_init();  // idempotent; the hash works either way
  (void)sodium_ready;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(id.data()), id.size());
  static constexpr char hex[] = "0123456789abcdef";
  std::string name;
  name.reserve(sizeof digest * 2 + 5);
  for (unsigned char byte : digest) {
    name.push_back(hex[byte >> 4]);
    name.push_back(hex[byte & 0x0f]);
  }
  return name + ".json";
}

shell::Result<JsonText> load_projects() {
  auto dir = TRY(projects_dir());
  ordered_json unreadable = ordered_json::array();
  std::string projects = "[";
  std::string active = "null";
  auto files = TRY(folder_files(dir));

  auto read = read_checked(files, 16);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = files[i].filename().string();
    shell::Result<std::string>& text = read[i];
    if (!text) {
      unreadable.push_back({{"file", name}, {"reason", text.error()}});
      continue;
    }
    if (name == ACTIVE_PROJECT_FILE) {
      active = std::move(*text);
      continue;
    }
    if (projects.size() > 1) projects += ",";
    projects += "{\"file\":" + ordered_json(name).dump() + ",\"record\":" + *text + "}";
  }
  projects += "]";

  std::string reply = "{\"folder\":" + ordered_json(path_text(dir)).dump() + ",\"projects\":" + projects +
                      ",\"unreadable\":" + unreadable.dump() + ",\"active\":" + active + "}";
  return JsonText{std::move(reply)};
}

shell::Result<JsonText> list_projects() {
  auto dir = TRY(projects_dir());
  auto files = TRY(folder_files(dir));
  std::vector<Listed> listed(files.size());
  on_several_threads(files.size(), 16, [&](std::size_t i) {
    listed[i] = list_one(files[i], files[i].filename() == ACTIVE_PROJECT_FILE);
  });

  ordered_json unreadable = ordered_json::array();
  std::string projects = "[";
  std::string active = "null";
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = files[i].filename().string();
    auto& text = listed[i].text;
    if (!text) {
      unreadable.push_back({{"file", name}, {"reason", text.error()}});
    } else if (name == ACTIVE_PROJECT_FILE) {
      active = std::move(*text);
    } else {
      if (projects.size() > 1) projects += ",";
      projects += "{\"file\":" + ordered_json(name).dump() + ",\"bytes\":" + std::to_string(listed[i].bytes) +
                  ",\"summary\":" + *text + "}";
    }
  }
  projects += "]";
  return JsonText{"{\"folder\":" + ordered_json(path_text(dir)).dump() + ",\"projects\":" + projects +
                  ",\"unreadable\":" + unreadable.dump() + ",\"active\":" + active + "}"};
}

shell::Result<JsonText> read_projects(const ReadProjectsRequest& req) {
  for (const auto& file : req.files) {
    if (!is_project_file_name(file)) return shell::error("Not a project file: " + file);
  }
  auto dir = TRY(projects_dir());
  std::vector<fs::path> files;
  for (const auto& file : req.files) files.push_back(dir / file);
  auto read = read_checked(files, 4);

  ordered_json unreadable = ordered_json::array();
  ordered_json gone = ordered_json::array();
  std::string projects = "[";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = req.files[i];
    auto& text = read[i];
    if (!text && text.error() == NOT_THERE) {
      gone.push_back(name);
    } else if (!text) {
      unreadable.push_back({{"file", name}, {"reason", text.error()}});
    } else {
      if (projects.size() > 1) projects += ",";
      projects += "{\"file\":" + ordered_json(name).dump() + ",\"record\":" + *text + "}";
    }
  }
  projects += "]";
  return JsonText{"{\"projects\":" + projects + ",\"unreadable\":" + unreadable.dump() + ",\"gone\":" + gone.dump() +
                  "}"};
}

shell::Status write_project(const WriteProjectRequest& req) {
  if (req.id.empty()) return shell::error("A project needs an id");
  return write_record(project_file_name(req.id), req.text);
}

shell::Status delete_project(const DeleteProjectRequest& req) {
  if (req.id.empty()) return shell::error("A project needs an id");
  static const std::vector<std::string> none;
  const std::vector<std::string>& named = req.files ? *req.files : none;
  for (const auto& file : named) {
    if (!is_project_file_name(file)) return shell::error("Not a project file: " + file);
  }
  auto dir = TRY(projects_dir());
  // The project's own file by its name; the others only while they hold it.
  std::string own = project_file_name(req.id);
  std::vector<fs::path> doomed{dir / own};
  for (const auto& file : named) {
    if (file != own && holds_project(dir / file, req.id)) doomed.push_back(dir / file);
  }
  for (const auto& path : doomed) {
    std::error_code code;
    fs::remove(path, code);
    if (code) return shell::error("Failed to delete " + path_text(path) + ": " + system_text(code));
  }
  return shell::Ok{};
}

shell::Status write_active_project(const WriteActiveProjectRequest& req) {
  return write_record(ACTIVE_PROJECT_FILE, req.text);
}

shell::Result<SetAsideResponse> set_project_file_aside(const SetProjectFileAsideRequest& req) {
  if (!is_project_file_name(req.file) && req.file != ACTIVE_PROJECT_FILE) {
    return shell::error("Not a project file: " + req.file);
  }
  auto dir = TRY(projects_dir());
  fs::path from = dir / req.file;
  if (!shell::path_exists(from)) return shell::error("Project file not found: " + path_text(from));
  std::uint64_t stamp = milliseconds_now();
  fs::path to;
  do {
    to = dir / (req.file + ".unreadable-" + std::to_string(stamp++));
  } while (shell::path_exists(to));
  std::error_code code;
  fs::rename(from, to, code);
  if (code) return shell::error("Failed to set " + path_text(from) + " aside: " + system_text(code));
  return SetAsideResponse{path_text(to)};
}

}  // namespace vellarion_lib::commands
