/*
 * Streams a gzip-compressed tar through zlib into a small state machine that writes the bytes of
 * one regular entry named UPDATE_ARCHIVE_ENTRY to a descriptor. extract_update_executable reads
 * the file in 64 KiB chunks, inflates each one and hands every inflated slice to TarReader::feed.
 * TarReader keeps its place across calls in state_, filled_, remaining_ and padding_, so slice
 * boundaries may fall anywhere in a header or file. finish is consulted only once the gzip stream
 * has ended with nothing after it.
 */
#include "plugins/updater/update_archive.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace shell {

namespace {

constexpr std::size_t kBlock = 512;
constexpr std::size_t kChunk = 64 * 1024;
// The zero blocks that end a tar, and the padding to a whole record after them.
constexpr std::uint64_t kMaxTrailer = 1024 * 1024;

// write may accept fewer bytes than asked, so the loop advances by what was taken; EINTR retries
// the same call.
Status write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return error(std::string("cannot write the new executable: ") + std::strerror(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Ok{};
}

// The trailer may run to a megabyte of zeros: compared in one call, not byte by byte.
bool all_zero(const char* data, std::size_t size) {
  // Compares the range with itself shifted by one byte: if the first byte is zero and each byte
  // equals the next, all are zero; for "\0\0\0", bytes 0-1 are compared with 1-2.
  return size == 0 || (data[0] == '\0' && std::memcmp(data, data + 1, size - 1) == 0);
}

// Text up to the first NUL, or all `length` bytes if there is none.
std::string_view field(const std::array<char, kBlock>& block, std::size_t offset, std::size_t length) {
  std::string_view text(block.data() + offset, length);
  return text.substr(0, text.find('\0'));
}

// Octal digits, optionally padded with spaces or ended by NUL/space. The
// base-256 form (for sizes beyond 8 GiB) is never needed here.
Result<std::uint64_t> octal(const std::array<char, kBlock>& block, std::size_t offset, std::size_t length) {
  // For "0000644\0", leading spaces are skipped, the digits give 420, and then only spaces or NULs
  // may follow.
  std::string_view text(block.data() + offset, length);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '7'; ++i, ++digits) {
    // Past UINT64_MAX >> 3, the shift by three would drop high bits.
    if (value > (UINT64_MAX >> 3)) return error("the archive is corrupt: a number in an entry header is too large");
    value = value << 3 | static_cast<std::uint64_t>(text[i] - '0');
  }
  for (; i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '\0') return error("the archive is corrupt: an entry header is damaged");
  }
  if (digits == 0) return error("the archive is corrupt: an entry header is damaged");
  return value;
}

// Reads the tar stream as it is unpacked: one header, the file's bytes,
// their padding, then the end-of-archive zero blocks.
class TarReader {
 public:
  TarReader(int out_fd, std::uint64_t max_size) : out_fd_(out_fd), max_size_(max_size) {}

