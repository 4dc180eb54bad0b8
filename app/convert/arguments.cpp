// The command line of vantrel-convert: options, their values and the inputs.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <span>
#include <thread>

#include "app/convert/convert_command.h"
#include "app/file_names.h"
#include "base/names.h"
#include "base/whole_number.h"
#include "files/paths.h"
#include "input/catalogue.h"
#include "input/rate_text.h"

namespace vantrel {

namespace {

// Gathered only to word a refusal; the lookup of a tracker itself goes through trackerRowNamed.
std::vector<std::string_view> trackerNames() {
  std::vector<std::string_view> names;
  for (int row = 0; row < kTrackerCount; ++row) {
    names.push_back(trackerName(row));
  }
  return names;
}

std::vector<std::string_view> itemNames() {
  std::vector<std::string_view> names;
  for (int row = 0; row < kOutputItemCount; ++row) {
    names.push_back(outputItemName(row));
  }
  return names;
}

// Lists of choices this short are named whole where a typed name is near none of them.
constexpr std::size_t kListedChoices = 8;

// "mm, cm, m or in"
std::string choices(std::span<const std::string_view> known) {
  std::string text;
  for (std::size_t i = 0; i < known.size(); ++i) {
    // The first entry gets no separator, even when it is also the last. Of four, the second and
    // third get a comma, and the fourth, where i + 1 is 4, gets " or ".
    text.append(i == 0 ? "" : i + 1 == known.size() ? " or " : ", ").append(known[i]);
  }
  return text;
}

// "unknown tracker 'Orvnta'; did you mean 'Orvanta'?", "unknown unit 'meters'; give mm, cm, m
// or in"
std::string unknown(std::string_view what, std::string_view typed,
                    std::span<const std::string_view> known,
                    std::optional<std::string> meant = std::nullopt) {
  // Adds at most one kind of help: the caller's own suggestion, else the nearest known name, else
  // the whole list if it has 8 entries or fewer. With a longer list and no near name, the reason
  // stays bare.
  std::string reason = "unknown " + std::string(what) + " '" + printableName(typed) + "'";
  if (!meant) {
    meant = nearestName(typed, known);
  }
  if (meant) {
    return reason.append("; did you mean '").append(*meant).append("'?");
  }
  if (known.size() <= kListedChoices) {
    return reason.append("; give ").append(choices(known));
  }
  return reason;
}

// What every catalogue item's name begins with.
constexpr std::string_view kItemPrefix = "ODATA_";

// An item's name without its common prefix, "POS" for "ODATA_POS", means the item.
std::optional<std::string> itemMeant(std::string_view typed) {
  // Serves the suggestion alone. parseItems has refused the short name by then, so "POS" is still
  // an error, but one that offers the full name.
  std::string named(kItemPrefix);
  const std::optional<OutputItemCode> item = outputItemNamed(named.append(typed));
  return item ? std::optional(outputItemText(*item)) : std::nullopt;
}

// The items of a comma-separated list; on failure `bad` names the entry that is no item.
std::optional<std::vector<OutputItemCode>> parseItems(std::string_view text, std::string& bad) {
  std::vector<OutputItemCode> items;
  // An empty text is a valid list of no items. An empty entry inside a list is another matter:
  // after "ODATA_POS," the loop looks up an empty name like any other.
  if (text.empty()) {
    return items;
  }
  while (true) {
    // In "ODATA_POS,ODATA_QTRN" the comma is at 9, so the name is the first 9 characters and 10
    // are removed for the next round. Without a comma, substr takes all that is left, and the loop
    // ends once that item is added.
    const std::size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    const std::optional<OutputItemCode> item = outputItemNamed(name);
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

// A setting's name followed by its value and what is said of it: "--rate '12,5' has ...", or
// "rate='12,5' has ..." where the name is a keyword argument's.
std::string withValue(std::string_view name, std::string_view valueAndWords) {
  const std::string_view gap = name.ends_with('=') ? "" : " ";
  return std::string(name).append(gap).append(valueAndWords);
}

// --list trackers or --list items.
Reason setList(ConvertOptions& options, std::string_view value) {
  constexpr std::string_view kLists[] = {"trackers", "items"};
  constexpr ConvertAction kActions[] = {ConvertAction::ListTrackers, ConvertAction::ListItems};
  // The two arrays go together by index, so a new list needs its name and its action at the same
  // place in both.
  for (std::size_t i = 0; i < std::size(kLists); ++i) {
    if (sameName(value, kLists[i])) {
      options.action = kActions[i];
      return std::nullopt;
    }
  }
  return "--list takes trackers or items, not '" + printableName(value) + "'";
}

// Giving the same unit twice is accepted; only the opposite one is refused, whichever came first.
Reason forceAngleUnit(ConvertOptions& options, bool degrees) {
  if (options.degrees && *options.degrees != degrees) {
    return std::string("--degrees and --radians exclude each other");
  }
  options.degrees = degrees;
  return std::nullopt;
}

Reason setJobs(ConvertOptions& options, std::string_view value) {
  const std::optional<unsigned> jobs = wholeNumber<unsigned>(value);
  // Text that is no whole number and a number out of range get the same reason, and the jobs set
  // before stay as they were.
  if (!jobs || *jobs < 1 || *jobs > kMostJobs) {
    return "-j needs a number from 1 to " + std::to_string(kMostJobs) + ", not '" +
           printableName(value) + "'";
  }
  options.jobs = *jobs;
  return std::nullopt;
}

// Serves both --format and the extension of the output's name, so a kind's name has to be its file
// extension too. An unknown or empty name gives none, which only setFormat treats as an error.
std::optional<OutputFormat> formatByName(std::string_view name) {
  const std::span<const OutputKind> kinds = outputKinds();
  const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const OutputKind& kind) {
    return sameName(kind.name, name);
  });
  return found == kinds.end() ? std::nullopt : std::optional(found->format);
}

std::string_view formatName(OutputFormat format) {
  return outputKind(format).name;
}

// The picture is a file of its own: standard output takes the C3D file at most.
Reason setPlot(ConvertOptions& options, std::string_view value) {
  if (value.empty() || value == kStandardOutputName) {
    return std::string("--plot needs the name of a file or a folder");
  }
  options.plot = std::string(value);
  return std::nullopt;
}

}  // namespace

// This setter and those after it, up to setUnits, stand outside the unnamed namespace, so other
// sources can call them. Each returns none on success and the reason on failure; setTracker and
// setRate leave the old value alone when they fail.
Reason setTracker(ConvertOptions& options, std::string_view value) {
  const std::optional<int> row = trackerRowNamed(value);
  if (!row) {
    return unknown("tracker", value, trackerNames());
  }
  options.tracker = trackerCode(*row);
  return std::nullopt;
}

// Read as the window's Frame Rate box reads it. A rate of 0 would make a file that common
// readers cannot open.
Reason setRate(ConvertOptions& options, std::string_view value) {
  // The reason from readRate goes on from the setting's name, which options.names supplies, so the
  // same check can speak of an option or of a box in the window.
  const Expected<float> rate = readRate(value);
  if (!rate) {
    return withValue(options.names->rate, rate.reason());
  }
  options.rate = *rate;
  return std::nullopt;
}

Reason setItems(ConvertOptions& options, std::string_view value) {
  std::string bad;
  // Assigned before the test, as in setFormat and setUnits: a refused value also clears the one
  // given earlier, so the options are not to be used after a failure.
  options.items = parseItems(value, bad);
  if (!options.items) {
    // `bad` holds the first entry that is no item; the entries after it are not looked at.
    return unknown("output item", bad, itemNames(), itemMeant(bad));
  }
  return std::nullopt;
}

// An empty name is no name: without -o each file goes beside its input, which is not what was
// asked for.
Reason setOutput(ConvertOptions& options, std::string_view value) {
  if (value.empty()) {
    return std::string(options.names->output)
        .append(" needs the name of a file or a folder, or - for standard output");
  }
  // A lone "-" is accepted here; whether it suits the number of inputs is known only once all
  // arguments are read, in settleOptions.
  options.output = std::string(value);
  return std::nullopt;
}

Reason setFormat(ConvertOptions& options, std::string_view value) {
  options.format = formatByName(value);
  if (!options.format) {
    return unknown("format", value,
                   namesOf(outputKinds(), [](const OutputKind& kind) { return kind.name; }));
  }
  return std::nullopt;
}

Reason setUnits(ConvertOptions& options, std::string_view value) {
  options.units = unitOfSymbol(value);
  if (!options.units) {
    return unknown("unit", value, unitSymbols());
  }
  return std::nullopt;
}

namespace {

// The apply member is a plain function pointer, so a lambda in the table cannot capture anything
// and changes only the options passed to it. An option that takes no value is given an empty one,
// which it ignores.
struct KnownOption {
  std::string_view name;
  std::string_view shortName;
  bool takesValue;
  Reason (*apply)(ConvertOptions&, std::string_view value);
};

// The parser and its suggestions for mistyped options read this table, but the help text is
// written by hand, so a new option needs a row here and its lines in kHelp.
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
    {"--format", "", true, setFormat},
    {"--units", "", true, setUnits},
    {"--plot", "", true, setPlot},
    {"--jobs", "-j", true, setJobs},
    {"--list", "", true, setList},
    {"--no-clobber", "-n", false,
     [](ConvertOptions& o, std::string_view) -> Reason {
       o.noClobber = true;
       return std::nullopt;
     }},
    {"--detect", "", false,
     [](ConvertOptions& o, std::string_view) -> Reason {
       o.detect = true;
       return std::nullopt;
     }},
    {"--info", "", false,
     [](ConvertOptions& o, std::string_view) -> Reason {
       // --info, --help, --version and --list all set the one action, so the last of them on the
       // command line wins.
       o.action = ConvertAction::Info;
       return std::nullopt;
     }},
    {"--json", "", false,
     [](ConvertOptions& o, std::string_view) -> Reason {
       o.json = true;
       return std::nullopt;
     }},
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

// Option names match exactly, in case and in full: "--Rate" and "--rat" are unknown, though the
// refusal may suggest the right one. The test for an empty short name keeps options without one
// from matching an empty name.
const KnownOption* findOption(std::string_view name) {
  const auto found = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const auto& known) {
    return known.name == name || (!known.shortName.empty() && known.shortName == name);
  });
  return found == std::end(kOptions) ? nullptr : found;
}

