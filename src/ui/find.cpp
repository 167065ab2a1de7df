#include "ui/find.h"

namespace tav {
namespace {

bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

// A word boundary lies between a word character and any other character
// (the text's ends count as other characters).
bool IsWordBoundary(const QString& text, qsizetype at) {
  const bool before = at > 0 && IsWordChar(text[at - 1]);
  const bool after = at < text.size() && IsWordChar(text[at]);
  return before != after;
}

}  // namespace

TextSelection FindInText(const QString& text, qsizetype firstLineLength, TextSelection current,
                         const FindRequest& request) {
  // Twice the heading of a dump: the search starts past the column heading
  // and the rule below it, whose digits would otherwise match every byte.
  const qsizetype home = 2 * firstLineLength;
  qsizetype from = current.start;
  if (current.length > 0) ++from;  // past the start of the last match
  if (from < home) from = home;
  // Two characters are a byte of the dump: "4F" is searched as "4F " so that
  // it matches a byte and not half of another.
  QString needle = request.text;
  if (needle.size() == 2) needle += u' ';
  if (needle.isEmpty()) return {home, 0};
  const Qt::CaseSensitivity cs = request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (qsizetype at = text.indexOf(needle, from, cs); at >= 0;
       at = text.indexOf(needle, at + 1, cs)) {
    if (!request.wholeWord ||
        (IsWordBoundary(text, at) && IsWordBoundary(text, at + needle.size())))
      return {at, needle.size()};
  }
  return {home, 0};
}

}  // namespace tav
