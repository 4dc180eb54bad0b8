// vantrel-convert run once for every call it makes to the C library, with that call failed, or
// followed by SIGTERM: whatever goes wrong, the program ends with one reason per failed
// recording, leaves every target either as it was or as a clean run writes it, and leaves no
// temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/scratch_folder.h"
#include "tests/test_support.h"

extern char** environ;

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::at;
using test::readFile;

// Ends a child that hangs; a conversion here takes a fraction of a second.
constexpr unsigned kChildSeconds = 20;
// A deadlock would cost kChildSeconds for each further call: the sweep stops after a few.
constexpr int kMostHangs = 3;
// Threads change the order of calls a little from run to run, and so their number.
constexpr int kCleanRuns = 2;
constexpr unsigned long kCallsBeyondClean = 8;
constexpr int kFrames = 300;
constexpr int kPressEvery = 50;
constexpr std::uint32_t kSensors = 3;
constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
// A sanitizer's report ends the child with this, never with the program's own statuses.
constexpr int kSanitizerExit = 99;
constexpr std::size_t kExampleLength = 300;
constexpr mode_t kCapturedFileMode = 0600;
// As a shell reports a program it could not start.
constexpr int kCannotStart = 127;

constexpr std::string_view kReasonPrefix = "vantrel-convert: ";
constexpr std::string_view kStandardOutputReason = "cannot write standard output: ";
constexpr std::string_view kCountPrefix = "converted ";

Bytes bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// Recordings that differ by their offset, so that two outputs mixed up show. The stylus of the
// first sensor goes down and up, so that a CSV table has an events table beside it.
Bytes recording(float offset) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN, ODATA_STYLUS};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < kFrames; ++frame) {
    for (std::uint32_t sensor = 1; sensor <= kSensors; ++sensor) {
      const bool pressed = sensor == 1 && frame % kPressEvery == kPressEvery - 1;
      writer.record(test::withStylus(
          test::unturned(at(sensor, offset + static_cast<float>(frame), 2, 3)), pressed));
    }
  }
  return wrapTmot({.tracker = 0, .items = items, .rateSelector = 3}, writer.stream());
}

// A file that a run may write; every target of one recording is new or every one is as it was.
struct Target {
  std::string path;
  std::string input;
  // What is there before the run; nothing when no file is.
  std::optional<Bytes> old;
};

struct Scenario {
  std::string name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, Bytes>> inputs;
  std::vector<std::string> folders;
  std::vector<Target> targets;
  // What each line on standard error begins with.
  std::string_view reasonPrefix = kReasonPrefix;
  // The program that `args` are given to, and what it needs in its environment.
  std::vector<std::string> program = {VANTREL_CONVERT_PATH};
  std::vector<std::string> environment = {};

  bool batch() const { return inputs.size() > 1; }
};

Scenario oneConversion() {
  return {.name = "one conversion",
          .args = {"walk.tmot", "-o", "out.c3d"},
          .inputs = {{"walk.tmot", recording(0)}},
          .folders = {},
          .targets = {{"out.c3d", "walk.tmot", bytesOf("old out.c3d\n")}}};
}

Scenario batch() {
  return {.name = "batch",
          .args = {"-j", "2", "-o", "outdir", "a.tmot", "b.tmot", "c.tmot"},
          .inputs = {{"a.tmot", recording(0)}, {"b.tmot", recording(1)}, {"c.tmot", recording(2)}},
          .folders = {"outdir"},
          .targets = {{"outdir/a.c3d", "a.tmot", std::nullopt},
                      {"outdir/b.c3d", "b.tmot", bytesOf("old outdir/b.c3d\n")},
                      {"outdir/c.c3d", "c.tmot", std::nullopt}}};
}

Scenario conversionWithPicture() {
  return {.name = "conversion with a picture",
          .args = {"walk.tmot", "-o", "out.c3d", "--plot", "out.svg"},
          .inputs = {{"walk.tmot", recording(0)}},
          .folders = {},
          .targets = {{"out.c3d", "walk.tmot", bytesOf("old out.c3d\n")},
                      {"out.svg", "walk.tmot", bytesOf("<svg>old</svg>\n")}}};
}

