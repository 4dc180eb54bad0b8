// vantrel-convert: the whole conversion of one recording, without a window.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "input/catalogue.h"

namespace vantrel {

struct ConvertOptions {
  std::optional<TrackerCode> tracker;
  std::optional<std::string> rateText;
  std::optional<std::vector<OutputItemCode>> items;
  bool radians = false;
  bool metric = false;
  std::string output;
  std::string input;
};

// The output name that stands for standard output.
inline constexpr std::string_view kStandardOutputName = "-";

inline constexpr int kConvertOk = 0;
inline constexpr int kConvertFailed = 1;
inline constexpr int kConvertUsage = 2;

// The options, or nothing after writing a one-line reason to `err`.
std::optional<ConvertOptions> parseConvertArguments(const std::vector<std::string_view>& args,
                                                    std::ostream& err);

// Runs the conversion; returns the exit status. Every failure, running out of memory too,
// ends in one line on `err`.
int runConvert(const ConvertOptions& options, FileSystem& files, std::ostream& out,
               std::ostream& err);

}  // namespace vantrel
