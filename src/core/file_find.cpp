/*
 * Turns typed search text into a byte pattern and scans a file for it block by block.
 * FindPatternOf yields bytes 0 to 255, with -1 for "any", either from hex with ? wildcards or from
 * text encoded as UTF-8 or UTF-16. FindInFile reads 8 MiB blocks that overlap by the pattern's
 * length minus one. It uses memmem for a pattern without wildcards and memchr on the first fixed
 * byte otherwise. Progress and cancellation pass through the shared atomics in FileFindProgress.
 */
#include "core/file_find.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/file_access.h"

namespace tav {
namespace {

constexpr std::uint32_t kBlock = 8u << 20;  // 8 MiB a read

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte alone sets the sequence length, and a sequence the text cuts short becomes a
    // single byte. For example, C3 A9 gives (0xC3 & 0x1F) << 6 | 0x29 = 0xE9.
    std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + n > s.size()) n = 1;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

}  // namespace

std::optional<std::vector<int>> FindPatternOf(std::string_view text, FindEncoding encoding) {
  std::vector<int> bytes;
  if (encoding == FindEncoding::kHexBytes) {
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == ' ') {
        ++i;
      } else if (text[i] == '?') {
        i += i + 1 < text.size() && text[i + 1] == '?' ? 2 : 1;
        bytes.push_back(-1);
      } else {
        if (i + 1 >= text.size() || HexValue(text[i]) < 0 || HexValue(text[i + 1]) < 0)
          return std::nullopt;
        bytes.push_back(HexValue(text[i]) << 4 | HexValue(text[i + 1]));
        i += 2;
      }
    }
    // A pattern made only of wildcards, or of nothing at all, is refused.
    if (std::none_of(bytes.begin(), bytes.end(), [](int b) { return b >= 0; })) return std::nullopt;
    return bytes;
  }
  if (encoding == FindEncoding::kUtf8) {
    for (const char c : text) bytes.push_back(static_cast<unsigned char>(c));
  } else {
    const bool le = encoding == FindEncoding::kUtf16Le;
    const auto unit = [&](std::uint32_t u) {
      bytes.push_back(static_cast<int>(le ? u & 0xFF : u >> 8));
      bytes.push_back(static_cast<int>(le ? u >> 8 : u & 0xFF));
    };
    for (char32_t c : CodePoints(text)) {
      // Above the basic plane a code point becomes a surrogate pair: U+1F600 minus 0x10000 is
      // 0xF600, which gives the units 0xD83D and 0xDE00.
      if (c >= 0x10000) {
        c -= 0x10000;
        unit(0xD800 + (c >> 10));
        unit(0xDC00 + (c & 0x3FF));
      } else {
        unit(c);
      }
    }
  }
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

FileFindResult FindInFile(const std::string& fileName, const std::vector<int>& pattern,
                          FileFindProgress& progress, std::size_t limit) {
  FileFindResult result;
  FileHandle handle = OpenFileHandle(fileName);
  if (!handle.valid()) {
    result.error = FileOpenError(fileName);
    return result;
  }
  if (pattern.empty()) return result;
  const std::uint64_t size = QueryFileSize(handle);
  const std::size_t n = pattern.size();
  // The fixed byte the scan looks for first (the first one that is not "any").
  std::size_t anchor = 0;
  while (pattern[anchor] < 0) ++anchor;
  const bool plain = std::all_of(pattern.begin(), pattern.end(), [](int b) { return b >= 0; });
  std::string needle;
  if (plain)
    for (const int b : pattern) needle.push_back(static_cast<char>(b));
  // Blocks overlap by n - 1 bytes, so a match across a boundary is found once.
  ScratchBuffer buffer(kBlock);
  FileOffset at = 0;
  while (at < size) {
    // A cancelled scan returns with complete still false and the offsets found so far.
    if (progress.cancel.load(std::memory_order_relaxed)) return result;
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlock, size - at));
    const ByteView view = ReadView(handle, buffer, want, at);
    // Fewer bytes than the pattern needs counts as a read failure. A shorter read that still holds
    // the pattern is scanned, and the next step follows its actual length.
    if (view.size() < std::min<std::uint64_t>(want, n)) {
      result.error = "the file could not be read at 0x" + std::to_string(at);
      return result;
    }
    const auto* data = reinterpret_cast<const char*>(view.bytes().data());
    const std::size_t len = view.size();
    if (len >= n) {
      const char* p = data;
      const char* end = data + len - n + 1;  // the last place a match can start
      while (p < end) {
        const char* hit;
        if (plain) {
          hit = static_cast<const char*>(memmem(p, static_cast<std::size_t>(data + len - p),
                                                needle.data(), n));
          if (!hit || hit >= end) break;
        } else {
          const char* first = static_cast<const char*>(
              std::memchr(p + anchor, pattern[anchor], static_cast<std::size_t>(end - p)));
          if (!first) break;
          hit = first - anchor;
          bool same = true;
          for (std::size_t k = 0; k < n && same; ++k)
            same = pattern[k] < 0 || static_cast<unsigned char>(hit[k]) == pattern[k];
          if (!same) {
            p = hit + 1;
            continue;
          }
        }
        // The limit is only checked when a further match turns up, so limit offsets come back,
        // with truncated set only when at least one more match existed.
        if (result.offsets.size() == limit) {
          result.truncated = true;
          result.complete = true;
          return result;
        }
        result.offsets.push_back(at + static_cast<FileOffset>(hit - data));
        p = hit + 1;
      }
    }
    if (at + len >= size) break;
    // For example, a full 8 MiB block and a 4-byte pattern step 8 MiB - 3, rereading the last 3
    // bytes, where no match could start in the previous block.
    const std::uint64_t step = len > n - 1 ? len - (n - 1) : len;
    at += step;
    progress.done.store(at, std::memory_order_relaxed);
  }
  progress.done.store(size, std::memory_order_relaxed);
  result.complete = true;
  return result;
}

}  // namespace tav
