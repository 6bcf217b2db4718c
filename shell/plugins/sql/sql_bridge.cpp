/*
 * Routes SQL commands to per-name databases kept in open_. load adds the entry under the mutex and
 * posts the file opening to that database's worker, and statements post to the same worker. close
 * moves entries out, posts a final job that closes the connection, and parks them in closing_
 * until their worker is done. Worker jobs answer the calls, but bad arguments and unknown names
 * are rejected at once.
 */
#include "plugins/sql/sql_bridge.h"

#include <atomic>
#include <iostream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "plugins/sql/sql_connection.h"
#include "plugins/sql/sql_database_name.h"
#include "plugins/sql/sql_request.h"
#include "plugins/sql/sql_worker.h"

namespace shell {

namespace {

using Json = nlohmann::ordered_json;

// Produces compact text that keeps non-ASCII characters as they are, and replaces invalid UTF-8
// instead of throwing.
std::string to_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string not_loaded(const std::string& name) { return "database " + name + " not loaded"; }

}  // namespace

// Held by unique_ptr in open_ or closing_, so worker jobs can keep its raw address while the map
// changes.
struct SqlBridge::Database {
  std::filesystem::path file;
  // Touched only by jobs on `worker`; empty until a load succeeds.
  std::optional<SqlConnection> connection;
  SqlWorker worker;  // last: joined before the connection closes
};

SqlBridge::SqlBridge(std::optional<std::filesystem::path> config_folder) : config_folder_(std::move(config_folder)) {}

SqlBridge::~SqlBridge() = default;

bool SqlBridge::handle(std::string_view command, const std::string& args_json, const Resolver& resolver) {
  if (command == "load") {
    auto request = read_sql_load_request(command, args_json);
    if (!request) {
      resolver.reject(request.error());
    } else {
      load(request->db, resolver);
    }
  } else if (command == "execute" || command == "select") {
    run_statement(command, args_json, resolver);
  } else if (command == "close") {
    close(args_json, resolver);
  } else {
    return false;
  }
  // A recognised command returns true even when its request was rejected.
  return true;
}

void SqlBridge::preload(const std::vector<std::string>& databases) {
  for (const std::string& name : databases) {
    // A success is dropped; only a failure is logged, under the name copied into the callback.
    load(name, Resolver([name](Reply reply) {
           if (auto* failure = std::get_if<ErrorReply>(&reply))
             std::cerr << "[sql] cannot load " << name << ": " << failure->message << std::endl;
         }));
  }
}

void SqlBridge::load(const std::string& name, const Resolver& resolver) {
  auto file_name = database_file_name(name);
  if (!file_name) return resolver.reject(file_name.error());
  // The name is checked before the folder, so an invalid name is reported first even when there is
  // no folder.
  if (!config_folder_) return resolver.reject("cannot load " + name + ": the configuration folder is unknown");

  std::lock_guard lock(mutex_);
  reap_closed();
  // A second load of the same name reuses its entry and connection. After a close, a new entry is
  // made here even while the old one is still draining its queue.
  auto& slot = open_[name];
  if (!slot) {
    slot = std::make_unique<Database>();
    slot->file = *config_folder_ / *file_name;
  }
  Database* db = slot.get();
  db->worker.post([db, name, resolver] {
    // A failed open leaves the entry without a connection, and the next load of that name tries
    // again.
    if (!db->connection) {
      std::error_code ec;
      std::filesystem::create_directories(db->file.parent_path(), ec);
      if (ec) return resolver.reject("Failed to create the configuration folder: " + ec.message());
      auto connection = SqlConnection::open(db->file);
      if (!connection) return resolver.reject(connection.error());
      db->connection.emplace(std::move(connection).value());
    }
    // Answers with the name as a JSON string, so sqlite:a.db comes back wrapped in quotes.
    resolver.resolve_json(to_text(Json(name)));
  });
}

void SqlBridge::run_statement(std::string_view command, const std::string& args_json, const Resolver& resolver) {
  auto request = read_sql_statement_request(command, args_json);
  if (!request) return resolver.reject(request.error());

  // Posting under the lock stops close from removing the entry between this lookup and the post.
  std::lock_guard lock(mutex_);
  auto found = open_.find(request->db);
  if (found == open_.end()) return resolver.reject(not_loaded(request->db));
  Database* db = found->second.get();
  db->worker.post([db, select = command == "select", statement = std::move(request).value(), resolver] {
    // Reached when the load failed: the entry exists but holds no connection.
    if (!db->connection) return resolver.reject(not_loaded(statement.db));
    if (select) {
      auto rows = db->connection->select(statement.query, statement.values);
      if (!rows) return resolver.reject(rows.error());
      return resolver.resolve_json(to_text(*rows));
    }
    auto done = db->connection->execute(statement.query, statement.values);
    if (!done) return resolver.reject(done.error());
    // Answers [rows affected, last insert id], for example [1,1] for the first insert into a new
    // table.
    resolver.resolve_json(to_text(Json::array({done->rows_affected, done->last_insert_id})));
  });
}

void SqlBridge::close(const std::string& args_json, const Resolver& resolver) {
  auto request = read_sql_close_request("close", args_json);
  if (!request) return resolver.reject(request.error());

  std::lock_guard lock(mutex_);
  reap_closed();
  std::vector<std::unique_ptr<Database>> closing;
  if (request->db) {
    auto found = open_.find(*request->db);
    if (found != open_.end()) {
      closing.push_back(std::move(found->second));
      open_.erase(found);
    }
  } else {
    for (auto& [name, db] : open_) closing.push_back(std::move(db));
    open_.clear();
  }
  // An unknown name, or an empty map when closing all, counts as nothing closed.
  if (closing.empty()) return resolver.resolve_json("false");

  // The answer waits until every connection has run what was queued before
  // and is closed; calls made from now on find the name not loaded.
  auto remaining = std::make_shared<std::atomic<std::size_t>>(closing.size());
  for (auto& db : closing) {
    Database* raw = db.get();
    raw->worker.post([raw, remaining, resolver] {
      raw->connection.reset();
      // fetch_sub returns the count before the decrement, so only the job that takes it from 1 to
      // 0 answers. With two databases, the second job to finish answers.
      if (remaining->fetch_sub(1) == 1) resolver.resolve_json("true");
    });
    raw->worker.finish();
    // Parked here instead of destroyed, because destroying the worker joins it and would hold the
    // lock while its queue drains.
    closing_.push_back(std::move(db));
  }
}

void SqlBridge::reap_closed() {
  // Frees parked databases whose worker has finished; load and close call this while holding the
  // lock.
  std::erase_if(closing_, [](const std::unique_ptr<Database>& db) { return db->worker.done(); });
}

}  // namespace shell
