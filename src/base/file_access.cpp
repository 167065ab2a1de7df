/*
 * Wraps the POSIX calls the parsers read a file with: opening a regular file read-only, asking its
 * size, positioned reads into the scratch buffer or a read-ahead block, and finding where data
 * follows a hole. Each read loops over pread until the count is met, the file ends or an error
 * other than EINTR occurs. ReadAheadBlock::Read tries its own block first, then a block from the
 * ChainPrefetcher, and only then reads the file.
 */
#include "base/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/large_block.h"

namespace tav {

ScratchBuffer::ScratchBuffer(std::uint32_t capacity)
    : data_(LargeBlockAllocator<std::uint8_t>().allocate(capacity), Release{capacity}),
      capacity_(capacity) {}

void ScratchBuffer::Release::operator()(std::uint8_t* p) const {
  LargeBlockAllocator<std::uint8_t>().deallocate(p, capacity);
}

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
  if (this != &o) {
    // The old descriptor is closed before o's is taken, else it would leak; the self check keeps a
    // self-move from closing its own descriptor.
    Close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

void FileHandle::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FileHandle OpenFileHandle(const std::string& name) {
  if (name.empty()) return {};
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below anyway.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  // Wrapping fd before the fstat check makes the early return below close it.
  FileHandle handle(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return handle;
}

std::string FileOpenError(const std::string& name) {
  if (name.empty()) return strerrordesc_np(ENOENT);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return strerrordesc_np(errno);
  struct stat st {};
  // errno is saved before close, which may change it.
  const int statError = ::fstat(fd, &st) != 0 ? errno : 0;
  ::close(fd);
  if (statError != 0) return strerrordesc_np(statError);
  if (S_ISDIR(st.st_mode)) return strerrordesc_np(EISDIR);
  if (!S_ISREG(st.st_mode)) return "Not a regular file";
  return {};
}

void CloseFileHandle(FileHandle& handle) {
  handle.Close();
}

std::uint64_t QueryFileSize(const FileHandle& handle) {
  struct stat st {};
  if (!handle.valid() || ::fstat(handle.fd(), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

ByteView ReadView(const FileHandle& handle, ScratchBuffer& scratch, std::uint32_t count,
                  FileOffset offset) {
  // Reset first, so a refused or failed read leaves last() empty rather than showing an earlier
  // read's bytes.
  scratch.setLastCount(0);
  if (!handle.valid() || count == 0 || count > scratch.capacity()) return {};
  // pread takes a signed offset: positions from 2^63 on (only hostile
  // sizes and offsets name them) read nothing rather than a negative one.
  constexpr auto kLargestOff = static_cast<FileOffset>(std::numeric_limits<off_t>::max());
  // Written as a subtraction so offset + count cannot overflow: an offset 10 below the largest
  // off_t with count 16 is refused.
  if (offset > kLargestOff - count) return {};
  std::size_t done = 0;
  const off_t base = static_cast<off_t>(offset);
  while (done < count) {
    ssize_t n =
        ::pread(handle.fd(), scratch.data() + done, count - done, base + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  scratch.setLastCount(done);
  return scratch.last();
}

// A hit: the block holds the bytes, or all the file has of them (the block
// ends at the end of the file).
bool ReadAheadBlock::Holds(FileOffset offset, std::uint32_t count) const {
  // An offset exactly at at_ + size_ passes the first test, but only end_ makes it a hit, giving
  // an empty view at the end of the file. With at_ 1000, size_ 4096, offset 5000 and count 200:
  // 4000 + 200 > 4096, so a miss unless end_.
  return filled_ && offset >= at_ && offset - at_ <= size_ &&
         (offset - at_ + count <= size_ || end_);
}

ByteView ReadAheadBlock::Read(const FileHandle& handle, std::uint32_t count, FileOffset offset) {
  if (!handle.valid() || count == 0) return {};
  const auto view = [&] {
    const std::size_t from = static_cast<std::size_t>(offset - at_);
    return ByteView({block_.data() + from, std::min<std::size_t>(count, size_ - from)});
  };
  if (Holds(offset, count)) return view();
  // Cleared before any read, so a read that fails leaves no stale block counted as held.
  filled_ = false;
  PrefetchedBlock taken;
  if (prefetcher_ && prefetcher_->Take(offset, block_.data(), taken)) {
    at_ = taken.at;
    size_ = taken.size;
    end_ = taken.end;
    filled_ = true;
    // A taken block may hold offset but end before offset + count; it is then dropped and the file
    // is read from offset.
    if (Holds(offset, count)) return view();
    filled_ = false;
  }
  constexpr auto kLargestOff = static_cast<FileOffset>(std::numeric_limits<off_t>::max());
  if (offset > kLargestOff - kBlockSize) return {};
  at_ = offset;
  std::size_t done = 0;
  const off_t base = static_cast<off_t>(offset);
  while (done < kBlockSize) {
    ssize_t n = ::pread(handle.fd(), block_.data() + done, kBlockSize - done,
                        base + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  size_ = done;
  // A short read is taken as the end of the file; a read error ends the loop the same way.
  end_ = done < kBlockSize;
  filled_ = true;
  return view();
}

bool ReadAt(const FileHandle& handle, ScratchBuffer& scratch, std::uint32_t count,
            FileOffset offset) {
  return !ReadView(handle, scratch, count, offset).empty();
}

FileOffset NextDataOffset(const FileHandle& handle, FileOffset from) {
  constexpr auto kLargestOff = static_cast<FileOffset>(std::numeric_limits<off_t>::max());
  if (!handle.valid() || from > kLargestOff) return from;
  const off_t at = ::lseek(handle.fd(), static_cast<off_t>(from), SEEK_DATA);
  if (at >= 0) return std::max(from, static_cast<FileOffset>(at));
  // ENXIO means no data at or after from, so only a hole follows; any other error gives from
  // itself.
  return errno == ENXIO ? std::numeric_limits<FileOffset>::max() : from;
}

}  // namespace tav
