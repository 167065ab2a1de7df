// The tree pane's model and view on a small tree: the rows left by
// collapsed subtrees, the model's structure, and a QTreeView over the same
// model driven by the same keys and clicks, which the view must follow in
// current node, expansion, scrolling, signals and pixels.
#include "ui/node_tree_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "core/node_tree.h"
#include "ui/main_window.h"
#include "ui/node_tree_model.h"

namespace tav {
namespace {

// Node n + 1 of the tree below; the root (node 0) is "t.mp4".
//   0 t.mp4
//   1   ftyp
//   2   moov
//   3     mvhd
//   4     trak
//   5       tkhd
//   6       mdia
//   7         mdhd
//   8     trak
//   9       tkhd
//  10     udta
//  11   mdat
struct Entry {
  // Four-character box type; TypeCode reads exactly four characters from it.
  const char* type;
  // Node number of the parent, 0 being the root. Entry i becomes node i + 1, so mdhd's parent 6 is
  // mdia, the seventh entry.
  int parent;
};
// Listed in pre-order, each parent before its children, so the node numbers follow the tree drawn
// above.
constexpr Entry kBoxes[] = {{"ftyp", 0}, {"moov", 0}, {"mvhd", 2}, {"trak", 2},
                            {"tkhd", 4}, {"mdia", 4}, {"mdhd", 6}, {"trak", 2},
                            {"tkhd", 8}, {"udta", 2}, {"mdat", 0}};
// The eleven boxes plus the root.
constexpr int kNodes = 12;

// Packs the four characters big-endian, the first in the top byte.
std::uint32_t TypeCode(const char* type) {
  return static_cast<std::uint32_t>(type[0]) << 24 | static_cast<std::uint32_t>(type[1]) << 16 |
         static_cast<std::uint32_t>(type[2]) << 8 | static_cast<std::uint32_t>(type[3]);
}

class TreeFixture : public ::testing::Test {
 protected:
  // Each case gets a fresh tree, model and view from this constructor.
  TreeFixture() {
    for (const Entry& e : kBoxes) {
      // Boxes go into the registry in table order, and that order gives their node numbers.
      registry.iso.push_back({0, 8, TypeCode(e.type), 0, e.parent, 8});
    }
    // The tree is built before the model gets it, and the model is set before the view gets the
    // model.
    tree.Build(registry, "t.mp4");
    model.setTree(&tree);
    view.setModel(&model);
  }

  // Node number of each visible row, top to bottom, as the view maps rows to nodes.
  std::vector<int> Rows() const {
    std::vector<int> rows;
    for (int r = 0; r < view.rowCount(); ++r) rows.push_back(view.nodeAtRow(r));
    return rows;
  }
  QModelIndex Index(int node) const { return model.indexOf(node); }

