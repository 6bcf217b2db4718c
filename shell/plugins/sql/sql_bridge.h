// The SQL bridge behind "plugin:sql|<command>": SQLite database files in the
// application's configuration folder, each with a worker thread of its own
// that runs the database's statements in the order they arrived. Free of GTK;
// the plugin only hands calls to it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/invocation.h"

namespace shell {

class SqlBridge {
 public:
  // `config_folder` holds the database files (created on the first load);
  // nullopt when there is no home folder to put it in.
  explicit SqlBridge(std::optional<std::filesystem::path> config_folder);
  // Every database finishes its queued statements, then closes.
  ~SqlBridge();
  SqlBridge(const SqlBridge&) = delete;
  SqlBridge& operator=(const SqlBridge&) = delete;

  // Takes "load", "execute", "select" and "close" and answers through
  // `resolver` once the database's worker has run them; returns false for
  // any other command. Never waits for a database.
  bool handle(std::string_view command, const std::string& args_json, const Resolver& resolver);

  // Loads each database ahead of the page; a failure goes to standard error.
  void preload(const std::vector<std::string>& databases);

 private:
  struct Database;

  void load(const std::string& name, const Resolver& resolver);
  void run_statement(std::string_view command, const std::string& args_json, const Resolver& resolver);
  void close(const std::string& args_json, const Resolver& resolver);
  void reap_closed();

  const std::optional<std::filesystem::path> config_folder_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Database>> open_;
  std::vector<std::unique_ptr<Database>> closing_;  // still running their last statements
};

}  // namespace shell
