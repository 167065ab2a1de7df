// The window in daily use, driven through its real widgets: failures and
// status messages, find across the panes, the tree's columns and context
// menu, the next node of a type, reload keeping the place in a rewritten
// file, the remembered layout, recent files, new windows, the command line
// and a dark palette.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QComboBox>
#include <QTableView>
#include <QTableWidget>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>

#include "core/node_info.h"
#include "output/format.h"
#include "support/builders.h"
#include "support/riff_builders.h"
#include "ui/command_line.h"
#include "ui/file_find_dock.h"
#include "ui/find_bar.h"
#include "ui/line_view.h"
#include "ui/main_window.h"
#include "ui/node_tree_model.h"
#include "ui/node_tree_view.h"
#include "ui/samples_dock.h"

namespace tav {
namespace {

using test::Bytes;

Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7);
  return b;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

const std::string kDataDir = TAVRELIN_DATA;

class DailyTest : public ::testing::Test {
 protected:
  void SetUp() override { Show(window); }

  static void Show(MainWindow& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  template <typename T>
  T* Child(const char* name) {
    T* child = window.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QAction* Action(const char* name) { return Child<QAction>(name); }
  LineView* Pane(const char* name) { return Child<LineView>(name); }
  NodeTreeView* Tree() { return Child<NodeTreeView>("TreeView1"); }
  NodeTreeModel* Model() { return static_cast<NodeTreeModel*>(Tree()->model()); }
  FindBar* Bar() { return Child<FindBar>("FindDialog1"); }
  QString Settings() const { return settingsDir.filePath("settings.ini"); }
  // The node at a path of labels and indexes ("moov/trak[1]/mdia").
  int NodeAt(const NodePath& path) { return NodeAtPath(doc.tree, path); }
  void Select(int node) {
    Tree()->setCurrentIndex(Model()->indexOf(node));
    ASSERT_EQ(window.TreeSelectedIndex(), node);
  }
  void WaitForCount() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Bar()->result().contains("ounting"); }));
  }

  QTemporaryDir settingsDir;
  MainWindow window{nullptr, settingsDir.filePath("settings.ini")};
  Document& doc = window.document();
};

// ---- Failures and messages ----

TEST_F(DailyTest, OpenFailuresSayWhyAndNameNoFile) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string locked = folder + "/locked.mp4";
  WriteAll(locked, Bytes(16, 0));
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  struct Case {
    std::string what, path, reason;
  };
  std::vector<Case> cases = {{"missing", folder + "/missing.mp4", "No such file or directory"},
                             {"a folder", folder, "Is a directory"}};
  if (::geteuid() != 0) cases.push_back({"no permission", locked, "Permission denied"});
  test::TempFile good(Counting(32), "good.bin");
  for (const Case& c : cases) {
    OpenFile(doc, good.path());
    OpenFile(doc, c.path);
    EXPECT_EQ(window.StatusText().toStdString(), "File Open Fail!!! - " + c.path) << c.what;
    EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3") << c.what;
    LineView* description = Pane("BOX_Description");
    ASSERT_EQ(description->lineCount(), 2) << c.what;
    EXPECT_EQ(description->lineText(0).toStdString(), "Cannot open " + c.path) << c.what;
    EXPECT_EQ(description->lineText(1).toStdString(), c.reason) << c.what;
    EXPECT_EQ(description->lineColour(1), QColor(Qt::red)) << c.what;
    EXPECT_FALSE(window.fileLoaded()) << c.what;
    EXPECT_FALSE(Child<QPushButton>("Button1")->isEnabled()) << c.what;
  }
  OpenFile(doc, good.path());
  EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3 - good.bin");
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(DailyTest, HintsShowOverTheMessageAndGiveItBack) {
  test::TempFile file(Counting(100));
  const std::string missing = (file.dir() / "gone.mp4").string();
  QStatusBar* bar = window.statusBar();
  auto* panel = window.findChild<QLabel*>("StatusPanel");
  ASSERT_NE(panel, nullptr);
  const struct {
    const char* what;
    std::function<void()> message;
  } messages[] = {
      {"open failure", [&] { OpenFile(doc, missing); }},
      {"Read Memory cut",
       [&] {
         OpenFile(doc, file.path());
         window.SetOffsetEditText("60");
         window.SetSizeEditText("10");
         window.ReadMemoryClick();
       }},
  };
  const std::pair<const char*, const char*> controls[] = {
      {"OffsetEdit", "Starting point to read memory"},
      {"SizeEdit", "The size of the memory load"},
      {"FILEInfo", "The selected node's information is displayed."},
  };
  for (const auto& m : messages) {
    m.message();
    const QString status = window.StatusText();
    ASSERT_FALSE(status.isEmpty()) << m.what;
    for (const auto& [name, hint] : controls) {
      QWidget* control = window.findChild<QWidget*>(name);
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(control, &enter);
      EXPECT_EQ(bar->currentMessage(), hint) << m.what << " " << name;
      EXPECT_FALSE(panel->isVisible()) << m.what << " " << name;
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(control, &leave);
      EXPECT_EQ(bar->currentMessage(), "") << m.what << " " << name;
      EXPECT_TRUE(panel->isVisible()) << m.what << " " << name;
      EXPECT_EQ(window.StatusText(), status) << m.what << " " << name;
    }
    // A menu item's hint, while the menu is open.
    auto* file = window.findChild<QMenu*>("File1");
    file->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    file->setActiveAction(window.findChild<QAction*>("FileOpen1"));
    EXPECT_EQ(bar->currentMessage(), "Open a file") << m.what;
    file->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->currentMessage(), "") << m.what;
    EXPECT_TRUE(panel->isVisible()) << m.what;
    EXPECT_EQ(window.StatusText(), status) << m.what;
  }
}

