#include "output/line_buffer.h"

#include <algorithm>
#include <utility>

namespace tav {

void LineBuffer::appendSource(std::shared_ptr<const LineSource> source) {
  if (!source || source->size() == 0) return;
  const std::size_t n = source->size();
  runs_.push_back({size(), ends_.size(), std::move(source)});
  generated_ += n;
  valueLines_ += n;
}

std::string_view LineBuffer::lineAmongRuns(std::size_t i) const {
  // The last run that starts at or before line i.
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                      [](std::size_t n, const Run& run) { return n < run.first; });
  if (after == runs_.begin()) return stored(i);
  const Run& run = *(after - 1);
  const std::size_t within = i - run.first;
  if (within < run.source->size()) {
    const std::size_t length = std::min(run.source->line(within, made_), made_.size());
    return std::string_view(made_.data(), length);
  }
  return stored(run.storedBefore + within - run.source->size());
}

ByteRange LineBuffer::range(std::size_t i) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                      [](std::size_t n, const Run& run) { return n < run.first; });
  if (after == runs_.begin()) return storedRange(i);
  const Run& run = *(after - 1);
  const std::size_t within = i - run.first;
  if (within < run.source->size()) return run.source->range(within);
  return storedRange(run.storedBefore + within - run.source->size());
}

std::size_t LineBuffer::longestSourceLine() const {
  std::size_t longest = 0;
  for (const Run& run : runs_) longest = std::max(longest, run.source->maxLength());
  return longest;
}

void LineBuffer::swap(LineBuffer& other) noexcept {
  text_.swap(other.text_);
  ends_.swap(other.ends_);
  ranges_.swap(other.ranges_);
  runs_.swap(other.runs_);
  std::swap(generated_, other.generated_);
  std::swap(valueLines_, other.valueLines_);
}

std::string LineBuffer::joined() const {
  std::string out;
  out.reserve(text_.size() + size() + generated_ * longestSourceLine());
  for (std::size_t i = 0; i < size(); ++i) {
    if (i) out.push_back('\n');
    out.append((*this)[i]);
  }
  return out;
}

std::vector<std::string> LineBuffer::toVector() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

}  // namespace tav
