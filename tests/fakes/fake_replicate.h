// A stand-in for the Replicate HTTP API on 127.0.0.1, for tests. It serves,
// under "/v1", the models, versions, collections and predictions a test gives
// it, a search over those models, and prediction creation; it refuses a
// request without "Authorization: Bearer <token>" with 401. Every request is
// recorded as it arrived: the raw target (not decoded), the headers in the
// order sent, the body. A test can make any method and target answer a reply
// of its choosing (a status, a body that is not JSON, an odd shape).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace vellarion_test {

inline constexpr std::string_view FAKE_REPLICATE_TOKEN = "r8_fake_token";

struct RecordedRequest {
  std::string method;
  std::string target;                                        // path and query exactly as sent
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;

  // The first header of that name (compared without case), if sent.
  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> header_names() const;
};

struct CannedReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
};

class FakeReplicate {
 public:
  explicit FakeReplicate(std::string token = std::string(FAKE_REPLICATE_TOKEN));
  ~FakeReplicate();
  FakeReplicate(const FakeReplicate&) = delete;
  FakeReplicate& operator=(const FakeReplicate&) = delete;

  // Takes the port's machine-wide lock (waiting for other fakes on it to end),
  // binds 127.0.0.1:port and serves on threads of its own.
  shell::Status start(std::uint16_t port);
  // Stops serving. The port's lock is kept until destruction, so nothing else
  // starts listening there while a test checks an unreachable service.
  void stop();

  // Served at /v1/models/<owner>/<name>, keyed by its "owner" and "name".
  void add_model(nlohmann::ordered_json model);
  // Served at /v1/models/<owner>/<name>/versions/<id>, keyed by its "id".
  void add_version(const std::string& owner, const std::string& name, nlohmann::ordered_json version);
  // Served at /v1/collections/<slug>, keyed by its "slug".
  void add_collection(nlohmann::ordered_json collection);
  // Served at /v1/predictions/<id>, keyed by its "id"; replaces one of that id.
  void put_prediction(nlohmann::ordered_json prediction);
  std::optional<nlohmann::ordered_json> prediction(const std::string& id) const;

  // Every `method` request for exactly this raw target gets `reply`, before
  // the token is checked or anything is looked up.
  void answer(std::string method, std::string target, CannedReply reply);

  std::vector<RecordedRequest> requests() const;

 private:
  struct State;
  class Server;
  std::shared_ptr<State> state_;
  std::unique_ptr<Server> server_;
};

// A small catalogue for end-to-end runs: the model vellarion-test/image-model
// (latest version "v1-image" with an OpenAPI schema: prompt, image, num_outputs
// in, a list of URLs out), vellarion-test/no-schema (no latest version) and the
// collection "text-to-image".
void add_sample_catalogue(FakeReplicate& fake);

}  // namespace vellarion_test