// ---- Find ----

TEST_F(DailyTest, FindAcrossBothPanesGoesRound) {
  test::TempFile file(Counting(64));
  OpenFile(doc, file.path());
  LineBuffer description;
  for (const char* line : {"Box Type : stsz", "Entry count : 2", "Box Type : stsz"})
    description.append(line);
  window.DescriptionSetLines(description);
  LineBuffer info;
  for (const char* line : {"Video : none", "sample sizes (stsz) : 2"}) info.append(line);
  window.InfoSetLines(info);
  LineView* middle = Pane("BOX_Description");
  LineView* right = Pane("FILEInfo");

  Action("Find1")->trigger();
  Bar()->bothPanesBox->setChecked(true);
  QTest::keyClicks(Bar()->textEdit, "stsz");
  WaitForCount();
  EXPECT_EQ(Bar()->result(), "3 matches");
  const struct {
    const char* key;  // F3 or Shift+F3 on the window
    LineView* pane;
    TextPos at;
    const char* result;
  } steps[] = {
      {"F3", middle, {0, 11}, "1 of 3"},
      {"F3", middle, {2, 11}, "2 of 3"},
      {"F3", right, {1, 14}, "3 of 3"},
      {"F3", middle, {0, 11}, "1 of 3, wrapped round"},
      {"Shift+F3", right, {1, 14}, "3 of 3, wrapped round"},
      {"Shift+F3", middle, {2, 11}, "2 of 3"},
  };
  for (const auto& s : steps) {
    QTest::keySequence(&window, QKeySequence(s.key));
    WaitForCount();
    EXPECT_TRUE(s.pane->hasSelection()) << s.result;
    EXPECT_EQ(s.pane->selectionFrom(), s.at) << s.result;
    EXPECT_EQ(s.pane->selectedText(), "stsz") << s.result;
    EXPECT_EQ(Bar()->result(), s.result);
    // The other pane keeps no old match selected.
    EXPECT_FALSE((s.pane == middle ? right : middle)->hasSelection()) << s.result;
  }

  // One pane: the one that had the focus.
  Bar()->bothPanesBox->setChecked(false);
  right->setFocus();
  Bar()->textEdit->setFocus();
  QTest::keyClick(Bar()->textEdit, Qt::Key_Return);
  WaitForCount();
  EXPECT_EQ(right->selectionFrom(), (TextPos{1, 14}));
  EXPECT_EQ(right->selectedText(), "stsz");
  EXPECT_EQ(Bar()->result(), "1 of 1");
  // Shift+Enter goes back, Enter on; the text of the focused pane only.
  QTest::keyClick(Bar()->textEdit, Qt::Key_Return, Qt::ShiftModifier);
  WaitForCount();
  EXPECT_EQ(right->selectionFrom(), (TextPos{1, 14}));
  EXPECT_EQ(Bar()->result(), "1 of 1, wrapped round");
}

TEST_F(DailyTest, TheMatchIsScrolledIntoViewAboveTheBar) {
  test::TempFile file(Counting(64));
  OpenFile(doc, file.path());
  LineBuffer lines;
  for (int i = 0; i < 3000; ++i)
    lines.append(i == 2500 ? std::string(300, ' ') + "needle" : "line " + std::to_string(i));
  window.DescriptionSetLines(lines);
  LineView* pane = Pane("BOX_Description");
  pane->setFocus();
  Action("Find1")->trigger();
  QTest::keyClicks(Bar()->textEdit, "needle");
  QTest::keyClick(Bar()->textEdit, Qt::Key_Return);
  ASSERT_EQ(pane->selectionFrom(), (TextPos{2500, 300}));
  const int visible = pane->viewport()->height() / pane->lineHeight();
  EXPECT_GE(2500, pane->firstVisibleLine());
  EXPECT_LT(2500, pane->firstVisibleLine() + visible);
  EXPECT_GT(pane->horizontalScrollBar()->value(), 0);  // the match is far right
  // The bar lies below the panes: it covers none of them.
  const QRect paneArea(pane->mapTo(&window, QPoint(0, 0)), pane->size());
  const QRect barArea(Bar()->mapTo(&window, QPoint(0, 0)), Bar()->size());
  EXPECT_FALSE(paneArea.intersects(barArea));
  WaitForCount();
  EXPECT_EQ(Bar()->result(), "1 of 1");
}

// ---- The tree ----

// Two tracks, each with its stbl and stsz, as the ISO walk would register them.
void AddTwoTracks(Document& doc) {
  struct Box {
    const char* type;
    int parent;
    std::uint64_t offset, size;
  };
  const Box boxes[] = {{"moov", 0, 0, 0x60},  {"trak", 1, 8, 0x28}, {"stbl", 2, 16, 0x20},
                       {"stsz", 3, 24, 0x10}, {"stco", 3, 40, 0x8}, {"trak", 1, 48, 0x18},
                       {"stbl", 6, 56, 0x10}, {"stsz", 7, 64, 0x8}, {"mdat", 0, 0x60, 0x20}};
  for (const Box& b : boxes) {
    const std::uint32_t type =
        static_cast<std::uint32_t>(b.type[0]) << 24 | static_cast<std::uint32_t>(b.type[1]) << 16 |
        static_cast<std::uint32_t>(b.type[2]) << 8 | static_cast<std::uint32_t>(b.type[3]);
    AddBoxNode(doc, {b.offset, b.size, 8}, type, 0, b.parent);
  }
  doc.tree.Build(doc.registry, doc.file.bareName);
  doc.ui.TreeSetNodes(doc.tree);
  doc.ui.TreeExpandAll();
}

