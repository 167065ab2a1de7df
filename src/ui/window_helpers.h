// Small pieces the window's files share: text and colour conversions, the
// hints of actions and widgets, the widget that has the focus, the error box.
#pragma once

#include <QColor>
#include <QKeySequence>
#include <QString>
#include <string>
#include <string_view>

#include "core/toolkit.h"

class QAction;
class QLineEdit;
class QObject;
class QWidget;

namespace tav {

class LineView;

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor ToQColor(Colour colour) {
  return QColor::fromRgb(0xFF000000u | colour);
}
inline Colour ToColour(const QColor& colour) {
  return colour.rgb() & 0xFFFFFFu;
}

// A file name as the system spells it (the document keeps the bytes).
QString FileName(const std::string& name);

// "Short|Long": the short part is the tooltip, the long part goes to the
// status bar; a hint without "|" is both.
template <typename Target>
void SetHint(Target* target, const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  target->setToolTip(bar < 0 ? hint : hint.left(bar));
  target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QAction* MakeAction(QObject* parent, const char* name, const QString& text, const QString& hint,
                    const QKeySequence& shortcut = {});

// The pane showing the focus, when the focus is in one.
LineView* FocusedView();
QLineEdit* FocusedEdit();

// A modal error box over the window (ErrorMessage).
void ShowError(QWidget* parent, const QString& message);

}  // namespace tav