// A CSV table and its events table, which replace one old file and go where none was.
Scenario table() {
  return {.name = "CSV table",
          .args = {"walk.tmot", "-o", "out.csv"},
          .inputs = {{"walk.tmot", recording(0)}},
          .folders = {},
          .targets = {{"out.csv", "walk.tmot", bytesOf("old out.csv\n")},
                      {"out.events.csv", "walk.tmot", std::nullopt}}};
}

Scenario tableKeepingFiles() {
  return {.name = "CSV table, no clobber",
          .args = {"-n", "walk.tmot", "-o", "out.csv"},
          .inputs = {{"walk.tmot", recording(0)}},
          .folders = {},
          .targets = {{"out.csv", "walk.tmot", std::nullopt},
                      {"out.events.csv", "walk.tmot", std::nullopt}}};
}

Scenario tableWithPicture() {
  return {.name = "CSV table with a picture",
          .args = {"walk.tmot", "-o", "out.csv", "--plot", "out.svg"},
          .inputs = {{"walk.tmot", recording(0)}},
          .folders = {},
          .targets = {{"out.csv", "walk.tmot", bytesOf("old out.csv\n")},
                      {"out.events.csv", "walk.tmot", bytesOf("old events\n")},
                      {"out.svg", "walk.tmot", bytesOf("<svg>old</svg>\n")}}};
}

Scenario tableBatch() {
  return {.name = "CSV batch",
          .args = {"-j", "2", "--format", "csv", "-o", "outdir", "a.tmot", "b.tmot"},
          .inputs = {{"a.tmot", recording(0)}, {"b.tmot", recording(1)}},
          .folders = {"outdir"},
          .targets = {{"outdir/a.csv", "a.tmot", std::nullopt},
                      {"outdir/a.events.csv", "a.tmot", std::nullopt},
                      {"outdir/b.csv", "b.tmot", bytesOf("old outdir/b.csv\n")},
                      {"outdir/b.events.csv", "b.tmot", bytesOf("old b events\n")}}};
}

#ifdef VANTREL_PYTHON_MODULE_DIR
// The Python module's convert(), whose calls alone count: the interpreter makes thousands
// before. Every exception is the script's one line of reason.
constexpr std::string_view kPythonScript = R"(
import ctypes, sys, warnings
import vantrel
marks = ctypes.CDLL(None)
begin, end = marks.vantrel_fault_begin, marks.vantrel_fault_end
warnings.simplefilter("ignore")
begin()
try:
    vantrel.convert("walk.tmot", "out.csv")
except BaseException as error:
    end()
    sys.stderr.write("python: %s: %s\n" % (type(error).__name__, error))
    sys.exit(1)
end()
)";

Scenario pythonConvert() {
  return {.name = "Python convert()",
          .args = {"-c", std::string(kPythonScript)},
          .inputs = {{"walk.tmot", recording(0)}},
          .folders = {},
          .targets = {{"out.csv", "walk.tmot", bytesOf("old out.csv\n")},
                      {"out.events.csv", "walk.tmot", std::nullopt}},
          .reasonPrefix = "python: ",
          .program = {VANTREL_PYTHON_EXECUTABLE},
          .environment = {"PYTHONPATH=" + std::string(VANTREL_PYTHON_MODULE_DIR),
                          "VANTREL_FAULT_AFTER_BEGIN=1"}};
}
#endif

enum class Injection { fail, signal };

struct Injected {
  std::string_view variable;
  std::string_view name;
};

constexpr Injected kInjections[] = {
    {"VANTREL_FAULT_CALL", "faults"},
    {"VANTREL_FAULT_SIGNAL", "SIGTERM"},
};

const Injected& injected(Injection injection) {
  return kInjections[static_cast<int>(injection)];
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  // "NAME ERRNO" or "NAME SIGTERM" of the call the library acted on; empty when it made none.
  std::string call;
};

