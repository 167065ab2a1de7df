/*
 * Builds the Find in File dock and runs each search on a thread of its own. start turns the text
 * and the encoding choice into a pattern and makes a Job holding the progress, result and done
 * flag that the thread writes. A 100 ms timer polls that Job from the window's thread, moving the
 * bar and, once done, joining the thread and filling the list. stopJob cancels and joins a running
 * Job, so start, cancel and the destructor each wait for the thread before dropping it.
 */
#include "ui/file_find_dock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "output/format.h"

namespace tav {
namespace {

// Caps the table's rows; the label still counts every match.
constexpr std::size_t kListed = 10000;  // rows the list shows of the matches

}  // namespace

FileFindDock::FileFindDock(QWidget* parent) : QDockWidget("Find in File", parent) {
  setObjectName("FindInFileDock");
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  auto* row = new QHBoxLayout;
  textEdit = new QLineEdit(panel);
  textEdit->setObjectName("FindInFileText");
  textEdit->setPlaceholderText("48 00 ?? 0D, or text");
  encodingBox = new QComboBox(panel);
  encodingBox->setObjectName("FindInFileEncoding");
  // The index is cast straight to FindEncoding in start, so this order must match that enum's.
  encodingBox->addItems({"Bytes (hex)", "Text (ASCII/UTF-8)", "Text (UTF-16LE)", "Text (UTF-16BE)"});
  findButton = new QPushButton("Find", panel);
  findButton->setObjectName("FindInFileButton");
  row->addWidget(textEdit, 1);
  row->addWidget(encodingBox);
  row->addWidget(findButton);
  layout->addLayout(row);
  progressBar = new QProgressBar(panel);
  progressBar->setObjectName("FindInFileProgress");
  // Progress is kept in thousandths of the file size.
  progressBar->setRange(0, 1000);
  progressBar->hide();
  layout->addWidget(progressBar);
  resultLabel = new QLabel(panel);
  resultLabel->setObjectName("FindInFileResult");
  layout->addWidget(resultLabel);
  matchTable = new QTableWidget(0, 2, panel);
  matchTable->setObjectName("FindInFileMatches");
  matchTable->setHorizontalHeaderLabels({"Offset", "Node"});
  matchTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  matchTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  matchTable->verticalHeader()->hide();
  matchTable->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(matchTable, 1);
  setWidget(panel);

  // One button: it starts a search, or cancels the one running.
  connect(findButton, &QPushButton::clicked, this, [this] { running() ? cancel() : (void)start(); });
  connect(textEdit, &QLineEdit::returnPressed, this, [this] {
    // Return never cancels; while a search runs it does nothing.
    if (!running()) start();
  });
  connect(matchTable, &QTableWidget::cellClicked, this, [this](int r, int) {
    // The match's offset is kept in column 0's UserRole data.
    if (const QTableWidgetItem* item = matchTable->item(r, 0))
      emit matchChosen(item->data(Qt::UserRole).toULongLong());
  });
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &FileFindDock::poll);
}

FileFindDock::~FileFindDock() {
  stopJob();
}

void FileFindDock::stopJob() {
  if (!job_) return;
  // Raises the flag the worker's progress carries, then waits for the thread before freeing the
  // Job it writes to.
  job_->progress.cancel = true;
  if (job_->thread.joinable()) job_->thread.join();
  job_.reset();
  timer_.stop();
}

bool FileFindDock::start() {
  stopJob();
  const auto encoding = static_cast<FindEncoding>(encodingBox->currentIndex());
  const auto pattern = FindPatternOf(textEdit->text().toStdString(), encoding);
  // A missing fileName callback is refused like a text that is no pattern.
  if (!pattern || !fileName) {
    resultLabel->setText(encoding == FindEncoding::kHexBytes
                             ? "Not a byte sequence: hexadecimal pairs, ? for any byte"
                             : "Nothing to find");
    return false;
  }
  job_ = std::make_unique<Job>();
  Job* job = job_.get();
  // fileName() is called here on the window's thread; the worker gets the name and the pattern
  // bytes in its capture.
  job->thread = std::thread([job, name = fileName(), bytes = *pattern] {
    job->result = FindInFile(name, bytes, job->progress);
    // Set last, so poll reads result only after the worker has written it.
    job->done = true;
  });
  findButton->setText("Cancel");
  progressBar->setValue(0);
  progressBar->show();
  resultLabel->setText("Searching...");
  timer_.start();
  return true;
}

void FileFindDock::cancel() {
  stopJob();
  findButton->setText("Find");
  progressBar->hide();
  resultLabel->setText("Cancelled");
}

void FileFindDock::poll() {
  if (!job_) return;
  // Without a size the bar stays put; 5,000,000 bytes done of 20,000,000 gives 250.
  const std::uint64_t size = fileSize ? fileSize() : 0;
  if (size > 0)
    progressBar->setValue(static_cast<int>(1000.0 * static_cast<double>(job_->progress.done) /
                                           static_cast<double>(size)));
  if (!job_->done) return;
  job_->thread.join();
  result_ = std::move(job_->result);
  job_.reset();
  timer_.stop();
  findButton->setText("Find");
  progressBar->hide();
  const std::size_t n = result_.offsets.size();
  // With 25,000 matches the table gets 10,000 rows and the label reads "25,000 matches, the first
  // 10,000 listed".
  const std::size_t shown = std::min(n, kListed);
  matchTable->setRowCount(static_cast<int>(shown));
  for (std::size_t i = 0; i < shown; ++i) {
    const FileOffset at = result_.offsets[i];
    auto* offset = new QTableWidgetItem("0x" + QString::fromStdString(FormatHexPlain(at)));
    offset->setData(Qt::UserRole, static_cast<qulonglong>(at));
    matchTable->setItem(static_cast<int>(i), 0, offset);
    matchTable->setItem(static_cast<int>(i), 1,
                        new QTableWidgetItem(nodeAt ? QString::fromStdString(nodeAt(at)) : QString()));
  }
  // An error text wins over any count.
  QString text = !result_.error.empty() ? QString::fromStdString(result_.error)
                 : n == 0               ? QString("Not found")
                 : n == 1               ? QString("1 match")
                                        : QString("%L1 matches").arg(n);
  if (result_.truncated) text += " (the first ones)";
  if (shown < n) text += QString(", the first %L1 listed").arg(shown);
  resultLabel->setText(text);
  emit finished();
}

}  // namespace tav