TEST_F(DailyTest, NextNodeOfThisTypeGoesRoundTheTree) {
  test::TempFile file(Counting(0x80), "two.mp4");
  OpenFile(doc, file.path());
  AddTwoTracks(doc);
  Tree()->collapse(Model()->indexOf(6));  // the second track, closed
  Select(4);                              // the first stsz
  Tree()->setFocus();
  const struct {
    const char* key;
    int node;
  } steps[] = {{"Ctrl+T", 8}, {"Ctrl+T", 4}, {"Ctrl+Shift+T", 8}, {"Ctrl+Shift+T", 4}};
  for (const auto& s : steps) {
    QTest::keySequence(&window, QKeySequence(s.key));
    EXPECT_EQ(window.TreeSelectedIndex(), s.node) << s.key;
  }
  EXPECT_TRUE(Tree()->isExpanded(Model()->indexOf(6)));  // opened to show the node
  // The root has no type: nothing to go to.
  Select(0);
  EXPECT_FALSE(Action("NextOfType1")->isEnabled());
}

TEST_F(DailyTest, LabelsAreNeverCutAndTheOffsetColumnToggles) {
  // A file name longer than the pane, and a deep chain of boxes.
  test::TempFile file(Counting(0x80), std::string(60, 'n') + ".mp4");
  OpenFile(doc, file.path());
  AddTwoTracks(doc);
  NodeTreeView* tree = Tree();
  const QFontMetrics metrics(tree->font());
  const int rootText = metrics.horizontalAdvance(QString::fromStdString(doc.tree.label(0)));
  EXPECT_GE(tree->columnWidth(0), rootText + 20);
  EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);  // it scrolls sideways
  // Each label's rectangle holds its text.
  for (int node = 0; node < doc.tree.size(); ++node) {
    const QRect rect = tree->visualRect(Model()->indexOf(node));
    EXPECT_GT(rect.width(), metrics.horizontalAdvance(QString::fromStdString(doc.tree.label(node))))
        << node;
  }
  // Rows are tall enough for the glyphs of the font, Hangul included.
  EXPECT_GE(tree->visualRect(Model()->indexOf(1)).height(), metrics.height());

  // The offset and size column, from the View menu.
  const QModelIndex stsz = Model()->indexOf(4);
  EXPECT_FALSE(tree->visualRect(stsz.siblingAtColumn(1)).isValid());
  const int narrow = tree->width();
  Action("ViewOffsetSize1")->trigger();
  EXPECT_TRUE(tree->detailsShown());
  EXPECT_GT(tree->width(), narrow);  // the pane widens for the column
  EXPECT_EQ(stsz.siblingAtColumn(1).data().toString(), "0X00000018  0X00000010");
  EXPECT_EQ(Model()->indexOf(0).siblingAtColumn(1).data().toString(), "0X00000000  0X00000080");
  const QRect details = tree->visualRect(stsz.siblingAtColumn(1));
  EXPECT_TRUE(details.isValid());
  EXPECT_GE(details.width(), metrics.horizontalAdvance("0X00000018  0X00000010"));
  EXPECT_GE(details.left(), tree->visualRect(stsz).right());
  Action("ViewOffsetSize1")->trigger();
  EXPECT_FALSE(tree->detailsShown());
}

TEST_F(DailyTest, TreeContextMenuCopiesAndSavesANode) {
  const Bytes bytes = Counting(0x80);
  test::TempFile file(bytes, "two.mp4");
  OpenFile(doc, file.path());
  AddTwoTracks(doc);
  // A right click selects the node under it and shows the menu.
  QStringList items;
  QTimer::singleShot(0, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    for (QAction* a : popup->actions())
      if (!a->isSeparator()) items << a->text();
    popup->close();
  });
  const QPoint at = Tree()->visualRect(Model()->indexOf(4)).center();
  emit Tree()->customContextMenuRequested(at);
  EXPECT_EQ(window.TreeSelectedIndex(), 4);
  EXPECT_EQ(items, QStringList({"Copy &Offset", "Copy &Size", "Copy &Type", "Copy &Path",
                                "Copy Bytes as &Hex", "Save &Bytes As...",
                                "Ne&xt Node of This Type", "Previous Node of This T&ype",
                                "&Expand All Below", "&Collapse All Below"}));
  // No two items of the menu, nor of a menu of the bar, share a mnemonic.
  const auto expectMnemonicsDistinct = [](const QStringList& texts, const QString& menu) {
    QStringList keys;
    for (const QString& text : texts) {
      const qsizetype amp = text.indexOf(u'&');
      if (amp >= 0 && amp + 1 < text.size()) keys << text.mid(amp + 1, 1).toLower();
    }
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
        << menu.toStdString() << ": " << keys.join(' ').toStdString();
  };
  expectMnemonicsDistinct(items, "tree");
  for (QMenu* menu : window.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
    QStringList texts;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts << a->text();
    expectMnemonicsDistinct(texts, menu->title());
  }

  const struct {
    const char* action;
    const char* copied;
  } copies[] = {
      {"CopyOffset1", "0X00000018"},
      {"CopySize1", "0X00000010"},
      {"CopyType1", "stsz"},
      {"CopyPath1", "moov/trak/stbl/stsz"},
      {"CopyHex1", "A8 AF B6 BD C4 CB D2 D9 E0 E7 EE F5 FC 03 0A 11"}};  // bytes 0x18 to 0x27
  for (const auto& c : copies) {
    Action(c.action)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), c.copied) << c.action;
  }
  Select(8);  // the second track's stsz
  Action("CopyPath1")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "moov/trak[1]/stbl/stsz");

  // Saved bytes are the node's bytes; the root's are the whole file.
  QTemporaryDir out;
  for (const auto& [node, offset, size] :
       {std::tuple{4, 0x18, 0x10}, std::tuple{9, 0x60, 0x20}, std::tuple{0, 0, 0x80}}) {
    const QString name = out.filePath(QString("node%1.bin").arg(node));
    EXPECT_EQ(window.SaveNodeBytes(node, name), "") << node;
    EXPECT_EQ(ReadAll(name.toStdString()),
              Bytes(bytes.begin() + offset, bytes.begin() + offset + size))
        << node;
  }
  EXPECT_NE(window.SaveNodeBytes(4, out.filePath("no/such/folder/x.bin")), "");

  // Collapse and expand everything below a node.
  Select(1);
  Action("CollapseBelow1")->trigger();
  for (int node : {1, 2, 3, 6, 7}) EXPECT_FALSE(Tree()->isExpanded(Model()->indexOf(node))) << node;
  Action("ExpandBelow1")->trigger();
  for (int node : {1, 2, 3, 6, 7}) EXPECT_TRUE(Tree()->isExpanded(Model()->indexOf(node))) << node;
}

