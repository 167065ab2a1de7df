// Find in the whole file: a sequence of bytes (hexadecimal pairs, "?" for
// any byte) or a text (as ASCII/UTF-8, UTF-16LE or UTF-16BE) looked for
// over every byte of a file, in large blocks with memchr/memmem, so that
// it runs at the speed of memory on a cached file. It may run on a thread
// of its own: it reads through its own file handle and reports through
// atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_span.h"

namespace tav {

enum class FindEncoding { kHexBytes, kUtf8, kUtf16Le, kUtf16Be };

// The bytes looked for, -1 for any byte; nothing for an empty text, or a
// hexadecimal text that is not whole pairs and question marks.
std::optional<std::vector<int>> FindPatternOf(std::string_view text, FindEncoding encoding);

struct FileFindProgress {
  std::atomic<std::uint64_t> done{0};   // bytes searched
  std::atomic<bool> cancel{false};      // set by the caller to stop
};

struct FileFindResult {
  std::vector<FileOffset> offsets;  // in file order, at most `limit`
  bool complete = false;            // the whole file was searched
  bool truncated = false;           // more matches than the limit
  std::string error;                // the system's reason when a read failed
};

// Every place where the pattern stands in the file named fileName,
// overlapping matches included.
FileFindResult FindInFile(const std::string& fileName, const std::vector<int>& pattern,
                          FileFindProgress& progress, std::size_t limit = 100000);

}  // namespace tav
