/*
 * Turns a raw stream's settings into "key = value" text and back. Writing puts out a heading and
 * the five settings in a fixed order; reading takes them in any order, line by line, and hands
 * each value to setField, which checks it and stores it. Both directions share the word tables
 * below, so a word changed there changes what is written and what is accepted together. Reading
 * stops at the first line it can't use and gives the reason with its line number; a text that
 * lacks a setting is refused too.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "base/names.h"
#include "input/rate_text.h"

namespace vantrel {

namespace {

// The '#' makes readSettingsFile skip this line, and the newline keeps the first setting on a line
// of its own.
constexpr std::string_view kHeading = "# Vantrel settings for raw streams\n";
// Stands for "no rate" in memory; in the file, nothing follows the '='.
constexpr std::string_view kBlank = " ";

// The words of the two units and of the three angle choices, as the file writes them.
constexpr std::pair<bool, std::string_view> kDistanceWords[] = {{true, "cm"}, {false, "in"}};
constexpr std::pair<CheckState, std::string_view> kAngleWords[] = {
    {CheckState::Clear, "degrees"},
    {CheckState::Ticked, "radians"},
    {CheckState::Undecided, "from the data"},
};

// Each value needs a row in kFields, which gives both the keys that are recognised and the
// settings that must be present.
enum class Field { Tracker, Items, Rate, Distances, Angles };
constexpr std::pair<Field, std::string_view> kFields[] = {
    {Field::Tracker, "tracker"},     {Field::Items, "items"},   {Field::Rate, "rate"},
    {Field::Distances, "distances"}, {Field::Angles, "angles"},
};

// Returns a view into `text`, not a copy. Dropping '\r' lets files with Windows line ends read the
// same: " cm\r" gives first = 1, last = 2, so two characters, "cm".
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

template <typename Value, std::size_t N>
std::optional<Value> valueOfWord(const std::pair<Value, std::string_view> (&words)[N],
                                 std::string_view word) {
  for (const auto& [value, name] : words) {
    if (sameName(name, word)) {
      return value;
    }
  }
  return std::nullopt;
}

// The match is dereferenced unchecked, so the table must have a row for each value that can be
// passed.
template <typename Value, std::size_t N>
std::string_view wordOf(const std::pair<Value, std::string_view> (&words)[N], Value value) {
  return std::ranges::find(words, value, &std::pair<Value, std::string_view>::first)->second;
}

// Messages are pieces joined by appending: GCC 12 for Windows takes a chain of '+' on strings
// here for an overlapping copy.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) {
    text.append(piece);
  }
  return text;
}

// Sets one field from its text: nothing, or why the text is no value of it.
std::optional<std::string> setField(SettingsFile& settings, Field field, std::string_view value) {
  switch (field) {
    case Field::Tracker: {
      const std::optional<int> row = trackerRowNamed(value);
      if (!row) {
        return joined({"'", value, "' is no tracker"});
      }
      settings.tracker = trackerCode(*row);
      return std::nullopt;
    }
    case Field::Items:
      // A repeated "items" line replaces the earlier list instead of adding to it.
      settings.items.clear();
      // With `<=`, a trailing comma still leads to one more lookup, of an empty name. For "A, B"
      // `at` goes 0, 2, 5: the missing second comma counts as position 4, the size.
      for (std::size_t at = 0; at <= value.size();) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        const std::string_view name = trimmed(value.substr(at, comma - at));
        const std::optional<OutputItemCode> item = outputItemNamed(name);
        if (!item) {
          return joined({"'", name, "' is no output item"});
        }
        settings.items.push_back(*item);
        at = comma + 1;
      }
      return std::nullopt;
    case Field::Rate:
      if (!value.empty()) {
        // The number is read only to check it; the text itself is kept, as the box shows it.
        if (const Expected<float> rate = readRate(value); !rate) {
          return rate.reason();
        }
      }
      settings.rate = value.empty() ? std::string(kBlank) : std::string(value);
      return std::nullopt;
    case Field::Distances:
      if (const std::optional<bool> metric = valueOfWord(kDistanceWords, value)) {
        settings.metric = *metric;
        return std::nullopt;
      }
      return joined({"'", value, "' is no distance unit: write cm or in"});
    case Field::Angles:
      if (const std::optional<CheckState> radians = valueOfWord(kAngleWords, value)) {
        settings.radians = *radians;
        return std::nullopt;
      }
      return joined({"'", value, "' is no angle unit: write degrees, radians or from the data"});
  }
  // A Field added without a case of its own would end here and count as set.
  return std::nullopt;
}

}  // namespace

std::string settingsFileText(const SettingsFile& settings) {
  std::string text(kHeading);
  text.append("tracker = ").append(trackerName(trackerRow(settings.tracker))).append("\n");
  text.append("items = ");
  for (std::size_t i = 0; i < settings.items.size(); ++i) {
    text.append(i == 0 ? "" : ", ").append(outputItemText(settings.items[i]));
  }
  // Trimming turns the blank that means no rate into nothing, which setField turns back into the
  // blank.
  text.append("\nrate = ").append(trimmed(settings.rate)).append("\n");
  text.append("distances = ").append(wordOf(kDistanceWords, settings.metric)).append("\n");
  text.append("angles = ").append(wordOf(kAngleWords, settings.radians)).append("\n");
  return text;
}

Expected<SettingsFile> readSettingsFile(std::string_view text) {
  // These starting values never reach the caller: a result is returned only once all five fields
  // have been set.
  SettingsFile settings{kUnknownTracker, {}, std::string(kBlank), false, CheckState::Undecided};
  std::vector<Field> seen;
  int line = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view content = trimmed(text.substr(at, end - at));
    at = end + 1;
    // Counted before blank and '#' lines are skipped, so that messages give the line as an editor
    // numbers it.
    ++line;
    if (content.empty() || content.front() == '#') {
      continue;
    }
    const std::string where = joined({"line ", std::to_string(line), ": "});
    const std::size_t equals = content.find('=');
    const std::string_view key = trimmed(content.substr(0, equals));
    const auto field = std::ranges::find_if(
        kFields, [&](const auto& entry) { return sameName(entry.second, key); });
    // A line without '=' is its own key, so a bare "rate" would match a field; hence the separate
    // test for '='.
    if (equals == std::string_view::npos || field == std::end(kFields)) {
      return Failure{joined({where, "'", content,
                             "' is no setting: write tracker, items, rate, distances or angles, "
                             "then '=' and its value"})};
    }
    if (const std::optional<std::string> wrong =
            setField(settings, field->first, trimmed(content.substr(equals + 1)))) {
      return Failure{joined({where, *wrong})};
    }
    seen.push_back(field->first);
  }
  // The first one missing, in the order of kFields, is named: a text with only a tracker gives "no
  // items given".
  for (const auto& [field, name] : kFields) {
    if (std::ranges::find(seen, field) == seen.end()) {
      return Failure{joined({"no ", name, " given"})};
    }
  }
  return settings;
}

}  // namespace vantrel
