/*
 * Shows how far a batch has come on one terminal line. A thread started by the constructor walks
 * the same paths with its own PathWalker and counts the files. Update, called by the batch,
 * rewrites the line from that count. The destructor stops and joins the counter before Clear.
 */
#include "cli/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "cli/path_walk.h"

namespace tav {
namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kInterval = std::chrono::milliseconds(200);

// Rounds up to whole seconds: 47.2 gives 0:48, and 3725 gives 1:02:05.
std::string FormatDuration(double seconds) {
  const auto s = static_cast<long long>(std::ceil(seconds));
  char buf[48];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

}  // namespace

// With 120 done of a known 2000 after 3 seconds, the rate is 40, giving '120/2000 files  40
// files/s  0:47 left'. With no time or no file done there is no rate, so only the count shows.
std::string FormatProgress(std::size_t done, std::size_t total, bool totalKnown, double seconds) {
  std::string line =
      std::to_string(done) + "/" + std::to_string(total) + (totalKnown ? " files" : "+ files");
  if (seconds <= 0 || done == 0) return line;
  const double rate = static_cast<double>(done) / seconds;
  char buf[64];
  std::snprintf(buf, sizeof buf, rate < 10 ? "  %.1f files/s" : "  %.0f files/s", rate);
  line += buf;
  if (totalKnown && total >= done)
    line += "  " + FormatDuration(static_cast<double>(total - done) / rate) + " left";
  return line;
}

ProgressLine::ProgressLine(std::ostream& err, const std::vector<std::string>& paths, bool recursive)
    : err_(err), start_(std::chrono::steady_clock::now()) {
  counter_ = std::thread([this, paths, recursive] {
    PathWalker walker(paths, recursive);
    while (!stop_.load(std::memory_order_relaxed) && walker.Next())
      counted_.fetch_add(1, std::memory_order_relaxed);
    // True only when the walk ran to its end. The release store pairs with Update's acquire load.
    countDone_.store(!stop_.load(), std::memory_order_release);
  });
}

ProgressLine::~ProgressLine() {
  stop_ = true;
  counter_.join();
  Clear();
}

void ProgressLine::Update(std::size_t done) {
  const auto now = std::chrono::steady_clock::now();
  // shown_ starts at the clock's epoch, so the first call after the quiet second always draws.
  if (now - start_ < kQuietStart || now - shown_ < kInterval) return;
  shown_ = now;
  const bool known = countDone_.load(std::memory_order_acquire);
  // The count may lag behind the batch, whose walk started at the same time.
  const std::size_t total = std::max(counted_.load(std::memory_order_relaxed), done);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  err_ << '\r' << FormatProgress(done, total, known, seconds) << "\x1b[K" << std::flush;
  visible_ = true;
}

void ProgressLine::Clear() {
  if (!visible_) return;
  err_ << "\r\x1b[K" << std::flush;
  visible_ = false;
}

}  // namespace tav
