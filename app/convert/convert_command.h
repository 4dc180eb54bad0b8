// vantrel-convert: the conversion of one recording or of many, without a window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/outputs.h"
#include "files/file_system.h"
#include "input/catalogue.h"
#include "table/distance_unit.h"

namespace vantrel {

// Info reads and processes the inputs as Convert does, and writes nothing.
enum class ConvertAction { Convert, Info, Help, Version, ListTrackers, ListItems };

// How the reasons name the settings a user gives: the command line's options, or another front
// end's words for them, such as Python's keyword arguments.
struct SettingNames {
  std::string_view tracker;
  std::string_view items;
  std::string_view rate;
  std::string_view angleUnit;
  std::string_view detect;
  std::string_view output;
  std::string_view format;
  std::string_view noClobber;
};

inline constexpr SettingNames kCommandLineNames{.tracker = "--tracker",
                                                .items = "--items",
                                                .rate = "--rate",
                                                .angleUnit = "--degrees or --radians",
                                                .detect = "--detect",
                                                .output = "-o",
                                                .format = "--format",
                                                .noClobber = "--no-clobber"};

struct ConvertOptions {
  ConvertAction action = ConvertAction::Convert;
  // How reasons name the settings.
  const SettingNames* names = &kCommandLineNames;
  std::optional<TrackerCode> tracker;
  std::optional<float> rate;
  std::optional<std::vector<OutputItemCode>> items;
  // The angle unit forced by --degrees (true) or --radians (false); detected when unset.
  std::optional<bool> degrees;
  bool metric = false;
  // Samples that look wrong for the settings fail the recording instead of warning.
  bool strict = false;
  // The file of a single input, or the folder of several; beside each input when empty.
  std::string output;
  // The output names a folder even for a single input: it ends in a separator, or is one.
  bool outputIsFolder = false;
  // What the files are: by --format, or else by the extension of a single output; C3D when
  // neither says.
  std::optional<OutputFormat> format;
  // The distance unit of a text table; the recording's own when unset.
  std::optional<DistanceUnit> units;
  // The picture of a single input, or the folder of the pictures of several.
  std::optional<std::string> plot;
  // The plot names a folder even for a single input.
  bool plotIsFolder = false;
  unsigned jobs = 1;
  // --info as one JSON document.
  bool json = false;
  // Replace no existing file.
  bool noClobber = false;
  // Read a raw stream without --tracker with the settings its data suggest.
  bool detect = false;
  // The tracker, items, rate and units named are for raw streams alone: a .tmot recording whose
  // stored settings read well keeps them, as a session's recordings and streams converted
  // together expect.
  bool keepStoredSettings = false;
  std::vector<std::string> inputs;
};

// The extension of a C3D file given as an input by mistake.
inline constexpr std::string_view kC3DExtension = "c3d";

// The output name that stands for standard output.
inline constexpr std::string_view kStandardOutputName = "-";

inline constexpr int kConvertOk = 0;
inline constexpr int kConvertFailed = 1;
inline constexpr int kConvertUsage = 2;

// The most conversions run at once. Each holds a mapped input and a temporary file, and the
// file layer guards at most 256 of each at a time.
inline constexpr unsigned kMostJobs = 64;

// Why options or their values cannot be taken, in one line; nothing when they can.
using Reason = std::optional<std::string>;

// Each sets one option from its value as the command line gives it.
Reason setTracker(ConvertOptions& options, std::string_view value);
Reason setRate(ConvertOptions& options, std::string_view value);
Reason setItems(ConvertOptions& options, std::string_view value);
Reason setOutput(ConvertOptions& options, std::string_view value);
Reason setFormat(ConvertOptions& options, std::string_view value);
Reason setUnits(ConvertOptions& options, std::string_view value);

// Checks the options together once all are set, and settles the format from the output's name.
Reason settleOptions(ConvertOptions& options);

// The options, or nothing after writing a one-line reason and the usage to `err`.
std::optional<ConvertOptions> parseConvertArguments(const std::vector<std::string_view>& args,
                                                    std::ostream& err);

// What --help and --version print.
std::string_view helpText();
std::string_view versionText();

// What the files are made as.
OutputFormat outputFormat(const ConvertOptions& options);

// The options with a single output or plot that names a folder there now taken as the folder
// of the file, as a separator at its end takes it.
ConvertOptions withFoldersSeen(ConvertOptions options, FileSystem& files);

// Where the file of `input` goes.
std::string outputFor(const ConvertOptions& options, std::string_view input);

// How far the conversions have come is shown on `terminal`, when there is one, once they have
// run for `delay`: short runs stay quiet.
struct ProgressDisplay {
  std::ostream* terminal = nullptr;
  std::chrono::milliseconds delay{1000};
};

// What a caller that runs conversions in its own process, such as the Python module, hears of
// them and may say. Each is asked on the thread of the conversion.
struct ConvertHooks {
  // Asked while a recording is read and written: false stops it, and it fails with its targets
  // as they were.
  std::function<bool()> keepGoing;
  // Told each warning as it arises, most before anything is saved: false stops the recording as
  // keepGoing does, unless it is saved by then.
  std::function<bool(const std::string& warning)> warned;
};

// Converts the options' one input as the command line does, printing nothing: why it failed, or
// nothing. Its warnings reach the hooks alone.
std::optional<std::string> convertRecording(const ConvertOptions& options, FileSystem& files,
                                            const ConvertHooks& hooks);

// What became of one recording among several.
struct BatchResult {
  std::string input;
  // The files written, the main one first; none when the recording failed.
  std::vector<std::string> written;
  // Why it failed; nothing when it was converted.
  std::optional<std::string> failure;
  // A file that it would have replaced was kept, as --no-clobber asks: nothing else was tried.
  bool kept = false;
  // Where its samples look wrong for its settings, and what its save could not tidy.
  std::vector<std::string> warnings;
  // What was converted: "1,200 frames, 4 sensors, 2 events, 120 Hz, angles: degrees (detected)".
  std::string summary;
};

// Converts every input of the options as vantrel-convert converts several: on options.jobs
// threads, into options.output, each input's files taking their places together. `progress`
// hears from any thread how far the whole has come, from 0 to 1; `report` hears each
// recording's result in the order of the inputs, on the calling thread. hooks.keepGoing stops
// the conversions: those not yet begun are not begun, and fail as stopped.
void convertBatch(const ConvertOptions& options, FileSystem& files, const ConvertHooks& hooks,
                  const std::function<void(double share)>& progress,
                  const std::function<void(const BatchResult&)>& report);

// Runs the conversions; returns the exit status. Every failure, running out of memory too,
// ends in one line on `err`.
int runConvert(const ConvertOptions& options, FileSystem& files, std::ostream& out,
               std::ostream& err, const ProgressDisplay& progress = {},
               const ConvertHooks& hooks = {});

}  // namespace vantrel
