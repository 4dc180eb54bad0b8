#include "app/convert/convert_command.h"

#include <charconv>
#include <new>
#include <ostream>

#include "app/file_names.h"
#include "app/tracker_choice.h"
#include "c3d/archive.h"
#include "files/write_behind.h"
#include "input/c3d_stream.h"
#include "input/rate_text.h"
#include "input/tmot_reader.h"

namespace vantrel {

namespace {

constexpr std::string_view kUsage =
    "usage: vantrel-convert [--tracker NAME|CODE] [--rate TEXT] [--items LIST] [--radians] "
    "[--metric] [-o OUT.c3d|-] INPUT";

template <typename Integer>
std::optional<Integer> parseInteger(std::string_view text) {
  Integer value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> trackerRowByArgument(std::string_view text) {
  for (int row = 0; row < kTrackerCount; ++row) {
    if (trackerName(row) == text) {
      return row;
    }
  }
  const std::optional<std::int32_t> code = parseInteger<std::int32_t>(text);
  const int row = code ? trackerRow(static_cast<TrackerCode>(*code)) : -1;
  return row < 0 ? std::nullopt : std::optional<int>(row);
}

std::optional<OutputItemCode> itemByArgument(std::string_view text) {
  for (int row = 0; row < kOutputItemCount; ++row) {
    if (outputItemName(row) == text) {
      return outputItemCode(row);
    }
  }
  return parseInteger<OutputItemCode>(text);
}

// The items of a comma-separated list; on failure `bad` names the entry that is no item.
std::optional<std::vector<OutputItemCode>> parseItems(std::string_view text, std::string& bad) {
  std::vector<OutputItemCode> items;
  if (text.empty()) {
    return items;
  }
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    const std::optional<OutputItemCode> item = itemByArgument(name);
    if (!item) {
      bad = name;
      return std::nullopt;
    }
    items.push_back(*item);
    if (comma == std::string_view::npos) {
      return items;
    }
    text.remove_prefix(comma + 1);
  }
}

std::string defaultOutput(std::string_view input) {
  const std::string_view extension = extensionOf(input);
  const std::size_t stem = input.size() - (extension.empty() ? 0 : extension.size() + 1);
  return std::string(input.substr(0, stem)) + ".c3d";
}

void reportUsage(std::ostream& err, std::string_view reason) {
  err << "vantrel-convert: " << reason << "\n" << kUsage << "\n";
}

}  // namespace

std::optional<ConvertOptions> parseConvertArguments(const std::vector<std::string_view>& args,
                                                    std::ostream& err) {
  ConvertOptions options;
  bool haveInput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool takesValue =
        arg == "--tracker" || arg == "--rate" || arg == "--items" || arg == "-o";
    if (takesValue && i + 1 == args.size()) {
      reportUsage(err, printableName(arg) + " needs a value");
      return std::nullopt;
    }
    if (arg == "--tracker") {
      const std::optional<int> row = trackerRowByArgument(args[++i]);
      if (!row) {
        reportUsage(err, "unknown tracker '" + printableName(args[i]) + "'");
        return std::nullopt;
      }
      options.tracker = trackerCode(*row);
    } else if (arg == "--rate") {
      options.rateText = std::string(args[++i]);
    } else if (arg == "--items") {
      std::string bad;
      options.items = parseItems(args[++i], bad);
      if (!options.items) {
        reportUsage(err, "unknown output item '" + printableName(bad) + "'");
        return std::nullopt;
      }
    } else if (arg == "-o") {
      options.output = std::string(args[++i]);
    } else if (arg == "--radians") {
      options.radians = true;
    } else if (arg == "--metric") {
      options.metric = true;
    } else if (arg.starts_with("-") && arg != "-") {
      reportUsage(err, "unknown option '" + printableName(arg) + "'");
      return std::nullopt;
    } else if (haveInput) {
      reportUsage(err, "more than one INPUT");
      return std::nullopt;
    } else {
      options.input = std::string(arg);
      haveInput = true;
    }
  }
  if (!haveInput) {
    reportUsage(err, "no INPUT given");
    return std::nullopt;
  }
  if (options.output.empty()) {
    options.output = defaultOutput(options.input);
  }
  return options;
}

