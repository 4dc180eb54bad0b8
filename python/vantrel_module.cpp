// The vantrel module for Python: a recording's points as a NumPy array, its events, warnings and
// settings, and the conversion into C3D, CSV or TRC files. The settings are read by the command
// line's own rules, from the arguments they would be there.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/convert/convert_command.h"
#include "app/convert/point_reading.h"
#include "app/convert/recording.h"
#include "base/names.h"
#include "c3d/labels.h"
#include "files/file_system.h"
#include "input/detection.h"
#include "input/frame_source.h"
#include "table/distance_unit.h"
#include "table/number_text.h"
#include "table/table_writer.h"

namespace py = pybind11;

namespace vantrel {

namespace {

// vantrel.Error: a recording that cannot be read, settings that are wrong, a file that cannot
// be written; its text is the reason, as the command line gives it. Settings that cannot be
// taken raise SettingError, also a ValueError; files the system refuses FileError, also an
// OSError, as the subclass of Python's own for the errno (FileNotFoundError, PermissionError),
// so that a script catches them as it catches open()'s.
PyObject* errorType = nullptr;
PyObject* settingErrorType = nullptr;
PyObject* fileErrorType = nullptr;

// Python's OSError subclasses that file failures are raised as, each paired with vantrel's own
// subclass of it and of FileError.
struct FileErrorKind {
  PyObject* python;
  PyObject* own;
};
std::vector<FileErrorKind> fileErrorKinds;

// vantrel.Event, a named tuple.
PyObject* eventType = nullptr;

// A message as Python text. A name in it may hold bytes that are no UTF-8: they read as \xNN,
// as the command line shows other bytes it cannot print.
py::str readable(const std::string& message) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(
      message.data(), static_cast<py::ssize_t>(message.size()), "backslashreplace"));
}

// Raises vantrel.Error, or one of its subclasses, with the reason.
[[noreturn]] void raise(const std::string& reason, PyObject* type = errorType) {
  PyErr_SetObject(type, readable(reason).ptr());
  throw py::error_already_set();
}

// A file that the system refused to read or create, and why.
struct Refusal {
  std::string path;
  int error;
  std::string words;
};

// The disk, keeping the first file it could not read or create for the system's reason, which
// Python raises as an OSError with the errno and the file's name.
class WatchedFiles : public FileSystem {
 public:
  Expected<InputBuffer> readWholeFile(const std::string& path) override {
    return noted(path, disk_.readWholeFile(path));
  }
  Expected<std::unique_ptr<OutputFile>> createForWriting(const std::string& path,
                                                         const IsInput& isInput) override {
    return noted(path, disk_.createForWriting(path, isInput));
  }
  bool writesStraightInto(const std::string& path) override {
    return disk_.writesStraightInto(path);
  }
  Expected<std::unique_ptr<OutputFile>> standardOutput(const IsInput& isInput) override {
    return disk_.standardOutput(isInput);
  }
  std::optional<FileIdentity> identify(const std::string& path) override {
    return disk_.identify(path);
  }
  std::optional<FileIdentity> identifyStandardOutput() override {
    return disk_.identifyStandardOutput();
  }
  bool standardOutputIsTerminal() override { return disk_.standardOutputIsTerminal(); }
  std::optional<Failure> makeFolder(const std::string& path) override {
    return disk_.makeFolder(path);
  }
  Expected<std::vector<std::string>> filesInFolder(const std::string& path) override {
    return disk_.filesInFolder(path);
  }

  // The refusal that a failure's reason tells of, if any.
  std::optional<Refusal> refusalIn(const std::string& reason) const {
    if (refused_ && reason.ends_with(refused_->words)) {
      return refused_;
    }
    return std::nullopt;
  }

 private:
  template <typename T>
  Expected<T> noted(const std::string& path, Expected<T> result) {
    if (!result && result.error() != 0 && !refused_) {
      refused_ = Refusal{path, result.error(), result.reason()};
    }
    return result;
  }

  FileSystem& disk_ = diskFileSystem();
  std::optional<Refusal> refused_;
};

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

// The paths a call was given, in the types it was given them, for the errors that name them.
struct GivenPaths {
  std::string input;
  py::handle inputObject;
  std::string output;
  py::handle outputObject;