// ---- Reload ----

// A real file with two video and two audio tracks; a free box put in after
// ftyp moves every later box 16 bytes on, as a rewrite of the file would.
Bytes WithFreeBox(const Bytes& file) {
  const std::size_t ftyp =
      std::size_t{file[0]} << 24 | std::size_t{file[1]} << 16 | std::size_t{file[2]} << 8 | file[3];
  Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(ftyp));
  const Bytes free = test::Box("free", Bytes(8, 0));
  out.insert(out.end(), free.begin(), free.end());
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(ftyp), file.end());
  return out;
}

TEST_F(DailyTest, ReloadKeepsTheNodeAndScrollInARewrittenFile) {
  const Bytes original = ReadAll(kDataDir + "/iso/two_by_two.mp4");
  ASSERT_GT(original.size(), 1000u);
  test::TempFile file(original, "watched.mp4");
  OpenFile(doc, file.path());
  const NodePath path = {{"moov", 0}, {"trak", 1}, {"mdia", 0},
                         {"minf", 0}, {"stbl", 0}, {"stsz", 0}};
  const int stsz = NodeAt(path);
  ASSERT_EQ(PathOf(doc.tree, stsz), path);
  Select(stsz);
  const FileSpan before = NodeBytes(doc, stsz);
  Tree()->collapse(Model()->indexOf(NodeAt({{"moov", 0}, {"trak", 0}})));
  Tree()->verticalScrollBar()->setValue(2);
  const int treeScroll = Tree()->verticalScrollBar()->value();

  WriteAll(file.path(), WithFreeBox(original));
  window.ReloadFile();
  const int again = window.TreeSelectedIndex();
  EXPECT_EQ(PathOf(doc.tree, again), path);
  EXPECT_EQ(NodeBytes(doc, again).offset, before.offset + 16);
  EXPECT_EQ(window.findChild<QLineEdit*>("OffsetEdit")->text().toStdString(),
            FormatHexPlain(before.offset + 16));
  EXPECT_FALSE(Tree()->isExpanded(Model()->indexOf(NodeAt({{"moov", 0}, {"trak", 0}}))));
  EXPECT_TRUE(Tree()->isExpanded(Model()->indexOf(NodeAt({{"moov", 0}, {"trak", 1}}))));
  EXPECT_EQ(Tree()->verticalScrollBar()->value(), treeScroll);

  // The dump of mdat scrolled down stays where it was.
  Select(NodeAt({{"mdat", 0}}));
  LineView* dump = Pane("FILEInfo");
  ASSERT_GE(dump->verticalScrollBar()->maximum(), 20);
  dump->verticalScrollBar()->setValue(17);
  window.ReloadFile();
  EXPECT_EQ(PathOf(doc.tree, window.TreeSelectedIndex()), (NodePath{{"mdat", 0}}));
  EXPECT_EQ(dump->firstVisibleLine(), 17);

  // A rewrite without the node: the deepest node of its path that is left.
  Select(NodeAt(path));
  test::TempFile other(test::Concat({test::Box("ftyp", Bytes(8, 0)),
                                     test::Box("moov", {test::Box("trak", Bytes{})})}),
                       "other.mp4");
  WriteAll(file.path(), ReadAll(other.path()));
  window.ReloadFile();
  EXPECT_EQ(PathOf(doc.tree, window.TreeSelectedIndex()), (NodePath{{"moov", 0}}));
}

// ---- Layout and settings ----

TEST_F(DailyTest, FirstStartTakesTwoThirdsOfTheScreen) {
  const QRect area = window.screen()->availableGeometry();
  const QSize expected =
      (area.size() * 2 / 3).expandedTo(window.minimumSize()).boundedTo(area.size());
  EXPECT_EQ(window.size(), expected);
  // The minimum keeps every control of the toolbar.
  EXPECT_GE(window.minimumWidth(), window.findChild<QToolBar*>("ToolBar1")->sizeHint().width());
}

TEST_F(DailyTest, ExtraWidthGoesToTheDumpFirst) {
  auto* splitter = window.findChild<QSplitter*>("Splitter1");
  window.resize(window.minimumWidth() + 100, 500);
  QCoreApplication::processEvents();
  splitter->setSizes({200, 400, 150});  // the dump pane narrower than a dump line
  QCoreApplication::processEvents();
  const QList<int> before = splitter->sizes();
  window.resize(window.width() + 1200, 500);
  QCoreApplication::processEvents();
  const QList<int> after = splitter->sizes();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_GT(after[2], before[2]);
  EXPECT_GT(after[1], before[1]);  // the rest, once a dump line fits
  EXPECT_GE(after[2], 483);
  // Narrower again: the middle pane gives first.
  window.resize(window.width() - 300, 500);
  QCoreApplication::processEvents();
  const QList<int> narrower = splitter->sizes();
  EXPECT_EQ(narrower[2], after[2]);
  EXPECT_EQ(narrower[1], after[1] - 300);
}