namespace {

// As the window's Open of a .tmot file: the stored settings are read and processed.
bool openWithSettings(C3DStream& converter, const InputBuffer& input, std::string_view path) {
  return extensionOf(path) == "tmot" &&
         openWithStoredSettings(converter, input.data(), input.length());
}

// As choosing a tracker in the window and pressing Process.
bool processWithTracker(C3DStream& converter, const ConvertOptions& options) {
  const TrackerChoice& choice = trackerChoice(trackerRow(*options.tracker));
  converter.trackerCode = choice.code;
  converter.outputItems = options.items.value_or(choice.defaultItems);
  const std::string_view rateText =
      options.rateText ? std::string_view(*options.rateText) : choice.rateText.value_or(" ");
  return converter.process(!options.radians, !options.metric, parseRateText(rateText));
}

bool overridesGiven(const ConvertOptions& options) {
  return options.rateText || options.items || options.radians || options.metric;
}

// The stored settings are where opening left them: processing keeps the items and the unit,
// and changes the frame rate only for trackers 7 and 8, which take it from the sensor count
// whatever rate they are given.
bool processWithOverrides(C3DStream& converter, const ConvertOptions& options) {
  if (options.items) {
    converter.outputItems = *options.items;
  }
  const float rate = options.rateText ? parseRateText(*options.rateText) : converter.frameRate;
  return converter.process(!options.radians, !options.metric && converter.inchUnits, rate);
}

std::string_view processingFailure(const C3DStream& converter) {
  if (converter.recordLayout.recordSize == 0) {
    return "the output item list describes no readable record";
  }
  return "no complete frame found";
}

bool toStandardOutput(const ConvertOptions& options) {
  return options.output == kStandardOutputName;
}

std::string quoted(std::string_view path) {
  std::string text(1, '\'');
  text.append(printableName(path)).push_back('\'');
  return text;
}

int reportFailure(std::ostream& err, const std::string& message) {
  err << "vantrel-convert: " << message << "\n";
  return kConvertFailed;
}

void printAnalysis(const C3DStream& converter, const ConvertOptions& options, std::ostream& out) {
  out << "frame rate: " << converter.frameRate << " Hz\n"
      << "sensors: " << converter.sensorCount << "\n"
      << "events: " << converter.eventCount << "\n"
      << "frames: " << converter.frameCount << "\n"
      << "written: "
      << (toStandardOutput(options) ? "standard output" : printableName(options.output)) << "\n";
}

// Writing the C3D file over its own recording would destroy the recording.
bool outputIsInput(const ConvertOptions& options, FileSystem& files) {
  if (toStandardOutput(options)) {
    return false;
  }
  const std::optional<FileIdentity> input = files.identify(options.input);
  return input && input == files.identify(options.output);
}

// Processes the recording as the options say; the reason on failure.
std::optional<std::string> process(C3DStream& converter, const InputBuffer& input,
                                   const ConvertOptions& options) {
  const bool settingsOpen = openWithSettings(converter, input, options.input);
  bool processed = settingsOpen;
  if (options.tracker) {
    if (!settingsOpen) {
      converter.loadStream(input.data(), input.length());
    }
    if (*options.tracker == kUnknownTracker) {
      return "the tracker 'Unknown' cannot be processed";
    }
    processed = processWithTracker(converter, options);
  } else if (!settingsOpen) {
    return quoted(options.input) + " holds no usable tracker settings; name one with --tracker";
  } else if (overridesGiven(options)) {
    processed = processWithOverrides(converter, options);
  }
  if (!processed) {
    return std::string(processingFailure(converter)) + " in " + quoted(options.input);
  }
  return std::nullopt;
}

std::string outputName(const ConvertOptions& options) {
  return toStandardOutput(options) ? "standard output" : quoted(options.output);
}

Expected<std::unique_ptr<OutputFile>> createOutput(const ConvertOptions& options,
                                                   FileSystem& files) {
  if (toStandardOutput(options)) {
    return files.standardOutput();
  }
  return files.createForWriting(options.output);
}

// The file is written while it is built: the disk works on the first megabytes while the
// rest are worked out. A failure before the end leaves the target as it was.
int buildAndSave(C3DStream& converter, const InputBuffer& input, const ConvertOptions& options,
                 FileSystem& files, std::ostream& err) {
  Expected<std::unique_ptr<OutputFile>> file = createOutput(options, files);
  if (!file) {
    return reportFailure(err, "cannot write " + outputName(options) + ": " + file.reason());
  }
  // The system copies each piece into the file while the next is worked out.
  WriteBehindFile behind(**file);
  Archive archive(behind);
  converter.finishedBytes = [&archive](std::span<const std::uint8_t> bytes) {
    archive.write(bytes);
  };
  const bool built = converter.buildC3D();
  converter.finishedBytes = nullptr;
  if (const std::optional<Failure> damage = input.damage()) {
    return reportFailure(err, "cannot read " + quoted(options.input) + ": " + damage->reason);
  }
  if (!built) {
    return reportFailure(
        err, std::string(processingFailure(converter)) + " in " + quoted(options.input));
  }
  copyToArchive(archive, converter);
  if (!archive.close()) {
    return reportFailure(err, "cannot write " + outputName(options) + ": " + behind.failure());
  }
  return kConvertOk;
}

int convert(const ConvertOptions& options, FileSystem& files, std::ostream& out,
            std::ostream& err) {
  if (outputIsInput(options, files)) {
    return reportFailure(
        err, "the output " + quoted(options.output) + " is the input itself; name another with -o");
  }
  Expected<InputBuffer> input = files.readWholeFile(options.input);
  if (!input) {
    return reportFailure(err, "cannot read " + quoted(options.input) + ": " + input.reason());
  }
  C3DStream converter;
  const std::optional<std::string> processingFailed = process(converter, *input, options);
  // A file that changed under the conversion explains any failure best.
  if (const std::optional<Failure> damage = input->damage()) {
    return reportFailure(err, "cannot read " + quoted(options.input) + ": " + damage->reason);
  }
  if (processingFailed) {
    return reportFailure(err, *processingFailed);
  }
  if (buildAndSave(converter, *input, options, files, err) != kConvertOk) {
    return kConvertFailed;
  }
  printAnalysis(converter, options, toStandardOutput(options) ? err : out);
  return kConvertOk;
}

}  // namespace

int runConvert(const ConvertOptions& options, FileSystem& files, std::ostream& out,
               std::ostream& err) {
  try {
    return convert(options, files, out, err);
  } catch (const std::bad_alloc&) {
    return reportFailure(err, "not enough memory to convert " + quoted(options.input));
  }
}

}  // namespace vantrel
