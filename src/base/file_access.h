// File access: read-only handles, the file size and the positioned read
// into the document's scratch buffer.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/bytes.h"
#include "base/chain_prefetch.h"
#include "base/file_span.h"

namespace tav {

// 48 MiB: the largest payload a parser reads in one piece.
inline constexpr std::uint32_t kScratchBufferSize = 0x3000000;

// The one read buffer of a document. Its pages are only touched by the
// reads that use them, so an idle buffer costs address space, not memory;
// it is a large block (core/large_block.h), touched in steps of 2 MiB.
class ScratchBuffer {
 public:
  explicit ScratchBuffer(std::uint32_t capacity = kScratchBufferSize);
  std::uint8_t* data() { return data_.get(); }
  std::uint32_t capacity() const { return capacity_; }
  // Bytes delivered by the latest read.
  ByteView last() const { return ByteView({data_.get(), lastCount_}); }
  void setLastCount(std::size_t n) { lastCount_ = n; }

 private:
  struct Release {
    std::uint32_t capacity;
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t[], Release> data_;
  std::uint32_t capacity_;
  std::size_t lastCount_ = 0;
};

// An open file, closed when the handle goes out of scope.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FileHandle& operator=(FileHandle&& o) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close();

 private:
  int fd_ = -1;
};

// Opens an existing regular file for reading (close-on-exec). Directories,
// devices, pipes and missing files give an invalid handle. Only read modes
// exist: the file is never written or created.
FileHandle OpenFileHandle(const std::string& name);
// Why OpenFileHandle refuses the name, in the system's words ("No such file
// or directory", "Is a directory", "Permission denied"); empty when it can
// be opened.
std::string FileOpenError(const std::string& name);
void CloseFileHandle(FileHandle& handle);

// The real size of the file in bytes; 0 when it cannot be asked.
std::uint64_t QueryFileSize(const FileHandle& handle);

// Reads up to count bytes at an absolute offset into the scratch buffer.
// True when at least one byte was read. A request larger than the buffer
// is refused; an offset past what the system can address reads nothing.
bool ReadAt(const FileHandle& handle, ScratchBuffer& scratch, std::uint32_t count,
            FileOffset offset);

// As ReadAt, but returns a view of exactly the bytes delivered (empty on failure).
ByteView ReadView(const FileHandle& handle, ScratchBuffer& scratch, std::uint32_t count,
                  FileOffset offset);

// Small reads near one another (the headers of the boxes of a movie
// fragment and their small payloads) served from one block read ahead: a
// walk over 100,000 fragments makes a system call per fragment, not one per
// header. A read the block does not hold reads the block anew from its
// offset; a larger one goes to the scratch buffer. Clear it whenever the
// file it read from changes.
class ReadAheadBlock {
 public:
  static constexpr std::uint32_t kBlockSize = ChainPrefetcher::kBlockSize;
  // Reads of at most this many bytes are served from the block.
  static constexpr std::uint32_t kLargestRead = 512;

  // As ReadView: exactly the bytes delivered (fewer at the end of the file,
  // none on failure). The view holds until the next read.
  ByteView Read(const FileHandle& handle, std::uint32_t count, FileOffset offset);
  void Clear() { filled_ = false; }
  // Blocks are taken from this prefetcher where it holds them (none: every
  // block is read here).
  void Follow(ChainPrefetcher* prefetcher) { prefetcher_ = prefetcher; }

 private:
  bool Holds(FileOffset offset, std::uint32_t count) const;

  std::array<std::uint8_t, kBlockSize> block_{};
  FileOffset at_ = 0;
  std::size_t size_ = 0;  // the bytes the block holds from at_
  bool end_ = false;      // the file ends at at_ + size_
  bool filled_ = false;   // a read of the current file filled it
  ChainPrefetcher* prefetcher_ = nullptr;
};

// The first offset from `from` on where the file may hold data: the bytes
// before it are a hole (they read as zeros). `from` itself where the file
// system cannot tell, the largest offset when only a hole follows.
FileOffset NextDataOffset(const FileHandle& handle, FileOffset from);

}  // namespace tav
