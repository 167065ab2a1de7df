// The search behind Edit > Find, on a small text.
#include "ui/find.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

// Positions: "ABCD" 0-3, line 2 "4F 4F" 5-9, line 3 "x4F 4F y" 11-18.
const QString kText = "ABCD\n4F 4F\nx4F 4F y";
constexpr qsizetype kHome = 8;  // twice the first line

struct FindCase {
  const char* what;
  const char* needle;
  bool matchCase;
  bool wholeWord;
  TextSelection current;
  TextSelection expected;
};

TEST(FindInText, FromSelectionPastTheHeading) {
  const FindCase cases[] = {
      // Two characters get a blank: "4F" skips "4F\n" at 8 and finds "4F " at 12.
      {"two characters", "4F", false, false, {0, 0}, {12, 3}},
      {"next after a match", "4F", false, false, {12, 3}, {15, 3}},
      {"past the last match", "4F", false, false, {15, 3}, {kHome, 0}},
      {"caret is the start", "4F", false, false, {16, 0}, {kHome, 0}},
      {"case ignored", "4f", false, false, {0, 0}, {12, 3}},
      {"case matched", "4f", true, false, {0, 0}, {kHome, 0}},
      {"whole word", "4F", false, true, {0, 0}, {15, 3}},
      {"heading skipped", "ABC", false, false, {0, 0}, {kHome, 0}},
      {"other lengths as typed", "4F 4", false, false, {0, 0}, {12, 4}},
      {"empty text", "", false, false, {0, 0}, {kHome, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindInText(kText, 4, c.current, {c.needle, c.matchCase, c.wholeWord}), c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace tav