std::string textOf(const fs::path& path) {
  const Bytes bytes = readFile(path);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The child is built with AddressSanitizer, which refuses to start unless its runtime comes
// first among the loaded libraries, so that its interceptors see every call. The fault library
// comes first instead, but each of its wrappers passes the call on with dlsym(RTLD_NEXT),
// which finds the sanitizer's interceptor, so the sanitizer still sees every call and its
// check of the order can be turned off. A report ends the child with a status of its own.
const std::pair<const char*, std::string> kSanitizerOptions[] = {
    {"ASAN_OPTIONS", "exitcode=" + std::to_string(kSanitizerExit) + ":verify_asan_link_order=0"},
    {"UBSAN_OPTIONS", "exitcode=" + std::to_string(kSanitizerExit)},
};

std::vector<std::string> childEnvironment(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    if (!variable.starts_with("LD_PRELOAD=") && !variable.starts_with("ASAN_OPTIONS=") &&
        !variable.starts_with("UBSAN_OPTIONS=") && !variable.starts_with("VANTREL_FAULT_")) {
      environment.emplace_back(variable);
    }
  }
  for (const auto& [variable, options] : kSanitizerOptions) {
    const char* given = std::getenv(variable);
    environment.push_back(std::string(variable) + "=" +
                          (given != nullptr ? std::string(given) + ":" : "") + options);
  }
  environment.push_back(std::string("LD_PRELOAD=") + VANTREL_FAULT_LIBRARY_PATH);
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

std::string describeStatus(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerExit) {
    return "a sanitizer report";
  }
  if (WIFEXITED(status)) {
    return "exit " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    return "a hang, ended after " + std::to_string(kChildSeconds) + " s";
  }
  if (WIFSIGNALED(status)) {
    return std::string("SIG") + ::sigabbrev_np(WTERMSIG(status));
  }
  return "wait status " + std::to_string(status);
}

bool isTemporaryName(const std::string& name) {
  return name.starts_with('.') && name.ends_with(".tmp");
}

enum class Ending { converted, failedCleanly, killed };

// What a run did wrong; each text is the same for every run that did the same wrong, so that
// runs group by it.
class Verdict {
 public:
  Verdict(const Scenario& scenario, const std::map<std::string, Bytes>& clean, const fs::path& work,
          const Outcome& run)
      : scenario_(scenario), clean_(clean), work_(work), run_(run) {}

  std::vector<std::string> problems() {
    checkLeftovers();
    if (WIFSIGNALED(run_.status) && WTERMSIG(run_.status) == SIGTERM &&
        run_.call.ends_with("SIGTERM")) {
      checkTargets({}, true);
      checkTogether();
      return problems_;
    }
    if (!WIFEXITED(run_.status) ||
        (WEXITSTATUS(run_.status) != kExitConverted && WEXITSTATUS(run_.status) != kExitFailed)) {
      problems_.push_back("ended with " + describeStatus(run_.status));
      checkTargets({}, true);
      return problems_;
    }
    checkReasons(WEXITSTATUS(run_.status));
    return problems_;
  }

 private:
  void checkReasons(int exitCode) {
    const std::vector<std::string> lines = linesOf(run_.err);
    if (exitCode == kExitConverted) {
      if (!lines.empty()) {
        problems_.push_back("exit 0 with a message on standard error");
      }
      checkTargets({}, false);
      checkCount({});
      return;
    }
    if (lines.empty()) {
      problems_.push_back("exit 1 without a reason on standard error");
    }
    std::set<std::string> failed;
    bool general = false;
    bool standardOutput = false;
    for (const std::string& line : lines) {
      if (!line.starts_with(scenario_.reasonPrefix)) {
        problems_.push_back("a line on standard error that is not the program's reason");
        continue;
      }
      const std::string_view reason = std::string_view(line).substr(scenario_.reasonPrefix.size());
      if (reason.starts_with(kStandardOutputReason)) {
        standardOutput = true;
      } else if (const std::optional<std::string> input = failedInput(reason)) {
        if (!failed.insert(*input).second) {
          problems_.push_back("two reasons for one recording");
        }
      } else if (general) {
        problems_.push_back("more than one reason on standard error");
      } else {
        general = true;
      }
    }
    if (general && !failed.empty()) {
      problems_.push_back("a reason for the whole run beside a recording's own");
    }
    if (general) {
      for (const auto& [input, bytes] : scenario_.inputs) {
        failed.insert(input);
      }
    }
    checkTargets(failed, false);
    if (scenario_.batch() && !general && !standardOutput) {
      checkCount(failed);
    }
  }

