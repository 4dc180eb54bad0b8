// Readers of the text tables, written from the formats' rules rather than from the writers: CSV
// as pandas or a spreadsheet splits it, TRC as OpenSim's reader checks it. Each throws on the
// first thing such a reader would refuse.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

inline std::vector<std::string> fields(std::string_view line, char separator) {
  std::vector<std::string> split;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(separator, start);
    split.emplace_back(line.substr(start, end - start));
    if (end == std::string_view::npos) {
      return split;
    }
    start = end + 1;
  }
}

inline std::vector<std::string> lines(std::string_view text) {
  if (text.empty() || text.back() != '\n') {
    throw std::runtime_error("the text does not end with a line end");
  }
  std::vector<std::string> split = fields(text, '\n');
  split.pop_back();
  return split;
}

// The whole field as a number, as strtod reads it: "NaN" and "Inf" too.
inline double number(const std::string& field) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(field.c_str(), &end);
  if (field.empty() || *end != '\0' || errno == ERANGE) {
    throw std::runtime_error("'" + field + "' is no number");
  }
  return value;
}

inline std::vector<double> numbers(const std::vector<std::string>& row, std::size_t from = 0) {
  std::vector<double> values;
  for (std::size_t i = from; i < row.size(); ++i) {
    values.push_back(number(row[i]));
  }
  return values;
}

struct CsvTable {
  std::vector<std::string> columns;
  std::vector<std::vector<double>> rows;
};

// One header row, then rows of as many numbers.
inline CsvTable readCsv(std::string_view text) {
  const std::vector<std::string> all = lines(text);
  if (all.empty()) {
    throw std::runtime_error("no header row");
  }
  CsvTable table{fields(all[0], ','), {}};
  for (std::size_t i = 1; i < all.size(); ++i) {
    const std::vector<std::string> row = fields(all[i], ',');
    if (row.size() != table.columns.size()) {
      throw std::runtime_error("row " + std::to_string(i) + " has " + std::to_string(row.size()) +
                               " fields");
    }
    table.rows.push_back(numbers(row));
  }
  return table;
}

struct TrcTable {
  std::string fileName;
  std::map<std::string, std::string> values;
  std::vector<std::string> markers;
  std::vector<double> frameNumbers;
  std::vector<double> times;
  // X, Y and Z of every marker, row by row.
  std::vector<std::vector<double>> coordinates;
};

inline std::vector<std::string> withoutEmpty(std::vector<std::string> split) {
  std::erase(split, std::string());
  return split;
}

// As OpenSim reads it: the file type line, the eight names of the values and the values, the
// markers' names after Frame# and Time, the X1 Y1 Z1 ... line, empty lines, then the rows up to
// the first empty line, each with a frame number, a time and X, Y, Z of every marker.
inline TrcTable readTrc(std::string_view text) {
  const std::vector<std::string> all = lines(text);
  constexpr std::string_view kNames[] = {"DataRate",           "CameraRate",   "NumFrames",
                                         "NumMarkers",         "Units",        "OrigDataRate",
                                         "OrigDataStartFrame", "OrigNumFrames"};
  if (all.size() < 5) {
    throw std::runtime_error("too few lines for the header");
  }
  const std::vector<std::string> type = fields(all[0], '\t');
  if (type.size() != 4 || type[0] != "PathFileType" || type[1] != "4" || type[2] != "(X/Y/Z)") {
    throw std::runtime_error("no TRC file type line: " + all[0]);
  }
  TrcTable table{type[3], {}, {}, {}, {}, {}};
  const std::vector<std::string> names = withoutEmpty(fields(all[1], '\t'));
  const std::vector<std::string> values = withoutEmpty(fields(all[2], '\t'));
  if (names.size() != std::size(kNames) || values.size() != names.size()) {
    throw std::runtime_error("the header's names or values are not eight");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != kNames[i]) {
      throw std::runtime_error("unexpected header name " + names[i]);
    }
    table.values[names[i]] = values[i];
  }
  const auto markers = static_cast<std::size_t>(number(table.values.at("NumMarkers")));
  const std::vector<std::string> labels = withoutEmpty(fields(all[3], '\t'));
  if (labels.size() != markers + 2 || labels[0] != "Frame#" || labels[1] != "Time") {
    throw std::runtime_error("the column line does not name Frame#, Time and every marker");
  }
  table.markers.assign(labels.begin() + 2, labels.end());
  const std::vector<std::string> axes = withoutEmpty(fields(all[4], '\t'));
  for (std::size_t i = 0; i < markers * 3; ++i) {
    if (i >= axes.size() || axes[i] != std::string(1, "XYZ"[i % 3]) + std::to_string(i / 3 + 1)) {
      throw std::runtime_error("the axis line is not X1 Y1 Z1 ...");
    }
  }
  std::size_t at = 5;
  while (at < all.size() && all[at].empty()) {
    ++at;
  }
  for (; at < all.size() && !all[at].empty(); ++at) {
    const std::vector<std::string> row = fields(all[at], '\t');
    if (row.size() != markers * 3 + 2) {
      throw std::runtime_error("line " + std::to_string(at + 1) + " has " +
                               std::to_string(row.size()) + " fields");
    }
    table.frameNumbers.push_back(number(row[0]));
    table.times.push_back(number(row[1]));
    table.coordinates.push_back(numbers(row, 2));
  }
  if (at != all.size()) {
    throw std::runtime_error("lines after the rows' end");
  }
  return table;
}

}  // namespace vantrel::test
