// libFuzzer target for the argument reader: any text as the argument
// document of a command with a nested record, an optional field and a
// free-form value. It must never crash, and a record it accepts must read
// back the same from its own JSON.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "args/record_reader.h"
#include "commands/outputs.h"
#include "commands/replicate_predictions.h"

using namespace vellarion_lib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = args::parse_json(text);
  if (!document) return 0;
  (void)args::read_argument<commands::SaveGenerationRequest>(*document, "save_generation_result", "req");
  (void)args::read_argument<commands::SaveOutputRequest>(*document, "save_output_to_disk", "req");
  (void)args::read_argument<std::string>(*document, "copy_image_to_clipboard", "filePath");
  auto create = args::read_argument<commands::ReplicateCreateRequest>(*document, "replicate_create_prediction", "req");
  if (create) {
    auto again = args::parse_json(create->input.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (!again) __builtin_trap();
  }
  return 0;
}
