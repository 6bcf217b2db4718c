#include "core/file_writing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/random_bytes.h"

namespace shell {

namespace {

shell::Error system_error(int code) { return shell::error(std::generic_category().message(code)); }

// Paths handed to the system must not hold a NUL byte: it would cut the name
// short and address another file.
bool has_nul(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

shell::Status write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return shell::Ok{};
}

shell::Result<std::string> random_suffix() {
  std::array<std::uint8_t, 6> bytes{};
  TRY(fill_random(bytes));
  constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (auto b : bytes) {
    text += hex[b >> 4];
    text += hex[b & 0x0f];
  }
  return text;
}

// A new name reaches the disk only with its folder.
void flush_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

enum class Claim { Taken, Exists, Failed };

// Moves `temp` to `target` unless something exists there, atomically: two
// commits racing for one name cannot both win.
Claim claim_name(const std::filesystem::path& temp, const std::filesystem::path& target, int& failure) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return Claim::Taken;
  if (errno == EEXIST) return Claim::Exists;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    failure = errno;
    return Claim::Failed;
  }
  // The file system cannot rename without replacing: a hard link fails just
  // as atomically when the name is taken.
  if (::link(temp.c_str(), target.c_str()) == 0) {
    ::unlink(temp.c_str());
    return Claim::Taken;
  }
  if (errno == EEXIST) return Claim::Exists;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
    failure = errno;
    return Claim::Failed;
  }
  // No hard links either: reserve the name with an exclusive create, then
  // move the finished file over the (empty) reservation.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return Claim::Exists;
    failure = errno;
    return Claim::Failed;
  }
  ::close(fd);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    failure = errno;
    ::unlink(target.c_str());
    return Claim::Failed;
  }
  return Claim::Taken;
}

}  // namespace

shell::Result<AsideFile> AsideFile::create(const std::filesystem::path& folder, std::string_view final_name) {
  // Keep the temporary name within the system's limit for one name.
  constexpr std::size_t kept_name_length = 200;
  std::string base(final_name.substr(0, kept_name_length));
  if (has_nul(folder) || base.find('\0') != std::string::npos) return system_error(EINVAL);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string suffix = TRY(random_suffix());
    std::filesystem::path temp = folder / ("." + base + ".part-" + suffix);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The lock tells a clean-up that a writer still owns the file; it ends
      // with the process, however that ends.
      ::flock(fd, LOCK_EX | LOCK_NB);
      return AsideFile(folder, std::move(temp), fd);
    }
    if (errno != EEXIST) return system_error(errno);
  }
  return system_error(EEXIST);
}

AsideFile::AsideFile(std::filesystem::path folder, std::filesystem::path temp_path, int fd)
    : folder_(std::move(folder)), temp_path_(std::move(temp_path)), fd_(fd) {}

AsideFile::AsideFile(AsideFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      temp_path_(std::move(other.temp_path_)),
      fd_(other.fd_),
      committed_(other.committed_) {
  other.fd_ = -1;
  other.committed_ = true;  // the moved-from object owns no file any more
}

AsideFile::~AsideFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_path_.c_str());
}

shell::Status AsideFile::write(std::span<const std::uint8_t> bytes) {
  return write_all(fd_, bytes.data(), bytes.size());
}

shell::Status AsideFile::write(std::string_view text) {
  return write_all(fd_, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

shell::Status AsideFile::copy_from(const std::filesystem::path& source) {
  if (has_nul(source)) return system_error(ENOENT);
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return system_error(errno);
  struct stat info {};
  if (::fstat(in, &info) != 0 || S_ISDIR(info.st_mode)) {
    int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(in);
    return system_error(code);
  }
  std::vector<std::uint8_t> buffer(1 << 20);
  while (true) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(in);
      return system_error(code);
    }
    if (n == 0) break;
    if (auto written = write_all(fd_, buffer.data(), static_cast<std::size_t>(n)); !written) {
      ::close(in);
      return written;
    }
  }
  ::close(in);
  return shell::Ok{};
}

shell::Status AsideFile::set_mode(mode_t mode) {
  if (::fchmod(fd_, mode) != 0) return system_error(errno);
  return shell::Ok{};
}

shell::Status AsideFile::flush() {
  // On disk before it takes its name, so that a crash cannot leave an empty
  // or partial file under the final name.
  if (::fsync(fd_) != 0) return system_error(errno);
  return shell::Ok{};
}

void AsideFile::placed() {
  committed_ = true;
  // Held open (and locked) until now, so that no clean-up takes it for a
  // leftover; its bytes are on disk already.
  ::close(std::exchange(fd_, -1));
  flush_folder(folder_);
}

shell::Status AsideFile::commit_replacing(std::string_view final_name) {
  TRY(flush());
  std::filesystem::path target = folder_ / std::string(final_name);
  if (has_nul(target)) return system_error(EINVAL);
  if (::rename(temp_path_.c_str(), target.c_str()) != 0) return system_error(errno);
  placed();
  return shell::Ok{};
}

shell::Result<std::string> AsideFile::commit_unique(std::string_view stem, std::string_view suffix) {
  TRY(flush());
  constexpr int max_names = 10'000;
  for (int n = 1; n <= max_names; ++n) {
    std::string name(stem);
    if (n > 1) name += "-" + std::to_string(n);
    name += suffix;
    std::filesystem::path target = folder_ / name;
    if (has_nul(target)) return system_error(EINVAL);
    int failure = 0;
    switch (claim_name(temp_path_, target, failure)) {
      case Claim::Taken:
        placed();
        return name;
      case Claim::Exists:
        continue;
      case Claim::Failed:
        return system_error(failure);
    }
  }
  return system_error(EEXIST);
}

namespace {

// ".<name>.part-<12 hex digits>", the name create() gives.
bool is_aside_name(std::string_view name) {
  constexpr std::string_view marker = ".part-";
  constexpr std::size_t random_length = 12;
  if (name.size() < 1 + 1 + marker.size() + random_length || name.front() != '.') return false;
  std::string_view random = name.substr(name.size() - random_length);
  if (random.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  return name.substr(name.size() - random_length - marker.size(), marker.size()) == marker;
}

// Unlinks `path` unless a writer holds its lock.
bool remove_if_unowned(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

std::size_t remove_abandoned_aside_files(const std::filesystem::path& folder,
                                         std::filesystem::file_time_type older_than) {
  namespace fs = std::filesystem;
  std::size_t removed = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code entry_ec;
    if (!entry.is_regular_file(entry_ec) || entry.is_symlink(entry_ec)) continue;
    if (!is_aside_name(entry.path().filename().native())) continue;
    auto written = entry.last_write_time(entry_ec);
    if (entry_ec || written >= older_than) continue;
    if (remove_if_unowned(entry.path())) ++removed;
  }
  return removed;
}

bool path_exists(const std::filesystem::path& path) {
  if (has_nul(path)) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

shell::Status create_folder(const std::filesystem::path& folder) {
  if (has_nul(folder)) return system_error(EINVAL);
  if (folder.empty()) return shell::Ok{};  // the current folder
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return shell::error(ec.message());
  return shell::Ok{};
}

}  // namespace shell
