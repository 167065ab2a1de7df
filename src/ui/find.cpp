#include "ui/find.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <optional>

#include "core/hexdump.h"
#include "ui/dump_find.h"

namespace tav {
namespace {

bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

// A word boundary lies between a word character and any other character
// (the line's ends count as other characters).
bool IsWordBoundary(const QString& text, qsizetype at) {
  const bool before = at > 0 && IsWordChar(text[at - 1]);
  const bool after = at < text.size() && IsWordChar(text[at]);
  return before != after;
}

}  // namespace

LineSearch::LineSearch(const FindRequest& request, bool byteRule)
    : needle_(request.text),
      cs_(request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
      wholeWord_(request.wholeWord) {
  if (byteRule && needle_.size() == 2) needle_ += u' ';
}

bool LineSearch::accepts(const QString& line, qsizetype at) const {
  return !wholeWord_ || (IsWordBoundary(line, at) && IsWordBoundary(line, at + needle_.size()));
}

qsizetype LineSearch::next(const QString& line, qsizetype from) const {
  if (needle_.isEmpty()) return -1;
  for (qsizetype at = line.indexOf(needle_, std::max<qsizetype>(from, 0), cs_); at >= 0;
       at = line.indexOf(needle_, at + 1, cs_))
    if (accepts(line, at)) return at;
  return -1;
}

qsizetype LineSearch::previous(const QString& line, qsizetype before) const {
  if (needle_.isEmpty() || before <= 0) return -1;
  for (qsizetype at = line.lastIndexOf(needle_, before - 1, cs_); at >= 0;
       at = at > 0 ? line.lastIndexOf(needle_, at - 1, cs_) : -1)
    if (accepts(line, at)) return at;
  return -1;
}

qsizetype LineSearch::count(const QString& line, qsizetype before) const {
  qsizetype n = 0;
  for (qsizetype at = next(line, 0); at >= 0 && at < before; at = next(line, at + 1)) ++n;
  return n;
}

FindPane PaneForFind(const LineView* view, bool isDumpPane) {
  FindPane pane{view, 0, false};
  // A dump starts with its column heading (padded when addresses are wide)
  // and a rule: their digits would match every byte.
  if (isDumpPane && view->lineCount() >= 2 &&
      view->lineText(0).endsWith(
          QLatin1String(kDumpHeaderLine.data(), static_cast<qsizetype>(kDumpHeaderLine.size())))) {
    pane.firstLine = 2;
    pane.byteRule = true;
    pane.endLine = pane.firstLine + kMaxDumpSize / 16 + 1;
  }
  return pane;
}

namespace {

// One pane's search: in a dump, a text of hexadecimal pairs is looked for
// as bytes (ByteSearch); anything else as text, line by line.
class PaneSearch {
 public:
  PaneSearch(const FindPane& pane, const FindRequest& request) : text_(request, pane.byteRule) {
    if (pane.byteRule && pane.view)
      if (auto bytes = ParseBytePattern(request.text))
        bytes_.emplace(*pane.view, pane.firstLine, std::move(*bytes));
  }

  // The first match on `line` starting at or after `from`.
  std::optional<ByteMatch> next(const LineView& view, qsizetype line, qsizetype from) const {
    if (bytes_) return bytes_->next(line, from);
    const qsizetype at = text_.next(view.lineText(line), from);
    if (at < 0) return std::nullopt;
    return ByteMatch{{line, at}, {line, at + text_.length()}};
  }
  // The last match on `line` starting before `before`.
  std::optional<ByteMatch> previous(const LineView& view, qsizetype line, qsizetype before) const {
    if (bytes_) return bytes_->previous(line, before);
    const QString text = view.lineText(line);
    const qsizetype at = text_.previous(text, std::min(before, text.size() + 1));
    if (at < 0) return std::nullopt;
    return ByteMatch{{line, at}, {line, at + text_.length()}};
  }
  qsizetype count(const LineView& view, qsizetype line, qsizetype before) const {
    if (bytes_) return bytes_->count(line, before);
    return text_.count(view.lineText(line), before);
  }

 private:
  LineSearch text_;
  std::optional<ByteSearch> bytes_;
};

FindHit HitOf(const ByteMatch& m) {
  FindHit hit;
  hit.at = m.at;
  hit.end = m.end;
  hit.length = m.end.line == m.at.line ? m.end.column - m.at.column : 1;
  return hit;
}

// The first (last) match in lines [first, end) of one pane, forward
// starting at `from` in its first line (back: before `from` in its last).
FindHit SearchLines(const FindPane& pane, const PaneSearch& search, TextPos from, bool forward,
                    TextPos limit) {
  const qsizetype first = pane.firstLine;
  const qsizetype count = pane.end();
  if (forward) {
    for (qsizetype i = std::max(from.line, first); i < count && i <= limit.line; ++i) {
      const auto m = search.next(*pane.view, i, i == from.line ? from.column : 0);
      if (m && (i < limit.line || m->at.column < limit.column)) return HitOf(*m);
    }
  } else {
    for (qsizetype i = std::min(from.line, count - 1); i >= first && i >= limit.line; --i) {
      const auto m = search.previous(*pane.view, i,
                                     i == from.line ? from.column
                                                    : std::numeric_limits<qsizetype>::max() / 2);
      if (m && (i > limit.line || m->at.column >= limit.column)) return HitOf(*m);
    }
  }
  return {};
}

}  // namespace

FindHit FindAcross(const std::vector<FindPane>& panes, int pane, TextPos from, bool forward,
                   const FindRequest& request) {
  const int n = static_cast<int>(panes.size());
  if (n == 0 || pane < 0 || pane >= n || request.text.isEmpty()) return {};
  constexpr qsizetype kEnd = std::numeric_limits<qsizetype>::max();
  // Each pane once from its start (end), the first from `from`, and the
  // first again up to `from` after going round.
  for (int k = 0; k <= n; ++k) {
    const int p = forward ? (pane + k) % n : ((pane - k) % n + n) % n;
    const FindPane& target = panes[static_cast<std::size_t>(p)];
    if (!target.view) continue;
    const PaneSearch search(target, request);
    TextPos start = forward ? TextPos{0, 0} : TextPos{kEnd, kEnd};
    TextPos limit = forward ? TextPos{kEnd, kEnd} : TextPos{0, 0};
    if (k == 0) start = from;
    if (k == n) limit = from;
    FindHit hit = SearchLines(target, search, start, forward, limit);
    if (hit.length > 0) {
      hit.pane = p;
      // Round the end: into a pane before the first one (after, going
      // back), or the first one again.
      hit.wrapped = k == n || (forward ? p < pane : p > pane);
      return hit;
    }
  }
  return {};
}

MatchCounter::MatchCounter(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(false);
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &MatchCounter::step);
}

void MatchCounter::start(const std::vector<FindPane>& panes, const FindRequest& request) {
  panes_ = panes;
  request_ = request;
  blocks_.assign(panes.size(), {});
  pane_ = 0;
  line_ = panes.empty() ? 0 : panes.front().firstLine;
  total_ = 0;
  done_ = false;
  if (request.text.isEmpty()) {
    stop();
    done_ = true;
    emit finished();
    return;
  }
  timer_.start();
}

void MatchCounter::stop() {
  timer_.stop();
  done_ = false;
}

void MatchCounter::step() {
  // About a frame's time per turn, then the event loop runs again.
  QElapsedTimer clock;
  clock.start();
  while (pane_ < static_cast<int>(panes_.size())) {
    const FindPane& pane = panes_[static_cast<std::size_t>(pane_)];
    auto& blocks = blocks_[static_cast<std::size_t>(pane_)];
    const qsizetype count = pane.end();
    const PaneSearch search(pane, request_);
    while (line_ < count) {
      const qsizetype block = (line_ - pane.firstLine) / kBlock;
      if (static_cast<qsizetype>(blocks.size()) <= block) blocks.push_back(0);
      const qsizetype n =
          search.count(*pane.view, line_, std::numeric_limits<qsizetype>::max());
      blocks.back() += n;
      total_ += n;
      ++line_;
      if ((line_ & 0x3FF) == 0 && clock.elapsed() >= 12) return;
    }
    ++pane_;
    if (pane_ < static_cast<int>(panes_.size()))
      line_ = panes_[static_cast<std::size_t>(pane_)].firstLine;
  }
  timer_.stop();
  done_ = true;
  emit finished();
}

qsizetype MatchCounter::ordinal(int pane, TextPos at) const {
  if (!done_ || pane < 0 || pane >= static_cast<int>(panes_.size())) return 0;
  qsizetype before = 0;
  for (int p = 0; p < pane; ++p)
    for (const qsizetype n : blocks_[static_cast<std::size_t>(p)]) before += n;
  const FindPane& target = panes_[static_cast<std::size_t>(pane)];
  const auto& blocks = blocks_[static_cast<std::size_t>(pane)];
  if (at.line < target.firstLine) return 0;
  const qsizetype block = (at.line - target.firstLine) / kBlock;
  for (qsizetype b = 0; b < block && b < static_cast<qsizetype>(blocks.size()); ++b)
    before += blocks[static_cast<std::size_t>(b)];
  const PaneSearch search(target, request_);
  for (qsizetype i = target.firstLine + block * kBlock; i < at.line; ++i)
    before += search.count(*target.view, i, std::numeric_limits<qsizetype>::max());
  before += search.count(*target.view, at.line, at.column);
  return before + 1;
}

}  // namespace tav
