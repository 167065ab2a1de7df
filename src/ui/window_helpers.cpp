/*
 * Implements the window's shared helpers: decoding stored file names, building named actions with
 * optional hints, finding the focused pane or line edit, and showing a modal error box.
 */
#include "ui/window_helpers.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

#include "ui/line_view.h"

namespace tav {

QString FileName(const std::string& name) {
  return QFile::decodeName(name.c_str());
}

QAction* MakeAction(QObject* parent, const char* name, const QString& text, const QString& hint,
                    const QKeySequence& shortcut) {
  auto* action = new QAction(text, parent);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  if (!hint.isEmpty()) SetHint(action, hint);
  return action;
}

LineView* FocusedView() {
  // Walks up from the focused widget through its parents, so a focus on a pane's child still finds
  // the pane; null when nothing has the focus or no ancestor is a LineView.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* view = qobject_cast<LineView*>(w)) return view;
  return nullptr;
}

QLineEdit* FocusedEdit() {
  return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

void ShowError(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, "Tavrelin", message, QMessageBox::Ok, parent);
  box.setObjectName("ErrorMessage");
  box.exec();
}

}  // namespace tav
