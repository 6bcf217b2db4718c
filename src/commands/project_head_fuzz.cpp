// libFuzzer target for the quick reading of a project file's head: any bytes
// as a file's text. Whatever it takes, the JSON library's parser must take as
// well, with the same head; it must never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/project_head.h"

using namespace vellarion_lib::commands;

namespace {

bool same_value(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  auto x = nlohmann::json::parse(*a, nullptr, false);
  auto y = nlohmann::json::parse(*b, nullptr, false);
  return !x.is_discarded() && x == y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto quick = read_project_head(text);
  if (!quick) return 0;
  auto slow = read_project_head_slowly(text);
  if (!slow) __builtin_trap();
  if (quick->has_state != slow->has_state || quick->node_count != slow->node_count ||
      quick->edge_count != slow->edge_count || !same_value(quick->version, slow->version) ||
      !same_value(quick->id, slow->id) || !same_value(quick->name, slow->name) ||
      !same_value(quick->created_at, slow->created_at) || !same_value(quick->last_modified, slow->last_modified)) {
    __builtin_trap();
  }
  // Its summary is JSON the page can read.
  if (nlohmann::json::parse(project_head_json(*quick), nullptr, false).is_discarded()) __builtin_trap();
  return 0;
}
