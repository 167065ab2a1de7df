// The scan of an AVI without an index (avi/movi_scan.h), on a thread of its
// own after the load: its progress in the status bar with a button that
// cancels it; when it ends the samples and the movi lists read its result
// (the Samples dock is filled again, the selected node shown again). A new
// load cancels a scan still running.
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "avi/movi_scan.h"
#include "output/format.h"
#include "ui/main_window.h"
#include "ui/samples_dock.h"
#include "ui/scan_job.h"
#include "ui/window_helpers.h"

namespace tav {

void MainWindow::createScan() {
  scanProgress_ = new QProgressBar(statusBar());
  scanProgress_->setObjectName("ScanProgress");
  scanProgress_->setRange(0, 1000);
  scanProgress_->setMaximumWidth(200);
  scanProgress_->setFormat("Scanning chunks %p%");
  scanProgress_->hide();
  scanCancel_ = new QToolButton(statusBar());
  scanCancel_->setObjectName("ScanCancel");
  scanCancel_->setText("Cancel");
  SetHint(scanCancel_, "Cancel the scan|Stops reading the chunk headers of the file's movi lists");
  scanCancel_->hide();
  statusBar()->addPermanentWidget(scanProgress_);
  statusBar()->addPermanentWidget(scanCancel_);
  scanTimer_ = new QTimer(this);
  scanTimer_->setInterval(100);
  connect(scanTimer_, &QTimer::timeout, this, &MainWindow::pollScan);
  connect(scanCancel_, &QToolButton::clicked, this, [this] {
    if (scanJob_) scanJob_->cancel = true;
  });
}

void MainWindow::startScan() {
  if (!loaded_ || !MoviScanWanted(*doc_)) return;
  auto job = std::make_unique<ScanJob>();
  ScanJob* j = job.get();
  j->thread = std::thread([j, request = MoviScanOf(*doc_)] {
    *j->result = ScanMovi(
        request,
        [j](std::uint64_t done, std::uint64_t total) {
          j->done = done;
          j->total = total;
          return true;
        },
        &j->cancel);
    j->finished = true;
  });
  scanJob_ = std::move(job);
  scanProgress_->setValue(0);
  scanProgress_->show();
  scanCancel_->show();
  scanTimer_->start();
}

void MainWindow::stopScan() {
  if (!scanJob_) return;
  scanJob_->cancel = true;
  scanJob_->thread.join();
  scanJob_.reset();
  scanTimer_->stop();
  scanProgress_->hide();
  scanCancel_->hide();
}

void MainWindow::pollScan() {
  if (!scanJob_) return;
  const std::uint64_t total = scanJob_->total;
  scanProgress_->setValue(total ? static_cast<int>(scanJob_->done * 1000 / total) : 0);
  if (!scanJob_->finished) return;
  scanJob_->thread.join();
  const std::shared_ptr<const MoviScan> scan = scanJob_->result;
  scanJob_.reset();
  scanTimer_->stop();
  scanProgress_->hide();
  scanCancel_->hide();
  KeepMoviScan(*doc_, scan);
  std::string said = "The file has no index: its chunk headers give " +
                     FormatGrouped(scan->chunks.size()) + " chunks";
  if (scan->stop != ScanStop::kNone)
    said += " (the scan stopped at 0x" + FormatHexPlain(scan->stoppedAt) + ": " +
            std::string(ScanStopText(scan->stop)) + ")";
  SetStatusText(said);
  // What read the file without the scan reads it again.
  samplesDock_->clear();
  samplesFileLoaded();
  if (TreeSelectedIndex() > 0) displayNode();
}

bool MainWindow::scanning() const {
  return static_cast<bool>(scanJob_);
}

}  // namespace tav