  // The path as the caller gave it, or made from a given one's type.
  py::object given(const std::string& path) const {
    if (path == input) {
      return py::reinterpret_borrow<py::object>(inputObject);
    }
    if (!outputObject.is_none() && path == output) {
      return py::reinterpret_borrow<py::object>(outputObject);
    }
    return pathLike(path, outputObject.is_none() ? inputObject : outputObject);
  }
};

// The class a refusal is raised as: vantrel's subclass of the OSError subclass that Python
// itself raises for the errno, or FileError.
PyObject* fileErrorFor(int error) {
  const py::object sample = py::handle(PyExc_OSError)(error, "");
  for (const FileErrorKind& kind : fileErrorKinds) {
    if (Py_TYPE(sample.ptr()) == reinterpret_cast<PyTypeObject*>(kind.python)) {
      return kind.own;
    }
  }
  return fileErrorType;
}

// Raises why a call failed: an OSError as open() raises it where the system refused a file,
// else vantrel.Error with the reason.
[[noreturn]] void raiseFailure(const std::string& reason, const WatchedFiles& files,
                               const GivenPaths& paths) {
  const std::optional<Refusal> refusal = files.refusalIn(reason);
  if (!refusal) {
    raise(reason);
  }
  PyObject* type = fileErrorFor(refusal->error);
  const py::object error =
      py::handle(type)(refusal->error, readable(refusal->words), paths.given(refusal->path));
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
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
                                    .detect = "detect=True",
                                    .output = "output=",
                                    .format = "format=",
                                    .noClobber = "no_clobber=True"};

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
    raise(*reason, settingErrorType);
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
  raise("unknown unit '" + symbol + "': use mm, cm, m or in", settingErrorType);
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

// What vantrel.read returns.
struct Recording {
  py::array_t<float> points;
  std::vector<std::string> labels;
  double rate = 0;
  std::int32_t frames = 0;
  std::vector<std::uint32_t> sensors;
  py::list events;
  std::vector<std::string> warnings;
  std::string unit;
  py::dict settings;
  // With detect=True: the proposals, best first, and what was assumed of the settings.
  std::vector<Proposal> proposals;
  std::vector<std::string> assumed;
  // The CSV table's column names for `points`.
  std::vector<std::string> columns;
  bool hasOrientation = false;
  // The sensors' orientations, worked out on the first request.
  py::object orientations = py::none();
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

// An event's time as the events table writes it: the float's shortest text, so that 1.4166666
// reads as 1.4166666 rather than as the float's 1.41666662693.
double tableTime(float time) {
  char text[kMostNumberChars];
  const char* end = putNumber(text, time);
  double value = 0;
  std::from_chars(text, end, value);
  return value;
}

py::list eventsOf(const Analysis& analysis) {
  py::list events;
  for (const Event& event : analysis.events) {
    events.append(py::handle(eventType)(tableTime(event.time), event.source,
                                        std::string(eventKindName(event.kind))));
  }
  return events;
}

Recording read(const py::handle& path, const Settings& settings,
               const std::optional<std::string>& units) {
  const std::string name = systemPath(path);
  ConvertOptions options = optionsOf(settings, name);
  take(settleOptions(options));
  const std::optional<DistanceUnit> asked = units ? std::optional(unitNamed(*units)) : std::nullopt;
  const GivenPaths paths{name, path, {}, py::none()};
  WatchedFiles files;
  PythonInterruption interruption;
  const ProgressHook keepGoing = [&](double) { return interruption.keepGoing(); };
  PointReading reading;
  std::optional<std::string> failed;
  {
    const py::gil_scoped_release released;
    failed = reading.open(options, name, files, keepGoing);
  }
  interruption.raiseKept();
  if (failed) {
    raiseFailure(*failed, files, paths);
  }
  const Analysis& analysis = reading.analysis();
  const DistanceUnit own = recordingUnit(analysis);
  const DistanceUnit unit = asked.value_or(own);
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
    raiseFailure(*failed, files, paths);
  }
  recording.labels = labelsOf(analysis);
  recording.columns = csvColumns(analysis, unit);
  recording.hasOrientation = analysis.layout.hasOrientation();
  recording.rate = analysis.frameRate;
  recording.frames = analysis.frameCount;
  recording.sensors = analysis.sensorNumbers;
  recording.events = eventsOf(analysis);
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
  const GivenPaths paths{name, path, options.output, output};
  WatchedFiles files;
  options = withFoldersSeen(std::move(options), files);
  PythonInterruption interruption;
  const ConvertHooks hooks{
      .keepGoing = [&] { return interruption.keepGoing(); },
      .warned = [&](const std::string& text) { return interruption.warn(warning, text); }};
  std::optional<std::string> failed;
  {
    const py::gil_scoped_release released;
    failed = convertRecording(options, files, hooks);
  }
  interruption.raiseKept();
  if (failed) {
    raiseFailure(*failed, files, paths);
  }
  return pathLike(outputFor(options, name), output.is_none() ? path : output);
}

