// View > Samples (window side): the dock is given the file's sample tracks
// when it is first shown after a load, follows the trak or strl selected in
// the tree and the track clicked in the Tracks dock; a sample chosen is
// dumped in the right pane (any size: the dump reads as it scrolls), and a
// table entry chosen is shown in its node with the caret on its line.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "core/file_dump.h"
#include "core/frame_kinds.h"
#include "core/node_info.h"
#include "core/problems.h"
#include "output/format.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_view.h"
#include "ui/samples_dock.h"
#include "ui/window_helpers.h"

namespace tav {

void MainWindow::createSamplesDock() {
  samplesDock_ = new SamplesDock(this);
  samplesDock_->nodeAt = [this](FileOffset at) {
    const int node = InnermostNodeAt(*doc_, at);
    return node > 0 ? PathText(PathOf(doc_->tree, node)) : std::string();
  };
  samplesDock_->kindsOf = [this](std::size_t k) { return std::make_unique<FrameKinds>(*doc_, k); };
  addDockWidget(Qt::BottomDockWidgetArea, samplesDock_);
  tabifyDockWidget(tracksDock_, samplesDock_);
  samplesDock_->hide();
  connect(samplesDock_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
    if (shown) samplesShown();
  });
  connect(samplesDock_, &SamplesDock::sampleChosen, this, &MainWindow::dumpSample);
  connect(samplesDock_, &SamplesDock::sourceChosen, this, [this](FileOffset at) {
    const int node = InnermostNodeAt(*doc_, at);
    if (node > 0) showNodeLine(node, at);
  });
  QAction* samples = samplesDock_->toggleViewAction();
  samples->setObjectName("ViewSamples1");
  samples->setText("&Samples");
  samples->setShortcut(QKeySequence("Ctrl+Shift+M"));
  SetHint(samples, "Samples|Lists every sample of the selected track: times, bytes, key frames");
  viewMenu_->addAction(samples);
  // Shown from the menu or its key, the dock takes the focus into its Go to box.
  connect(samples, &QAction::triggered, this, [this](bool shown) {
    if (shown) ShowSamples();
  });
}

void MainWindow::fillSamplesDock() {
  if (!loaded_ || samplesDock_->hasTracks()) return;
  // The samples of an AVI without an index come from the scan: the dock is
  // filled when it ends.
  if (scanning()) {
    samplesDock_->resultLabel->setText("The file has no index: its chunk headers are being read");
    return;
  }
  QStringList names;
  const std::vector<TrackInfo> infos = ListTracks(*doc_);
  auto tracks = SampleTracks(*doc_);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    QString name = QString("%1 %2").arg(tracks[i]->trackId).arg(TrackKindName(tracks[i]->kind));
    if (i < infos.size() && infos[i].id == tracks[i]->trackId && !infos[i].codec.empty())
      name += " " + FromUtf8(infos[i].codec);
    names << name;
  }
  samplesDock_->setTracks(std::move(tracks), names);
  followTrackOfNode();
}

void MainWindow::samplesFileLoaded() {
  if (samplesDock_->isVisible()) fillSamplesDock();
}

void MainWindow::clearSamplesDock() {
  if (samplesDock_) samplesDock_->clear();
}

void MainWindow::ShowSamples(int track) {
  samplesDock_->show();
  samplesDock_->raise();
  samplesShown();
  samplesDock_->goToEdit->setFocus();
  if (track >= 0) samplesDock_->showTrack(track);
}

void MainWindow::samplesShown() {
  fillSamplesDock();
  // A third of the window's height when it is low (the table needs rows)
  // or takes most of the window (the panes need it).
  const int h = samplesDock_->height();
  if ((h < height() / 4 || h > height() / 2) && !samplesDock_->isFloating())
    resizeDocks({samplesDock_}, {height() / 3}, Qt::Vertical);
}

void MainWindow::followTrackOfNode() {
  if (!samplesDock_ || !samplesDock_->isVisible() || !samplesDock_->hasTracks()) return;
  // The tracks are listed in the order of their trak boxes (strl lists):
  // the selected node's own track, or the one holding it.
  const int selected = treeView_->currentNode();
  if (selected <= 0) return;
  int track = -1, owner = -1;
  for (int n = 1; n < doc_->tree.size() && n <= selected; ++n) {
    const std::string label = doc_->tree.label(n);
    if (label != "trak" && label != "LIST strl") continue;
    ++track;
    const FileSpan span = NodeBytes(*doc_, n);
    const FileSpan at = NodeBytes(*doc_, selected);
    if (at.offset >= span.offset && at.offset - span.offset < span.size) owner = track;
  }
  if (owner >= 0) samplesDock_->showTrack(owner);
}

void MainWindow::dumpSample(const Sample& s) {
  if (!loaded_) return;
  const TrackSamples* track = samplesDock_->track();
  LineBuffer lines;
  const DumpLayout dump = AppendFileDump(lines, LoadedFileName(*doc_), s.offset, s.size);
  infoPane_->takeLines(lines);
  doc_->dump = dump;
  SetStatusText("Sample " + FormatGrouped(s.index) + " of track " +
                std::to_string(track ? track->trackId : 0) + ": " + FormatGrouped(s.size) +
                " bytes at 0x" + FormatHexPlain(s.offset) +
                (dump.count < s.size ? ", the first " + FormatGrouped(dump.count) + " in the file"
                                     : std::string()) +
                (s.size > kMaxDumpSize ? " (read as it scrolls)" : ""));
}

}  // namespace tav
