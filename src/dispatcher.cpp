/*
 * Routes a named command call to its handler. dispatch finds the command's index in COMMAND_TABLE
 * and uses the ROUTES entry at that same index, a pairing checked at compile time. The port query
 * is answered at once on the calling thread; every other command runs run_command on a detached
 * task. run_command reads the JSON arguments into the handler's request type, calls the handler,
 * answers through the resolver with JSON text or the error text, and turns any std::exception into
 * a rejection. Replies are serialised by overload: plain JSON as it is, Ok as null, records
 * through to_json, and JsonText passed on without being serialised again.
 */
#include "dispatcher.h"

#include <exception>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "args/json_document.h"
#include "args/record_reader.h"
#include "commands/clipboard.h"
#include "commands/outputs.h"
#include "commands/projects.h"
#include "commands/replicate_models.h"
#include "commands/replicate_predictions.h"
#include "commands/uploads.h"
#include "ipc/arguments.h"
#include "media_server/media_server.h"
#include "task_runtime.h"

namespace vellarion_lib {

namespace {

using nlohmann::ordered_json;

// The non-template overloads win for ordered_json and Ok because exact non-template matches are
// preferred; any other reply type must have a commands::to_json.
ordered_json reply_json(const ordered_json& value) { return value; }
ordered_json reply_json(const shell::Ok&) { return nullptr; }
template <class Record>
ordered_json reply_json(const Record& record) {
  return commands::to_json(record);
}

std::string serialise(const ordered_json& value) {
  // Paths need not be valid UTF-8; invalid bytes become U+FFFD rather than
  // failing the reply.
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

template <class Reply>
std::string reply_text(const Reply& reply) {
  return serialise(reply_json(reply));
}
// Text made by the body is handed on as it is (a stored workflows' load is
// hundreds of megabytes).
std::string reply_text(commands::JsonText&& reply) { return std::move(reply.text); }

// The argument of a command that reads none: whatever the call carries is ignored.
struct NoArgument {};

// The request arrives as JSON text and is parsed as a whole document; the argument under key is
// then read as Request.
template <class Request>
shell::Result<Request> read_request(const std::string& args_json, std::string_view name, std::string_view key) {
  // A call without a body carries no argument at all.
  bool blank = args_json.find_first_not_of(" \t\r\n") == std::string::npos;
  // A blank body is read as an empty object, so it never causes a parse error; whether an empty
  // object is an acceptable Request is left to read_argument.
  auto document = args::parse_json(blank ? std::string_view("{}") : std::string_view(args_json));
  // A parse failure is wrapped with the argument key and the command name.
  if (!document) return shell::error(shell::invalid_args(key, name, document.error()));
  return args::read_argument<Request>(*document, name, key);
}

// The NoArgument overload is more specialised than the generic one, so a body that takes no
// argument is called with none.
template <class Body>
auto run_body(Body body, const NoArgument&) {
  return body();
}
template <class Body, class Request>
auto run_body(Body body, const Request& request) {
  return body(request);
}

// Reads the argument, runs the body and answers the call.
template <class Request, auto Body>
void run_command(std::string_view name, std::string_view key, const std::string& args_json,
                 const shell::Resolver& resolver) {
  try {
    // The lambda is called at once so both branches yield the same Result type, and if constexpr
    // keeps read_request from being instantiated for NoArgument.
    auto request = [&]() -> shell::Result<Request> {
      if constexpr (std::is_same_v<Request, NoArgument>) {
        return NoArgument{};
      } else {
        return read_request<Request>(args_json, name, key);
      }
    }();
    if (!request) {
      resolver.reject(request.error());
      return;
    }
    auto result = run_body(Body, *request);
    if (!result) {
      resolver.reject(result.error());
      return;
    }
    // Moving the value lets the JsonText&& overload of reply_text bind and hand its text on
    // without copying.
    resolver.resolve_json(reply_text(std::move(result).value()));
  } catch (const std::exception& e) {
    // A body's fault stays the call's error; the process and other calls go on.
    resolver.reject(std::string("Unexpected failure: ") + e.what());
  }
}

using Runner = void (*)(std::string_view, std::string_view, const std::string&, const shell::Resolver&);

// A null run marks the entry that dispatch answers inline.
struct Route {
  std::string_view name;
  Runner run;
};

// Same order as COMMAND_TABLE; the port query has no runner (answered inline).
constexpr std::array<Route, 22> ROUTES = {{
    {"replicate_get_model", run_command<commands::ReplicateModelRequest, commands::replicate_get_model>},
    {"replicate_get_model_version",
     run_command<commands::ReplicateModelVersionRequest, commands::replicate_get_model_version>},
    {"replicate_search_models", run_command<commands::ReplicateSearchRequest, commands::replicate_search_models>},
    {"replicate_get_collection", run_command<commands::ReplicateCollectionRequest, commands::replicate_get_collection>},
    {"replicate_create_prediction",
     run_command<commands::ReplicateCreateRequest, commands::replicate_create_prediction>},
    {"replicate_get_prediction", run_command<commands::ReplicateGetRequest, commands::replicate_get_prediction>},
    {"media_upload_begin", run_command<commands::BeginMediaUploadRequest, commands::media_upload_begin>},
    {"media_upload_append_chunk",
     run_command<commands::AppendMediaUploadChunkRequest, commands::media_upload_append_chunk>},
    {"media_upload_finish", run_command<commands::FinishMediaUploadRequest, commands::media_upload_finish>},
    {"media_upload_copy_from_path",
     run_command<commands::CopyMediaUploadRequest, commands::media_upload_copy_from_path>},
    {"get_media_server_port", nullptr},
    {"save_generation_result", run_command<commands::SaveGenerationRequest, commands::save_generation_result>},
    {"download_and_save_output", run_command<commands::DownloadAndSaveRequest, commands::download_and_save_output>},
    {"save_output_to_disk", run_command<commands::SaveOutputRequest, commands::save_output_to_disk>},
    {"copy_image_to_clipboard", run_command<std::string, commands::copy_image_to_clipboard>},
    {"load_projects", run_command<NoArgument, commands::load_projects>},
    {"list_projects", run_command<NoArgument, commands::list_projects>},
    {"read_projects", run_command<commands::ReadProjectsRequest, commands::read_projects>},
    {"write_project", run_command<commands::WriteProjectRequest, commands::write_project>},
    {"delete_project", run_command<commands::DeleteProjectRequest, commands::delete_project>},
    {"write_active_project", run_command<commands::WriteActiveProjectRequest, commands::write_active_project>},
    {"set_project_file_aside", run_command<commands::SetProjectFileAsideRequest, commands::set_project_file_aside>},
}};

// Evaluated at compile time: any route whose name differs from the table entry at the same index
// stops the build, which keeps dispatch's shared index valid.
static_assert([] {
  for (std::size_t i = 0; i < ROUTES.size(); ++i) {
    if (ROUTES[i].name != COMMAND_TABLE[i].name) return false;
  }
  return true;
}());

void answer_port_query(const shell::Resolver& resolver) {
  // The port is empty until the media server has started.
  auto port = media_server::SERVER_PORT.get();
  if (!port) {
    resolver.reject("Media server not started");
    return;
  }
  // The port number as decimal text is already valid JSON.
  resolver.resolve_json(std::to_string(*port));
}

}  // namespace

bool dispatch(shell::Invocation& invocation) {
  for (std::size_t i = 0; i < COMMAND_TABLE.size(); ++i) {
    if (COMMAND_TABLE[i].name != invocation.command) continue;
    // The entry is copied so the task keeps its own name and argument key.
    const CommandName entry = COMMAND_TABLE[i];
    if (ROUTES[i].run == nullptr) {
      answer_port_query(invocation.resolver);
      return true;
    }
    Runner run = ROUTES[i].run;
    // The resolver is copied so that both the task and the failure path below can use it.
    shell::Resolver resolver = invocation.resolver;
    // args_json is moved into the task, leaving the invocation's string moved-from.
    bool started = spawn_detached([run, entry, args = std::move(invocation.args_json), resolver] {
      run(entry.name, entry.arg_key, args, resolver);
    });
    // If no task starts, the call is rejected here on the caller's thread, so it still gets an
    // answer.
    if (!started) resolver.reject("Failed to start command task: no thread available");
    // Once a name matches, dispatch returns true even if the task could not start; it returns
    // false only for unknown names.
    return true;
  }
  return false;
}

}  // namespace vellarion_lib