  NodeRegistry registry;
  NodeTree tree;
  NodeTreeModel model;
  NodeTreeView view;
};

// In Fatal mode the tester aborts on any inconsistency it sees in the model, here and while the
// tree is cleared below.
TEST_F(TreeFixture, ModelFollowsTheTree) {
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Only the root is a top-level row.
  EXPECT_EQ(model.rowCount(), 1);
  for (int n = 0; n < kNodes; ++n) {
    const QModelIndex index = Index(n);
    ASSERT_TRUE(index.isValid()) << n;
    EXPECT_EQ(NodeTreeModel::nodeOf(index), n);
    // An index rebuilt from its own row and parent must be the same index.
    EXPECT_EQ(model.index(index.row(), 0, index.parent()), index) << n;
    EXPECT_EQ(NodeTreeModel::nodeOf(index.parent()), tree.parent(n)) << n;
    EXPECT_EQ(index.data().toString().toStdString(), tree.label(n)) << n;
    // Only leaves are flagged as never having children.
    EXPECT_EQ(model.flags(index).testFlag(Qt::ItemNeverHasChildren), tree.childCount(n) == 0);
  }
  // kNodes is one past the last node, so it has no index and an empty label.
  EXPECT_FALSE(Index(kNodes).isValid());
  EXPECT_EQ(model.label(kNodes), "");

  // Cleared: no nodes, and the view shows no rows.
  model.setTree(nullptr);
  // With the tree cleared the model has no rows, and the view follows it.
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(view.rowCount(), 0);
  EXPECT_EQ(view.nodeAtRow(0), -1);
}

// Collapsing a node hides its whole subtree. A collapsed descendant keeps its state, so it stays
// hidden when an outer node is expanded again.
TEST_F(TreeFixture, RowsLeaveOutCollapsedSubtrees) {
  const struct {
    const char* what;
    std::vector<int> collapse;
    std::vector<int> expand;  // after collapsing
    std::vector<int> rows;
  } cases[] = {
      {"all expanded", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"one container", {4}, {}, {0, 1, 2, 3, 4, 8, 9, 10, 11}},
      {"two neighbours", {4, 8}, {}, {0, 1, 2, 3, 4, 8, 10, 11}},
      {"nested, outer shown", {6, 2}, {}, {0, 1, 2, 11}},
      {"inner stays collapsed", {6, 2}, {2}, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11}},
      {"last node's parent", {8}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}},
      {"the root", {0}, {}, {0}},
      {"a leaf does not collapse", {5}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const auto& c : cases) {
    // Expanding everything first keeps each case free of the previous case's collapses.
    view.expandAll();
    for (int n : c.collapse) view.collapse(Index(n));
    for (int n : c.expand) view.expand(Index(n));
    EXPECT_EQ(Rows(), c.rows) << c.what;
    // The row one past the last maps to no node.
    EXPECT_EQ(view.nodeAtRow(view.rowCount()), -1) << c.what;
    // rowOfNode is the inverse, and -1 for every hidden node.
    std::vector<int> rowOf(kNodes, -1);
    // Inverts the expected rows: rowOf[node] is the node's row, and -1 stays for hidden nodes.
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      rowOf[static_cast<std::size_t>(c.rows[r])] = static_cast<int>(r);
    for (int n = 0; n < kNodes; ++n)
      EXPECT_EQ(view.rowOfNode(n), rowOf[static_cast<std::size_t>(n)]) << c.what << " " << n;
  }
  // Node 5 is a leaf, so even after expandAll and collapse calls it does not report itself
  // expanded.
  EXPECT_FALSE(view.isExpanded(Index(5)));
}

// ---- The view beside a QTreeView over the same model ----

using Step = std::function<void(QAbstractItemView&)>;

// Both views share one NodeTreeModel, so the cast holds for either view.
QModelIndex IndexIn(QAbstractItemView& v, int node) {
  return static_cast<NodeTreeModel*>(v.model())->indexOf(node);
}
// Centre of the node's row; meaningful only while the row is visible.
QPoint RowPoint(QAbstractItemView& v, int node) {
  return v.visualRect(IndexIn(v, node)).center();
}
// The middle of the node's expand arrow, one indentation left of its text.
QPoint ArrowPoint(QAbstractItemView& v, int node) {
  // The style's indentation puts the arrow half an indentation left of the text's rectangle.
  const int indentation = v.style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, &v);
  const QRect r = v.visualRect(IndexIn(v, node));
  return {r.left() - indentation / 2, r.center().y()};
}

// Each Step acts on whichever view it is given, so one list of steps drives both views alike.
Step Key(Qt::Key key) {
  return [key](QAbstractItemView& v) { QTest::keyClick(&v, key); };
}
Step Type(const char* text) {
  return [text](QAbstractItemView& v) { QTest::keyClicks(&v, text); };
}
Step Click(int node) {
  return [node](QAbstractItemView& v) {
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, RowPoint(v, node));
  };
}
Step DoubleClick(int node) {
  return [node](QAbstractItemView& v) {
    QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, RowPoint(v, node));
  };
}
Step ClickArrow(int node) {
  return [node](QAbstractItemView& v) {
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, ArrowPoint(v, node));
  };
}
Step Select(int node) {
  return [node](QAbstractItemView& v) { v.setCurrentIndex(IndexIn(v, node)); };
}
Step Pause() {
  // Waits longer than the keyboard input interval, so the next typed text starts a new search
  // instead of extending the last one.
  return [](QAbstractItemView&) { QTest::qWait(QApplication::keyboardInputInterval() + 50); };
}

