// What every backend applies the same way to its windows, without a window.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "Forms.h"

namespace widgets {
namespace {

struct PlacementCase {
  const char* what;
  TRect window;
  TRect expected;
};

// A work area of 800x600 whose top left corner is not the screen's, as with a
// task bar along the top or left, or a second monitor.
constexpr TRect kWorkArea{100, 50, 800, 600};

class KeptOnWorkAreaTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(KeptOnWorkAreaTest, MovesNoFurtherThanItMust) {
  const PlacementCase& c = GetParam();
  const TRect placed = KeptOnWorkArea(c.window, kWorkArea);
  EXPECT_EQ(placed.left, c.expected.left);
  EXPECT_EQ(placed.top, c.expected.top);
  EXPECT_EQ(placed.width, c.window.width) << "the size is never changed";
  EXPECT_EQ(placed.height, c.window.height) << "the size is never changed";
}

INSTANTIATE_TEST_SUITE_P(
    Placements, KeptOnWorkAreaTest,
    testing::Values(
        PlacementCase{"inside", {200, 100, 300, 200}, {200, 100, 300, 200}},
        PlacementCase{"touching every edge", {100, 50, 800, 600}, {100, 50, 800, 600}},
        PlacementCase{"above and left", {0, 0, 300, 200}, {100, 50, 300, 200}},
        PlacementCase{"below and right", {700, 500, 300, 200}, {600, 450, 300, 200}},
        PlacementCase{"one pixel over the right edge", {601, 100, 300, 200}, {600, 100, 300, 200}},
        // Too large to fit: its top left corner, and with it the title bar, stays on.
        PlacementCase{"wider and taller", {-50, 300, 1000, 700}, {100, 50, 1000, 700}},
        PlacementCase{"wider, right of it", {500, 100, 1000, 200}, {100, 100, 1000, 200}}),
    [](const testing::TestParamInfo<PlacementCase>& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(InTabOrderTest, VisitsChildrenByTheirOrderAndPassesOverThoseWithout) {
  EXPECT_EQ(InTabOrder({}), std::vector<std::size_t>{});
  EXPECT_EQ(InTabOrder({std::nullopt, std::nullopt}), std::vector<std::size_t>{});
  EXPECT_EQ(InTabOrder({2, std::nullopt, 0, 1}), (std::vector<std::size_t>{2, 3, 0}));
  // Orders need not start at 0 nor follow each other.
  EXPECT_EQ(InTabOrder({40, 10, std::nullopt, 25}), (std::vector<std::size_t>{1, 3, 0}));
}

TEST(InTabOrderTest, KeepsChildrenOfEqualOrderAsTheParentHoldsThem) {
  // A sort that is not stable reorders these among themselves.
  std::vector<std::optional<int>> tab_orders;
  std::vector<std::size_t> expected_first, expected_second;
  for (std::size_t i = 0; i < 40; ++i) {
    tab_orders.push_back(i % 2 == 0 ? 1 : 0);
    (i % 2 == 0 ? expected_second : expected_first).push_back(i);
  }
  expected_first.insert(expected_first.end(), expected_second.begin(), expected_second.end());
  EXPECT_EQ(InTabOrder(tab_orders), expected_first);
}

}  // namespace
}  // namespace widgets
