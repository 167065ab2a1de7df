#include "base/chain_prefetch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include <unistd.h>

namespace tav {

struct ChainPrefetcher::Slot {
  PrefetchedBlock block;
  std::uint8_t bytes[kBlockSize];
};

namespace {

constexpr FileOffset kNowhere = std::numeric_limits<FileOffset>::max();
// A wait for the thread is about as long as one read call: spun, not slept,
// for this many rounds before the reader sleeps.
constexpr int kSpinRounds = 1000;

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

ChainPrefetcher::ChainPrefetcher() = default;

ChainPrefetcher::~ChainPrefetcher() {
  Stop();
}

void ChainPrefetcher::Start(int fd, FileOffset first, std::uint32_t want, ChainStepFunction step) {
  Stop();
  if (fd < 0 || !step || std::thread::hardware_concurrency() < 2) return;
  if (!slots_) slots_ = std::make_unique<Slot[]>(kSlots);
  head_.store(0);
  tail_.store(0);
  handedOut_ = 0;
  reading_.store(first);
  stop_.store(false);
  done_.store(false);
  try {
    thread_ = std::thread(&ChainPrefetcher::Run, this, fd, first, want, std::move(step));
  } catch (const std::system_error&) {
    done_.store(true);  // no thread: every read goes to the file
  }
}

void ChainPrefetcher::Stop() {
  if (thread_.joinable()) {
    stop_.store(true);
    threadWake_.fetch_add(1);
    threadWake_.notify_one();
    thread_.join();
  }
  done_.store(true);
  head_.store(0);
  tail_.store(0);
}

void ChainPrefetcher::Run(int fd, FileOffset position, std::uint32_t want,
                          ChainStepFunction step) {
  constexpr auto kLargestOff = static_cast<FileOffset>(std::numeric_limits<off_t>::max());
  // Blocks are handed over a few at a time: every hand-over moves the
  // ring's words between the two processors' caches.
  constexpr std::uint32_t kBatch = 8;
  std::uint32_t head = head_.load(std::memory_order_relaxed);  // handed over
  std::uint32_t filled = head;                                 // read
  const auto publish = [&](FileOffset next) {
    head = filled;
    head_.store(head);
    reading_.store(next);
    if (readerSleeps_.load() && readerSleeps_.exchange(false)) {
      readerWake_.fetch_add(1);
      readerWake_.notify_one();
    }
  };
  while (!stop_.load(std::memory_order_relaxed)) {
    // Wait for room: asleep once the ring is full, woken when the reader
    // has emptied half of it.
    bool stopped = false;
    while (filled - tail_.load(std::memory_order_acquire) >= kSlots) {
      if (filled != head) publish(position);
      const std::uint32_t wake = threadWake_.load();
      threadSleeps_.store(true);
      if (stop_.load()) {
        stopped = true;
        break;
      }
      if (filled - tail_.load() < kSlots) {
        threadSleeps_.store(false);
        break;
      }
      threadWake_.wait(wake);
      threadSleeps_.store(false);
    }
    if (stopped || stop_.load(std::memory_order_relaxed)) break;

    Slot& slot = slots_[filled % kSlots];
    want = std::clamp<std::uint32_t>(want, 1, kBlockSize);
    if (position > kLargestOff - kBlockSize) break;
    std::size_t done = 0;
    while (done < want) {
      const ssize_t n = ::pread(fd, slot.bytes + done, want - done,
                                static_cast<off_t>(position) + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == 0) break;
    slot.block = {position, static_cast<std::uint32_t>(done), done < want};
    const ChainStep next = slot.block.end
                               ? ChainStep{}
                               : step(position, ByteView({slot.bytes, done}));
    ++filled;
    // The chain only moves forward.
    if (next.stop || next.next <= position) break;
    position = next.next;
    want = next.want;
    if (filled - head >= kBatch || readerSleeps_.load(std::memory_order_relaxed)) publish(position);
  }
  publish(kNowhere);
  done_.store(true);
  if (readerSleeps_.exchange(false)) {
    readerWake_.fetch_add(1);
    readerWake_.notify_one();
  }
}

bool ChainPrefetcher::Take(FileOffset offset, std::uint8_t* bytes, PrefetchedBlock& block) {
  if (!thread_.joinable()) return false;
  std::uint32_t tail = tail_.load(std::memory_order_relaxed);
  const auto pop = [&] {
    tail_.store(++tail);
    // The thread sleeps on a full ring: wake it once half is free.
    if (threadSleeps_.load() && head_.load() - tail <= kSlots / 2 &&
        threadSleeps_.exchange(false)) {
      threadWake_.fetch_add(1);
      threadWake_.notify_one();
    }
  };
  int spins = 0;
  for (;;) {
    const std::uint32_t head = head_.load(std::memory_order_acquire);
    for (; tail != head;) {
      const Slot& slot = slots_[tail % kSlots];
      if (slot.block.at > offset) return false;  // the chain is ahead of this read
      if (offset - slot.block.at < slot.block.size ||
          (slot.block.end && offset - slot.block.at == slot.block.size)) {
        block = slot.block;
        std::memcpy(bytes, slot.bytes, slot.block.size);
        ++handedOut_;
        pop();
        return true;
      }
      pop();  // the read has gone past this block
    }
    // Nothing queued: wait only for a block the thread reads at or before
    // the offset, that is, one that may hold it.
    if (done_.load(std::memory_order_acquire)) {
      if (head_.load(std::memory_order_acquire) != head) continue;
      return false;
    }
    if (reading_.load(std::memory_order_acquire) > offset) {
      if (head_.load(std::memory_order_acquire) != head) continue;
      return false;
    }
    if (++spins < kSpinRounds) {
      Relax();
      continue;
    }
    const std::uint32_t wake = readerWake_.load();
    readerSleeps_.store(true);
    if (head_.load() != head || done_.load()) {
      readerSleeps_.store(false);
      continue;
    }
    readerWake_.wait(wake);
    readerSleeps_.store(false);
    spins = 0;
  }
}

}  // namespace tav