// What the two views must agree on after every step.
struct ViewState {
  // Node number of the current index.
  int current;
  // Expansion of every node, indexed by node number.
  std::vector<bool> expanded;
  int scroll;
  int scrollMax;
  // clicked signals and currentChanged signals counted since the case began.
  int clicks;
  int changes;
  // Compares every field, including the expansion vector element by element.
  bool operator==(const ViewState&) const = default;
};

// Lets gtest print both states when they differ; only expanded nodes are listed.
std::ostream& operator<<(std::ostream& out, const ViewState& s) {
  out << "current " << s.current << ", expanded";
  for (std::size_t n = 0; n < s.expanded.size(); ++n)
    if (s.expanded[n]) out << ' ' << n;
  return out << ", scroll " << s.scroll << "/" << s.scrollMax << ", clicks " << s.clicks
             << ", changes " << s.changes;
}

// Runs one scripted sequence on the NodeTreeView and on a QTreeView set up to look the same, then
// compares their state and pixels.
class SideBySide : public TreeFixture {
 protected:
  void SetUp() override {
    QCursor::setPos(-1000, -1000);                // no hover from wherever the pointer was
    QApplication::setKeyboardInputInterval(100);  // shorter pauses between typed searches
    reference.setModel(&model);
    reference.setHeaderHidden(true);
    reference.setUniformRowHeights(true);
    // The same rows: the view's delegate, the label column alone, as wide
    // as the view makes it (its widest label), scrolled sideways.
    reference.setItemDelegate(new NodeItemDelegate(&reference));
    // Hides the model's second column so that only the label column shows.
    reference.setColumnHidden(1, true);
    // Without stretching, the section keeps the width set explicitly below.
    reference.header()->setStretchLastSection(false);
    for (QAbstractItemView* v : Views()) {
      // Neither view opens an editor on a double click or a typed key, so those inputs only
      // expand, collapse and search.
      v->setEditTriggers(QAbstractItemView::NoEditTriggers);
      v->setFont(PaneFont());
      v->resize(140, 120);  // narrower than the deepest labels, shorter than the rows
      v->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    }
    view.expandAll();
    reference.expandAll();
    // Gives the reference the same label width as the view, so horizontal scrolling and clipping
    // match.
    reference.header()->resizeSection(0, view.columnWidth(0));
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(&view), static_cast<QAbstractItemView*>(&reference)})
      v->setCurrentIndex(Index(0));
  }

  // interval_ was set when the fixture was constructed, before SetUp shortened the interval, so it
  // holds the value to restore.
  void TearDown() override { QApplication::setKeyboardInputInterval(interval_); }

  std::vector<QAbstractItemView*> Views() { return {&view, &reference}; }

  // Expansion is read through each view's own isExpanded, since QAbstractItemView has none.
  ViewState State(QAbstractItemView& v, const QSignalSpy& clicks, const QSignalSpy& changes) {
    ViewState s{NodeTreeModel::nodeOf(v.currentIndex()), {},
                v.verticalScrollBar()->value(),          v.verticalScrollBar()->maximum(),
                static_cast<int>(clicks.count()),        static_cast<int>(changes.count())};
    for (int n = 0; n < kNodes; ++n)
      s.expanded.push_back(&v == &view ? view.isExpanded(Index(n))
                                       : reference.isExpanded(Index(n)));
    return s;
  }

  // Runs the steps on both views in turn and compares them after each.
  void Compare(const char* what, const std::vector<Step>& steps) {
    // states[0] holds the view's states, states[1] the reference's, one per step.
    std::vector<std::vector<ViewState>> states;
    for (QAbstractItemView* v : Views()) {
      // Key clicks reach a view only once its window is active and it has focus.
      v->activateWindow();
      v->setFocus();
      EXPECT_TRUE(QTest::qWaitForWindowActive(v));
      // Spies are made per view and per case, so the counts start at zero and grow step by step.
      QSignalSpy clicks(v, &QAbstractItemView::clicked);
      QSignalSpy changes(v->selectionModel(), &QItemSelectionModel::currentChanged);
      states.emplace_back();
      for (const Step& step : steps) {
        step(*v);
        states.back().push_back(State(*v, clicks, changes));
      }
    }
    // Compared after each step, so a failure names the first step where the views part.
    for (std::size_t i = 0; i < steps.size(); ++i)
      EXPECT_EQ(states[0][i], states[1][i]) << what << ", step " << i;
  }

  QTreeView reference;
  const int interval_ = QApplication::keyboardInputInterval();
};

