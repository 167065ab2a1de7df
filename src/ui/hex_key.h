// The key filter of the two hexadecimal edits of the toolbar.
#pragma once

#include <QObject>

namespace tav {

// The character an edit receives for a typed key: a decimal digit or a
// backspace as typed, "a" to "f" in upper case, nothing (0) for any other.
char16_t FilterHexKey(char16_t key);

// Applies FilterHexKey to the characters typed into a QLineEdit.
class HexKeyFilter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tav
