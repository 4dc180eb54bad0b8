// The vantrel module for Python: a recording's points as a NumPy array, its events, warnings and
// settings, and the conversion into C3D, CSV or TRC files. The settings are read by the command
// line's own rules, from the arguments they would be there.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/convert/convert_command.h"
#include "app/convert/point_reading.h"
#include "app/convert/recording.h"
#include "c3d/labels.h"
#include "input/detection.h"
#include "input/frame_source.h"
#include "table/distance_unit.h"

namespace py = pybind11;

namespace vantrel {

namespace {

// vantrel.Error: a recording that cannot be read, settings that are wrong, a file that cannot
// be written; its text is the reason, as the command line gives it.
PyObject* errorType = nullptr;

// A message as Python text. A name in it may hold bytes that are no UTF-8: they read as \xNN,
// as the command line shows other bytes it cannot print.
py::str readable(const std::string& message) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(
      message.data(), static_cast<py::ssize_t>(message.size()), "backslashreplace"));
}

// Raises vantrel.Error with the reason.
[[noreturn]] void raise(const std::string& reason) {
  PyErr_SetObject(errorType, readable(reason).ptr());
  throw py::error_already_set();
}

// A path as open() takes it, str, bytes or os.PathLike, as the bytes that the system's calls
// take; one with a NUL byte, which the calls would cut short, is refused as open() refuses it.
std::string systemPath(const py::handle& path) {
  const std::string bytes = py::module_::import("os").attr("fsencode")(path).cast<py::bytes>();
  if (bytes.find('\0') != std::string::npos) {
    throw py::value_error("embedded null byte");
  }
  return bytes;
}

// A path of the program's in the type of the one it was made from: bytes for bytes, else str,
// with bytes that are no UTF-8 as os.fsdecode() reads them.
py::object pathLike(const std::string& path, const py::handle& madeFrom) {
  const py::bytes bytes(path);
  if (py::isinstance<py::bytes>(madeFrom)) {
    return bytes;
  }
  return py::module_::import("os").attr("fsdecode")(bytes);
}

// Python's own exception (KeyboardInterrupt from Ctrl-C, a warning turned into an error) that
// stopped work done without the GIL, raised once the work has ended and the GIL is back.
class PythonInterruption {
 public:
  // Asks Python with the GIL whether a signal handler raised (Ctrl-C): false keeps the error.
  bool keepGoing() {
    const py::gil_scoped_acquire held;
    return PyErr_CheckSignals() == 0 || keep();
  }

  // Issues a Python warning with the GIL: false keeps the error when the warning is an error.
  bool warn(const py::handle& category, const std::string& message) {
    const py::gil_scoped_acquire held;
    try {
      py::module_::import("warnings").attr("warn")(readable(message), category);
      return true;
    } catch (py::error_already_set& error) {
      error.restore();
      return keep();
    }
  }

  // With the GIL: raises the kept error, when there is one.
  void raiseKept() {
    if (error_) {
      PyErr_Restore(error_->type.release().ptr(), error_->value.release().ptr(),
                    error_->trace.release().ptr());
      error_.reset();
      throw py::error_already_set();
    }
  }

 private:
  bool keep() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    if (!error_) {
      error_ =
          Kept{py::reinterpret_steal<py::object>(type), py::reinterpret_steal<py::object>(value),
               py::reinterpret_steal<py::object>(trace)};
    } else {
      Py_XDECREF(type);
      Py_XDECREF(value);
      Py_XDECREF(trace);
    }
    return false;
  }

  struct Kept {
    py::object type;
    py::object value;
    py::object trace;
  };
  std::optional<Kept> error_;
};

// The settings a call names.
struct Settings {
  py::object tracker = py::none();
  py::object rate = py::none();
  py::object items = py::none();
  bool metric = false;
  std::optional<bool> degrees;
  bool detect = false;
};

// Reasons name the settings as the functions' keyword arguments.
constexpr SettingNames kPythonNames{.tracker = "tracker=",
                                    .items = "items=",
                                    .rate = "rate=",
                                    .angleUnit = "degrees=True or False",
                                    .detect = "detect=True"};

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

// Raises the reason an option or the options together cannot be taken.
void take(const Reason& reason) {
  if (reason) {
    raise(*reason);
  }
}

// The options of a call on one recording, as the command line would set them.
ConvertOptions optionsOf(const Settings& settings, const std::string& path) {
  ConvertOptions options;
  options.names = &kPythonNames;
  options.inputs = {path};
  if (!settings.tracker.is_none()) {
    take(setTracker(options, text(settings.tracker)));
  }
  if (!settings.rate.is_none()) {
    take(setRate(options, rateText(settings.rate)));
  }
  if (!settings.items.is_none()) {
    take(setItems(options, itemsText(settings.items)));
  }
  options.metric = settings.metric;
  options.degrees = settings.degrees;
  options.detect = settings.detect;
  return options;
}