// The tree gives width last when the window shrinks and gets it back first
// when the window grows again, so a window made very small leaves no tree
// a few pixels wide.
TEST_F(DailyTest, TheTreeGetsBackWhatAShrinkTook) {
  auto* splitter = window.findChild<QSplitter*>("Splitter1");
  window.resize(1400, 600);
  QCoreApplication::processEvents();
  window.ResetLayout();
  const int tree = splitter->sizes()[0];
  EXPECT_GE(tree, kTreeWidth);
  window.resize(window.minimumWidth(), 600);
  QCoreApplication::processEvents();
  window.resize(1400, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(splitter->sizes()[0], tree);
}

// A file whose deepest label is wider than the first start's tree widens
// the tree to show it; a width the user set by the handle is kept; View >
// Reset Layout gives the labels their width again.
TEST_F(DailyTest, TheTreeShowsItsDeepestLabel) {
  auto* splitter = window.findChild<QSplitter*>("Splitter1");
  window.resize(1500, 600);
  QCoreApplication::processEvents();
  window.ResetLayout();
  OpenFile(doc, kDataDir + "/iso/h264_aac.mp4");
  QCoreApplication::processEvents();
  const int chrome = Tree()->width() - Tree()->viewport()->width();
  ASSERT_GT(Tree()->contentWidth() + chrome, kTreeWidth);
  EXPECT_GE(Tree()->viewport()->width(), Tree()->contentWidth());
  // Set by the handle: kept by the next load, until Reset Layout.
  splitter->setSizes({150, 600, 700});
  emit splitter->splitterMoved(150, 1);
  OpenFile(doc, kDataDir + "/iso/h264_aac.mp4");
  QCoreApplication::processEvents();
  EXPECT_EQ(splitter->sizes()[0], 150);
  Action("ViewResetLayout1")->trigger();
  EXPECT_GE(Tree()->viewport()->width(), Tree()->contentWidth());
}

// The Problems dock shows itself for a file with problems and stays while
// other nodes are selected; sorted by offset the other way, a click still
// selects the clicked problem's node. The Tracks dock lists the tracks; a
// click selects the track's trak.
TEST_F(DailyTest, TheProblemsAndTracksDocks) {
  auto* problems = Child<QDockWidget>("ProblemsDock");
  auto* table = Child<QTableWidget>("ProblemsTable");
  OpenFile(doc, kDataDir + "/repro/empty_sample_table_column.bin");
  ASSERT_EQ(doc.problems.size(), 2u);
  EXPECT_TRUE(problems->isVisible());
  ASSERT_EQ(table->rowCount(), 2);
  table->sortItems(2, Qt::DescendingOrder);
  const Problem& last = doc.problems.items[1];
  EXPECT_EQ(table->item(0, 3)->text().toStdString(), last.text);
  table->cellClicked(0, 3);
  EXPECT_EQ(window.TreeSelectedIndex(), last.node);
  Select(1);
  EXPECT_TRUE(problems->isVisible());
  EXPECT_EQ(table->rowCount(), 2);

  // A note alone (the movie box last) does not bring the dock up.
  problems->hide();
  OpenFile(doc, kDataDir + "/iso/h264_aac.mp4");
  ASSERT_EQ(doc.problems.faults(), 0u);
  ASSERT_FALSE(doc.problems.empty());
  EXPECT_FALSE(problems->isVisible());
  Action("ViewTracks1")->trigger();
  auto* tracks = Child<QTableWidget>("TracksTable");
  ASSERT_EQ(tracks->rowCount(), 2);
  EXPECT_EQ(tracks->item(0, 1)->text(), "video");
  EXPECT_TRUE(tracks->item(0, 2)->text().startsWith("H.264")) << tracks->item(0, 2)->text().toStdString();
  EXPECT_EQ(tracks->item(1, 1)->text(), "audio");
  tracks->cellClicked(1, 0);
  const int second = NodeAt({{"moov", 0}, {"trak", 1}});
  ASSERT_GT(second, 0);
  EXPECT_EQ(window.TreeSelectedIndex(), second);
}

// View > Samples: the table of the selected track's samples, its moves, the
// sample's bytes in the dump and its table entries shown in their nodes.
TEST_F(DailyTest, TheSamplesView) {
  OpenFile(doc, kDataDir + "/iso/h264_aac.mp4");
  const auto tracks = SampleTracks(doc);
  ASSERT_EQ(tracks.size(), 2u);
  Action("ViewSamples1")->trigger();
  auto* dock = window.samplesDock();
  ASSERT_TRUE(dock->isVisible());
  ASSERT_EQ(dock->trackBox->count(), 2);
  EXPECT_TRUE(dock->trackBox->itemText(0).startsWith("1 video")) << dock->trackBox->itemText(0).toStdString();
  EXPECT_EQ(dock->table->lineCount(), static_cast<int>(tracks[0]->count()));

  // The track follows the tree: any node of the second trak.
  Select(NodeAt({{"moov", 0}, {"trak", 1}, {"mdia", 0}}));
  EXPECT_EQ(dock->currentTrack(), 1);
  EXPECT_EQ(dock->table->lineCount(), static_cast<int>(tracks[1]->count()));
  Select(NodeAt({{"moov", 0}, {"trak", 0}}));
  EXPECT_EQ(dock->currentTrack(), 0);

  // Go to sample: the row selected, its bytes dumped, its entries listed.
  EXPECT_EQ(dock->goToSample("2"), "");
  const Sample want = *tracks[0]->At(2);
  ASSERT_TRUE(dock->selectedSample());
  EXPECT_EQ(dock->selectedSample()->index, 2u);
  EXPECT_EQ(doc.dump.start, want.offset);
  EXPECT_EQ(doc.dump.count, want.size);
  EXPECT_TRUE(window.StatusText().startsWith("Sample 2 of track 1")) << window.StatusText().toStdString();
  ASSERT_EQ(dock->sourceList->count(), want.sourceCount);
  ASSERT_GT(want.sourceCount, 0);
  // A click on an entry shows it in its node, the caret on its line.
  QListWidgetItem* entry = dock->sourceList->item(dock->sourceList->count() - 1);
  dock->sourceList->itemClicked(entry);
  const FileOffset at = want.sources[want.sourceCount - 1].offset;
  EXPECT_EQ(window.TreeSelectedIndex(), InnermostNodeAt(doc, at));
  const auto range = Pane("BOX_Description")->lineRange(Pane("BOX_Description")->caret().line);
  EXPECT_TRUE(range.offset <= at && at < range.offset + range.size) << range.offset;

  // Sample at offset finds the other track's sample; Go to time the sample
  // presented then.
  const Sample audio = *tracks[1]->At(3);
  EXPECT_EQ(dock->sampleAtOffset("0x" + QString::number(audio.offset + 1, 16)), "");
  EXPECT_EQ(dock->currentTrack(), 1);
  EXPECT_EQ(dock->selectedSample()->index, 3u);
  dock->showTrack(0);
  const Sample second = *tracks[0]->At(1);
  const double when = tracks[0]->Seconds(second.pts) + 0.001;
  EXPECT_EQ(dock->goToTime(QString::number(when, 'f', 3)), "");
  EXPECT_EQ(dock->selectedSample()->index, 1u);

  // What cannot be done says why.
  EXPECT_FALSE(dock->goToSample("99999999").isEmpty());
  EXPECT_FALSE(dock->goToTime("soon").isEmpty());
  EXPECT_TRUE(dock->sampleAtOffset("0").startsWith("No sample holds 0x0"));

  // Another file: its own tracks, while the dock is shown.
  OpenFile(doc, kDataDir + "/avi/mjpeg_pcm.avi");
  const auto others = SampleTracks(doc);
  ASSERT_FALSE(others.empty());
  EXPECT_EQ(dock->trackBox->count(), static_cast<int>(others.size()));
  EXPECT_EQ(dock->table->lineCount(), static_cast<int>(others[0]->count()));
}

// An AVI without an index: its chunk headers are scanned on a thread after
// the load, and then give the samples and the movi list's lines.
TEST_F(DailyTest, AnAviWithoutAnIndexIsScanned) {
  using namespace test;
  const auto frame = [](std::size_t size) { return Chunk("00dc", Bytes(size, 0xFF)); };
  const Bytes hdrl =
      List("hdrl", {Avih({.totalFrames = 5, .streams = 1, .width = 32, .height = 24}),
                    List("strl", {Strh({.length = 5}), StrfVideo(32, 24, "MJPG")})});
  const TempFile file(Riff("AVI ", {hdrl, List("movi", {frame(10), frame(11), frame(12), frame(13), frame(14)})}), "no-index.avi");
  // The dock shown while the scan runs is filled when it ends.
  window.ShowSamples(0);
  OpenFile(doc, file.path());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.scanning(); }, 5000));
  EXPECT_EQ(window.StatusText(), "The file has no index: its chunk headers give 5 chunks");
  EXPECT_EQ(window.samplesDock()->table->lineCount(), 5);
  EXPECT_EQ(window.samplesDock()->goToSample("4"), "");
  EXPECT_EQ(window.samplesDock()->selectedSample()->size, 14u);
}

