/*
 * Writes each entry as a 512-byte ustar header plus its content padded to whole blocks, and gzip
 * compresses any bytes in a single deflate call.
 */
#include "tar_gz_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vellarion_test {

namespace {

void put(std::string& block, std::size_t offset, std::string_view text) {
  std::memcpy(block.data() + offset, text.data(), text.size());
}

void put_octal(std::string& block, std::size_t offset, std::size_t width, unsigned long long value) {
  char text[32];
  // Writes width-1 zero-padded octal digits, and the field's last byte stays the NUL from the
  // zeroed header: a size of 5 becomes 00000000005.
  std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), value);
  put(block, offset, text);
}

}  // namespace

std::string tar_archive(const std::vector<TarEntry>& entries) {
  std::string out;
  for (const TarEntry& entry : entries) {
    std::string header(512, '\0');
    // Names and link targets longer than 100 bytes are cut off.
    put(header, 0, entry.name.substr(0, 100));
    put_octal(header, 100, 8, 0755);
    put_octal(header, 108, 8, 0);
    put_octal(header, 116, 8, 0);
    put_octal(header, 124, 12, entry.content.size());
    put_octal(header, 136, 12, 0);
    header[156] = entry.type;
    put(header, 157, entry.link.substr(0, 100));
    put(header, 257, "ustar");
    put(header, 263, "00");
    // The checksum is summed with its own field as eight spaces, as ustar requires.
    put(header, 148, "        ");
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    put(header, 148, std::string_view(checksum, 7));  // six digits, a NUL, then the space left in place
    out += header;
    out += entry.content;
    // Pads to the next 512 boundary: 700 bytes get 324, while 512 bytes get none.
    out.append((512 - entry.content.size() % 512) % 512, '\0');
  }
  out.append(1024, '\0');
  return out;
}

std::string gzip(std::string_view data) {
  z_stream z{};
  // 16 + MAX_WBITS asks for a gzip header and trailer.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound fits the whole output, so one Z_FINISH call should reach Z_STREAM_END.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

}  // namespace vellarion_test
