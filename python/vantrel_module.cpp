// The vantrel module for Python: a recording's points as a NumPy array, its events, warnings and
// settings, and the conversion into C3D, CSV or TRC files. The settings are read by the command
// line's own rules, from the arguments they would be there.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/convert/convert_command.h"
#include "app/convert/recording.h"
#include "c3d/labels.h"
#include "conversion/c3d_stream.h"
#include "input/frame_source.h"
#include "table/distance_unit.h"

namespace py = pybind11;

namespace vantrel {

namespace {

// vantrel.Error: a recording that cannot be read, settings that are wrong, a file that cannot
// be written; its text is the reason, as the command line gives it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::string_view kProgramPrefix = "vantrel-convert: ";
constexpr std::string_view kWarningPrefix = "vantrel-convert: warning: ";
constexpr std::string_view kUsageLine = "usage: ";

// The settings a call names, as the command line's arguments.
struct Settings {
  py::object tracker = py::none();
  py::object rate = py::none();
  py::object items = py::none();
  bool metric = false;
  std::optional<bool> degrees;
};

std::string text(const py::handle& value) {
  return py::str(value).cast<std::string>();
}

// A rate given as a number is written with every digit a float holds.
std::string rateText(const py::object& rate) {
  if (py::isinstance<py::float_>(rate) || py::isinstance<py::int_>(rate)) {
    char written[32];
    std::snprintf(written, sizeof written, "%.9g", rate.cast<double>());
    return written;
  }
  return text(rate);
}

// Items as a list of names or codes, or one comma-separated text.
std::string itemsText(const py::object& items) {
  if (py::isinstance<py::str>(items)) {
    return text(items);
  }
  std::string joined;
  for (const py::handle item : items) {
    joined += (joined.empty() ? "" : ",") + text(item);
  }
  return joined;
}

std::vector<std::string> settingArguments(const Settings& settings) {
  std::vector<std::string> args;
  if (!settings.tracker.is_none()) {
    args.insert(args.end(), {"--tracker", text(settings.tracker)});
  }
  if (!settings.rate.is_none()) {
    args.insert(args.end(), {"--rate", rateText(settings.rate)});
  }
  if (!settings.items.is_none()) {
    args.insert(args.end(), {"--items", itemsText(settings.items)});
  }
  if (settings.metric) {
    args.emplace_back("--metric");
  }
  if (settings.degrees) {
    args.emplace_back(*settings.degrees ? "--degrees" : "--radians");
  }
  return args;
}

// The reasons in what the command line wrote on its standard error, without its name, its
// warnings and its usage line.
std::string reasons(const std::string& err) {
  std::istringstream lines(err);
  std::string reason;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kWarningPrefix) || line.starts_with(kUsageLine)) {
      continue;
    }
    if (line.starts_with(kProgramPrefix)) {
      line.erase(0, kProgramPrefix.size());
    }
    reason += (reason.empty() ? "" : "\n") + line;
  }
  return reason;
}

ConvertOptions parseOptions(std::vector<std::string> args, const std::string& path) {
  args.insert(args.end(), {"--", path});
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream err;
  std::optional<ConvertOptions> options = parseConvertArguments(views, err);
  if (!options) {
    throw Error(reasons(err.str()));
  }
  return *options;
}

DistanceUnit unitNamed(const std::string& symbol) {
  if (const std::optional<DistanceUnit> unit = unitOfSymbol(symbol)) {
    return *unit;
  }
  throw Error("unknown unit '" + symbol + "': use mm, cm, m or in");
}

struct RecordedEvent {
  double time;
  std::int32_t source;
  std::string kind;
};

// What vantrel.read returns.
struct Recording {
  py::array_t<float> points;
  std::vector<std::string> labels;
  double rate = 0;
  std::int32_t frames = 0;
  std::vector<std::uint32_t> sensors;
  std::vector<RecordedEvent> events;
  std::vector<std::string> warnings;
  std::string unit;
  py::dict settings;
};

// Writes each complete frame's points into a frames x points x 3 array, in the unit asked for.
struct PointArray {
  float* out;
  std::int32_t frames;
  std::size_t pointsPerSensor;
  std::size_t pointsPerFrame;
  double factor;

  void put(std::size_t at, const float (&xyz)[3]) const {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      out[3 * at + axis] = static_cast<float>(xyz[axis] * factor);
    }
  }

  void add(const SensorFrame& frame) const {
    if (frame.frame >= frames) {
      return;
    }
    const std::size_t first = static_cast<std::size_t>(frame.frame) * pointsPerFrame +
                              static_cast<std::size_t>(frame.sensor) * pointsPerSensor;
    put(first, frame.origin);
    for (std::size_t tip = 0; tip + 1 < pointsPerSensor; ++tip) {
      put(first + 1 + tip, frame.tips[tip]);
    }
  }
};

