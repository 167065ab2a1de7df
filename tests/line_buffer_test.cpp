// Line buffers that mix stored lines with lines made on demand by sources.
#include "output/line_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tav {
namespace {

// "<name> <i>" for i below count.
class NumberedLines final : public LineSource {
 public:
  NumberedLines(std::string name, std::size_t count) : name_(std::move(name)), count_(count) {}
  std::size_t size() const override { return count_; }
  std::size_t line(std::size_t i, LineChars& out) const override {
    const std::string text = name_ + " " + std::to_string(i);
    std::copy(text.begin(), text.end(), out.begin());
    return text.size();
  }
  std::size_t maxLength() const override {
    return name_.size() + 1 + std::to_string(count_ - 1).size();
  }

 private:
  std::string name_;
  std::size_t count_;
};

TEST(LineBuffer, SourcesAndStoredLinesKeepTheirOrder) {
  LineBuffer lines;
  std::vector<std::string> expected;
  const auto store = [&](const std::string& s) {
    lines.append(s);
    expected.push_back(s);
  };
  const auto source = [&](const std::string& name, std::size_t n) {
    lines.appendSource(std::make_shared<NumberedLines>(name, n));
    for (std::size_t i = 0; i < n; ++i) expected.push_back(name + " " + std::to_string(i));
  };
  // A source first, two in a row, an empty one, stored lines between and after.
  source("a", 3);
  store("one");
  store("two");
  source("b", 1);
  source("c", 12);
  source("empty", 0);
  store("three");
  source("d", 2);
  store("last");
  ASSERT_EQ(lines.size(), expected.size());
  EXPECT_EQ(lines.storedCount(), 4u);
  EXPECT_EQ(lines.longestSourceLine(), 4u);  // "c 11"
  // Backwards, so that no read can lean on the one before it.
  for (std::size_t i = expected.size(); i-- > 0;) EXPECT_EQ(lines[i], expected[i]) << i;
  EXPECT_EQ(lines.toVector(), expected);
  std::string joined;
  for (const std::string& s : expected) joined += (joined.empty() ? "" : "\n") + s;
  EXPECT_EQ(lines.joined(), joined);

  LineBuffer other;
  other.append("other");
  lines.swap(other);
  EXPECT_EQ(lines.toVector(), std::vector<std::string>{"other"});
  EXPECT_EQ(other.toVector(), expected);
  other.clear();
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(other.longestSourceLine(), 0u);
}

}  // namespace
}  // namespace tav
