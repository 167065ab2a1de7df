// The Problems and Tracks docks: the load's problems (severity, node path,
// offset, text), sortable, a click selecting the problem's node and line;
// and the tracks' facts as a table, a click selecting the track's trak or
// strl. Both stay while the user moves about the file; View shows or hides
// them, and the Problems dock shows itself when a file has errors or
// warnings.
#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <cmath>

#include "core/node_info.h"
#include "output/format.h"
#include "ui/file_find_dock.h"
#include "ui/main_window.h"
#include "ui/window_helpers.h"

namespace tav {
namespace {

// A cell that sorts by a number, not by its text.
class NumberItem : public QTableWidgetItem {
 public:
  // The cell shows its text but sorts by the value, right-aligned like a number.
  NumberItem(const QString& text, double value) : QTableWidgetItem(text), value_(value) {
    setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // Two NumberItems compare by value, anything else by text. As text "0x1000" sorts before
  // "0x200"; by value 512 comes before 4096. Cells with empty text, such as a video track's sample
  // rate, still sort by their value.
  bool operator<(const QTableWidgetItem& other) const override {
    const auto* number = dynamic_cast<const NumberItem*>(&other);
    return number ? value_ < number->value_ : QTableWidgetItem::operator<(other);
  }

 private:
  double value_;
};

// A read-only table: a click selects one whole row, there are no row numbers, the last column
// stretches and the headers sort.
QTableWidget* MakeTable(QWidget* parent, const char* name, const QStringList& headings) {
  auto* table = new QTableWidget(parent);
  table->setObjectName(name);
  table->setColumnCount(static_cast<int>(headings.size()));
  table->setHorizontalHeaderLabels(headings);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSortingEnabled(true);
  return table;
}

// Fixed-point text with the given count of decimals: Decimal(2.5, 3) gives "2.500".
QString Decimal(double v, int digits) {
  return QString::number(v, 'f', digits);
}

}  // namespace

// Uses viewMenu_ and findNextAction_, both made by createActions, so that method must run first.
void MainWindow::createDocks() {
  problemsDock_ = new QDockWidget("Problems", this);
  problemsDock_->setObjectName("ProblemsDock");
  problemsTable_ = MakeTable(problemsDock_, "ProblemsTable", {"Severity", "Node", "Offset", "Problem"});
  problemsTable_->setWordWrap(true);
  problemsDock_->setWidget(problemsTable_);
  addDockWidget(Qt::BottomDockWidgetArea, problemsDock_);
  problemsDock_->hide();
  // Column 0 of each row holds the problem's index in doc_->problems.items, so a click still finds
  // its problem after the table is sorted. A row with no item yields ~0, which fails the bound
  // check and does nothing.
  connect(problemsTable_, &QTableWidget::cellClicked, this, [this](int row, int) {
    const QTableWidgetItem* item = problemsTable_->item(row, 0);
    const auto i = item ? item->data(Qt::UserRole).toULongLong() : ~0ull;
    if (i < doc_->problems.items.size()) ShowProblem(doc_->problems.items[i]);
  });

  tracksDock_ = new QDockWidget("Tracks", this);
  tracksDock_->setObjectName("TracksDock");
  tracksTable_ = MakeTable(tracksDock_, "TracksTable",
                           {"Track", "Kind", "Codec", "Size", "Rate", "Channels", "Samples",
                            "Sync", "Bytes", "Duration (s)", "Frame rate", "Bitrate (kbit/s)"});
  tracksDock_->setWidget(tracksTable_);
  addDockWidget(Qt::BottomDockWidgetArea, tracksDock_);
  // Problems, Tracks and, below, Find in File share one tabbed area at the bottom.
  tabifyDockWidget(problemsDock_, tracksDock_);
  tracksDock_->hide();
  connect(tracksTable_, &QTableWidget::cellClicked, this, [this](int row, int) {
    const QTableWidgetItem* item = tracksTable_->item(row, 0);
    // The stored number is the row the track had before sorting, i.e. its place in ListTracks,
    // which SelectTrack counts as the nth trak or strl.
    if (item) SelectTrack(item->data(Qt::UserRole).toInt());
  });

  fileFind_ = new FileFindDock(this);
  // These callbacks read doc_ each time they are called, so they follow whichever file is loaded
  // then.
  fileFind_->fileName = [this] { return LoadedFileName(*doc_); };
  fileFind_->fileSize = [this] { return doc_->file.fileSize; };
  fileFind_->nodeAt = [this](FileOffset at) {
    const int node = InnermostNodeAt(*doc_, at);
    // A node number at or below 0 gives an empty path.
    return node > 0 ? PathText(PathOf(doc_->tree, node)) : std::string();
  };
  addDockWidget(Qt::BottomDockWidgetArea, fileFind_);
  tabifyDockWidget(tracksDock_, fileFind_);
  fileFind_->hide();
  connect(fileFind_, &FileFindDock::matchChosen, this, [this](FileOffset at) { ShowByte(at); });
  findInFileAction_ = MakeAction(
      this, "FindInFile1", "Find in F&ile...",
      "Find in File|Finds bytes or text in the whole file", QKeySequence("Ctrl+Shift+F"));
  findInFileAction_->setEnabled(false);
  // Shows the dock, brings its tab above the other docks and puts the caret in its text edit.
  connect(findInFileAction_, &QAction::triggered, this, [this] {
    fileFind_->show();
    fileFind_->raise();
    fileFind_->textEdit->setFocus();
  });
  // Inserted before Find Next, so the Edit menu reads Find, Find in File, Find Next, Find
  // Previous.
  if (QMenu* edit = menuBar()->findChild<QMenu*>("Edit1")) {
    edit->insertAction(findNextAction_, findInFileAction_);
  }

  // The dock's own toggle action: its check mark follows the dock's visibility.
  QAction* problems = problemsDock_->toggleViewAction();
  problems->setObjectName("ViewProblems1");
  problems->setText("&Problems");
  QAction* tracks = tracksDock_->toggleViewAction();
  tracks->setObjectName("ViewTracks1");
  tracks->setText("&Tracks");
  viewMenu_->addSeparator();
  viewMenu_->addActions({problems, tracks});
  createSamplesDock();
}

// Sorting is switched off while rows are filled: with it on, a row could move as each item is set,
// and the rest of its cells would land in another row.
void MainWindow::fillDocks() {
  problemsTable_->setSortingEnabled(false);
  const auto& items = doc_->problems.items;
  problemsTable_->setRowCount(static_cast<int>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Problem& p = items[i];
    const int row = static_cast<int>(i);
    auto* severity = new QTableWidgetItem(SeverityName(p.severity));
    severity->setData(Qt::UserRole, static_cast<qulonglong>(i));
    problemsTable_->setItem(row, 0, severity);
    problemsTable_->setItem(row, 1, new QTableWidgetItem(FromUtf8(NodePathText(*doc_, p.node))));
    // The offset cell sorts by its number, not by its hexadecimal text.
    problemsTable_->setItem(row, 2, new NumberItem("0x" + FromUtf8(FormatHexPlain(p.offset)),
                                                   static_cast<double>(p.offset)));
    auto* text = new QTableWidgetItem(FromUtf8(p.text));
    text->setToolTip(FromUtf8(ProblemLine(*doc_, p)));
    problemsTable_->setItem(row, 3, text);
  }
  problemsTable_->setSortingEnabled(true);
  problemsTable_->resizeColumnsToContents();
  // Notes are listed too, but only faults bring the dock up by themselves.
  problemsDock_->setVisible(doc_->problems.faults() > 0);

  tracksTable_->setSortingEnabled(false);
  const std::vector<TrackInfo> tracks = ListTracks(*doc_);
  tracksTable_->setRowCount(static_cast<int>(tracks.size()));
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const TrackInfo& t = tracks[i];
    const int row = static_cast<int>(i);
    // The track's row before any sorting is stored for the click handler.
    auto* id = new NumberItem(QString::number(t.id), t.id);
    id->setData(Qt::UserRole, row);
    // The codec's name, or its code when there is no name, then the profile and level when
    // present: name N, profile P and level L give "N P, level L".
    QString codec = FromUtf8(t.codecName.empty() ? t.codec : t.codecName);
    if (!t.profile.empty()) codec += " " + FromUtf8(t.profile);
    if (!t.level.empty()) codec += ", level " + FromUtf8(t.level);
    const bool video = t.kind == TrackKind::kVideo;
    const bool audio = t.kind == TrackKind::kAudio;
    const double seconds = t.duration;
    // Size only for video, rate and channels only for audio. The frame rate is shown only for
    // video with a positive duration: 250 samples over 10 s gives 25.000. The bitrate is
    // bytes·8/seconds/1000: 1,250,000 bytes over 10 s gives 1000.0 kbit/s. Its sort value is bytes
    // per second, which keeps the same order.
    const QList<QTableWidgetItem*> cells = {
        id,
        new QTableWidgetItem(TrackKindName(t.kind)),
        new QTableWidgetItem(codec),
        new QTableWidgetItem(video ? QString("%1x%2").arg(t.width).arg(t.height) : QString()),
        new NumberItem(audio ? QString::number(t.sampleRate) : QString(), t.sampleRate),
        new NumberItem(audio ? QString::number(t.channels) : QString(), t.channels),
        new NumberItem(QString("%L1").arg(t.samples), static_cast<double>(t.samples)),
        new NumberItem(QString("%L1").arg(t.syncSamples), static_cast<double>(t.syncSamples)),
        new NumberItem(QString("%L1").arg(t.bytes), static_cast<double>(t.bytes)),
        new NumberItem(Decimal(seconds, 3), seconds),
        new NumberItem(video && seconds > 0 ? Decimal(static_cast<double>(t.samples) / seconds, 3)
                                            : QString(),
                       seconds > 0 ? static_cast<double>(t.samples) / seconds : 0),
        new NumberItem(seconds > 0 ? Decimal(static_cast<double>(t.bytes) * 8 / seconds / 1000, 1)
                                   : QString(),
                       seconds > 0 ? static_cast<double>(t.bytes) / seconds : 0)};
    for (int column = 0; column < cells.size(); ++column)
      tracksTable_->setItem(row, column, cells[column]);
  }
  tracksTable_->setSortingEnabled(true);
  tracksTable_->resizeColumnsToContents();
}

// Walks the tree from node 1 and picks the track-th trak or LIST strl node, counting from 0 (seen
// starts at -1). A track past the last such node selects nothing.
void MainWindow::SelectTrack(int track) {
  // The tracks are listed in the order of their trak boxes (strl lists).
  int seen = -1;
  for (int n = 1; n < doc_->tree.size(); ++n) {
    const std::string label = doc_->tree.label(n);
    if ((label == "trak" || label == "LIST strl") && ++seen == track) {
      // Selecting the node in the tree is followed by displayNode, which shows it in the panes.
      TreeSelect(n);
      displayNode();
      return;
    }
  }
}

}  // namespace tav
