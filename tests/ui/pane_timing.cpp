// Times the window's panes from the moment they get their text to the end of
// the first paint, and prints the figures (median of several runs):
//   - a 1,000,000-line description handed to BOX_Description;
//   - a file whose stsz and stco list 1,000,000 entries each, loaded into the
//     window: selecting either node with the arrow key, from the tree's key
//     event to the painted panes (the display's 1,000,000 lines and the
//     262,144-byte dump), the very first time (fresh memory) and again;
//   - of that, the display's own work: building the 1,000,000 lines;
//   - an AVI whose idx1 lists 1,000,000 key frames (5,000,000 lines):
//     selecting its node, to the painted panes;
//   - a tree of 10,000 nodes added, expanded and painted;
//   - for comparison, QPlainTextEdit::setPlainText of 100,000 lines;
//   - each in a fresh process of its own (--boxes, --nested-boxes): files of
//     1,000,000 boxes, a moov holding 1,000,000 free boxes or 1,000 udta of
//     999 free boxes each, opened in the window until the tree and both
//     panes are painted, against tavrelin-inspect loading them as a whole
//     process: times, and the growth of peak resident memory per node; for
//     comparison, a QTreeView over the same model, expanded and painted.
//   - with --whole-dump: the whole-file dump of a 100 GiB sparse file
//     scrolled to places far apart and painted.
//   - with --samples-view: the Samples view of a 10,000,000-sample track,
//     opened and painted, then scrolled to rows far apart and painted.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/tavrelin_pane_timing [--boxes|--nested-boxes|--whole-dump|--samples-view]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "iso/walk/tables.h"
#include "output/format.h"
#include "support/builders.h"
#include "support/riff_builders.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"
#include "ui/samples_dock.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "core/samples.h"

namespace {

constexpr int kRuns = 7;
constexpr std::uint32_t kEntries = 1000000;

// Tree indexes of the file below: root, ftyp, moov, trak, mdia, minf, stbl, stsz, stco.
constexpr int kStblNode = 6;

// An MP4 whose sample table lists 1,000,000 sample sizes and chunk offsets.
tav::test::Bytes TableFile() {
  using namespace tav::test;
  Bytes stsz, stco;
  PutU32BE(stsz, 0);
  PutU32BE(stsz, kEntries);
  PutU32BE(stco, kEntries);
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    PutU32BE(stsz, 1000 + i * 37 % 90000);
    PutU32BE(stco, 48 + i * 4200);
  }
  Bytes ftyp;
  PutText(ftyp, "isom");
  PutU32BE(ftyp, 0);
  PutText(ftyp, "isom");
  return Concat(
      {Box("ftyp", ftyp),
       Box("moov",
           {Box("trak",
                {Box("mdia", {Box("minf", {Box("stbl", {FullBox("stsz", 0, 0, stsz),
                                                        FullBox("stco", 0, 0, stco)})})})})})});
}

// An AVI with one video stream whose idx1 lists kEntries key frames.
tav::test::Bytes KeyFrameFile() {
  using namespace tav::test;
  std::vector<Idx1Item> items;
  items.reserve(kEntries);
  for (std::uint32_t i = 0; i < kEntries; ++i)
    items.push_back({"00dc", 0x10, 4 + i * 24, 16 + i % 5000});
  const Bytes hdrl =
      List("hdrl", {Avih({.totalFrames = kEntries, .streams = 1, .width = 320, .height = 240}),
                    List("strl", {Strh({.length = kEntries}), StrfVideo(320, 240, "MJPG")})});
  return Riff("AVI ", {hdrl, List("movi", {Chunk("00dc", Bytes(16, 0))}), Idx1(items)});
}

// Lines as a sample-size table shows them, with the shared formatters.
void AppendTableLines(tav::LineBuffer& lines, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i)
    lines.appendParts(tav::FormatEntryNumber(i),
                      tav::FormatCount32(static_cast<std::uint32_t>(1000 + i % 5000)));
}

