/*
 * Finds embedded interface files by key and expands them. find binary-searches the sorted table,
 * and decompress streams the Brotli data through a fixed buffer into one string.
 */
#include "schemes/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace shell {

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  // lower_bound is only correct if entries_ is sorted ascending by key. The hit must also be equal
  // to the key; otherwise, or on an empty table, the result is nullptr.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const EmbeddedAsset& a, std::string_view k) { return a.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

shell::Result<std::string> decompress(const EmbeddedAsset& asset) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return error("brotli: out of memory");
  std::string out;
  const std::uint8_t* next_in = asset.brotli.data();
  std::size_t avail_in = asset.brotli.size();
  // The 64 KiB buffer is reused on every pass, and each pass appends only the bytes the decoder
  // wrote into it.
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    std::uint8_t* next_out = buffer;
    std::size_t avail_out = sizeof buffer;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - avail_out);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return out;
    // A full buffer only means more output is waiting, so the loop runs again. NEEDS_MORE_INPUT
    // means all input was used before the stream ended, which is reported as truncated. Any other
    // result reports the decoder's own error text.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return error(std::string("brotli: ") + (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT
                                                ? "truncated data"
                                                : BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get()))));
  }
}

}  // namespace shell
