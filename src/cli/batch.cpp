#include "cli/batch.h"

#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tav {
namespace {

// The workers take the files from the walk one at a time and load them. A
// worker that has stored a report writes every report that is due, in
// order, unless another one is writing already: nobody waits for a report
// but the worker that wants to start a file beyond the window.
class OrderedBatch {
 public:
  OrderedBatch(PathWalker& walker, unsigned jobs, const RenderItem& render,
               const WriteReport& write)
      : walker_(walker), render_(render), write_(write), slots_(std::size_t{jobs} * 2) {}

  void Run(unsigned jobs) {
    std::vector<std::thread> helpers;
    helpers.reserve(jobs - 1);
    for (unsigned i = 1; i < jobs; ++i) helpers.emplace_back([this] { Work(); });
    Work();
    for (auto& t : helpers) t.join();
  }

 private:
  void Work() {
    HeadlessToolkit ui;
    Document doc(ui);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      roomFree_.wait(lock, [&] { return walkDone_ || issued_ - written_ < slots_.size(); });
      if (walkDone_) return;
      // The walk runs under the lock: one folder is read at a time.
      std::optional<BatchItem> item = walker_.Next();
      if (!item) {
        walkDone_ = true;
        roomFree_.notify_all();
        return;
      }
      const std::size_t seq = issued_++;
      lock.unlock();
      FileReport report = render_(doc, ui, *item);
      lock.lock();
      slots_[seq % slots_.size()] = std::move(report);
      if (writing_) continue;  // the writer takes this one when it is due
      writing_ = true;
      bool advanced = false;
      for (;;) {
        auto& slot = slots_[written_ % slots_.size()];
        if (!slot) break;
        FileReport due = std::move(*slot);
        slot.reset();
        lock.unlock();
        write_(due);
        lock.lock();
        // Counted as held until written: the window bounds the reports in memory.
        ++written_;
        advanced = true;
      }
      writing_ = false;
      if (advanced) roomFree_.notify_all();
    }
  }

  PathWalker& walker_;
  const RenderItem& render_;
  const WriteReport& write_;
  std::mutex mutex_;
  std::condition_variable roomFree_;
  // The report of file `seq` waits in slot seq % size: a file is started only
  // when the report `size` files before it has been written.
  std::vector<std::optional<FileReport>> slots_;
  std::size_t issued_ = 0, written_ = 0;
  bool walkDone_ = false;
  bool writing_ = false;
};

}  // namespace

void RunBatch(PathWalker& walker, unsigned jobs, const RenderItem& render,
              const WriteReport& write) {
  if (jobs <= 1) {
    HeadlessToolkit ui;
    Document doc(ui);
    while (auto item = walker.Next()) {
      FileReport report = render(doc, ui, *item);
      write(report);
    }
    return;
  }
  OrderedBatch(walker, jobs, render, write).Run(jobs);
}

unsigned AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace tav