  // The input that a batch's reason "'NAME' failed: ..." names.
  std::optional<std::string> failedInput(std::string_view reason) const {
    if (!scenario_.batch()) {
      return std::nullopt;
    }
    for (const auto& [input, bytes] : scenario_.inputs) {
      if (reason.starts_with("'" + input + "' failed: ")) {
        return input;
      }
    }
    return std::nullopt;
  }

  // Each target as it was or as the clean run wrote it; with `either`, it may be either
  // whatever became of its recording.
  void checkTargets(const std::set<std::string>& failed, bool either) {
    for (const Target& target : scenario_.targets) {
      const fs::path path = work_ / target.path;
      const std::optional<Bytes> now =
          fs::exists(path) ? std::optional(readFile(path)) : std::nullopt;
      const bool old = now == target.old;
      const bool clean = now == clean_.at(target.path);
      if (!old && !clean) {
        problems_.push_back(
            target.path + (now ? " is neither its old content nor the clean output" : " is gone"));
      } else if (either) {
        continue;
      } else if (failed.contains(target.input) && clean) {
        problems_.push_back(target.path + " was replaced though its recording failed");
      } else if (!failed.contains(target.input) && !clean) {
        problems_.push_back(target.path + " was not written though its recording was converted");
      }
    }
  }

  // A run ended by a signal may have converted a recording or not, but never half of one: its
  // targets are all new or all as they were.
  void checkTogether() {
    std::map<std::string, std::set<bool>> replaced;
    for (const Target& target : scenario_.targets) {
      const fs::path path = work_ / target.path;
      const std::optional<Bytes> now =
          fs::exists(path) ? std::optional(readFile(path)) : std::nullopt;
      replaced[target.input].insert(now == clean_.at(target.path));
    }
    for (const auto& [input, states] : replaced) {
      if (states.size() > 1) {
        problems_.push_back("some files of " + input + " were replaced and some not");
      }
    }
  }

  // A batch's last line counts the recordings that were converted, which are those replaced.
  void checkCount(const std::set<std::string>& failed) {
    if (!scenario_.batch()) {
      return;
    }
    const std::vector<std::string> lines = linesOf(run_.out);
    const std::string expected = std::string(kCountPrefix) +
                                 std::to_string(scenario_.inputs.size() - failed.size()) + " of " +
                                 std::to_string(scenario_.inputs.size()) + " recordings";
    if (lines.empty() || !lines.back().starts_with(kCountPrefix)) {
      problems_.push_back("no count of converted recordings on standard output");
    } else if (lines.back() != expected) {
      problems_.push_back("the count of converted recordings disagrees with the reasons");
    }
    std::set<std::string> replaced;
    for (const Target& target : scenario_.targets) {
      if (readFile(work_ / target.path) == clean_.at(target.path)) {
        replaced.insert(target.input);
      }
    }
    if (replaced.size() != scenario_.inputs.size() - failed.size()) {
      problems_.push_back("the count of converted recordings disagrees with the files replaced");
    }
  }

  void checkLeftovers() {
    std::set<fs::path> known;
    for (const auto& [input, bytes] : scenario_.inputs) {
      known.insert(input);
    }
    for (const std::string& folder : scenario_.folders) {
      known.insert(folder);
    }
    for (const Target& target : scenario_.targets) {
      known.insert(target.path);
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work_)) {
      const fs::path name = entry.path().lexically_relative(work_);
      if (known.contains(name)) {
        continue;
      }
      const std::string folder =
          name.parent_path().empty() ? "the work folder" : name.parent_path().string();
      problems_.push_back(isTemporaryName(name.filename().string())
                              ? "a temporary file left in " + folder
                              : "an unknown file left in " + folder);
    }
  }

  const Scenario& scenario_;
  const std::map<std::string, Bytes>& clean_;
  const fs::path work_;
  const Outcome& run_;
  std::vector<std::string> problems_;
};

