/*
 * Appends big- and little-endian integer fields and text to byte vectors, then wraps them into ISO
 * boxes (a big-endian size, then a four-character type) and RIFF chunks (a four-character id, then
 * a little-endian size, with a pad byte after an odd payload). Box and Chunk compute the size from
 * the payload, while the WithSize forms write whatever size field they are given. TempFile and
 * SparseFile each make a fresh temporary directory, write one file into it, and delete the whole
 * directory when destroyed.
 */
#include "support/builders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tav::test {

// Keeps only the low eight bits of v, and the wider writers depend on this after shifting:
// PutU16BE(b, 0x1234) appends 0x12 then 0x34.
void PutU8(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
}
void PutU16BE(Bytes& b, std::uint32_t v) {
  PutU8(b, v >> 8);
  PutU8(b, v);
}
// Writes only the low 24 bits, the width FullBox uses for flags; higher bits are dropped.
void PutU24BE(Bytes& b, std::uint32_t v) {
  PutU8(b, v >> 16);
  PutU16BE(b, v);
}
void PutU32BE(Bytes& b, std::uint32_t v) {
  PutU16BE(b, v >> 16);
  PutU16BE(b, v);
}
void PutU64BE(Bytes& b, std::uint64_t v) {
  PutU32BE(b, static_cast<std::uint32_t>(v >> 32));
  PutU32BE(b, static_cast<std::uint32_t>(v));
}
void PutU16LE(Bytes& b, std::uint32_t v) {
  PutU8(b, v);
  PutU8(b, v >> 8);
}
void PutU32LE(Bytes& b, std::uint32_t v) {
  PutU16LE(b, v);
  PutU16LE(b, v >> 16);
}
void PutU64LE(Bytes& b, std::uint64_t v) {
  PutU32LE(b, static_cast<std::uint32_t>(v));
  PutU32LE(b, static_cast<std::uint32_t>(v >> 32));
}
void PutText(Bytes& b, std::string_view s) {
  b.insert(b.end(), s.begin(), s.end());
}
void PutZeros(Bytes& b, std::size_t n) {
  b.insert(b.end(), n, 0);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

static void PutTag(Bytes& b, std::string_view tag) {
  // Every header these builders write therefore has exactly four tag bytes next to its size field.
  if (tag.size() != 4) throw std::invalid_argument("a tag has four characters");
  PutText(b, tag);
}

Bytes BoxWithSize(std::string_view type, std::uint32_t sizeField, const Bytes& payload) {
  Bytes b;
  PutU32BE(b, sizeField);
  PutTag(b, type);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes Box(std::string_view type, const Bytes& payload) {
  // The size counts the eight header bytes, so a 10-byte payload gets a size field of 18.
  return BoxWithSize(type, static_cast<std::uint32_t>(payload.size() + 8), payload);
}

Bytes Box(std::string_view type, std::initializer_list<Bytes> children) {
  return Box(type, Concat(children));
}

Bytes FullBox(std::string_view type, std::uint8_t version, std::uint32_t flags,
              const Bytes& payload) {
  Bytes p;
  PutU8(p, version);
  PutU24BE(p, flags);
  p.insert(p.end(), payload.begin(), payload.end());
  return Box(type, p);
}

Bytes Box64(std::string_view type, const Bytes& payload) {
  Bytes b;
  // A size field of 1 says the real size follows the type as 64 bits; the 16 counts the size, type
  // and large-size fields.
  PutU32BE(b, 1);
  PutTag(b, type);
  PutU64BE(b, payload.size() + 16);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes ChunkWithSize(std::string_view id, std::uint32_t sizeField, const Bytes& payload) {
  Bytes b;
  PutTag(b, id);
  PutU32LE(b, sizeField);
  b.insert(b.end(), payload.begin(), payload.end());
  // The pad byte is written but not counted: a 3-byte payload gives 12 bytes in all with a size
  // field of 3.
  if (payload.size() % 2) b.push_back(0);
  return b;
}

Bytes Chunk(std::string_view id, const Bytes& payload) {
  return ChunkWithSize(id, static_cast<std::uint32_t>(payload.size()), payload);
}

Bytes List(std::string_view listType, std::initializer_list<Bytes> children) {
  Bytes p;
  PutTag(p, listType);
  for (const auto& c : children) p.insert(p.end(), c.begin(), c.end());
  // The list type is the first four payload bytes, so the LIST size is 4 plus the children's
  // total.
  return Chunk("LIST", p);
}

Bytes Riff(std::string_view form, std::initializer_list<Bytes> children) {
  Bytes p;
  PutTag(p, form);
  for (const auto& c : children) p.insert(p.end(), c.begin(), c.end());
  return Chunk("RIFF", p);
}

static std::filesystem::path MakeTempDir() {
  // mkdtemp rewrites the XXXXXX in place and creates the directory, so on success tmpl holds the
  // final path.
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavrelin-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

TempFile::TempFile(const Bytes& content, std::string_view name) : dir_(MakeTempDir()) {
  path_ = (dir_ / std::string(name)).string();
  std::ofstream f(path_, std::ios::binary);
  f.write(reinterpret_cast<const char*>(content.data()),
          static_cast<std::streamsize>(content.size()));
}

TempFile::~TempFile() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

SparseFile::SparseFile(std::uint64_t size,
                       const std::vector<std::pair<std::uint64_t, Bytes>>& pieces)
    : dir_(MakeTempDir()) {
  path_ = (dir_ / "sparse.bin").string();
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create sparse file");
  // ftruncate sets the length without writing data, so bytes outside the pieces read back as
  // zeros.
  bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  // After the first failure, ok short-circuits the remaining writes, and the descriptor is still
  // closed before the throw.
  for (const auto& [offset, bytes] : pieces)
    ok = ok && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                   static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write sparse file");
}

SparseFile::~SparseFile() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace tav::test
