// Names as people type them: in any case, and at times misspelt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vantrel {

inline char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether two names are the same but for the case of their ASCII letters.
inline bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

// The letters to insert, delete or replace, and the neighbours to swap, to turn one name into
// the other, whatever their case: "cvs" is one step from "csv".
inline std::size_t editDistance(std::string_view from, std::string_view to) {
  const auto same = [&](std::size_t i, std::size_t j) {
    return lowerAscii(from[i]) == lowerAscii(to[j]);
  };
  std::vector<std::size_t> beforePrevious(to.size() + 1);
  std::vector<std::size_t> previous(to.size() + 1);
  std::iota(previous.begin(), previous.end(), std::size_t{0});
  std::vector<std::size_t> current(to.size() + 1);
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      current[j] = std::min(
          {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1)) {
        current[j] = std::min(current[j], beforePrevious[j - 2] + 1);
      }
    }
    std::swap(beforePrevious, previous);
    std::swap(previous, current);
  }
  return previous[to.size()];
}

// The name of each row of a table, in the table's order, as suggestions take them.
template <typename Rows, typename Name>
std::vector<std::string_view> namesOf(const Rows& rows, Name name) {
  std::vector<std::string_view> names;
  for (const auto& row : rows) {
    names.push_back(name(row));
  }
  return names;
}

// The known name nearest to a typed one, when it is near enough to be what was meant: a third
// of its letters at most, and at least one, may differ.
inline std::optional<std::string_view> nearestName(std::string_view typed,
                                                   std::span<const std::string_view> known) {
  std::optional<std::string_view> nearest;
  std::size_t best = std::max<std::size_t>(1, typed.size() / 3) + 1;
  for (const std::string_view name : known) {
    const std::size_t distance = editDistance(typed, name);
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

}  // namespace vantrel