// Each frame's time in seconds.
py::array_t<double> timesOf(const Recording& recording) {
  py::array_t<double> times(recording.frames);
  double* out = times.mutable_data();
  for (std::int32_t frame = 0; frame < recording.frames; ++frame) {
    out[frame] = frame / recording.rate;
  }
  return times;
}

// What ':' is in an index.
py::slice everything() {
  return {py::none(), py::none(), py::none()};
}

// The frames x 3 view of the points of a label; a KeyError names the nearest label.
py::object pointNamed(const Recording& recording, const std::string& label) {
  const auto found = std::find(recording.labels.begin(), recording.labels.end(), label);
  if (found == recording.labels.end()) {
    const std::vector<std::string_view> known(recording.labels.begin(), recording.labels.end());
    std::string reason = "no point '" + label + "'";
    if (const std::optional<std::string_view> meant = nearestName(label, known)) {
      reason += "; did you mean '" + std::string(*meant) + "'?";
    }
    throw py::key_error(reason);
  }
  const auto point = static_cast<py::ssize_t>(found - recording.labels.begin());
  return recording.points.attr("__getitem__")(py::make_tuple(everything(), point, everything()));
}

// The unit quaternion (w, x, y, z), w not negative, of the rotation whose columns are the axes.
void quaternionOf(const double (&axes)[3][3], float* q) {
  const auto m = [&](int row, int column) { return axes[column][row]; };
  const double trace = m(0, 0) + m(1, 1) + m(2, 2);
  double w, x, y, z;
  // The largest of the four is worked out from the diagonal, the others from it: each division is
  // then by a value of at least a half.
  if (trace > 0) {
    const double s = 2 * std::sqrt(1 + trace);
    w = s / 4, x = (m(2, 1) - m(1, 2)) / s, y = (m(0, 2) - m(2, 0)) / s,
    z = (m(1, 0) - m(0, 1)) / s;
  } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const double s = 2 * std::sqrt(1 + m(0, 0) - m(1, 1) - m(2, 2));
    w = (m(2, 1) - m(1, 2)) / s, x = s / 4, y = (m(0, 1) + m(1, 0)) / s,
    z = (m(0, 2) + m(2, 0)) / s;
  } else if (m(1, 1) > m(2, 2)) {
    const double s = 2 * std::sqrt(1 + m(1, 1) - m(0, 0) - m(2, 2));
    w = (m(0, 2) - m(2, 0)) / s, x = (m(0, 1) + m(1, 0)) / s, y = s / 4,
    z = (m(1, 2) + m(2, 1)) / s;
  } else {
    const double s = 2 * std::sqrt(1 + m(2, 2) - m(0, 0) - m(1, 1));
    w = (m(1, 0) - m(0, 1)) / s, x = (m(0, 2) + m(2, 0)) / s, y = (m(1, 2) + m(2, 1)) / s,
    z = s / 4;
  }
  const double sign = w < 0 ? -1 : 1;
  const double norm = sign / std::sqrt(w * w + x * x + y * y + z * z);
  for (const double value : {w, x, y, z}) {
    *q++ = static_cast<float>(value * norm);
  }
}

// frames x sensors x 4: each sensor's orientation as a quaternion, from its axis tips, which lie
// one unit of the recording's own from its origin in whatever unit the points are.
py::object orientationsOf(Recording& recording) {
  if (!recording.hasOrientation || !recording.orientations.is_none()) {
    return recording.orientations;
  }
  const auto frames = recording.points.shape(0);
  const auto sensors = static_cast<py::ssize_t>(recording.sensors.size());
  py::array_t<float> quaternions({frames, sensors, py::ssize_t{4}});
  const float* p = recording.points.data();
  float* q = quaternions.mutable_data();
  for (py::ssize_t at = 0; at < frames * sensors; ++at, p += 3 * 4, q += 4) {
    double axes[3][3];
    for (int axis = 0; axis < 3; ++axis) {
      const float* tip = p + 3 * (axis + 1);
      const double length = std::hypot(tip[0] - p[0], tip[1] - p[1], tip[2] - p[2]);
      for (int row = 0; row < 3; ++row) {
        axes[axis][row] = (tip[row] - p[row]) / length;
      }
    }
    quaternionOf(axes, q);
  }
  recording.orientations = quaternions;
  return recording.orientations;
}