// Runs that went wrong the same way after the same kind of call.
struct Group {
  std::vector<unsigned long> calls;
  std::string example;
};

class FaultSweep : public test::ScratchFolder {
 protected:
  fs::path work() const { return dir / "work"; }

  // The work folder as it is before every run.
  void restore(const Scenario& scenario) const {
    fs::remove_all(work());
    fs::create_directories(work());
    for (const auto& [name, bytes] : scenario.inputs) {
      put("work/" + name, bytes);
    }
    for (const std::string& folder : scenario.folders) {
      fs::create_directories(work() / folder);
    }
    for (const Target& target : scenario.targets) {
      if (target.old) {
        put("work/" + target.path, *target.old);
      }
    }
  }

  Outcome run(const Scenario& scenario, const std::vector<std::string>& settings) const {
    restore(scenario);
    fs::remove(dir / "fault.log");
    std::vector<std::string> args = scenario.program;
    args.insert(args.end(), scenario.args.begin(), scenario.args.end());
    std::vector<std::string> environment =
        childEnvironment({"VANTREL_FAULT_LOG=" + path("fault.log")});
    environment.insert(environment.end(), scenario.environment.begin(), scenario.environment.end());
    environment.insert(environment.end(), settings.begin(), settings.end());
    const std::vector<char*> argv = pointersTo(args);
    const std::vector<char*> envp = pointersTo(environment);
    const std::string outPath = path("stdout.txt");
    const std::string errPath = path("stderr.txt");
    const std::string workPath = work().string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(kChildSeconds);
      const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, kCapturedFileMode);
      const int errors = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, kCapturedFileMode);
      if (out < 0 || errors < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
          ::dup2(errors, STDERR_FILENO) < 0 || ::chdir(workPath.c_str()) != 0) {
        ::_exit(kCannotStart);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(kCannotStart);
    }
    Outcome result;
    ::waitpid(pid, &result.status, 0);
    result.out = textOf(outPath);
    result.err = textOf(errPath);
    const std::vector<std::string> logged = linesOf(textOf(dir / "fault.log"));
    if (!logged.empty()) {
      result.call = logged.front().substr(logged.front().find(' ') + 1);
    }
    return result;
  }

  // Runs the scenario without faults: what each target then holds, and how many calls a run
  // makes, fewest and most.
  void cleanRuns(const Scenario& scenario, std::map<std::string, Bytes>& clean,
                 unsigned long& fewest, unsigned long& most) const {
    fewest = ULONG_MAX;
    most = 0;
    for (int i = 0; i < kCleanRuns; ++i) {
      fs::remove(dir / "count.txt");
      const Outcome cleanRun = run(scenario, {"VANTREL_FAULT_COUNT_FILE=" + path("count.txt")});
      ASSERT_EQ(describeStatus(cleanRun.status), "exit 0") << cleanRun.err;
      ASSERT_EQ(cleanRun.err, "");
      const unsigned long calls = std::stoul("0" + textOf(dir / "count.txt"));
      ASSERT_GT(calls, 0u) << "the fault library counted no call";
      fewest = std::min(fewest, calls);
      most = std::max(most, calls);
      for (const Target& target : scenario.targets) {
        const Bytes written = readFile(work() / target.path);
        ASSERT_NE(std::optional(written), target.old) << target.path << " was not written";
        if (i == 0) {
          clean[target.path] = written;
        }
        ASSERT_EQ(written, clean[target.path]) << target.path << " differs between clean runs";
      }
    }
  }

  void sweep(const Scenario& scenario, Injection injection) {
    std::map<std::string, Bytes> clean;
    unsigned long fewest = 0;
    unsigned long most = 0;
    ASSERT_NO_FATAL_FAILURE(cleanRuns(scenario, clean, fewest, most));
    const std::string label = scenario.name + ", " + std::string(injected(injection).name);
    std::map<std::pair<std::string, std::string>, Group> groups;
    std::map<Ending, int> endings;
    int runs = 0;
    int hangs = 0;
    for (unsigned long call = 1; call <= most + kCallsBeyondClean && hangs < kMostHangs; ++call) {
      const Outcome result =
          run(scenario, {std::string(injected(injection).variable) + "=" + std::to_string(call)});
      ++runs;
      std::vector<std::string> problems = Verdict(scenario, clean, work(), result).problems();
      if (result.call.empty() && call <= fewest) {
        problems.push_back("the library acted on no call, though every clean run makes " +
                           std::to_string(fewest));
      }
      if (WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGALRM) {
        ++hangs;
      }
      if (problems.empty()) {
        ++endings[WIFSIGNALED(result.status)                     ? Ending::killed
                  : WEXITSTATUS(result.status) == kExitConverted ? Ending::converted
                                                                 : Ending::failedCleanly];
      }
      for (const std::string& problem : problems) {
        Group& group = groups[{problem, result.call.empty() ? "no call" : result.call}];
        if (group.calls.empty()) {
          group.example = "call " + std::to_string(call) + ": " + describeStatus(result.status) +
                          ", standard error: " + result.err.substr(0, kExampleLength);
        }
        if (group.calls.empty() || group.calls.back() != call) {
          group.calls.push_back(call);
        }
      }
    }
    std::ostringstream summary;
    summary << label << ": " << runs << " runs over calls 1 to " << runs << " (clean runs make "
            << fewest << " to " << most << "): " << endings[Ending::converted] << " converted, "
            << endings[Ending::failedCleanly] << " failed cleanly, " << endings[Ending::killed]
            << " killed by SIGTERM cleanly, "
            << runs - endings[Ending::converted] - endings[Ending::failedCleanly] -
                   endings[Ending::killed]
            << " with problems";
    std::cout << summary.str() << "\n";
    RecordProperty("summary", summary.str());
    EXPECT_LT(hangs, kMostHangs) << label << ": stopped after " << hangs << " hangs";
    for (const auto& [key, group] : groups) {
      std::ostringstream calls;
      for (const unsigned long call : group.calls) {
        calls << " " << call;
      }
      ADD_FAILURE() << label << ": " << key.first << ", after " << key.second << ", at "
                    << group.calls.size() << " calls:" << calls.str() << "\n  e.g. "
                    << group.example;
    }
  }
};

