// The command line of vantrel-convert: options, their values and the inputs.
#include <algorithm>
#include <charconv>
#include <ostream>
#include <thread>

#include "app/convert/convert_command.h"
#include "app/file_names.h"
#include "input/rate_text.h"

namespace vantrel {

namespace {

using Reason = std::optional<std::string>;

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

Reason setTracker(ConvertOptions& options, std::string_view value) {
  const std::optional<int> row = trackerRowByArgument(value);
  if (!row) {
    return "unknown tracker '" + printableName(value) + "'";
  }
  options.tracker = trackerCode(*row);
  return std::nullopt;
}

// A rate of 0 would make a file that common readers cannot open.
Reason setRate(ConvertOptions& options, std::string_view value) {
  const float rate = parseRateText(value);
  if (!(rate > 0.0f)) {
    return "--rate '" + printableName(value) + "' holds no frame rate above 0";
  }
  options.rate = rate;
  return std::nullopt;
}

Reason setItems(ConvertOptions& options, std::string_view value) {
  std::string bad;
  options.items = parseItems(value, bad);
  if (!options.items) {
    return "unknown output item '" + printableName(bad) + "'";
  }
  return std::nullopt;
}

Reason forceAngleUnit(ConvertOptions& options, bool degrees) {
  if (options.degrees && *options.degrees != degrees) {
    return std::string("--degrees and --radians exclude each other");
  }
  options.degrees = degrees;
  return std::nullopt;
}

Reason setJobs(ConvertOptions& options, std::string_view value) {
  const std::optional<unsigned> jobs = parseInteger<unsigned>(value);
  if (!jobs || *jobs < 1 || *jobs > kMostJobs) {
    return "-j needs a number from 1 to " + std::to_string(kMostJobs) + ", not '" +
           printableName(value) + "'";
  }
  options.jobs = *jobs;
  return std::nullopt;
}

// An empty name is no name: without -o each file goes beside its input, which is not what was
// asked for.
Reason setOutput(ConvertOptions& options, std::string_view value) {
  if (value.empty()) {
    return std::string("-o needs the name of a file or a folder, or - for standard output");
  }
  options.output = std::string(value);
  return std::nullopt;
}

// The picture is a file of its own: standard output takes the C3D file at most.
Reason setPlot(ConvertOptions& options, std::string_view value) {
  if (value.empty() || value == kStandardOutputName) {
    return std::string("--plot needs the name of a file or a folder");
  }
  options.plot = std::string(value);
  return std::nullopt;
}

struct KnownOption {
  std::string_view name;
  std::string_view shortName;
  bool takesValue;
  Reason (*apply)(ConvertOptions&, std::string_view value);
};

constexpr KnownOption kOptions[] = {
    {"--tracker", "", true, setTracker},
    {"--rate", "", true, setRate},
    {"--items", "", true, setItems},
    {"--metric", "", false,
     [](ConvertOptions& o, std::string_view) -> Reason {
       o.metric = true;
       return std::nullopt;
     }},
    {"--degrees", "", false,
     [](ConvertOptions& o, std::string_view) { return forceAngleUnit(o, true); }},
    {"--radians", "", false,
     [](ConvertOptions& o, std::string_view) { return forceAngleUnit(o, false); }},
    {"--strict", "", false,
     [](ConvertOptions& o, std::string_view) -> Reason {
       o.strict = true;
       return std::nullopt;
     }},
    {"--output", "-o", true, setOutput},
    {"--plot", "", true, setPlot},
    {"--jobs", "-j", true, setJobs},
    {"--help", "-h", false,
     [](ConvertOptions& o, std::string_view) -> Reason {
       o.action = ConvertAction::Help;
       return std::nullopt;
     }},
    {"--version", "", false,
     [](ConvertOptions& o, std::string_view) -> Reason {
       o.action = ConvertAction::Version;
       return std::nullopt;
     }},
};

const KnownOption* findOption(std::string_view name) {
  const auto found = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const auto& known) {
    return known.name == name || (!known.shortName.empty() && known.shortName == name);
  });
  return found == std::end(kOptions) ? nullptr : found;
}

// "-" names standard output or a file called so, never an option.
bool isOption(std::string_view arg) {
  return arg.starts_with('-') && arg != "-";
}

unsigned defaultJobs() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostJobs);
}

constexpr std::string_view kHelp = R"(usage: vantrel-convert [OPTIONS] INPUT...

Converts motion-tracker recordings into C3D files: a .tmot recording with the settings it
stores, any other file as a raw record stream of the tracker named with --tracker. Where the
samples look wrong for the settings, a warning on standard error names the setting to check.

Options:
  --tracker NAME|CODE   read INPUT as a raw record stream of this tracker
  --rate TEXT           frames per second: the number at the start of TEXT ("240hz, max")
  --items LIST          the output items of every record, such as ODATA_POS,ODATA_QTRN
  --metric              the distances are centimetres, not inches
  --degrees, --radians  the Euler angles are in this unit; without either, the first
                        samples decide
  --strict              fail a recording whose samples look wrong for its settings, as
                        the warnings tell, instead of converting it with a warning
  -o, --output OUT      the C3D file, or - for standard output; with several inputs, the
                        folder for their files (made when missing); without it, each file
                        goes beside its input
  --plot SVG            also draw each sensor's x, y and z over time into SVG; with several
                        inputs, the folder for the pictures
  -j, --jobs N          convert up to N recordings at once (default: the number of cores,
                        at most 64)
  -h, --help            show this help
  --version             show the version
  --                    take every argument after it as an INPUT
An option's value may also follow an equals sign: --rate=120.

Examples:
  vantrel-convert walk.tmot
  vantrel-convert --plot walk.svg walk.tmot
  vantrel-convert --tracker Orvanta --rate 120 --items ODATA_POS,ODATA_QTRN raw.bin -o raw.c3d
  vantrel-convert -o converted --plot pictures session/*.tmot
)";

std::nullopt_t reportUsage(std::ostream& err, std::string_view reason) {
  err << "vantrel-convert: " << reason << "\n"
      << "usage: vantrel-convert [OPTIONS] INPUT...  (--help tells more)\n";
  return std::nullopt;
}

}  // namespace

std::string_view helpText() {
  return kHelp;
}

std::string_view versionText() {
  return "vantrel-convert " VANTREL_VERSION "\n";
}

std::optional<ConvertOptions> parseConvertArguments(const std::vector<std::string_view>& args,
                                                    std::ostream& err) {
  ConvertOptions options;
  options.jobs = defaultJobs();
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || !isOption(arg)) {
      options.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const KnownOption* option = findOption(name);
    if (option == nullptr) {
      return reportUsage(err, "unknown option '" + printableName(name) + "'");
    }
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    }
    if (!option->takesValue && value) {
      return reportUsage(err, std::string(name) + " takes no value");
    }
    if (option->takesValue && !value) {
      if (i + 1 == args.size()) {
        return reportUsage(err, std::string(name) + " needs a value");
      }
      value = args[++i];
    }
    if (const Reason reason = option->apply(options, value.value_or(""))) {
      return reportUsage(err, *reason);
    }
  }
  if (options.action != ConvertAction::Convert) {
    return options;
  }
  if (options.inputs.empty()) {
    return reportUsage(err, "no INPUT given");
  }
  if (options.inputs.size() > 1 && options.output == kStandardOutputName) {
    return reportUsage(err, "-o - takes a single INPUT; name a folder for several");
  }
  return options;
}

}  // namespace vantrel