// The tree filter: a type, a path with "*", an offset; the matches with
// their ancestors shown, the rest hidden; the count beside the box; an
// empty box shows every node again.
TEST_F(DailyTest, TheTreeFilter) {
  OpenFile(doc, kDataDir + "/iso/h264_aac.mp4");
  const int all = Tree()->rowCount();
  const int stbl0 = NodeAt({{"moov", 0}, {"trak", 0}, {"mdia", 0}, {"minf", 0}, {"stbl", 0}});
  const int stsd1 = NodeAt({{"moov", 0}, {"trak", 1}, {"mdia", 0}, {"minf", 0}, {"stbl", 0}, {"stsd", 0}});
  ASSERT_GT(stsd1, 0);
  const FileOffset stcoByte = NodeBytes(doc, NodeAt({{"moov", 0}, {"trak", 1}, {"mdia", 0}, {"minf", 0},
                                                      {"stbl", 0}, {"stco", 0}})).offset + 17;
  const struct {
    QString text;
    int matches;
    int rows;  // root, the matches and their ancestors
  } cases[] = {
      {"STCO", 2, 2 + 2 * 5},  // root, moov, then trak, mdia, minf, stbl, stco twice
      {"moov/trak/*/minf/stbl/st*", 11, 0},  // stss in the video track only
      {"offset:0x" + QString::number(stcoByte, 16), 1, 2 + 5},
      {"nothing", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(window.FilterTree(c.text), c.matches);
    if (c.rows > 0) {
      EXPECT_EQ(Tree()->rowCount(), c.rows);
    }
    EXPECT_EQ(Child<QLabel>("TreeFilterCount")->text(),
              c.matches == 1 ? QString("1 match") : QString("%1 matches").arg(c.matches));
  }
  window.FilterTree("stsd");
  EXPECT_GE(Tree()->rowOfNode(stsd1), 0);
  EXPECT_LT(Tree()->rowOfNode(stsd1 + 1), 0);  // its entry: not a match
  EXPECT_GE(Tree()->rowOfNode(stbl0), 0);      // an ancestor of one
  // Typed into the box: applied when the typing pauses; cleared, all again.
  auto* box = Child<QLineEdit>("TreeFilter1");
  box->setText("stsz");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QLabel>("TreeFilterCount")->text() == "2 matches"; }));
  box->clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tree()->rowCount() == all; }));
}

