/*
 * Restricts characters typed into line edits to hexadecimal digits, turning a to f into upper
 * case, by intercepting key presses before the edit sees them.
 */
#include "ui/hex_key.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tav {

char16_t FilterHexKey(char16_t key) {
  if ((key >= u'0' && key <= u'9') || key == 8) return key;
  // Lower-case letters are shifted to upper case first, so 'c' becomes 'C' and passes, while 'g'
  // becomes 'G' and gives 0.
  const char16_t upper = key >= u'a' && key <= u'z' ? key - u'a' + u'A' : key;
  if (upper >= u'A' && upper <= u'F') return upper;
  return 0;
}

bool HexKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* edit = qobject_cast<QLineEdit*>(watched);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Editing keys and shortcuts (copy, select all, arrows) pass; only typed
  // characters are filtered.
  if (!edit || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  const QString text = key->text();
  // Empty, multi-character, control and DEL texts are left to the edit, so Backspace, Delete and
  // Enter keep working.
  if (text.size() != 1 || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F) return false;
  const char16_t typed = text[0].unicode();
  const char16_t passed = FilterHexKey(typed);
  // An unchanged character lets the event through to the edit. Otherwise the event is consumed,
  // and a changed one, such as 'a', is inserted as 'A' by the filter itself.
  if (passed == typed) return false;
  if (passed != 0) edit->insert(QString(QChar(passed)));
  return true;
}

}  // namespace tav