TEST_F(FaultSweep, OneConversion) {
  sweep(oneConversion(), Injection::fail);
}

TEST_F(FaultSweep, Batch) {
  sweep(batch(), Injection::fail);
}

TEST_F(FaultSweep, ConversionWithPicture) {
  sweep(conversionWithPicture(), Injection::fail);
}

TEST_F(FaultSweep, Table) {
  sweep(table(), Injection::fail);
}

TEST_F(FaultSweep, TableKeepingFiles) {
  sweep(tableKeepingFiles(), Injection::fail);
}

TEST_F(FaultSweep, TableWithPicture) {
  sweep(tableWithPicture(), Injection::fail);
}

TEST_F(FaultSweep, TableBatch) {
  sweep(tableBatch(), Injection::fail);
}

TEST_F(FaultSweep, TableWithPictureInterrupted) {
  sweep(tableWithPicture(), Injection::signal);
}

TEST_F(FaultSweep, TableBatchInterrupted) {
  sweep(tableBatch(), Injection::signal);
}

// The module is built for `make test` before this test; a tree without it has nothing to sweep.
TEST_F(FaultSweep, PythonConvert) {
#ifdef VANTREL_PYTHON_MODULE_DIR
  sweep(pythonConvert(), Injection::fail);
#else
  GTEST_SKIP() << "the Python module was not built for this tree (make test builds it)";
#endif
}

TEST_F(FaultSweep, PythonConvertInterrupted) {
#ifdef VANTREL_PYTHON_MODULE_DIR
  sweep(pythonConvert(), Injection::signal);
#else
  GTEST_SKIP() << "the Python module was not built for this tree (make test builds it)";
#endif
}

TEST_F(FaultSweep, BatchInterrupted) {
  sweep(batch(), Injection::signal);
}

TEST_F(FaultSweep, OneConversionInterrupted) {
  sweep(oneConversion(), Injection::signal);
}

}  // namespace
}  // namespace vantrel
