// The about box: the program's pictures, name and version.
#pragma once

#include <QDialog>

class QLabel;

namespace tav {

class TQorAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TQorAboutBox(QWidget* parent = nullptr);

  QLabel* Version_Label;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace tav
