/*
 * Builds the Samples dock: a track chooser, a go-to field with three buttons, a result line, a
 * sample table under a heading that scrolls with it, and a list of the table entries behind the
 * chosen sample. setTracks takes ownership of the tracks and shows the first; showTrack wraps one
 * track in a SampleLines source that the LineView reads. Each button goes through run(), which
 * shows the error text a go-to method returns; when the caret reaches a new line, caretMoved fills
 * the result line and source list and emits sampleChosen.
 */
#include "ui/samples_dock.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QPainter>
#include <QScrollBar>
#include <QFontDatabase>
#include <QVBoxLayout>
#include <charconv>

#include "core/node_info.h"
#include "output/format.h"
#include "core/sample_lines.h"
#include "ui/line_view.h"
#include "ui/panes.h"
#include "ui/window_helpers.h"

namespace tav {
namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  SetHint(button, hint);
  return button;
}

// Commas and spaces are removed first, so "1,234" and "1 234" both give 1234; empty text, a sign,
// any other character or a value past 64 bits gives nullopt.
std::optional<std::uint64_t> ParseCount(const QString& text) {
  const std::string s = text.trimmed().remove(u',').remove(u' ').toStdString();
  std::uint64_t n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return n;
}

// The columns' heading over the lines, moved with their horizontal scroll.
class SampleHeading : public QWidget {
 public:
  SampleHeading(LineView* lines, QWidget* parent) : QWidget(parent), lines_(lines) {
    setObjectName("SamplesHeading");
    setFont(lines->font());
    setFixedHeight(QFontMetrics(font()).height() + 4);
    connect(lines->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { update(); });
  }
  QString text = FromUtf8(SampleLinesHeading());

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(lines_->font());
    // The text starts 4 px into the table's viewport and moves left by the horizontal scroll
    // value, e.g. viewport at x 1 scrolled 30 gives x -25.
    const int x = lines_->viewport()->x() + 4 - lines_->horizontalScrollBar()->value();
    // The rect's right edge lands at the widget's width plus the scroll value, so it never ends
    // before the widget does.
    painter.drawText(QRect(x, 0, width() - x + lines_->horizontalScrollBar()->value(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
  }

 private:
  LineView* lines_;
};

}  // namespace

SamplesDock::SamplesDock(QWidget* parent) : QDockWidget("Samples", parent) {
  setObjectName("SamplesDock");
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  auto* row = new QHBoxLayout;
  trackBox = new QComboBox(panel);
  trackBox->setObjectName("SamplesTrack");
  SetHint(trackBox, "The track whose samples are listed");
  trackBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  goToEdit = new QLineEdit(panel);
  goToEdit->setObjectName("SamplesGoTo");
  goToEdit->setPlaceholderText("1234, 0:01:02.500 or 0x3F2A10");
  sampleButton = MakeButton(panel, "SamplesGoToSample", "Go to sample",
                            "Go to sample|Selects the sample of this number (from 0)");
  timeButton = MakeButton(panel, "SamplesGoToTime", "Go to time",
                          "Go to time|Selects the sample presented at this time "
                          "(seconds, m:ss.mmm or h:mm:ss.mmm)");
  offsetButton = MakeButton(panel, "SamplesAtOffset", "Sample at offset",
                            "Sample at offset|Selects the sample of any track whose bytes hold "
                            "this offset (0x1A2B or decimal)");
  row->addWidget(trackBox);
  row->addWidget(goToEdit, 1);
  row->addWidget(sampleButton);
  row->addWidget(timeButton);
  row->addWidget(offsetButton);
  layout->addLayout(row);
  resultLabel = new QLabel(panel);
  resultLabel->setObjectName("SamplesResult");
  layout->addWidget(resultLabel);

  auto* split = new QSplitter(Qt::Vertical, panel);
  auto* tablePanel = new QWidget(split);
  auto* tableLayout = new QVBoxLayout(tablePanel);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->setSpacing(0);
  table = new LineView(tablePanel);
  table->setObjectName("SamplesTable");
  table->setFont(PaneFont());
  table->setCaretLineMarked(true);
  SetHint(table, "Every sample of the track: times in the track's timescale, the frame kind "
                 "read from the bitstream's headers, sdtp as depends on/is depended on/has "
                 "redundancy");
  heading = new SampleHeading(table, tablePanel);
  tableLayout->addWidget(heading);
  tableLayout->addWidget(table, 1);
  sourceList = new QListWidget(split);
  sourceList->setObjectName("SamplesSources");
  SetHint(sourceList, "The table entries the selected sample's values come from: "
                      "a click shows the entry in its node");
  // A sample names eight entries at most.
  sourceList->setMaximumHeight(QFontMetrics(sourceList->font()).height() * 9 + 8);
  split->addWidget(tablePanel);
  split->addWidget(sourceList);
  split->setStretchFactor(0, 4);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);
  setWidget(panel);