// The recording as a pandas DataFrame: wide, one row a frame with the CSV table's columns, or
// long, one row a point of a frame.
py::object dataFrameOf(const Recording& recording, const std::string& layout) {
  const py::module_ pandas = py::module_::import("pandas");
  const py::object times = timesOf(recording);
  const auto frames = recording.points.shape(0);
  const auto points = recording.points.shape(1);
  const std::string& timeName = recording.columns.front();
  if (layout == "wide") {
    const py::list names(
        py::cast(std::vector<std::string>(recording.columns.begin() + 1, recording.columns.end())));
    py::object table = pandas.attr("DataFrame")(
        recording.points.attr("reshape")(frames, 3 * points), py::arg("columns") = names);
    table.attr("insert")(0, timeName, times);
    return table;
  }
  if (layout != "long") {
    throw py::value_error("layout is 'wide' or 'long', not '" + layout + "'");
  }
  const py::module_ numpy = py::module_::import("numpy");
  py::dict columns;
  columns[py::str(timeName)] = numpy.attr("repeat")(times, points);
  columns["point"] = numpy.attr("tile")(py::cast(recording.labels), frames);
  const py::object xyz = recording.points.attr("reshape")(frames * points, 3);
  // "S1O_X_cm" without its label: "X_cm".
  const std::size_t labelLength = recording.labels.front().size() + 1;
  for (py::ssize_t axis = 0; axis < 3; ++axis) {
    const std::string& column = recording.columns[static_cast<std::size_t>(1 + axis)];
    columns[py::str(column.substr(labelLength))] =
        xyz.attr("__getitem__")(py::make_tuple(everything(), axis));
  }
  return pandas.attr("DataFrame")(columns);
}

// An exception class of the module's, documented.
PyObject* exceptionClass(py::module_& m, const char* name, py::handle bases, const char* doc) {
  const std::string qualified = std::string("vantrel.") + name;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), nullptr);
  if (type == nullptr) {
    throw py::error_already_set();
  }
  m.attr(name) = py::reinterpret_borrow<py::object>(type);
  return type;
}

void addExceptions(py::module_& m) {
  errorType = exceptionClass(m, "Error", PyExc_Exception,
                             "A recording that cannot be read, a setting that cannot be taken or "
                             "a file that cannot be written; its text says why.");
  settingErrorType = exceptionClass(
      m, "SettingError", py::make_tuple(py::handle(errorType), py::handle(PyExc_ValueError)),
      "A setting that cannot be taken: an unknown tracker, item, unit or format, "
      "a rate that is no rate, settings that exclude each other.");
  fileErrorType = exceptionClass(
      m, "FileError", py::make_tuple(py::handle(errorType), py::handle(PyExc_OSError)),
      "A file that the system would not read or create, with errno, strerror and "
      "filename as OSError has them.");
  const std::pair<const char*, PyObject*> kinds[] = {
      {"FileNotFoundError", PyExc_FileNotFoundError},
      {"PermissionError", PyExc_PermissionError},
      {"FileExistsError", PyExc_FileExistsError},
      {"IsADirectoryError", PyExc_IsADirectoryError},
      {"NotADirectoryError", PyExc_NotADirectoryError}};
  for (const auto& [name, python] : kinds) {
    const std::string doc = std::string("FileError as Python's ") + name + " is raised.";
    fileErrorKinds.push_back(
        {python,
         exceptionClass(m, name, py::make_tuple(py::handle(fileErrorType), py::handle(python)),
                        doc.c_str())});
  }
}

void addEvent(py::module_& m) {
  const py::object type = py::module_::import("collections")
                              .attr("namedtuple")("Event", py::make_tuple("time", "source", "kind"),
                                                  py::arg("module") = "vantrel");
  type.attr("__doc__") = "A stylus button or sync input change: Event(time, source, kind).";
  type.attr("time").attr("__doc__") =
      "Seconds from the first frame, as the events table writes them.";
  type.attr("source").attr("__doc__") = "The sensor, or 255 for the sync input.";
  type.attr("kind").attr("__doc__") = "'press', 'release' or 'sync'.";
  m.attr("Event") = type;
  eventType = type.inc_ref().ptr();
}

}  // namespace

}  // namespace vantrel