  Status feed(const char* data, std::size_t size) {
    while (size > 0) {
      switch (state_) {
        case State::Header:
        case State::Padding: {
          // Padding bytes are copied into header_ as scratch and then dropped; padding_ is below
          // 512, so they fit. A 5000-byte file leaves 5000 % 512 = 392, so padding_ is 120.
          std::size_t want = (state_ == State::Header ? kBlock : padding_) - filled_;
          std::size_t take = std::min(want, size);
          std::memcpy(header_.data() + filled_, data, take);
          filled_ += take;
          data += take;
          size -= take;
          if (state_ == State::Padding && filled_ == padding_) {
            filled_ = 0;
            state_ = State::Header;
          } else if (state_ == State::Header && filled_ == kBlock) {
            filled_ = 0;
            TRY(read_header());
          }
          break;
        }
        case State::Data: {
          // The min keeps the cast in range even when remaining_ exceeds what size_t holds.
          std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, size));
          TRY(write_all(out_fd_, data, take));
          remaining_ -= take;
          data += take;
          size -= take;
          if (remaining_ == 0) {
            // A size that is a whole number of blocks, such as 512, has no padding, so the next
            // header follows directly.
            state_ = padding_ > 0 ? State::Padding : State::Header;
          }
          break;
        }
        case State::End: {
          // Counts every byte after the first zero block, so the second end block and the record
          // padding share the 1 MiB limit.
          trailer_ += size;
          if (trailer_ > kMaxTrailer) return error("the archive has unexpected data after its end");
          if (!all_zero(data, size)) {
            return error("the archive has unexpected data after its end");
          }
          size = 0;
          break;
        }
      }
    }
    return Ok{};
  }

  Status finish() const {
    // A stream that stops inside a header, the file or its padding never reached an all-zero
    // header block.
    if (state_ != State::End) return error("the archive is truncated");
    return Ok{};
  }

 private:
  enum class State { Header, Data, Padding, End };

  Status read_header() {
    // An all-zero block marks the end of the entries; reaching it before the wanted entry means
    // the archive lacks it.
    if (std::all_of(header_.begin(), header_.end(), [](char c) { return c == '\0'; })) {
      if (!found_) return error("the archive does not hold `" + std::string(UPDATE_ARCHIVE_ENTRY) + "`");
      state_ = State::End;
      return Ok{};
    }
    // The checksum is the unsigned sum of all 512 bytes, with its own 8 bytes counted as spaces,
    // which is 256 for that field.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      bool in_checksum = i >= 148 && i < 156;
      sum += in_checksum ? static_cast<std::uint64_t>(' ') : static_cast<unsigned char>(header_[i]);
    }
    if (TRY(octal(header_, 148, 8)) != sum) return error("the archive is corrupt: an entry header's checksum is wrong");

    std::string name(field(header_, 0, 100));
    // POSIX headers may carry a name prefix; the older GNU layout ("ustar  ")
    // keeps other fields there.
    bool posix = std::string_view(header_.data() + 257, 6) == std::string_view("ustar\0", 6);
    if (posix && !field(header_, 345, 155).empty()) name = std::string(field(header_, 345, 155)) + "/" + name;
    char type = header_[156];
    // Only '0' and NUL are regular files; links ('1', '2'), folders ('5') and pax headers ('x')
    // fail here.
    if (type != '0' && type != '\0') {
      return error("the archive holds an unexpected entry: " + name + " (not a regular file)");
    }
    // An exact match, so "./vellarion" and "bin/vellarion" are refused too.
    if (name != UPDATE_ARCHIVE_ENTRY) return error("the archive holds an unexpected entry: " + name);
    if (found_) return error("the archive holds `" + name + "` more than once");
    found_ = true;

    std::uint64_t size = TRY(octal(header_, 124, 12));
    // The size is checked before Data starts, so an oversized file leaves out_fd without a byte
    // written.
    if (size == 0) return error("the archive's executable is empty");
    if (size > max_size_) {
      return error("the archive's executable is larger than " + std::to_string(max_size_) + " bytes");
    }
    remaining_ = size;
    // For a size of 513, 513 % 512 = 1 gives 511 bytes of padding; for 512, the outer % makes it 0
    // rather than 512.
    padding_ = static_cast<std::size_t>((kBlock - size % kBlock) % kBlock);
    state_ = State::Data;
    return Ok{};
  }

  int out_fd_;
  std::uint64_t max_size_;
  State state_ = State::Header;
  std::array<char, kBlock> header_{};
  std::size_t filled_ = 0;
  std::uint64_t remaining_ = 0;
  std::size_t padding_ = 0;
  std::uint64_t trailer_ = 0;
  bool found_ = false;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

}  // namespace

Status extract_update_executable(const std::filesystem::path& archive, int out_fd, std::uint64_t max_size) {
  File in(std::fopen(archive.c_str(), "rb"), &std::fclose);
  if (!in) return error("cannot open the archive: " + std::string(std::strerror(errno)));

  z_stream z{};
  // 16 + MAX_WBITS: a gzip stream, nothing else.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return error("cannot unpack the archive: zlib failed to start");
  // inflateEnd runs on every return path once inflateInit2 has succeeded.
  std::unique_ptr<z_stream, int (*)(z_stream*)> inflater(&z, inflateEnd);

  TarReader tar(out_fd, max_size);
  // Buffers that are written before they are read need no clearing.
  auto input = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
  auto output = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
  bool ended = false;
  while (!ended) {
    std::size_t got = std::fread(input.get(), 1, kChunk, in.get());
    if (std::ferror(in.get())) return error("cannot read the archive");
    // An end of file before Z_STREAM_END leaves `ended` false, which is reported as truncation
    // below.
    if (got == 0) break;
    z.next_in = input.get();
    z.avail_in = static_cast<uInt>(got);
    // Until this input is used up and zlib holds no more output for it.
    do {
      z.next_out = output.get();
      z.avail_out = static_cast<uInt>(kChunk);
      // Z_OK and Z_BUF_ERROR are not errors here; the loop condition decides whether to call
      // inflate again.
      int rc = inflate(&z, Z_NO_FLUSH);
      if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
        return error(std::string("the archive is corrupt: ") + (z.msg != nullptr ? z.msg : "not a gzip stream"));
      }
      // kChunk - avail_out is how many bytes this call produced.
      TRY(tar.feed(reinterpret_cast<const char*>(output.get()), kChunk - z.avail_out));
      if (rc == Z_STREAM_END) {
        ended = true;
        // Whatever follows the compressed stream was not part of the release.
        if (z.avail_in > 0 || std::fgetc(in.get()) != EOF) {
          return error("the archive has unexpected data after its end");
        }
      }
    } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
  }
  if (!ended) return error("the archive is truncated");
  return tar.finish();
}

}  // namespace shell