std::optional<std::string> knownName(int row, std::string_view (*name)(int)) {
  return row < 0 ? std::nullopt : std::optional<std::string>(name(row));
}

py::dict settingsOf(const Analysis& analysis, const ConvertOptions& options) {
  py::dict settings;
  settings["tracker"] = knownName(trackerRow(analysis.tracker), trackerName);
  settings["tracker_code"] = static_cast<int>(analysis.tracker);
  py::list items;
  for (const OutputItemCode item : analysis.items) {
    const std::optional<std::string> name = knownName(outputItemRow(item), outputItemName);
    items.append(name ? py::cast(*name) : py::cast(static_cast<int>(item)));
  }
  settings["items"] = items;
  settings["rate"] = analysis.frameRate;
  settings["distance_unit"] = std::string(unitSymbol(recordingUnit(analysis)));
  settings["angle_unit"] = analysis.layout.hasEuler
                               ? py::cast(analysis.anglesInDegrees ? "degrees" : "radians")
                               : py::none();
  settings["angle_unit_given"] = options.degrees.has_value();
  return settings;
}

std::vector<std::string> labelsOf(const Analysis& analysis) {
  std::vector<std::string> labels;
  for (const std::uint32_t number : analysis.sensorNumbers) {
    for (int point = 0; point < analysis.pointsPerSensor(); ++point) {
      labels.push_back(pointLabel(number, point));
    }
  }
  return labels;
}

Recording read(const std::string& path, const Settings& settings,
               const std::optional<std::string>& units) {
  const ConvertOptions options = parseOptions(settingArguments(settings), path);
  InputBuffer input;
  C3DStream converter;
  std::optional<std::string> failed;
  {
    const py::gil_scoped_release released;
    failed = openRecording(options, path, diskFileSystem(), input, converter);
  }
  if (failed) {
    throw Error(*failed);
  }
  const Analysis analysis = converter.analysis();
  const DistanceUnit own = recordingUnit(analysis);
  const DistanceUnit unit = units ? unitNamed(*units) : own;
  Recording recording;
  recording.points =
      py::array_t<float>({static_cast<py::ssize_t>(analysis.frameCount),
                          static_cast<py::ssize_t>(analysis.pointCount()), py::ssize_t{3}});
  const PointArray array{recording.points.mutable_data(), analysis.frameCount,
                         static_cast<std::size_t>(analysis.pointsPerSensor()),
                         static_cast<std::size_t>(analysis.pointCount()), unitFactor(own, unit)};
  {
    const py::gil_scoped_release released;
    FrameSource(converter.stream(), analysis).walk([&](const SensorFrame& frame) {
      array.add(frame);
    });
  }
  recording.labels = labelsOf(analysis);
  recording.rate = analysis.frameRate;
  recording.frames = analysis.frameCount;
  recording.sensors = analysis.sensorNumbers;
  for (const Event& event : analysis.events) {
    recording.events.push_back({event.time, event.source, std::string(eventKindName(event.kind))});
  }
  recording.warnings = analysis.warnings;
  recording.unit = std::string(unitSymbol(unit));
  recording.settings = settingsOf(analysis, options);
  return recording;
}

// Runs the command line's conversion; its warnings become Python warnings, its failure an Error.
std::string convert(const std::string& path, const std::optional<std::string>& output,
                    const Settings& settings, const std::optional<std::string>& format,
                    const std::optional<std::string>& units, bool strict, bool noClobber,
                    const py::object& warning) {
  std::vector<std::string> args = settingArguments(settings);
  const std::pair<const char*, const std::optional<std::string>&> valued[] = {
      {"--output", output}, {"--format", format}, {"--units", units}};
  for (const auto& [name, value] : valued) {
    if (value) {
      args.insert(args.end(), {name, *value});
    }
  }
  if (strict) {
    args.emplace_back("--strict");
  }
  if (noClobber) {
    args.emplace_back("--no-clobber");
  }
  const ConvertOptions options = parseOptions(args, path);
  std::ostringstream out, err;
  int status = kConvertOk;
  {
    const py::gil_scoped_release released;
    status = runConvert(options, diskFileSystem(), out, err);
  }
  std::istringstream lines(err.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kWarningPrefix)) {
      PyErr_WarnEx(warning.ptr(), line.substr(kWarningPrefix.size()).c_str(), 1);
    }
  }
  if (status != kConvertOk) {
    throw Error(reasons(err.str()));
  }
  return outputFor(options, path);
}

}  // namespace

}  // namespace vantrel

