/*
 * Holds stored lines as one block of characters (text_) with each line's end offset in ends_, and
 * runs of lines left to a LineSource between them. Each Run records its first line number and how
 * many stored lines precede it, so an index maps either into a source or back to a stored index
 * through the same binary search over runs_ that lineAmongRuns, range, sourceRunOf and field
 * share. A source writes its line into made_, one scratch array for the whole object, so a view of
 * a source line lasts only until the next line is made. fields() walks runs and stored lines in
 * line order and merges in the kept fields.
 */
#include "output/line_buffer.h"

#include <algorithm>
#include <utility>

namespace tav {

void LineBuffer::appendSource(std::shared_ptr<const LineSource> source) {
  // A source with no lines adds no run, so every run holds at least one line.
  if (!source || source->size() == 0) return;
  const std::size_t n = source->size();
  // The run starts at the current line count, after ends_.size() stored lines; generated_ then
  // makes size() count its lines, and valueLines_ counts them as value lines.
  runs_.push_back({size(), ends_.size(), std::move(source)});
  generated_ += n;
  valueLines_ += n;
}

std::string_view LineBuffer::lineAmongRuns(std::size_t i) const {
  // The last run that starts at or before line i.
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                      [](std::size_t n, const Run& run) { return n < run.first; });
  // Before the first run no source line comes ahead, so line i is stored line i.
  if (after == runs_.begin()) return stored(i);
  const Run& run = *(after - 1);
  const std::size_t within = i - run.first;
  if (within < run.source->size()) {
    // The length a source reports is capped at the scratch array's 128 characters.
    const std::size_t length = std::min(run.source->line(within, made_), made_.size());
    return std::string_view(made_.data(), length);
  }
  // A line after the run's end is counted among stored lines: those before the run plus those
  // after it.
  return stored(run.storedBefore + within - run.source->size());
}

// Maps i as lineAmongRuns does; a source line takes its range from the source, a stored one from
// ranges_.
ByteRange LineBuffer::range(std::size_t i) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                      [](std::size_t n, const Run& run) { return n < run.first; });
  if (after == runs_.begin()) return storedRange(i);
  const Run& run = *(after - 1);
  const std::size_t within = i - run.first;
  if (within < run.source->size()) return run.source->range(within);
  return storedRange(run.storedBefore + within - run.source->size());
}

const LineBuffer::Run* LineBuffer::sourceRunOf(std::size_t i, std::size_t& within) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                      [](std::size_t n, const Run& run) { return n < run.first; });
  if (after == runs_.begin()) return nullptr;
  const Run& run = *(after - 1);
  within = i - run.first;
  // A line past the run's end is a stored line, so nullptr even though within was set.
  return within < run.source->size() ? &run : nullptr;
}

std::size_t LineBuffer::sameLines(std::size_t i, const LineBuffer& other, std::size_t j,
                                  std::size_t n) const {
  std::size_t wi = 0, wj = 0;
  const Run* ri = sourceRunOf(i, wi);
  const Run* rj = other.sourceRunOf(j, wj);
  if (ri == nullptr || rj == nullptr) return 0;
  // Clipped so neither side passes the end of its run; e.g. 2 lines into a run of 10 and 7 into a
  // run of 8 with n = 100 gives 1.
  n = std::min({n, ri->source->size() - wi, rj->source->size() - wj});
  // The outer min bounds a source answer larger than the n it was given.
  return std::min(n, ri->source->sameLines(wi, *rj->source, wj, n));
}

std::size_t LineBuffer::longestSourceLine() const {
  std::size_t longest = 0;
  // 0 when there are no runs.
  for (const Run& run : runs_) longest = std::max(longest, run.source->maxLength());
  return longest;
}

// keepFields_ is not exchanged, so the setting stays with each object; made_ is scratch and stays
// too.
void LineBuffer::swap(LineBuffer& other) noexcept {
  text_.swap(other.text_);
  ends_.swap(other.ends_);
  ranges_.swap(other.ranges_);
  runs_.swap(other.runs_);
  std::swap(generated_, other.generated_);
  std::swap(valueLines_, other.valueLines_);
  fields_.swap(other.fields_);
}