  // showTrack ignores the track already shown; setTracks and showTrack block this signal while
  // they change the box themselves.
  connect(trackBox, &QComboBox::currentIndexChanged, this, [this](int i) { showTrack(i); });
  connect(sampleButton, &QPushButton::clicked, this, [this] { run(&SamplesDock::goToSample); });
  connect(timeButton, &QPushButton::clicked, this, [this] { run(&SamplesDock::goToTime); });
  connect(offsetButton, &QPushButton::clicked, this, [this] { run(&SamplesDock::sampleAtOffset); });
  // Return in the field does what Go to sample does.
  connect(goToEdit, &QLineEdit::returnPressed, this, [this] { run(&SamplesDock::goToSample); });
  connect(table, &LineView::caretMoved, this, &SamplesDock::caretMoved);
  connect(sourceList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The item's UserRole holds the entry's file offset, stored by caretMoved.
    emit sourceChosen(item->data(Qt::UserRole).toULongLong());
  });
}

SamplesDock::~SamplesDock() {
  // The lines read the tracks: the view lets go of them first.
  table->clear();
}

void SamplesDock::setTracks(std::vector<std::unique_ptr<TrackSamples>> tracks,
                            const QStringList& names) {
  // The view is emptied and the old lines dropped before the tracks are replaced, and shown_ is
  // set to -1 so that showTrack(0) below is not skipped as the track already shown.
  table->clear();
  lines_.reset();
  shown_ = -1;
  chosenLine_ = -1;
  tracks_ = std::move(tracks);
  {
    // Blocked so that filling the box does not call showTrack for each new current index.
    const QSignalBlocker blocker(trackBox);
    trackBox->clear();
    for (std::size_t i = 0; i < tracks_.size(); ++i)
      trackBox->addItem(i < static_cast<std::size_t>(names.size())
                            ? names[static_cast<qsizetype>(i)]
                            : QString::number(tracks_[i]->trackId));
  }
  sourceList->clear();
  // With no tracks, showTrack(0) returns at once, leaving shown_ at -1 and the table empty.
  resultLabel->setText(tracks_.empty() ? QString("The file has no samples") : QString());
  showTrack(0);
}

void SamplesDock::clear() {
  setTracks({}, {});
  // setTracks leaves "The file has no samples" for an empty list; clear blanks that text too.
  resultLabel->clear();
}

void SamplesDock::showTrack(int track) {
  // An index out of range or the track already shown changes nothing, so the caret and source list
  // stay.
  if (track < 0 || track >= static_cast<int>(tracks_.size()) || track == shown_) return;
  if (trackBox->currentIndex() != track) {
    const QSignalBlocker blocker(trackBox);
    trackBox->setCurrentIndex(track);
  }
  const TrackSamples& t = *tracks_[static_cast<std::size_t>(track)];
  shown_ = track;
  chosenLine_ = -1;
  table->clear();
  // kindsOf, when set, is asked for this track's value; without it SampleLines gets nullptr.
  lines_ = std::make_shared<SampleLines>(
      t, kindsOf ? kindsOf(static_cast<std::size_t>(track)) : nullptr);
  LineBuffer lines;
  lines.appendSource(lines_);
  table->takeLines(lines);
  sourceList->clear();
  // With a timeUnit of 1 the suffix is empty; with 2, " / 2" follows the timescale.
  resultLabel->setText(QString("%L1 samples, timescale %L2%3")
                           .arg(t.count())
                           .arg(t.timescale)
                           .arg(t.timeUnit != 1 ? QString(" / %L1").arg(t.timeUnit) : QString()));
}

int SamplesDock::currentTrack() const {
  return shown_;
}

const TrackSamples* SamplesDock::track() const {
  return shown_ >= 0 ? tracks_[static_cast<std::size_t>(shown_)].get() : nullptr;
}

