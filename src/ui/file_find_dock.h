// Edit > Find in File (Ctrl+Shift+F): a dock that looks for bytes or text
// over the whole file on a thread of its own, with progress and cancel,
// and lists the matches (offset, innermost node); a click shows the match.
#pragma once

#include <QDockWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/file_span.h"
#include "core/file_find.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tav {

class FileFindDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit FileFindDock(QWidget* parent);
  ~FileFindDock() override;

  // The file searched, and the path of the node holding a byte (for the list).
  std::function<std::string()> fileName;
  std::function<std::string(FileOffset)> nodeAt;
  std::function<std::uint64_t()> fileSize;

  // Starts a search of the text as the encoding box says; false when the
  // text is no pattern.
  bool start();
  void cancel();
  bool running() const { return static_cast<bool>(job_); }
  // The matches of the last search finished.
  const FileFindResult& result() const { return result_; }

  QLineEdit* textEdit = nullptr;
  QComboBox* encodingBox = nullptr;
  QPushButton* findButton = nullptr;
  QProgressBar* progressBar = nullptr;
  QLabel* resultLabel = nullptr;
  QTableWidget* matchTable = nullptr;

 signals:
  void matchChosen(FileOffset at);
  void finished();

 private:
  struct Job {
    FileFindProgress progress;
    FileFindResult result;
    std::atomic<bool> done{false};
    std::thread thread;
  };
  void poll();
  void stopJob();

  std::unique_ptr<Job> job_;
  FileFindResult result_;
  QTimer timer_;
};

}  // namespace tav
