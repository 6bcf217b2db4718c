// libFuzzer target for the asset scheme's path handling: any URL path,
// decoded and matched against the scope under a fixed Documents folder. A
// path it lets through must lie under one of the two scope folders.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "schemes/asset_scope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path documents = [] {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "vellarion-asset-fuzz/Documents";
    std::filesystem::create_directories(root / "Vellarion/Uploads/a");
    std::filesystem::create_directories(root / "Vellarion/Outputs");
    std::filesystem::create_directories(root / "Vellarion/Other");
    return std::filesystem::canonical(root);
  }();
  static const shell::AssetScope scope({"$DOCUMENT/Vellarion/Uploads/**", "$DOCUMENT/Vellarion/Outputs/**"});

  std::string uri_path(reinterpret_cast<const char*>(data), size);
  std::string requested = shell::asset_url_path(uri_path);
  auto resolved = scope.resolve(requested, documents);
  if (resolved) {
    std::string text = resolved->string();
    std::string uploads = (documents / "Vellarion/Uploads").string();
    std::string outputs = (documents / "Vellarion/Outputs").string();
    bool inside =
        text == uploads || text == outputs || text.rfind(uploads + "/", 0) == 0 || text.rfind(outputs + "/", 0) == 0;
    if (!inside) __builtin_trap();
  }
  return 0;
}
