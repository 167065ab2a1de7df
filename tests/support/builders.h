// Builders for the smallest files that show a behaviour: ISO boxes and
// RIFF chunks built in code, written to a temporary file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tav::test {

using Bytes = std::vector<std::uint8_t>;

// Appending fields.
void PutU8(Bytes& b, std::uint32_t v);
void PutU16BE(Bytes& b, std::uint32_t v);
void PutU24BE(Bytes& b, std::uint32_t v);
void PutU32BE(Bytes& b, std::uint32_t v);
void PutU64BE(Bytes& b, std::uint64_t v);
void PutU16LE(Bytes& b, std::uint32_t v);
void PutU32LE(Bytes& b, std::uint32_t v);
void PutU64LE(Bytes& b, std::uint64_t v);
void PutText(Bytes& b, std::string_view s);  // the bytes of s, no terminator
void PutZeros(Bytes& b, std::size_t n);
Bytes Concat(std::initializer_list<Bytes> parts);

// ISO boxes. type is four characters; the size field is the real size
// unless sizeField is given (to write a false size on purpose).
Bytes Box(std::string_view type, const Bytes& payload);
Bytes Box(std::string_view type, std::initializer_list<Bytes> children);
Bytes BoxWithSize(std::string_view type, std::uint32_t sizeField, const Bytes& payload);
// A full box: version, flags, then the payload.
Bytes FullBox(std::string_view type, std::uint8_t version, std::uint32_t flags,
              const Bytes& payload);
// A box in the 64-bit size form (size field 1, then the 64-bit size).
Bytes Box64(std::string_view type, const Bytes& payload);

// RIFF chunks (little-endian sizes, pad byte after an odd payload).
Bytes Chunk(std::string_view id, const Bytes& payload);
Bytes ChunkWithSize(std::string_view id, std::uint32_t sizeField, const Bytes& payload);
Bytes List(std::string_view listType, std::initializer_list<Bytes> children);
Bytes Riff(std::string_view form, std::initializer_list<Bytes> children);

// A file in a fresh temporary directory, removed with the object.
class TempFile {
 public:
  explicit TempFile(const Bytes& content, std::string_view name = "sample.bin");
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  const std::string& path() const { return path_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

// A sparse file of the given size (nothing written but the given bytes at their offsets).
class SparseFile {
 public:
  SparseFile(std::uint64_t size, const std::vector<std::pair<std::uint64_t, Bytes>>& pieces);
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;
  ~SparseFile();
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace tav::test