// "out/" names a folder, whether or not it is there yet.
bool endsInSeparator(std::string_view path) {
  return !path.empty() && kPathSeparators.find(path.back()) != std::string_view::npos;
}

// "-" names standard output or a file called so, never an option.
bool isOption(std::string_view arg) {
  return arg.starts_with('-') && arg != "-";
}

unsigned defaultJobs() {
  // An unknown processor count comes as 0 and is raised to 1 job, where the window's batchJobs
  // takes 2; a count above kMostJobs is cut to it.
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostJobs);
}

// Printed as it stands, line breaks and spaces included. The limit of 64 jobs is written out here,
// so it has to change together with kMostJobs.
constexpr std::string_view kHelp = R"(usage: vantrel-convert [OPTIONS] INPUT...

Converts motion-tracker recordings into C3D files, or CSV or TRC tables: a .tmot recording
with the settings it stores, any other file as a raw record stream of the tracker named with
--tracker. Where the samples look wrong for the settings, a warning on standard error names
the setting to check.

Options:
  --tracker NAME|CODE   read INPUT as a raw record stream of this tracker; names in any case
  --detect              read a raw record stream with the settings its data suggest; with
                        --info, list the proposals with their scores and evidence
  --rate RATE           frames per second: a decimal number with a point, and an optional
                        hz (120, 29.97hz)
  --items LIST          the output items of every record, such as ODATA_POS,ODATA_QTRN;
                        names in any case
  --metric              the distances are centimetres, not inches
  --degrees, --radians  the Euler angles are in this unit; without either, the first
                        samples decide
  --strict              fail a recording whose samples look wrong for its settings, as
                        the warnings tell, instead of converting it with a warning
  -o, --output OUT      the file, or - for standard output; with several inputs, or a
                        name ending in / or naming a folder, the folder for the files
                        (made when missing); without it, each file goes beside its input
  --format FORMAT       c3d (the default), csv (a table, with the events in NAME.events.csv
                        beside it) or trc (OpenSim's marker table); a single output's
                        extension chooses it too: -o walk.trc
  --units UNIT          the distances in mm, cm, m or in; without it, the recording's own
                        unit
  -n, --no-clobber      replace no existing file: a recording whose file, events table or
                        picture is there already is skipped, and its files left as they were
  --plot SVG            also draw each sensor's x, y and z over time into SVG; with several
                        inputs, or a name ending in /, the folder for the pictures
  -j, --jobs N          convert up to N recordings at once (default: the number of cores,
                        at most 64)
  --list WHAT           list the trackers (rate, record bytes, items) or the output items
                        (bytes, what each holds): --list trackers, --list items
  --info                write nothing, and print what each INPUT holds as the other options
                        read it: settings, sensors, frames, events and warnings
  --json                with --info, print it as one JSON document
  -h, --help            show this help
  --version             show the version
  --                    take every argument after it as an INPUT
An option's value may also follow an equals sign: --rate=120.

Examples:
  vantrel-convert walk.tmot
  vantrel-convert --plot walk.svg walk.tmot
  vantrel-convert --tracker Orvanta --rate 120 --items ODATA_POS,ODATA_QTRN raw.bin -o raw.c3d
  vantrel-convert -o converted --plot pictures session/*.tmot
  vantrel-convert --units m -o walk.trc walk.tmot
  vantrel-convert --info --json --tracker Orvanta --rate 120 raw.bin
)";

// A single output's extension names its format when --format does not, and may not name
// another: "-o walk.csv" writes CSV, "--format trc -o walk.csv" is a mistake.
Reason settleFormat(ConvertOptions& options) {
  // A folder has no extension to go by, and with several inputs the output is a folder too, so in
  // these cases --format alone decides.
  if (options.inputs.size() != 1 || options.output.empty() || options.outputIsFolder) {
    return std::nullopt;
  }
  // With -o walk.csv and no --format the result is csv. An extension that names no format, as in
  // walk.dat, contradicts nothing and leaves --format as it is, even when that is unset.
  const std::optional<OutputFormat> named = formatByName(extensionOf(fileNameOf(options.output)));
  if (named && options.format && *named != *options.format) {
    return withValue(options.names->output, printableName(options.output)) + " names a " +
           std::string(formatName(*named)) + " file, but " + std::string(options.names->format) +
           " asks for " + std::string(formatName(*options.format));
  }
  if (!options.format) {
    options.format = named;
  }
  return std::nullopt;
}

// Returns an empty optional, so that the parser can report a mistake and give up in one return
// statement.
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
  // VANTREL_VERSION must be a string literal: the compiler joins it with its neighbours into one
  // constant, which the returned view can point to for as long as the program runs.
  return "vantrel-convert " VANTREL_VERSION "\n";
}

// What the options must hold together once all are given: an action's own options, an input, a
// format that the output's name does not contradict.
Reason settleOptions(ConvertOptions& options) {
  const bool probing = options.action == ConvertAction::Info;
  // Help, version and the lists need no input, so they pass before the checks below, which would
  // refuse them for lacking one.
  if (options.action != ConvertAction::Convert && !probing) {
    return std::nullopt;
  }
  if (options.json && !probing) {
    return std::string("--json goes with --info");
  }
  // Both would choose the tracker of a raw stream, one by name and one from the data. The wording
  // comes from options.names, since the window has other words for the two.
  if (options.detect && options.tracker) {
    return std::string(options.names->detect)
        .append(" and ")
        .append(options.names->tracker)
        .append(" exclude each other");
  }
  if (probing && (!options.output.empty() || options.plot || options.format || options.units)) {
    return std::string("--info writes nothing; leave out -o, --plot, --format and --units");
  }
  if (options.inputs.empty()) {
    return std::string("no INPUT given");
  }
  if (options.inputs.size() > 1 && options.output == kStandardOutputName) {
    return std::string("-o - takes a single INPUT; name a folder for several");
  }
  // Comes before settleFormat, which must know a folder when it sees one: for "out.csv/" it would
  // otherwise look for a format in the name. A flag that the caller has set already stays set.
  options.outputIsFolder = options.outputIsFolder || endsInSeparator(options.output);
  options.plotIsFolder = options.plotIsFolder || (options.plot && endsInSeparator(*options.plot));
  if (const Reason reason = settleFormat(options)) {
    return reason;
  }
  return std::nullopt;
}

std::optional<ConvertOptions> parseConvertArguments(const std::vector<std::string_view>& args,
                                                    std::ostream& err) {
  ConvertOptions options;
  // Set before the loop, so that -j can replace it.
  options.jobs = defaultJobs();
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Inputs and options may come in any mix. After "--" even an argument such as "-x.tmot" is an
    // input, and so is a second "--".
    if (optionsEnded || !isOption(arg)) {
      options.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Only long options are split, at the first equals sign: "--output=a=b" gives the name
    // "--output" and the value "a=b". "-o=a" is looked up whole and is unknown.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const KnownOption* option = findOption(name);
    if (option == nullptr) {
      return reportUsage(
          err,
          unknown("option", name, namesOf(kOptions, [](const KnownOption& o) { return o.name; })));
    }
    std::optional<std::string_view> value;
    // "--output=" gives a value that is empty but present, so the next argument is not taken for
    // it and setOutput gets to refuse it.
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
      // The next argument is the value whatever it begins with, which is how "-o -" reaches
      // setOutput. Moving i on keeps it from being read again as an input or an option.
      value = args[++i];
    }
    // The first mistake ends the parsing, so one run reports one reason.
    if (const Reason reason = option->apply(options, value.value_or(""))) {
      return reportUsage(err, *reason);
    }
  }
  // Waits until all arguments are read, since options that depend on each other may come in any
  // order.
  if (const Reason reason = settleOptions(options)) {
    return reportUsage(err, *reason);
  }
  return options;
}

}  // namespace vantrel