// Find in File: the text "mdat" found over the whole file in the
// background, listed with its node; a click shows the match; a search
// cancelled says so.
TEST_F(DailyTest, FindInTheWholeFile) {
  OpenFile(doc, kDataDir + "/iso/h264_aac.mp4");
  Action("FindInFile1")->trigger();
  auto* dock = Child<FileFindDock>("FindInFileDock");
  ASSERT_TRUE(dock->isVisible());
  dock->encodingBox->setCurrentIndex(1);  // text
  dock->textEdit->setText("mdat");
  ASSERT_TRUE(dock->start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dock->running(); }, 10000));
  const int mdat = NodeAt({{"mdat", 0}});
  const FileOffset type = NodeBytes(doc, mdat).offset + 4;
  ASSERT_FALSE(dock->result().offsets.empty());
  EXPECT_EQ(dock->result().offsets[0], type);
  ASSERT_GE(dock->matchTable->rowCount(), 1);
  EXPECT_EQ(dock->matchTable->item(0, 1)->text(), "mdat");
  dock->matchTable->cellClicked(0, 0);
  EXPECT_EQ(window.TreeSelectedIndex(), mdat);
  const TextPos c = Pane("FILEInfo")->caret();
  EXPECT_EQ(doc.dump.ByteAt(static_cast<std::size_t>(c.line), static_cast<int>(c.column)), type);
  // Bytes with a byte of any value; then a text that is no byte sequence.
  dock->encodingBox->setCurrentIndex(0);
  dock->textEdit->setText("6D ? 61 74");
  ASSERT_TRUE(dock->start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dock->running(); }, 10000));
  EXPECT_EQ(dock->result().offsets.front(), type);
  dock->textEdit->setText("mdat");
  EXPECT_FALSE(dock->start());
  dock->encodingBox->setCurrentIndex(1);
  ASSERT_TRUE(dock->start());
  dock->cancel();
  EXPECT_FALSE(dock->running());
  EXPECT_EQ(dock->resultLabel->text(), "Cancelled");
}

// Watch File: a file that grows is reloaded by itself (at most once a
// second), the selection kept; off, nothing is reloaded.
TEST_F(DailyTest, AWatchedFileThatGrowsIsReloaded) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("growing.mp4").toStdString();
  const Bytes moov = test::Box("moov", {test::Box("mvhd", Bytes(100, 0))});
  WriteAll(path, test::Concat({test::Box("ftyp", Bytes(8, 0)), moov}));
  OpenFile(doc, path);
  EXPECT_FALSE(Action("ViewWatchFile1")->isChecked());
  const int mvhd = NodeAt({{"moov", 0}, {"mvhd", 0}});
  Select(mvhd);
  const int before = window.TreeNodeCount();
  Action("ViewWatchFile1")->trigger();
  // A fragment's moof is written after the movie.
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(test::Box("free", Bytes(16, 0)).data()), 24);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.TreeNodeCount() == before + 1; }, 5000));
  EXPECT_EQ(window.TreeSelectedIndex(), mvhd);
  Action("ViewWatchFile1")->trigger();  // off
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(test::Box("free", Bytes(16, 0)).data()), 24);
  QTest::qWait(1500);
  EXPECT_EQ(window.TreeNodeCount(), before + 1);
}

TEST(WindowSettings, ATinyTreeIsNotRestored) {
  QTemporaryDir dir;
  const QString file = dir.filePath("settings.ini");
  {
    MainWindow first(nullptr, file);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    first.findChild<QSplitter*>("Splitter1")->setSizes({40, 400, 500});
    QCoreApplication::processEvents();
    first.close();
  }
  MainWindow second(nullptr, file);
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  auto* splitter = second.findChild<QSplitter*>("Splitter1");
  EXPECT_GE(splitter->sizes()[0], kTreeWidth);
  splitter->setSizes({40, 400, 500});
  second.findChild<QAction*>("ViewResetLayout1")->trigger();
  EXPECT_GE(splitter->sizes()[0], kTreeWidth);
}

TEST(WindowSettings, RememberedAcrossTwoRuns) {
  QTemporaryDir dir;
  const QString file = dir.filePath("settings.ini");
  QList<int> panes;
  QSize size;
  {
    MainWindow first(nullptr, file);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    first.resize(first.minimumWidth() + 37, first.minimumHeight() + 53);
    QCoreApplication::processEvents();
    auto* splitter = first.findChild<QSplitter*>("Splitter1");
    splitter->setSizes({250, 300, 500});
    QCoreApplication::processEvents();
    panes = splitter->sizes();
    size = first.size();
    first.findChild<QAction*>("ViewOffsetSize1")->trigger();
    first.findChild<FindBar*>("FindDialog1")->bothPanesBox->setChecked(true);
    first.close();
  }
  MainWindow second(nullptr, file);
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  EXPECT_EQ(second.size(), size);
  EXPECT_EQ(second.findChild<QSplitter*>("Splitter1")->sizes(), panes);
  EXPECT_TRUE(second.findChild<QAction*>("ViewOffsetSize1")->isChecked());
  EXPECT_TRUE(second.findChild<NodeTreeView*>("TreeView1")->detailsShown());
  EXPECT_TRUE(second.findChild<FindBar*>("FindDialog1")->bothPanes());
}

