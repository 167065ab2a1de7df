// Times the window's panes from the moment they get their text to the end of
// the first paint, and prints the figures (median of several runs):
//   - a 1,000,000-line description handed to BOX_Description;
//   - selecting a tree node whose display builds 1,000,000 sample-size lines
//     and dumps 262,144 bytes, from the tree's key event to the painted panes;
//   - a tree of 10,000 nodes added, expanded and painted;
//   - for comparison, QPlainTextEdit::setPlainText of 100,000 lines.
// Run by hand: QT_QPA_PLATFORM=offscreen build/tests/ui/tavrelin_pane_timing
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "core/hexdump.h"
#include "output/format.h"
#include "ui/line_view.h"
#include "ui/main_window.h"

namespace {

constexpr int kRuns = 7;
constexpr std::int32_t kTableLines = 1000000;

// Lines as a sample-size table shows them.
void AppendTableLines(tav::LineBuffer& lines, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i)
    lines.appendParts(tav::FormatEntryNumber(i),
                      tav::FormatCount32(static_cast<std::uint32_t>(1000 + i % 5000)));
}

double MedianMs(const std::function<void()>& prepare, const std::function<void()>& timed) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    prepare();
    QElapsedTimer timer;
    timer.start();
    timed();
    ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void Paint(QWidget* w) {
  w->repaint();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tav::TParserMain window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  tav::Document& doc = window.document();
  auto* description = window.findChild<tav::LineView*>("BOX_Description");
  auto* info = window.findChild<tav::LineView*>("FILEInfo");
  auto* tree = window.findChild<QTreeWidget*>("TreeView1");

  tav::LineBuffer table;
  AppendTableLines(table, kTableLines);
  const double setLines = MedianMs([&] { window.DescriptionClear(); },
                                   [&] {
                                     window.DescriptionSetLines(table);
                                     Paint(description->viewport());
                                   });
  std::printf("BOX_Description, %d lines set and painted: %.1f ms\n", kTableLines, setLines);

  // A file to dump, and two nodes: the display of the second builds the table.
  const auto dir = std::filesystem::temp_directory_path() / "tavrelin-pane-timing";
  std::filesystem::create_directories(dir);
  const auto path = (dir / "table.bin").string();
  {
    std::ofstream out(path, std::ios::binary);
    const std::vector<char> bytes(0x50000, 'A');
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  tav::OpenFile(doc, path);
  tav::AddBoxNode(doc, 0, 0x40, 0x7374737A, 0, 0);     // "stsz", small
  tav::AddBoxNode(doc, 0, 0x50000, 0x7374737A, 0, 0);  // "stsz", the big table
  window.TreeExpandAll();
  window.showNode = [](tav::Document& d) {
    d.ui.SetCursor(tav::CursorShape::Wait);
    const int n = d.ui.TreeSelectedIndex();
    const tav::IsoNodeEntry entry = tav::LookupBoxNode(d, n);
    d.descriptionLines.clear();
    if (n == 2) AppendTableLines(d.descriptionLines, kTableLines);
    tav::ShowDescription(d);
    tav::HexDump(d, entry.offset, entry.size);
    d.ui.SetCursor(tav::CursorShape::Default);
  };
  tree->setFocus();
  const double select = MedianMs([&] { tree->setCurrentItem(tree->topLevelItem(0)->child(0)); },
                                 [&] {
                                   QTest::keyClick(tree, Qt::Key_Down);
                                   Paint(description->viewport());
                                   Paint(info->viewport());
                                 });
  std::printf("Node with %d description lines and a 262,144-byte dump, key to painted: %.1f ms\n",
              kTableLines, select);
  const double build = MedianMs([&] {},
                                [&] {
                                  doc.descriptionLines.clear();
                                  AppendTableLines(doc.descriptionLines, kTableLines);
                                });
  std::printf("  of which building the %d lines (the display's own work): %.1f ms\n", kTableLines,
              build);

  const double treeMs = MedianMs([&] { window.TreeClear(); },
                                 [&] {
                                   const int root = window.TreeAddRoot("big.mp4");
                                   int parent = root;
                                   for (int i = 1; i <= 10000; ++i) {
                                     const int node = window.TreeAddChild(parent, "trak");
                                     parent = i % 4 == 0 ? root : node;
                                   }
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

  std::filesystem::remove_all(dir);
  return 0;
}