double Ms(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double MedianMs(const std::function<void()>& prepare, const std::function<void()>& timed) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    prepare();
    QElapsedTimer timer;
    timer.start();
    timed();
    ms.push_back(Ms(timer));
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void Paint(QWidget* w) {
  w->repaint();
}

// ---- Files of a million boxes ----

constexpr std::uint32_t kBoxes = 1000000;
constexpr std::uint32_t kGroups = 1000;  // udta boxes of the nested file
constexpr int kBoxRuns = 5;

// ftyp, then a moov holding `boxes` boxes: free boxes, or kGroups udta
// boxes each holding boxes / kGroups - 1 free boxes.
tav::test::Bytes BoxesFile(std::uint32_t boxes, bool nested) {
  using namespace tav::test;
  Bytes moov;
  moov.reserve(8 * std::size_t{boxes});
  const auto putBox = [&](std::uint32_t size, const char* type) {
    PutU32BE(moov, size);
    PutText(moov, type);
  };
  if (nested) {
    const std::uint32_t inGroup = boxes / kGroups - 1;
    for (std::uint32_t g = 0; g < kGroups; ++g) {
      putBox(8 + 8 * inGroup, "udta");
      for (std::uint32_t i = 0; i < inGroup; ++i) putBox(8, "free");
    }
  } else {
    for (std::uint32_t i = 0; i < boxes; ++i) putBox(8, "free");
  }
  Bytes ftyp;
  PutText(ftyp, "isom");
  PutU32BE(ftyp, 0);
  PutText(ftyp, "isom");
  return Concat({Box("ftyp", ftyp), Box("moov", moov)});
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:"), in KiB.
long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// Sets the peak resident size (VmHWM) back to the present one.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double MiB(long kib) {
  return static_cast<double>(kib) / 1024.0;
}

struct ProcessRun {
  double ms = 0;
  long peakKiB = 0;
};

// tavrelin-inspect FILE with its output thrown away: wall time and peak
// resident size of the whole process.
ProcessRun RunInspect(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = TAVRELIN_INSPECT_BIN;
  std::string file = path;
  char* args[] = {program.data(), file.data(), nullptr};
  QElapsedTimer timer;
  timer.start();
  pid_t pid = 0;
  ProcessRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run = {Ms(timer), usage.ru_maxrss};
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int MeasureBoxes(bool nested) {
  // A settings file of its own: the measurements neither read nor change the user's.
  const QTemporaryDir settings;
  tav::MainWindow window(nullptr, settings.filePath("settings.ini"));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  tav::Document& doc = window.document();
  auto* tree = window.findChild<tav::NodeTreeView*>("TreeView1");
  const auto openAndPaint = [&](const std::string& path) {
    QElapsedTimer timer;
    timer.start();
    tav::OpenFile(doc, path);
    for (const char* pane : {"TreeView1", "BOX_Description", "FILEInfo"})
      Paint(window.findChild<QAbstractScrollArea*>(pane)->viewport());
    return Ms(timer);
  };
  const tav::test::TempFile tiny(BoxesFile(1, false), "tiny.mp4");
  const long cliBase = RunInspect(tiny.path()).peakKiB;
  // A small file first: what every load needs once (the scratch buffer,
  // the panes' first text) is not counted against the nodes.
  openAndPaint(tiny.path());
  QCoreApplication::processEvents();

  const tav::test::TempFile file(BoxesFile(kBoxes, nested), nested ? "nested.mp4" : "flat.mp4");
  const long before = StatusKiB("VmRSS:");
  ResetPeak();
  const double first = openAndPaint(file.path());
  const long grown = StatusKiB("VmHWM:") - before;
  const int nodes = window.TreeNodeCount();
  if (nodes != static_cast<int>(kBoxes) + 3 || tree->rowCount() != nodes) {
    std::fprintf(stderr, "the box file did not load as expected (%d nodes)\n", nodes);
    return 1;
  }
  std::vector<double> later, cli;
  long cliPeak = 0;
  for (int run = 0; run < kBoxRuns; ++run) {
    later.push_back(openAndPaint(file.path()));
    const ProcessRun r = RunInspect(file.path());
    cli.push_back(r.ms);
    cliPeak = std::max(cliPeak, r.peakKiB);
  }
  std::printf("%s: %d nodes\n",
              nested ? "A moov holding 1,000 udta of 999 free boxes each"
                     : "A moov holding 1,000,000 free boxes",
              nodes);
  std::printf("  window, open to painted tree and panes: first %.0f ms, then median %.0f ms\n",
              first, Median(later));
  std::printf("  window, peak memory growth of the first load: %.1f MiB, %.1f bytes per node\n",
              MiB(grown), 1024.0 * static_cast<double>(grown) / nodes);
  std::printf(
      "  tavrelin-inspect, whole process: median %.0f ms; peak %.1f MiB (%.1f MiB for a small "
      "file: %.1f bytes per node)\n",
      Median(cli), MiB(cliPeak), MiB(cliBase),
      1024.0 * static_cast<double>(cliPeak - cliBase) / nodes);
  std::printf("  window / tavrelin-inspect: first %.2f, later %.2f\n", first / Median(cli),
              Median(later) / Median(cli));

  // Of a load, the tree pane's part: the model's reset, expand all, the paint.
  const double treePart = MedianMs([] {},
                                   [&] {
                                     window.TreeSetNodes(doc.tree);
                                     window.TreeExpandAll();
                                     Paint(tree->viewport());
                                   });
  std::printf("  of a load, the tree pane's part (model reset, expand all, paint): %.1f ms\n",
              treePart);

  // The view's own work on a change of expansion: collapse and expand moov.
  const QModelIndex moov = tree->model()->index(1, 0, tree->model()->index(0, 0));
  const double collapse = MedianMs([] {},
                                   [&] {
                                     tree->collapse(moov);
                                     Paint(tree->viewport());
                                     tree->expand(moov);
                                     Paint(tree->viewport());
                                   });
  std::printf("  moov collapsed and expanded again, each painted: %.1f ms\n", collapse);
  // Type-to-jump that finds nothing reads every label shown.
  tree->setFocus();
  const double search = MedianMs([] { QTest::qWait(QApplication::keyboardInputInterval() + 50); },
                                 [&] { QTest::keyClick(tree, Qt::Key_X); });
  std::printf("  a typed key that matches no node: %.0f ms\n", search);

  // For comparison: a QTreeView over the same model, as the window's tree.
  QCoreApplication::processEvents();
  const long viewBefore = StatusKiB("VmRSS:");
  ResetPeak();
  QElapsedTimer timer;
  timer.start();
  {
    QTreeView reference;
    reference.setHeaderHidden(true);
    reference.setUniformRowHeights(true);
    reference.setFont(tree->font());
    reference.resize(tree->size());
    reference.setModel(tree->model());
    reference.show();
    reference.expandAll();
    Paint(reference.viewport());
    const double viewMs = Ms(timer);
    const long viewGrown = StatusKiB("VmHWM:") - viewBefore;
    std::printf(
        "  for comparison, a QTreeView over the same model, expanded and painted: %.0f ms, peak "
        "memory growth %.1f MiB, %.1f bytes per node\n",
        viewMs, MiB(viewGrown), 1024.0 * static_cast<double>(viewGrown) / nodes);
  }

  // And the window's tree before the model: one QTreeWidgetItem per node.
  QCoreApplication::processEvents();
  const long itemsBefore = StatusKiB("VmRSS:");
  ResetPeak();
  timer.restart();
  {
    const auto* model = static_cast<const tav::NodeTreeModel*>(tree->model());
    QTreeWidget widget;
    widget.setHeaderHidden(true);
    widget.setUniformRowHeights(true);
    widget.setFont(tree->font());
    widget.resize(tree->size());
    std::vector<QTreeWidgetItem*> items;
    items.reserve(static_cast<std::size_t>(nodes));
    for (int n = 0; n < nodes; ++n) {
      const QStringList label(QString::fromStdString(model->label(n)));
      const int parent = model->parentNode(n);
      QTreeWidgetItem* item =
          parent >= 0 ? new QTreeWidgetItem(items[static_cast<std::size_t>(parent)], label)
                      : new QTreeWidgetItem(&widget, label);
      item->setData(0, Qt::UserRole, n);
      items.push_back(item);
    }
    widget.show();
    widget.expandAll();
    Paint(widget.viewport());
    const double itemsMs = Ms(timer);
    const long itemsGrown = StatusKiB("VmHWM:") - itemsBefore;
    std::printf(
        "  and as before, a QTreeWidget item per node, expanded and painted: %.0f ms, peak memory "
        "growth %.1f MiB, %.1f bytes per node\n",
        itemsMs, MiB(itemsGrown), 1024.0 * static_cast<double>(itemsGrown) / nodes);
  }
  return 0;
}

}  // namespace

// Any file (the fragmented benchmark file of tavrelin_make_samples): the
// window's open to painted panes, first and the median of later loads,
// against tavrelin-inspect's whole process.
int MeasureFile(const std::string& path) {
  const QTemporaryDir settings;
  tav::MainWindow window(nullptr, settings.filePath("settings.ini"));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  tav::Document& doc = window.document();
  const auto openAndPaint = [&](const std::string& name) {
    QElapsedTimer timer;
    timer.start();
    tav::OpenFile(doc, name);
    for (const char* pane : {"TreeView1", "BOX_Description", "FILEInfo"})
      Paint(window.findChild<QAbstractScrollArea*>(pane)->viewport());
    return Ms(timer);
  };
  const tav::test::TempFile tiny(BoxesFile(1, false), "tiny.mp4");
  openAndPaint(tiny.path());
  QCoreApplication::processEvents();
  const double first = openAndPaint(path);
  std::vector<double> later, cli;
  for (int run = 0; run < 3; ++run) {
    later.push_back(openAndPaint(path));
    cli.push_back(RunInspect(path).ms);
  }
  std::printf("%s: %d nodes\n", path.c_str(), window.TreeNodeCount());
  std::printf("  window, open to painted tree and panes: first %.0f ms, then median %.0f ms\n",
              first, Median(later));
  std::printf("  tavrelin-inspect, whole process: median %.0f ms\n", Median(cli));
  std::printf("  window / tavrelin-inspect: first %.2f, later %.2f\n", first / Median(cli),
              Median(later) / Median(cli));
  return 0;
}

// The whole-file dump of a 100 GiB sparse file: the scroll bar moved to a
// new place and the pane painted, at 21 places (median, worst), and the
// growth of resident memory over the whole run.
int MeasureWholeDump() {
  const QTemporaryDir dir;
  const std::string path = dir.filePath("sparse-100g.bin").toStdString();
  constexpr std::uint64_t kSize = std::uint64_t{100} << 30;
  std::ofstream(path, std::ios::binary) << "sparse";
  std::filesystem::resize_file(path, kSize);
  const QTemporaryDir settings;
  tav::MainWindow window(nullptr, settings.filePath("settings.ini"));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  tav::OpenFile(window.document(), path);
  auto* info = window.findChild<tav::LineView*>("FILEInfo");
  const long before = StatusKiB("VmRSS:");
  window.DumpWholeFile();
  if (info->lineCount() != static_cast<qsizetype>(2 + kSize / 16)) {
    std::fprintf(stderr, "the whole file was not dumped\n");
    return 1;
  }
  std::vector<double> ms;
  std::uint64_t seed = 7;
  for (int i = 0; i <= 20; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const qsizetype line = i == 20 ? info->lineCount() - 1
                                   : static_cast<qsizetype>((seed >> 11) % static_cast<std::uint64_t>(info->lineCount()));
    QElapsedTimer timer;
    timer.start();
    info->setTopLine(line);
    Paint(info->viewport());
    ms.push_back(Ms(timer));
  }
  const double worst = *std::max_element(ms.begin(), ms.end());
  std::printf("whole-file dump of 100 GiB (%lld lines): scrolled and painted, median %.2f ms, worst %.2f ms; "
              "resident memory grew %.1f MiB\n",
              static_cast<long long>(info->lineCount()), Median(ms), worst,
              MiB(StatusKiB("VmRSS:") - before));
  return 0;
}

// The Samples view of one video track of 10,000,000 samples (sizes listed
// one by one, 100 samples a chunk): the dock opened and painted, then the
// table scrolled to 21 rows far apart and painted (median, worst), the
// first of them paying for the checkpoints; and the checkpoints' bytes.
int MeasureSamplesView() {
  using namespace tav::test;
  constexpr std::uint32_t kSamples = 10000000, kPerChunk = 100;
  Bytes stts, stsc, stsz, stco;
  for (std::uint32_t w : {1u, kSamples, 1001u}) PutU32BE(stts, w);
  for (std::uint32_t w : {1u, 1u, kPerChunk, 1u}) PutU32BE(stsc, w);
  PutU32BE(stsz, 0);
  PutU32BE(stsz, kSamples);
  for (std::uint32_t i = 0; i < kSamples; ++i) PutU32BE(stsz, 1 + i % 7);
  PutU32BE(stco, kSamples / kPerChunk);
  for (std::uint32_t c = 0; c < kSamples / kPerChunk; ++c) PutU32BE(stco, 64 + c * 400);
  Bytes table = Concat({Stsd(1, {VisualEntry("avc1", 64, 48, "")}), FullBox("stts", 0, 0, stts),
                        FullBox("stsc", 0, 0, stsc), FullBox("stsz", 0, 0, stsz),
                        FullBox("stco", 0, 0, stco)});
  const Bytes mdia = Box("mdia", {Mdhd(30000, 0), Hdlr("vide", std::string_view("Video\0", 6)),
                                  Box("minf", {Box("stbl", table)})});
  const Bytes moov =
      Box("moov", {Mvhd(1000, 0, 2), Box("trak", Concat({Tkhd({.trackId = 1}), mdia}))});
  const TempFile file(Concat({Ftyp("isom", 0, {"isom"}), moov}), "samples-10m.mp4");

  const QTemporaryDir settings;
  tav::MainWindow window(nullptr, settings.filePath("settings.ini"));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  tav::OpenFile(window.document(), file.path());
  QElapsedTimer timer;
  timer.start();
  window.ShowSamples(0);
  tav::SamplesDock* dock = window.samplesDock();
  Paint(dock->table->viewport());
  const double open = Ms(timer);
  if (dock->table->lineCount() != static_cast<qsizetype>(kSamples)) {
    std::fprintf(stderr, "the track did not list its samples\n");
    return 1;
  }
  std::vector<double> ms;
  std::uint64_t seed = 11;
  for (int i = 0; i <= 20; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t row = i == 0 ? kSamples - 1 : (seed >> 11) % kSamples;
    timer.restart();
    dock->selectSample(row);
    Paint(dock->table->viewport());
    ms.push_back(Ms(timer));
  }
  const double first = ms.front();
  const double worst = *std::max_element(ms.begin(), ms.end());
  const std::size_t checkpoints = dock->track()->CheckpointBytes();
  std::printf("Samples view of a %u-sample track: opened and painted %.2f ms; a row far apart "
              "selected and painted: first (makes the checkpoints) %.2f ms, median %.2f ms, worst "
              "%.2f ms; the checkpoints hold %zu bytes (%.4f a sample)\n",
              kSamples, open, first, Median(ms), worst, checkpoints, static_cast<double>(checkpoints) / kSamples);
  return 0;
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--samples-view") == 0) return MeasureSamplesView();
  if (argc > 1 && std::strcmp(argv[1], "--whole-dump") == 0) return MeasureWholeDump();
  if (argc > 2 && std::strcmp(argv[1], "--file") == 0) return MeasureFile(argv[2]);
  if (argc > 1 && std::strcmp(argv[1], "--boxes") == 0) return MeasureBoxes(false);
  if (argc > 1 && std::strcmp(argv[1], "--nested-boxes") == 0) return MeasureBoxes(true);
  // A settings file of its own: the measurements neither read nor change the user's.
  const QTemporaryDir settings;
  tav::MainWindow window(nullptr, settings.filePath("settings.ini"));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  tav::Document& doc = window.document();
  auto* description = window.findChild<tav::LineView*>("BOX_Description");
  auto* info = window.findChild<tav::LineView*>("FILEInfo");
  auto* tree = window.findChild<tav::NodeTreeView*>("TreeView1");
  const auto* model = static_cast<const tav::NodeTreeModel*>(tree->model());
  const auto select = [&](int node) { tree->setCurrentIndex(model->indexOf(node)); };

  // The file first, so that its first selection meets memory that no
  // earlier measurement has used.
  const tav::test::TempFile file(TableFile(), "table.mp4");
  tav::OpenFile(doc, file.path());
  if (window.TreeNodeCount() != 9 || window.TreeNodeText(kStblNode) != "stbl") {
    std::fprintf(stderr, "the table file did not load as expected\n");
    return 1;
  }
  tree->setFocus();
  // Down from stbl selects stsz; down again, stco.
  const auto selectBelow = [&](int from, int steps) {
    select(from);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < steps; ++i) QTest::keyClick(tree, Qt::Key_Down);
    Paint(description->viewport());
    Paint(info->viewport());
    return Ms(timer);
  };
  const double firstStsz = selectBelow(kStblNode, 1);
  const bool shownStsz = description->lineCount() > static_cast<qsizetype>(kEntries);
  const double stsz = MedianMs([] {}, [&] { selectBelow(kStblNode, 1); });
  const double stco = MedianMs([&] { select(kStblNode + 1); },
                               [&] {
                                 QTest::keyClick(tree, Qt::Key_Down);
                                 Paint(description->viewport());
                                 Paint(info->viewport());
                               });
  const bool shownStco = description->lineCount() > static_cast<qsizetype>(kEntries);
  if (!shownStsz || !shownStco) {
    std::fprintf(stderr, "the table nodes did not show their entries\n");
    return 1;
  }
  {
    const tav::test::TempFile avi(KeyFrameFile(), "keys.avi");
    tav::OpenFile(doc, avi.path());
    int idx1Node = -1;
    for (int n = 0; n < window.TreeNodeCount(); ++n)
      if (window.TreeNodeText(n) == "idx1") idx1Node = n;
    if (idx1Node < 0) {
      std::fprintf(stderr, "the key-frame file did not load as expected\n");
      return 1;
    }
    const double idx1 = MedianMs([&] { select(model->parentNode(idx1Node)); },
                                 [&] {
                                   select(idx1Node);
                                   Paint(description->viewport());
                                   Paint(info->viewport());
                                 });
    if (description->lineCount() < 5 * static_cast<qsizetype>(kEntries)) {
      std::fprintf(stderr, "the idx1 node did not show its key frames\n");
      return 1;
    }
    std::printf("idx1 node, %u key frames (%lld lines), selected to painted: %.1f ms\n", kEntries,
                static_cast<long long>(description->lineCount()), idx1);
    tav::OpenFile(doc, file.path());
  }
  const tav::IsoTables& tables = doc.iso->tables;
  const double buildStsz = MedianMs([&] { doc.descriptionLines.clear(); },
                                    [&] { tav::ShowStszRecord(doc, tables.stszTable.At(0)); });
  const double buildStco = MedianMs([&] { doc.descriptionLines.clear(); },
                                    [&] { tav::ShowStcoRecord(doc, tables.stcoTable.At(0)); });
  std::printf("stsz node, %u entries, key to painted, first selection: %.1f ms\n", kEntries,
              firstStsz);
  std::printf("stsz node, %u entries, key to painted: %.1f ms\n", kEntries, stsz);
  std::printf("stco node, %u entries, key to painted: %.1f ms\n", kEntries, stco);
  std::printf(
      "  of which building the lines (the display's own work): stsz %.1f ms, stco %.1f ms\n",
      buildStsz, buildStco);

  tav::LineBuffer table;
  AppendTableLines(table, kEntries);
  tav::LineBuffer handed;
  const double setLines = MedianMs(
      [&] {
        window.DescriptionClear();
        handed = table;
      },
      [&] {
        window.DescriptionSetLines(handed);
        Paint(description->viewport());
      });
  std::printf("BOX_Description, %u lines set and painted: %.1f ms\n", kEntries, setLines);
  const double build = MedianMs([&] { doc.descriptionLines.clear(); },
                                [&] { AppendTableLines(doc.descriptionLines, kEntries); });
  std::printf("%u lines built with FormatEntryNumber and FormatCount32: %.1f ms\n", kEntries,
              build);

  // A registry of 10,000 boxes, four deep, as a walk leaves it.
  tav::NodeRegistry boxes;
  for (int i = 1, parent = 0; i <= 10000; ++i) {
    boxes.iso.push_back({0, 8, i - 1, tav::FourCC("trak"), 0, parent});
    parent = i % 4 == 0 ? 0 : i;
  }
  tav::NodeTree nodes;
  const double treeMs = MedianMs([&] { window.TreeClear(); },
                                 [&] {
                                   nodes.Build(boxes, "big.mp4");
                                   window.TreeSetNodes(nodes);
                                   window.TreeExpandAll();
                                   Paint(tree->viewport());
                                 });
  std::printf("Tree of 10,000 nodes added, expanded and painted: %.1f ms\n", treeMs);

  QPlainTextEdit plain;
  plain.resize(500, 500);
  plain.show();
  tav::LineBuffer hundredK;
  AppendTableLines(hundredK, 100000);
  const QString text = QString::fromStdString(hundredK.joined());
  const double plainMs = MedianMs([&] { plain.clear(); },
                                  [&] {
                                    plain.setPlainText(text);
                                    Paint(plain.viewport());
                                  });
  std::printf("For comparison, QPlainTextEdit::setPlainText of 100,000 lines: %.1f ms\n", plainMs);

  // Peak memory wants a process that has measured nothing else.
  std::fflush(stdout);
  for (const char* file : {"--boxes", "--nested-boxes"})
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {file}) != 0) return 1;
  return 0;
}
