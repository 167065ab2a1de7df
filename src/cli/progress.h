// The progress line of a long batch, on a terminal's standard error.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <thread>
#include <vector>

namespace tav {

// "120/2000 files  40.0 files/s  0:47 left"; while the files are still being
// counted, "120/1500+ files  40.0 files/s".
std::string FormatProgress(std::size_t done, std::size_t total, bool totalKnown, double seconds);

class ProgressLine {
 public:
  // Counts the files of the batch on a thread of its own, so that the batch
  // starts at once.
  ProgressLine(std::ostream& err, const std::vector<std::string>& paths, bool recursive);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows the line for `done` files, at most a few times a second and not in
  // the first second: a short batch shows nothing.
  void Update(std::size_t done);
  // Takes the line off the terminal, before other output or at the end.
  void Clear();

 private:
  std::ostream& err_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_{};
  bool visible_ = false;
  std::atomic<std::size_t> counted_{0};
  std::atomic<bool> countDone_{false};
  std::atomic<bool> stop_{false};
  std::thread counter_;
};

}  // namespace tav
