// Reading ahead along a chain of positions on a second thread.
//
// A fragmented movie is a chain of top-level boxes (moof, mdat, moof, ...):
// where one box ends the next begins, so each read waits for the one
// before it, and a walk over 100,000 fragments makes 100,000 read calls one
// after the other. The prefetcher follows the same chain on a thread of its
// own, reading block after block into a ring, while the walk decodes the
// blocks read before; the walk's read-ahead block takes its block from the
// ring instead of making the call itself (base/file_access.h).
//
// The chain is only a guess at what the walk will read: a block is handed
// out for a read whose first byte it holds, every other read goes to the
// file as before. The bytes are those a read of the walk would have given.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "base/bytes.h"
#include "base/file_span.h"

namespace tav {

// What a block says of the chain: where the next block starts and how many
// bytes to read there; `stop` when the chain ends inside the block.
struct ChainStep {
  FileOffset next = 0;
  std::uint32_t want = 0;
  bool stop = true;
};

// at: where the block was read; block: the bytes read there.
using ChainStepFunction = std::function<ChainStep(FileOffset at, ByteView block)>;

// A block handed out: its bytes are copied to `bytes` (room for kBlockSize).
struct PrefetchedBlock {
  FileOffset at = 0;
  std::uint32_t size = 0;
  bool end = false;  // the read delivered fewer bytes than asked: the file ends there
};

class ChainPrefetcher {
 public:
  static constexpr std::uint32_t kBlockSize = 4096;
  static constexpr std::uint32_t kSlots = 64;

  ChainPrefetcher();
  ~ChainPrefetcher();
  ChainPrefetcher(const ChainPrefetcher&) = delete;
  ChainPrefetcher& operator=(const ChainPrefetcher&) = delete;

  // Starts the thread at `first`, reading `want` bytes (at most
  // kBlockSize) there; nothing on a machine of one processor, where the
  // thread would only take turns with the walk. The descriptor must stay
  // open until Stop returns.
  void Start(int fd, FileOffset first, std::uint32_t want, ChainStepFunction step);
  // Ends the thread and drops what it read. Idempotent.
  void Stop();
  bool running() const { return thread_.joinable(); }
  // The blocks handed out since the last Start.
  std::uint64_t handedOut() const { return handedOut_; }

  // A read of the byte at `offset`: the blocks before it are dropped; the
  // block that holds it, where the thread read or reads one, is copied to
  // `bytes` and handed out. False when no block holds it (the caller reads
  // the file itself).
  bool Take(FileOffset offset, std::uint8_t* bytes, PrefetchedBlock& block);

 private:
  struct Slot;
  void Run(int fd, FileOffset first, std::uint32_t want, ChainStepFunction step);

  std::unique_ptr<Slot[]> slots_;
  // Blocks head_ - tail_ are queued; the thread fills slot head_ % kSlots,
  // the reader empties slot tail_ % kSlots.
  // What the thread writes and what the reader writes lie on cache lines
  // of their own.
  alignas(64) std::atomic<std::uint32_t> head_{0};
  // Where the thread reads next (or reads now); kNowhere once it is done.
  std::atomic<FileOffset> reading_{0};
  std::atomic<bool> done_{true};
  // Set by a side about to sleep, so that the other wakes it (by counting
  // its wake word up) only then: a wait costs a system call either way.
  std::atomic<bool> threadSleeps_{false};
  std::atomic<std::uint32_t> readerWake_{0};
  alignas(64) std::atomic<std::uint32_t> tail_{0};
  std::uint64_t handedOut_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> readerSleeps_{false};
  std::atomic<std::uint32_t> threadWake_{0};
  alignas(64) std::thread thread_;
};

}  // namespace tav
