#include "cli/batch.h"

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tav {
namespace {

class OrderedWorkers {
 public:
  OrderedWorkers(unsigned jobs, const RenderItem& render)
      : render_(render), slots_(std::size_t{jobs} * 2) {
    workers_.reserve(jobs);
    for (unsigned i = 0; i < jobs; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~OrderedWorkers() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    workReady_.notify_all();
    for (auto& w : workers_) w.join();
  }

  void Run(PathWalker& walker, const WriteReport& write, const std::function<void()>& idle) {
    std::size_t issued = 0, written = 0;
    bool walkDone = false;
    for (;;) {
      // Hand out files while the window of held reports has room; the walk
      // itself runs outside the lock.
      while (!walkDone && issued - written < slots_.size()) {
        auto item = walker.Next();
        if (!item) {
          walkDone = true;
          break;
        }
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          jobs_.push_back({issued++, std::move(*item)});
        }
        workReady_.notify_one();
      }
      if (walkDone && written == issued) return;
      std::optional<FileReport> next;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        auto& slot = slots_[written % slots_.size()];
        resultReady_.wait_for(lock, std::chrono::milliseconds(100),
                              [&] { return slot.has_value(); });
        if (slot) {
          next = std::move(slot);
          slot.reset();
        }
      }
      if (next) {
        ++written;
        write(*next);
      }
      idle();
    }
  }

 private:
  struct Job {
    std::size_t seq;
    BatchItem item;
  };

  void Work() {
    HeadlessToolkit ui;
    Document doc(ui);
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        workReady_.wait(lock, [&] { return !jobs_.empty() || closing_; });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      FileReport report = render_(doc, ui, job.item);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        slots_[job.seq % slots_.size()] = std::move(report);
      }
      resultReady_.notify_one();
    }
  }

  const RenderItem& render_;
  std::mutex mutex_;
  std::condition_variable workReady_, resultReady_;
  std::deque<Job> jobs_;
  // Report of file `seq` in slot seq % size: a file is handed out only when
  // the report `size` files before it has been written.
  std::vector<std::optional<FileReport>> slots_;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

void RunBatch(PathWalker& walker, unsigned jobs, const RenderItem& render, const WriteReport& write,
              const std::function<void()>& idle) {
  if (jobs <= 1) {
    HeadlessToolkit ui;
    Document doc(ui);
    while (auto item = walker.Next()) {
      FileReport report = render(doc, ui, *item);
      write(report);
      idle();
    }
    return;
  }
  OrderedWorkers workers(jobs, render);
  workers.Run(walker, write, idle);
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