TEST_F(DailyTest, RecentFilesKeepTheLastTen) {
  QTemporaryDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 12; ++i) {
    files.push_back(dir.filePath(QString("clip%1.mp4").arg(i)).toStdString());
    WriteAll(files.back(), Counting(16));
    OpenFile(doc, files.back());
  }
  OpenFile(doc, dir.filePath("missing.mp4").toStdString());  // a failure is not recent
  const QStringList recent = window.RecentFiles();
  ASSERT_EQ(recent.size(), 10);
  EXPECT_EQ(recent.front().toStdString(), files[11]);
  EXPECT_EQ(recent.back().toStdString(), files[2]);
  // Opening one again moves it to the top, once.
  OpenFile(doc, files[5]);
  EXPECT_EQ(window.RecentFiles().front().toStdString(), files[5]);
  EXPECT_EQ(window.RecentFiles().count(QString::fromStdString(files[5])), 1);

  auto* menu = window.findChild<QMenu*>("RecentFiles1");
  emit menu->aboutToShow();
  const QList<QAction*> items = menu->actions();
  ASSERT_GE(items.size(), 12);  // ten files, a separator, Clear
  EXPECT_EQ(items[0]->text(), "&1 clip5.mp4");
  EXPECT_EQ(items[9]->text(), "&0 clip2.mp4");
  items[1]->trigger();
  EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3 - clip11.mp4");
  window.findChild<QAction*>("ClearRecent1")->trigger();
  EXPECT_TRUE(window.RecentFiles().isEmpty());
}

TEST_F(DailyTest, OpenInNewWindow) {
  test::TempFile file(Counting(16), "other.bin");
  MainWindow* other = MainWindow::OpenInNewWindow(file.path(), Settings());
  ASSERT_NE(other, nullptr);
  QPointer<MainWindow> alive(other);
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(other->windowTitle(), "(QOR) Tavrelin 0.6.3 - other.bin");
  EXPECT_EQ(window.windowTitle(), "(QOR) Tavrelin 0.6.3");  // this one is untouched
  EXPECT_NE(other->pos(), window.pos());
  other->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());  // deleted when closed
}

// ---- The command line ----

TEST(CommandLine, FilesAndOptions) {
  const struct {
    std::vector<std::string> args;
    bool help, version;
    std::vector<std::string> files;
    std::string error;
  } cases[] = {
      {{}, false, false, {}, ""},
      {{"a.mp4", "b.avi"}, false, false, {"a.mp4", "b.avi"}, ""},
      {{"--help"}, true, false, {}, ""},
      {{"-h", "a.mp4"}, true, false, {"a.mp4"}, ""},
      {{"--version"}, false, true, {}, ""},
      {{"--", "--help", "-x.mp4"}, false, false, {"--help", "-x.mp4"}, ""},
      {{"--bogus", "a.mp4"}, false, false, {"a.mp4"}, "unknown option '--bogus'"},
      {{"-"}, false, false, {"-"}, ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, HelpAndVersionNeedNoDisplay) {
  for (const auto& [arg, expected] :
       {std::pair{"--help", UsageText()}, std::pair{"--version", VersionText() + "\n"}}) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    program.setProcessEnvironment(env);
    program.start(TAVRELIN_BIN, {arg});
    ASSERT_TRUE(program.waitForFinished(10000)) << arg;
    EXPECT_EQ(program.exitCode(), 0) << arg;
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), expected) << arg;
  }
  EXPECT_EQ(VersionText(), "tavrelin 0.6.3");
}

// ---- A dark palette ----

TEST_F(DailyTest, DarkPaletteKeepsRedLinesRedAndReadable) {
  test::TempFile file(Counting(16));
  OpenFile(doc, file.path());
  LineView* info = Pane("FILEInfo");
  info->clear();
  HighlightNextInfoLine(doc, kRed);
  AppendInfoLine(doc, "MMMMMMMMMMMMMMMMMMMM");
  AppendInfoLine(doc, "MMMMMMMMMMMMMMMMMMMM");
  QPalette dark = window.palette();
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
  window.setPalette(dark);
  EXPECT_EQ(info->lineColour(0), QColor(Qt::red));
  EXPECT_EQ(info->lineColour(1), QColor(0xE0, 0xE0, 0xE0));  // follows the palette
  const QImage image = info->viewport()->grab().toImage();
  const int h = info->lineHeight();
  EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(0x20, 0x20, 0x20));
  // The brightest pixel of each line: red and light enough on the dark ground.
  const auto brightest = [&](int line) {
    QColor best(0x20, 0x20, 0x20);
    for (int y = line * h; y < (line + 1) * h && y < image.height(); ++y)
      for (int x = 0; x < 200 && x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.lightness() > best.lightness()) best = c;
      }
    return best;
  };
  const QColor red = brightest(0);
  EXPECT_GT(red.red(), red.green() + 60);
  EXPECT_GT(red.lightness(), 140);
  const QColor painted = info->paintedColour(QColor(Qt::red));
  EXPECT_EQ(painted.red(), 255);
  EXPECT_GT(painted.lightness(), QColor(Qt::red).lightness());
  const QColor text = brightest(1);
  EXPECT_GT(text.lightness(), 180);
  EXPECT_LT(std::abs(text.red() - text.green()), 20);
}

}  // namespace
}  // namespace tav
