/*
 * Checks how nameFilters turns a '|'-separated string of description and pattern pairs into one
 * list entry per pair.
 */
#include "app/file_filter.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(NameFilters, TranslateEveryEntryAndLetStarDotStarMatchNamesWithoutADot) {
  // Semicolons between patterns become spaces, and *.* becomes *. A description whose pattern is
  // missing, as in "Cut short|", gives no entry.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"TMOT Files (*.tmot)|*.tmot|BIN Files (*.bin)|*.bin|All Files (*.*)|*.*||",
       {"TMOT Files (*.tmot)", "BIN Files (*.bin)", "All Files (*)"}},
      {"C3D Files (*.c3d)|*.c3d|All Files (*.*)|*.*||", {"C3D Files (*.c3d)", "All Files (*)"}},
      // The patterns, not the description's parentheses, say what matches.
      {"Recordings|*.tmot;*.bin;*.*||", {"Recordings (*.tmot *.bin *)"}},
      {"Old (*.x)|*.y||", {"Old (*.y)"}},
      {"", {}},
      {"Cut short|", {}},
  };
  for (const auto& [filter, expected] : cases) {
    EXPECT_EQ(nameFilters(filter), expected) << filter;
  }
}

}  // namespace
}  // namespace vantrel
