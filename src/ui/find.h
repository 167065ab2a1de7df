// The search behind Edit > Find: line by line through one pane or both,
// forward or back, round the end of the text to its start; and the count of
// the matches, made a slice at a time so that a listing of a million lines
// never holds the window. No whole text is built.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "ui/line_view.h"

namespace tav {

struct FindRequest {
  QString text;
  bool matchCase = false;
  bool wholeWord = false;
};

// What one pane's lines are searched for as text. In a hex dump a text of
// hexadecimal pairs is looked for as bytes instead (ui/dump_find.h); two
// other characters are searched as "xy " there, so that they match a byte's
// column and not half of another.
class LineSearch {
 public:
  LineSearch(const FindRequest& request, bool byteRule);

  bool empty() const { return needle_.isEmpty(); }
  qsizetype length() const { return needle_.size(); }
  // The column of the first match starting at or after `from`; -1 for none.
  qsizetype next(const QString& line, qsizetype from) const;
  // The column of the last match starting before `before`; -1 for none.
  qsizetype previous(const QString& line, qsizetype before) const;
  // The matches starting before `before`.
  qsizetype count(const QString& line, qsizetype before) const;

 private:
  bool accepts(const QString& line, qsizetype at) const;

  QString needle_;
  Qt::CaseSensitivity cs_;
  bool wholeWord_;
};

// A pane as the search sees it: its lines from firstLine on (a dump's
// heading and rule are left out) and whether it is a dump (the byte rule,
// hexadecimal pairs found as bytes).
struct FindPane {
  const LineView* view = nullptr;
  qsizetype firstLine = 0;
  bool byteRule = false;
  // Lines from endLine on are not searched (-1: none is left out). A dump
  // is searched in its first kMaxDumpSize bytes, as many as a node's
  // dump held when it was made at once, however much of the file it shows.
  qsizetype endLine = -1;
  qsizetype end() const {
    const qsizetype count = view ? view->lineCount() : 0;
    return endLine < 0 ? count : std::min(count, endLine);
  }
};

// Where a dump's bytes begin: after its heading and rule; 0 for any other text.
FindPane PaneForFind(const LineView* view, bool isDumpPane);

struct FindHit {
  int pane = -1;  // -1: not found
  TextPos at;
  TextPos end;           // just after the match (a byte sequence may end on a later line)
  qsizetype length = 0;  // on one line: end.column - at.column
  bool wrapped = false;  // found only after going round the end (or the start)
};

// The next match after `from` (forward: starting at or after it; back:
// starting before it) in pane `pane`, then in the panes after it (before
// it, going back), then round from the first pane (the last) to where the
// search began.
FindHit FindAcross(const std::vector<FindPane>& panes, int pane, TextPos from, bool forward,
                   const FindRequest& request);

// Counts the matches of a request in panes, a slice of lines per turn of
// the event loop; a change of the request or of a pane's text starts again.
class MatchCounter : public QObject {
  Q_OBJECT

 public:
  explicit MatchCounter(QObject* parent = nullptr);

  void start(const std::vector<FindPane>& panes, const FindRequest& request);
  void stop();
  bool done() const { return done_; }
  qsizetype total() const { return total_; }
  // The number (from 1) of the match starting at `at` in pane `pane`, once done.
  qsizetype ordinal(int pane, TextPos at) const;

 signals:
  void finished();

 private:
  static constexpr qsizetype kBlock = 4096;  // lines per counted block

  void step();

  std::vector<FindPane> panes_;
  FindRequest request_;
  // Matches per block of kBlock lines (from each pane's first line), per pane.
  std::vector<std::vector<qsizetype>> blocks_;
  int pane_ = 0;
  qsizetype line_ = 0;
  qsizetype total_ = 0;
  bool done_ = true;
  QTimer timer_;
};

}  // namespace tav
