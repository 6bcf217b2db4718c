#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "core/file_scope.h"
#include "core/folders.h"
#include "ipc/arguments.h"
#include "plugins/plugins.h"

namespace shell::plugins {

namespace {

std::string read_failure(const std::string& path, int error_number) {
  return "failed to open file at path: " + path + " with error: " + std::strerror(error_number);
}

// The whole file open at `fd` (the checked path, opened without links);
// errors name `shown`, the path as the page gave it.
Result<std::vector<std::uint8_t>> read_whole_file(int fd, const std::string& shown) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return error(read_failure(shown, errno));
  if (!S_ISREG(info.st_mode)) return error(read_failure(shown, S_ISDIR(info.st_mode) ? EISDIR : EINVAL));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 65536);  // the file grew while being read
    ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error("failed to read file at path: " + shown + " with error: " + std::strerror(errno));
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return bytes;
}

struct FsState {
  std::shared_ptr<const FileScope> scope;
};

void read_file(const FsState& state, Invocation& invocation) {
  auto args = parse_args("read_file", invocation.args_json);
  if (!args) return invocation.resolver.reject(args.error());
  auto path = string_arg(*args, "path", "read_file", true);
  if (!path) return invocation.resolver.reject(path.error());
  std::thread([scope = state.scope, requested = **path, resolver = invocation.resolver] {
    // Non-blocking open: a FIFO in Documents must not hold the thread forever.
    auto opened = scope->open(requested, folders::documents_dir(), O_RDONLY | O_NONBLOCK);
    if (!opened.path) return resolver.reject(forbidden_path_error(requested));
    if (!opened.file.valid()) return resolver.reject(read_failure(requested, opened.error));
    auto bytes = read_whole_file(opened.file.get(), requested);
    if (!bytes) return resolver.reject(bytes.error());
    resolver.resolve_bytes(std::move(bytes).value());
  }).detach();
}

}  // namespace

// Only read_file is built: it is the one file command the interface uses.
// Every other allowed fs command answers "Command <key> not found".
Plugin fs() {
  auto state = std::make_shared<FsState>();
  state->scope = std::make_shared<FileScope>(std::vector<std::string>{}, true);
  Plugin plugin{"fs", [state](std::string_view command, Invocation& invocation) {
                  if (command != "read_file") return false;
                  read_file(*state, invocation);
                  return true;
                }};
  plugin.start = [state](const PluginHost& host) {
    state->scope =
        std::make_shared<FileScope>(host.context->file_scope, host.context->plugins.fs_require_literal_leading_dot);
  };
  return plugin;
}

}  // namespace shell::plugins
