// The modeless find dialog: text, match case, whole word and Find Next.
#pragma once

#include <QDialog>

#include "ui/find.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tav {

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent = nullptr);
  FindRequest request() const;

  QLineEdit* textEdit;
  QCheckBox* matchCaseBox;
  QCheckBox* wholeWordBox;
  QPushButton* findNextButton;

 signals:
  void findNext(const tav::FindRequest& request);
};

}  // namespace tav