DistanceUnit unitNamed(const std::string& symbol) {
  if (const std::optional<DistanceUnit> unit = unitOfSymbol(symbol)) {
    return *unit;
  }
  raise("unknown unit '" + symbol + "': use mm, cm, m or in");
}

// One reading of a raw stream that detection proposed.
struct Proposal {
  std::string tracker;
  std::vector<py::object> items;
  std::string angleUnit;
  std::string distanceUnit;
  double rate;
  double score;
  std::string evidence;
};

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
  // With detect=True: the proposals, best first, and what was assumed of the settings.
  std::vector<Proposal> proposals;
  std::vector<std::string> assumed;
};

std::optional<std::string> knownName(int row, std::string_view (*name)(int)) {
  return row < 0 ? std::nullopt : std::optional<std::string>(name(row));
}

py::object itemObject(OutputItemCode item) {
  const std::optional<std::string> name = knownName(outputItemRow(item), outputItemName);
  return name ? py::cast(*name) : py::cast(static_cast<int>(item));
}

Proposal proposalOf(const SettingsProposal& proposal) {
  Proposal made{std::string(trackerName(trackerRow(proposal.tracker))),
                {},
                carriesEulerAngles(proposal.items)
                    ? std::string(angleUnitName(proposal.anglesInDegrees))
                    : std::string(),
                proposal.inchUnits ? "in" : "cm",
                proposal.rate,
                proposal.score,
                proposal.evidence};
  for (const OutputItemCode item : proposal.items) {
    made.items.push_back(itemObject(item));
  }
  return made;
}

py::dict settingsOf(const Analysis& analysis, const ConvertOptions& options) {
  py::dict settings;
  settings["tracker"] = knownName(trackerRow(analysis.tracker), trackerName);
  settings["tracker_code"] = static_cast<int>(analysis.tracker);
  py::list items;
  for (const OutputItemCode item : analysis.items) {
    items.append(itemObject(item));
  }
  settings["items"] = items;
  settings["rate"] = analysis.frameRate;
  settings["distance_unit"] = std::string(unitSymbol(recordingUnit(analysis)));
  settings["angle_unit"] = analysis.layout.hasEuler
                               ? py::cast(std::string(angleUnitName(analysis.anglesInDegrees)))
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

Recording read(const py::handle& path, const Settings& settings,
               const std::optional<std::string>& units) {
  const std::string name = systemPath(path);
  ConvertOptions options = optionsOf(settings, name);
  take(settleOptions(options));
  PythonInterruption interruption;
  const ProgressHook keepGoing = [&](double) { return interruption.keepGoing(); };
  PointReading reading;
  std::optional<std::string> failed;
  {
    const py::gil_scoped_release released;
    failed = reading.open(options, name, diskFileSystem(), keepGoing);
  }
  interruption.raiseKept();
  if (failed) {
    raise(*failed);
  }
  const Analysis& analysis = reading.analysis();
  const DistanceUnit own = recordingUnit(analysis);
  const DistanceUnit unit = units ? unitNamed(*units) : own;
  Recording recording;
  recording.points =
      py::array_t<float>({static_cast<py::ssize_t>(analysis.frameCount),
                          static_cast<py::ssize_t>(analysis.pointCount()), py::ssize_t{3}});
  {
    const py::gil_scoped_release released;
    failed = reading.fill(recording.points.mutable_data(), unitFactor(own, unit), keepGoing);
  }
  interruption.raiseKept();
  if (failed) {
    raise(*failed);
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
  if (const std::optional<Detection>& detection = reading.detection()) {
    for (const SettingsProposal& proposal : detection->proposals) {
      recording.proposals.push_back(proposalOf(proposal));
    }
    recording.assumed = detection->unknowns;
  }
  return recording;
}

// Runs the command line's conversion. Its warnings become Python warnings before anything is
// saved, so that one turned into an error (python -W error) stops the save; Ctrl-C stops it too,
// and the targets stay as they were. A failure is an Error.
py::object convert(const py::handle& path, const py::handle& output, const Settings& settings,
                   const std::optional<std::string>& format,
                   const std::optional<std::string>& units, bool strict, bool noClobber,
                   const py::object& warning) {
  const std::string name = systemPath(path);
  ConvertOptions options = optionsOf(settings, name);
  if (!output.is_none()) {
    take(setOutput(options, systemPath(output)));
  }
  if (format) {
    take(setFormat(options, *format));
  }
  if (units) {
    take(setUnits(options, *units));
  }
  options.strict = strict;
  options.noClobber = noClobber;
  take(settleOptions(options));
  PythonInterruption interruption;
  const ConvertHooks hooks{
      .keepGoing = [&] { return interruption.keepGoing(); },
      .warned = [&](const std::string& text) { return interruption.warn(warning, text); }};
  std::optional<std::string> failed;
  {
    const py::gil_scoped_release released;
    failed = convertRecording(options, diskFileSystem(), hooks);
  }
  interruption.raiseKept();
  if (failed) {
    raise(*failed);
  }
  return pathLike(outputFor(options, name), output.is_none() ? path : output);
}

}  // namespace

}  // namespace vantrel

