// The search behind Edit > Find: forward through FILEInfo's text, starting
// after the heading of a dump.
#pragma once

#include <QString>

namespace tav {

struct FindRequest {
  QString text;
  bool matchCase = false;
  bool wholeWord = false;
};

// A selection in character positions of a pane's text; length 0 is a caret.
struct TextSelection {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const TextSelection&) const = default;
};

// The pane's next selection: the next match after the current selection, or
// the caret at twice the first line's length when there is none.
TextSelection FindInText(const QString& text, qsizetype firstLineLength, TextSelection current,
                         const FindRequest& request);

}  // namespace tav
