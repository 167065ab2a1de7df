// View > Samples: every sample of a track as a table (number, decode,
// composition and presentation times, duration, offset, size, key,
// dependencies, chunk or index entry, fragment), one line per sample made
// as it scrolls into view.
// "Go to sample", "Go to time" and "Sample at offset" move the table; the
// selected sample's table entries are listed under it, and a click on one
// shows that entry in its node.
#pragma once

#include <QDockWidget>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_span.h"
#include "core/samples.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tav {

class FrameKinds;
class LineView;
class SampleLines;

class SamplesDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit SamplesDock(QWidget* parent);
  ~SamplesDock() override;

  // The path of the node holding a byte, for the list of table entries.
  std::function<std::string(FileOffset)> nodeAt;
  // The frame kinds of the track listed at k (nullptr, or kinds that read
  // nothing, for a track without them).
  std::function<std::unique_ptr<FrameKinds>(std::size_t k)> kindsOf;

  // The loaded file's tracks, and a name for each ("1 video avc1").
  void setTracks(std::vector<std::unique_ptr<TrackSamples>> tracks, const QStringList& names);
  void clear();
  bool hasTracks() const { return !tracks_.empty(); }

  // The track listed at `track` (in the order of the file's tracks).
  void showTrack(int track);
  int currentTrack() const;
  const TrackSamples* track() const;

  // Selects sample n of the track shown and scrolls to it; false past the last.
  bool selectSample(std::uint64_t n);
  // The sample selected, if any.
  std::optional<Sample> selectedSample() const;

  // The three moves with the text typed: the error, or an empty text.
  QString goToSample(const QString& text);
  QString goToTime(const QString& text);
  QString sampleAtOffset(const QString& text);

  QComboBox* trackBox = nullptr;
  QLineEdit* goToEdit = nullptr;
  QPushButton* sampleButton = nullptr;
  QPushButton* timeButton = nullptr;
  QPushButton* offsetButton = nullptr;
  QLabel* resultLabel = nullptr;
  QWidget* heading = nullptr;
  LineView* table = nullptr;
  QListWidget* sourceList = nullptr;

 signals:
  // The selected sample changed (the window dumps its bytes).
  void sampleChosen(const tav::Sample& sample);
  // A table entry of the list was clicked: the byte it starts at.
  void sourceChosen(tav::FileOffset at);

 private:
  void run(QString (SamplesDock::*move)(const QString&));
  void caretMoved();

  std::vector<std::unique_ptr<TrackSamples>> tracks_;
  int shown_ = -1;
  std::shared_ptr<const SampleLines> lines_;
  qsizetype chosenLine_ = -1;
};

}  // namespace tav