PYBIND11_MODULE(vantrel, m) {
  using namespace vantrel;
  m.doc() = "Motion-tracker recordings as NumPy arrays, and their conversion into C3D, CSV or TRC.";
  m.attr("__version__") = VANTREL_VERSION;
  py::register_exception<Error>(m, "Error");
  const py::object warning = py::reinterpret_steal<py::object>(
      PyErr_NewException("vantrel.Warning", PyExc_UserWarning, nullptr));
  m.attr("Warning") = warning;

  py::class_<RecordedEvent>(m, "Event", "A stylus button or sync input change.")
      .def_readonly("time", &RecordedEvent::time, "Seconds from the first frame.")
      .def_readonly("source", &RecordedEvent::source, "The sensor, or 255 for the sync input.")
      .def_readonly("kind", &RecordedEvent::kind, "'press', 'release' or 'sync'.")
      .def("__repr__", [](const RecordedEvent& e) {
        return "Event(time=" + text(py::repr(py::float_(e.time))) +
               ", source=" + std::to_string(e.source) + ", kind='" + e.kind + "')";
      });

  py::class_<Recording>(m, "Recording", "What a recording holds, as vantrel.read found it.")
      .def_readonly("points", &Recording::points,
                    "float32 array of frames x points x 3: X, Y and Z of every point in `unit`.")
      .def_readonly("labels", &Recording::labels,
                    "The points' labels, as the C3D file gives them: S1O, S1X, S1Y, S1Z, ...")
      .def_readonly("rate", &Recording::rate, "Frames per second.")
      .def_readonly("frames", &Recording::frames, "The number of complete frames.")
      .def_readonly("sensors", &Recording::sensors, "The sensors' numbers, ascending.")
      .def_readonly("events", &Recording::events, "The stylus and sync events, in order.")
      .def_readonly("warnings", &Recording::warnings,
                    "Where the samples look wrong for the settings, one line each.")
      .def_readonly("unit", &Recording::unit, "The distance unit of `points`.")
      .def_readonly("settings", &Recording::settings, "The settings the recording was read with.")
      .def_property_readonly(
          "times",
          [](const Recording& r) {
            py::array_t<double> times(r.frames);
            double* out = times.mutable_data();
            for (std::int32_t frame = 0; frame < r.frames; ++frame) {
              out[frame] = frame / r.rate;
            }
            return times;
          },
          "Each frame's time in seconds.")
      .def("__repr__", [](const Recording& r) {
        return "<vantrel.Recording: " + std::to_string(r.frames) + " frames of " +
               std::to_string(r.sensors.size()) + " sensors at " +
               text(py::repr(py::float_(r.rate))) + " Hz>";
      });

  m.def(
      "read",
      [](const std::string& path, py::object tracker, py::object rate, py::object items,
         bool metric, std::optional<bool> degrees, std::optional<std::string> units) {
        return read(path, {std::move(tracker), std::move(rate), std::move(items), metric, degrees},
                    units);
      },
      py::arg("path"), py::kw_only(), py::arg("tracker") = py::none(), py::arg("rate") = py::none(),
      py::arg("items") = py::none(), py::arg("metric") = false, py::arg("degrees") = py::none(),
      py::arg("units") = py::none(),
      "Reads a .tmot recording, or with `tracker` a raw record stream, and returns a Recording.");
  m.def(
      "convert",
      [warning](const std::string& path, std::optional<std::string> output, py::object tracker,
                py::object rate, py::object items, bool metric, std::optional<bool> degrees,
                std::optional<std::string> format, std::optional<std::string> units, bool strict,
                bool noClobber) {
        return convert(path, output,
                       {std::move(tracker), std::move(rate), std::move(items), metric, degrees},
                       format, units, strict, noClobber, warning);
      },
      py::arg("path"), py::arg("output") = py::none(), py::kw_only(),
      py::arg("tracker") = py::none(), py::arg("rate") = py::none(), py::arg("items") = py::none(),
      py::arg("metric") = false, py::arg("degrees") = py::none(), py::arg("format") = py::none(),
      py::arg("units") = py::none(), py::arg("strict") = false, py::arg("no_clobber") = false,
      "Converts a recording into a C3D file, or a CSV or TRC table, as vantrel-convert does; "
      "returns the path written.");
}
