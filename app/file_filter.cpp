/*
 * Cuts the filter at each '|' and reads the pieces in pairs, a description and its patterns,
 * dropping the description's old pattern text and writing the patterns anew.
 */
#include "app/file_filter.h"

namespace vantrel {

namespace {

// Splits at every `separator`; a final empty piece is dropped.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return pieces;
}

// The description without a trailing " (patterns)", which is written anew from the patterns.
std::string_view bareDescription(std::string_view description) {
  // Searched from the end, so that earlier brackets stay part of the description.
  const std::size_t open = description.rfind(" (");
  return description.ends_with(')') && open != std::string_view::npos ? description.substr(0, open)
                                                                      : description;
}

std::string translatedPatterns(std::string_view patterns) {
  std::string out;
  for (std::string_view pattern : split(patterns, ';')) {
    if (!out.empty()) {
      out += ' ';
    }
    out += pattern == "*.*" ? "*" : pattern;
  }
  return out;
}

}  // namespace

std::vector<std::string> nameFilters(std::string_view filter) {
  std::vector<std::string> filters;
  const std::vector<std::string_view> pieces = split(filter, '|');
  // The "||" at the end leaves one empty piece, which has no partner and so ends the loop; a last
  // description without patterns is skipped the same way.
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    if (pieces[i].empty()) {
      break;
    }
    filters.push_back(std::string(bareDescription(pieces[i])) + " (" +
                      translatedPatterns(pieces[i + 1]) + ")");
  }
  return filters;
}

}  // namespace vantrel