bool SamplesDock::selectSample(std::uint64_t n) {
  // Numbers at or past the line count fail, and the caller reports the track's range.
  if (!lines_ || n >= lines_->size()) return false;
  table->placeCaret(static_cast<qsizetype>(n));
  table->revealLine(static_cast<qsizetype>(n));
  return true;
}

std::optional<Sample> SamplesDock::selectedSample() const {
  // chosenLine_ is -1 until the caret reaches a line after a track is shown.
  if (!lines_ || chosenLine_ < 0) return std::nullopt;
  if (const Sample* s = lines_->sample(static_cast<std::size_t>(chosenLine_))) return *s;
  return std::nullopt;
}

QString SamplesDock::goToSample(const QString& text) {
  const TrackSamples* t = track();
  if (!t) return "No track is shown";
  const auto n = ParseCount(text);
  if (!n) return "'" + text + "' is not a sample number";
  if (!selectSample(*n))
    return QString("Track %1 has samples 0 to %L2").arg(t->trackId).arg(t->count() - 1);
  return {};
}

QString SamplesDock::goToTime(const QString& text) {
  const TrackSamples* t = track();
  if (!t) return "No track is shown";
  const auto seconds = ParseClock(text.toStdString());
  if (!seconds) return "'" + text + "' is not a time (seconds, m:ss.mmm or h:mm:ss.mmm)";
  const std::int64_t time = t->TimeOf(*seconds);
  auto n = t->AtDecodeTime(time);
  if (!n) return QString("Track %1 has no samples").arg(t->trackId);
  // Times are searched by decode time; the presentation offset there (the
  // edit's start, the composition offset) moves the search once.
  if (const auto s = t->At(*n); s && s->presented && s->pts != s->dts) {
    const std::int64_t shift = s->pts - s->dts;
    if (const auto m = t->AtDecodeTime(time - shift)) n = m;
  }
  selectSample(*n);
  return {};
}

QString SamplesDock::sampleAtOffset(const QString& text) {
  if (tracks_.empty()) return "The file has no samples";
  const auto at = ParseGoToOffset(text.toStdString(), 0);
  if (!at) return "'" + text + "' is not an offset";
  const auto place = SampleAtOffset(tracks_, *at);
  if (!place)
    return QString("No sample holds 0x%1").arg(FromUtf8(FormatHexPlain(*at)));
  // The sample may belong to another track: that track is shown first, which rebuilds the lines
  // the sample is then selected in.
  showTrack(static_cast<int>(place->track));
  selectSample(place->sample);
  return {};
}

void SamplesDock::run(QString (SamplesDock::*move)(const QString&)) {
  // The go-to methods return an empty string on success, and the result line is then left to what
  // the caret's move puts there.
  const QString error = (this->*move)(goToEdit->text());
  if (!error.isEmpty()) resultLabel->setText(error);
}

void SamplesDock::caretMoved() {
  const qsizetype line = table->caret().line;
  // A caret move within the same line does nothing, so the source list is rebuilt only for a new
  // line.
  if (!lines_ || line == chosenLine_) return;
  chosenLine_ = line;
  sourceList->clear();
  const auto s = selectedSample();
  // A line without a sample leaves the list empty and the result line as it was.
  if (!s) return;
  const TrackSamples* t = track();
  // The time shown is the presentation time for a presented sample, else its decode time.
  resultLabel->setText(QString("Sample %L1 of track %2: %L3 bytes at 0x%4, %5")
                           .arg(s->index)
                           .arg(t->trackId)
                           .arg(s->size)
                           .arg(FromUtf8(FormatHexPlain(s->offset)))
                           .arg(FromUtf8(FormatClock(t->Seconds(s->presented ? s->pts : s->dts)))));
  // Only the first sourceCount entries of sources are read; each item keeps its offset for the
  // click handler.
  for (std::uint8_t k = 0; k < s->sourceCount; ++k) {
    const SampleSource& source = s->sources[k];
    QString line = QString("0x%1, %L2 bytes").arg(FromUtf8(FormatHexPlain(source.offset))).arg(source.size);
    // nodeAt, when set, names the node holding the entry.
    if (nodeAt) line += ": " + FromUtf8(nodeAt(source.offset));
    auto* item = new QListWidgetItem(line, sourceList);
    item->setData(Qt::UserRole, static_cast<qulonglong>(source.offset));
  }
  emit sampleChosen(*s);
}

}  // namespace tav