PYBIND11_MODULE(vantrel, m) {
  using namespace vantrel;
  m.doc() =
      "Motion-tracker recordings as NumPy arrays, and their conversion into C3D, CSV or TRC.\n\n"
      "read() gives a Recording; convert() writes a file as vantrel-convert does. Paths are what "
      "open() takes.";
  m.attr("__version__") = VANTREL_VERSION;
  addExceptions(m);
  const py::object warning = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "vantrel.Warning",
      "Samples that look wrong for the settings, issued by convert() before it saves.",
      PyExc_UserWarning, nullptr));
  m.attr("Warning") = warning;
  addEvent(m);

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
      .def_readonly("events", &Recording::events,
                    "The stylus and sync events, in order: a list of Event(time, source, kind).")
      .def_readonly("warnings", &Recording::warnings,
                    "Where the samples look wrong for the settings, one line each.")
      .def_readonly("unit", &Recording::unit, "The distance unit of `points`.")
      .def_readonly("settings", &Recording::settings, "The settings the recording was read with.")
      .def_readonly("proposals", &Recording::proposals,
                    "With detect=True: the settings its data suggest, best first; the first is "
                    "the one read.")
      .def_readonly("assumed", &Recording::assumed,
                    "With detect=True: what the data cannot tell and was assumed, one line each.")
      .def_property_readonly("times", &timesOf, "Each frame's time in seconds.")
      .def_property_readonly(
          "orientations", &orientationsOf,
          "float32 array of frames x sensors x 4: each sensor's orientation as a unit quaternion "
          "(w, x, y, z), w not negative, worked out from its axis tips; None when the records "
          "carry no orientation.")
      .def("__getitem__", &pointNamed, py::arg("label"),
           "The frames x 3 view of `points` for one label: recording['S1O'].")
      .def(
          "__contains__",
          [](const Recording& r, const std::string& label) {
            return std::find(r.labels.begin(), r.labels.end(), label) != r.labels.end();
          },
          py::arg("label"), "Whether a point has the label.")
      .def("to_dataframe", &dataFrameOf, py::arg("layout") = "wide",
           "The points as a pandas DataFrame: 'wide', a row for each frame with the CSV table's "
           "columns (time_s, S1O_X_cm, ...), or 'long', a row for each point of each frame "
           "(time_s, point, X_cm, Y_cm, Z_cm). Needs pandas.")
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
      "Reads a .tmot recording, or a raw record stream, and returns a Recording.\n\n"
      "path: a str, bytes or os.PathLike, as open() takes it.\n"
      "tracker: the tracker of a raw stream, a name in any case or a code.\n"
      "rate: frames per second, a number or a text such as '29.97 Hz'.\n"
      "items: the output items each record carries, a list of names or codes or one "
      "comma-separated text.\n"
      "metric: the distances are centimetres rather than inches.\n"
      "degrees: True or False names the unit of Euler angles; the first samples decide it "
      "otherwise.\n"
      "units: 'mm', 'cm', 'm' or 'in' for the points, rather than the recording's own unit.\n"
      "detect: a raw stream is read with the settings its data clearly suggest.\n\n"
      "Raises FileNotFoundError, PermissionError (vantrel.FileError) when the file cannot be "
      "read, vantrel.SettingError (a ValueError) for a setting that cannot be taken, and "
      "vantrel.Error for a recording that cannot be read.");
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
      "Converts a recording into a C3D file, or a CSV or TRC table, as vantrel-convert does, "
      "and returns the path written, as bytes when it was given as bytes.\n\n"
      "output: the file to write; beside the recording, with the format's extension, when "
      "None.\n"
      "format: 'c3d', 'csv' or 'trc'; else the output's extension says, or C3D.\n"
      "units: 'mm', 'cm', 'm' or 'in' for the points, rather than the recording's own unit.\n"
      "strict: samples that look wrong for the settings raise vantrel.Error rather than "
      "warn.\n"
      "no_clobber: an existing file is kept, and vantrel.Error raised.\n"
      "tracker, rate, items, metric, degrees, detect: as read() takes them.\n\n"
      "Warnings are issued as vantrel.Warning before anything is saved, and Ctrl-C stops the "
      "conversion with its targets as they were. Raises as read() does.");
}