// Every case runs in both scroll modes, because paging and scrolling positions differ between
// them.
TEST_F(SideBySide, KeysAndClicksAsInATreeView) {
  using K = Qt::Key;
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"arrows",
       {Key(K::Key_Down), Key(K::Key_Down), Key(K::Key_Down), Key(K::Key_Down), Key(K::Key_Left),
        Key(K::Key_Left), Key(K::Key_Right), Key(K::Key_Right), Key(K::Key_Right), Key(K::Key_Left),
        Key(K::Key_Left), Key(K::Key_Up), Key(K::Key_Up), Key(K::Key_Up), Key(K::Key_Up)}},
      {"pages and ends",
       {Key(K::Key_PageDown), Key(K::Key_PageDown), Key(K::Key_PageDown), Key(K::Key_PageUp),
        Key(K::Key_End), Key(K::Key_Home), Key(K::Key_End), Key(K::Key_PageUp)}},
      {"plus, minus and star",
       {Key(K::Key_Down), Key(K::Key_Down), Key(K::Key_Minus), Key(K::Key_Down), Key(K::Key_Up),
        Key(K::Key_Plus), Key(K::Key_Up), Key(K::Key_Left), Key(K::Key_Asterisk), Key(K::Key_End)}},
      {"typing jumps",
       {Pause(), Type("t"), Type("t"), Type("t"), Type("t"), Pause(), Type("md"), Pause(),
        Type("MOOV"), Pause(), Type("x"), Pause(), Type("u")}},
      {"clicks",
       {Click(4), Click(4), Click(9), ClickArrow(8), ClickArrow(8), Click(1), DoubleClick(2),
        DoubleClick(2), DoubleClick(3), Key(K::Key_Down)}},
      {"selection of hidden nodes",
       {Select(0), Key(K::Key_Left), Select(7), Select(11), Key(K::Key_Home), Key(K::Key_Left),
        Select(9), Key(K::Key_Down), Select(5), Key(K::Key_Left), Key(K::Key_Left)}},
  };
  for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
    for (QAbstractItemView* v : Views()) v->setVerticalScrollMode(mode);
    for (const auto& c : cases) {
      // Current node and expansion are reset before each case; the scroll position is left
      // wherever the previous case put it.
      for (QAbstractItemView* v : Views()) v->setCurrentIndex(Index(0));
      view.expandAll();
      reference.expandAll();
      Compare(
          (std::string(c.what) + (mode == QAbstractItemView::ScrollPerPixel ? ", per pixel" : ""))
              .c_str(),
          c.steps);
    }
  }
}

// The viewports' rendered images must match pixel for pixel after the same steps.
TEST_F(SideBySide, PaintsAsATreeView) {
  const auto pixels = [](QAbstractItemView* v) { return v->viewport()->grab().toImage(); };
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool focus;
  } cases[] = {
      {"root selected", {}, false},
      {"deep node selected, focused", {Select(7)}, true},
      {"collapsed, scrolled", {Select(4), Key(Qt::Key_Left), Key(Qt::Key_End)}, true},
      {"leaf selected", {Select(9)}, false},
      {"scrolled per pixel",
       {[](QAbstractItemView& v) { v.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel); },
        Key(Qt::Key_End), Key(Qt::Key_Up), Key(Qt::Key_PageUp)},
       true},
  };
  for (const auto& c : cases) {
    std::vector<QImage> images;
    for (QAbstractItemView* v : Views()) {
      v->activateWindow();
      v->setFocus();
      ASSERT_TRUE(QTest::qWaitForWindowActive(v));
      // Both views start from the root, scrolled to the top, before the case's steps.
      v->setCurrentIndex(Index(0));
      v->verticalScrollBar()->setValue(0);
      for (const Step& step : c.steps) step(*v);
      // Clearing focus before the grab shows the unfocused look.
      if (!c.focus) v->clearFocus();
      images.push_back(pixels(v));
    }
    EXPECT_EQ(images[0], images[1]) << c.what;
    // Steps may have collapsed nodes, so both trees are expanded again for the next case.
    view.expandAll();
    reference.expandAll();
  }
}

}  // namespace
}  // namespace tav