PYBIND11_MODULE(vantrel, m) {
  using namespace vantrel;
  m.doc() = "Motion-tracker recordings as NumPy arrays, and their conversion into C3D, CSV or TRC.";
  m.attr("__version__") = VANTREL_VERSION;
  errorType = PyErr_NewException("vantrel.Error", nullptr, nullptr);
  m.attr("Error") = py::reinterpret_borrow<py::object>(errorType);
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

  py::class_<Proposal>(m, "Proposal", "Settings of a raw stream that its data suggest.")
      .def_readonly("tracker", &Proposal::tracker, "The tracker's name.")
      .def_readonly("items", &Proposal::items, "The output items, in their order.")
      .def_readonly("angle_unit", &Proposal::angleUnit,
                    "'degrees' or 'radians' where the items carry Euler angles, else ''.")
      .def_readonly("distance_unit", &Proposal::distanceUnit, "'in' or 'cm'.")
      .def_readonly("rate", &Proposal::rate, "Frames per second, as given or as assumed.")
      .def_readonly("score", &Proposal::score, "From 0 to 1: how well the data bear it out.")
      .def_readonly("evidence", &Proposal::evidence, "What the data showed, in words.")
      .def("__repr__", [](const Proposal& p) {
        std::string items;
        for (const py::object& item : p.items) {
          items += (items.empty() ? "" : " ") + text(item);
        }
        return "<vantrel.Proposal: " + p.tracker + ", " + items + " (" +
               text(py::repr(py::float_(p.score))) + ")>";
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
      .def_readonly("proposals", &Recording::proposals,
                    "With detect=True: the settings its data suggest, best first; the first is "
                    "the one read.")
      .def_readonly("assumed", &Recording::assumed,
                    "With detect=True: what the data cannot tell and was assumed, one line each.")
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
      [](const py::object& path, py::object tracker, py::object rate, py::object items, bool metric,
         std::optional<bool> degrees, std::optional<std::string> units, bool detect) {
        return read(
            path, {std::move(tracker), std::move(rate), std::move(items), metric, degrees, detect},
            units);
      },
      py::arg("path"), py::kw_only(), py::arg("tracker") = py::none(), py::arg("rate") = py::none(),
      py::arg("items") = py::none(), py::arg("metric") = false, py::arg("degrees") = py::none(),
      py::arg("units") = py::none(), py::arg("detect") = false,
      "Reads a .tmot recording, or with `tracker` a raw record stream, and returns a Recording. "
      "With detect=True a raw stream is read with the settings its data clearly suggest. The path "
      "is a str, bytes or os.PathLike, as open() takes it.");
  m.def(
      "convert",
      [warning](const py::object& path, const py::object& output, py::object tracker,
                py::object rate, py::object items, bool metric, std::optional<bool> degrees,
                std::optional<std::string> format, std::optional<std::string> units, bool strict,
                bool noClobber, bool detect) {
        return convert(
            path, output,
            {std::move(tracker), std::move(rate), std::move(items), metric, degrees, detect},
            format, units, strict, noClobber, warning);
      },
      py::arg("path"), py::arg("output") = py::none(), py::kw_only(),
      py::arg("tracker") = py::none(), py::arg("rate") = py::none(), py::arg("items") = py::none(),
      py::arg("metric") = false, py::arg("degrees") = py::none(), py::arg("format") = py::none(),
      py::arg("units") = py::none(), py::arg("strict") = false, py::arg("no_clobber") = false,
      py::arg("detect") = false,
      "Converts a recording into a C3D file, or a CSV or TRC table, as vantrel-convert does; "
      "returns the path written, as bytes when it was given as bytes. Warnings are issued before "
      "anything is saved, and Ctrl-C stops the conversion with its targets as they were.");
}