TypedField LineBuffer::storedField(std::size_t j, std::size_t index) const {
  const std::string_view text = stored(j);
  // fields_ is in stored order, since each entry takes the index of the line just appended.
  const auto kept = std::lower_bound(fields_.begin(), fields_.end(), j,
                                     [](const KeptField& f, std::size_t n) { return f.stored < n; });
  // No entry, a one-part line (npos) or a label end past the text: the field is read from the
  // text.
  if (kept == fields_.end() || kept->stored != j || kept->labelEnd == std::string::npos ||
      kept->labelEnd > text.size()) {
    TypedField f = FieldOfLineText(text, index);
    if (kept != fields_.end() && kept->stored == j) f.value = kept->value;
    // A kept value replaces whatever text the parse took as shown value.
    if (!f.value.empty()) f.shownValue.clear();
    return f;
  }
  // Otherwise the text splits at labelEnd into label and the rest.
  return MakeField(index, text.substr(0, kept->labelEnd), kept->value,
                   text.substr(kept->labelEnd));
}

TypedField LineBuffer::field(std::size_t i) const {
  if (i >= size()) return {};
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                      [](std::size_t n, const Run& run) { return n < run.first; });
  // Before any run, line index and stored index are the same.
  if (after == runs_.begin()) return storedField(i, i);
  const Run& run = *(after - 1);
  const std::size_t within = i - run.first;
  if (within < run.source->size()) {
    const std::size_t length = std::min(run.source->line(within, made_), made_.size());
    return run.source->field(within, std::string_view(made_.data(), length), i);
  }
  return storedField(run.storedBefore + within - run.source->size(), i);
}

std::vector<TypedField> LineBuffer::fields() const {
  std::vector<TypedField> out;
  // Off, the list is empty even for lines of sources that could give fields.
  if (!keepFields_) return out;
  std::size_t nextRun = 0;
  std::size_t line = 0;
  std::size_t storedAt = 0;
  std::size_t kept = 0;  // the next kept field; they are in line order
  // Emits stored lines up to stored index end while advancing the line count; headings and rules
  // have no kept entry and add no field.
  auto storedUpTo = [&](std::size_t end) {
    for (; storedAt < end; ++storedAt, ++line) {
      while (kept < fields_.size() && fields_[kept].stored < storedAt) ++kept;
      if (kept < fields_.size() && fields_[kept].stored == storedAt)
        out.push_back(storedField(storedAt, line));
    }
  };
  for (; nextRun < runs_.size(); ++nextRun) {
    const Run& run = runs_[nextRun];
    // Stored lines before this run come first, so out stays in line order.
    storedUpTo(run.storedBefore);
    for (std::size_t k = 0; k < run.source->size(); ++k, ++line) {
      const std::size_t length = std::min(run.source->line(k, made_), made_.size());
      out.push_back(run.source->field(k, std::string_view(made_.data(), length), line));
    }
  }
  storedUpTo(ends_.size());
  // A line without a label says more about the field before it (the names
  // of a flags word's bits): it takes that field's name and label.
  for (std::size_t i = 1; i < out.size(); ++i) {
    // Going forward lets several unlabelled lines in a row all take the first labelled field's
    // name.
    if (!out[i].label.empty() || out[i].name.size() > 0) continue;
    out[i].label = out[i - 1].label;
    out[i].name = out[i - 1].name;
    out[i].unit = out[i - 1].unit;
  }
  return out;
}

std::string LineBuffer::joined() const {
  std::string out;
  // Room for stored characters, one separator per line and every source line at its longest.
  out.reserve(text_.size() + size() + generated_ * longestSourceLine());
  for (std::size_t i = 0; i < size(); ++i) {
    if (i) out.push_back('\n');
    // Each view is copied at once, before the next operator[] overwrites made_.
    out.append((*this)[i]);
  }
  return out;
}

std::vector<std::string> LineBuffer::toVector() const {
  std::vector<std::string> out;
  out.reserve(size());
  // Copied into a string before the next read reuses made_.
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

}  // namespace tav
