#include "app/vantrel_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "app/file_names.h"
#include "app/tracker_choice.h"
#include "conversion/saving.h"
#include "conversion/tmot_settings.h"
#include "input/rate_text.h"

namespace vantrel {

namespace {

constexpr std::size_t kExportNameLimit = 31;
constexpr std::string_view kBlank = " ";
constexpr std::string_view kOpenExtension = ".tmot";
constexpr std::string_view kSaveExtension = ".c3d";
constexpr std::string_view kSettingsExtension = "tmot";
constexpr std::string_view kTryExportAgain = "Click 'Export' to try again.";

struct MessageMapEntry {
  ControlId control;
  void (CVantrelDlg::*handler)();
};

constexpr MessageMapEntry kMessageMap[] = {
    {IDC_OPEN, &CVantrelDlg::OnOpen},
    {IDC_PROCESS, &CVantrelDlg::OnProcess},
    {IDC_EXPORT, &CVantrelDlg::OnExport},
    {IDC_EXIT, &CVantrelDlg::OnExit},
    {IDC_TRACKER_LIST, &CVantrelDlg::OnTrackerSelChange},
    {IDC_ADD, &CVantrelDlg::OnAdd},
    {IDC_REMOVE, &CVantrelDlg::OnRemove},
    {IDOK, &CVantrelDlg::OnOK},
    {IDCANCEL, &CVantrelDlg::OnCancel},
    {IDCLOSE, &CVantrelDlg::OnClose},
};

// What is still heard while a step runs off the interface thread.
constexpr ControlId kCommandsWhileBusy[] = {IDCANCEL, IDCLOSE};

// The first `limit` characters of UTF-8 text, never cutting one in two.
std::string_view characterPrefix(std::string_view text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continuation && characters++ == limit) {
      return text.substr(0, i);
    }
  }
  return text;
}

// The rate truncated toward zero, in full however large; a float beyond the range of int
// cannot be converted to one.
std::string frameRateText(float rate) {
  char text[64];
  // Adding 0.0 turns the -0 that truncating a small negative rate gives into 0.
  std::snprintf(text, sizeof text, "%.0fhz", std::trunc(static_cast<double>(rate)) + 0.0);
  return text;
}

void enableEach(DialogWindow& window, std::span<const ControlId> controls, bool enabled) {
  for (ControlId control : controls) {
    window.enable(control, enabled);
  }
}

std::string failurePrompt(std::string_view action, std::string_view name, std::string_view reason,
                          std::string_view next) {
  std::string prompt = "Could not ";
  prompt.append(action).append(" ").append(name).append(": ").append(reason).append(".");
  if (!next.empty()) {
    prompt.append(" ").append(next);
  }
  return prompt;
}

}  // namespace

namespace prompts {

std::string couldNotRead(std::string_view name, std::string_view reason) {
  return failurePrompt("read", name, reason, {});
}

std::string couldNotProcess(std::string_view name, std::string_view reason) {
  return failurePrompt("process", name, reason, {});
}

std::string couldNotBuild(std::string_view name, std::string_view reason) {
  return failurePrompt("build the C3D file of", name, reason, kTryExportAgain);
}

std::string couldNotSave(std::string_view name, std::string_view reason) {
  return failurePrompt("save", name, reason, kTryExportAgain);
}

std::string inProgress(std::string_view step, std::string_view name, int percent) {
  std::string prompt(step);
  prompt.append(" ").append(name).append(": ").append(std::to_string(percent));
  return prompt.append("% done.  Press Esc to cancel.");
}

}  // namespace prompts

std::string defaultExportName(std::string_view title) {
  const std::string_view head = characterPrefix(title, kExportNameLimit);
  return std::string(head.substr(0, head.find_last_of('.')));
}

AnalysisTexts analysisTexts(const C3DStream& converter) {
  return {frameRateText(converter.frameRate), std::to_string(converter.frameCount),
          std::to_string(converter.sensorCount), std::to_string(converter.eventCount)};
}

std::string outputItemText(OutputItemCode code) {
  const int row = outputItemRow(code);
  return row < 0 ? std::to_string(code) : std::string(outputItemName(row));
}

// What Open's step found, handed from its thread to the interface thread.
struct CVantrelDlg::Opening {
  Expected<InputBuffer> read = Failure{};
  // Opened as a raw stream unless the stored settings were read and processed.
  Outcome settings{OutcomeKind::NoSettings};
};

CVantrelDlg::CVantrelDlg(DialogWindow& window, FileSystem& files)
    : window_(window),
      files_(files),
      itemCatalogue_(window, IDC_ITEM_CATALOGUE),
      outputList_(window, IDC_OUTPUT_LIST),
      trackerList_(window, IDC_TRACKER_LIST),
      radians_(window, IDC_RADIANS),
      metric_(window, IDC_METRIC),
      frameRateBox_(window, IDC_FRAME_RATE),
      sensorsBox_(window, IDC_SENSORS),
      eventsBox_(window, IDC_EVENTS),
      framesBox_(window, IDC_FRAMES) {
  // Every long converter step of the dialog's runs as a step off the interface thread.
  for (C3DStream& converter : converters_) {
    converter.progress = [this](double done) { return work_.report(done); };
  }
}

void CVantrelDlg::OnInitDialog() {
  window_.setIcons();
  for (int row = 0; row < kTrackerCount; ++row) {
    trackerList_.insertRow(row, std::string(trackerName(row)));
  }
  for (int row = 0; row < kOutputItemCount; ++row) {
    itemCatalogue_.insertRow(row, std::string(outputItemName(row)));
  }
  input_ = {};
  ResetDialog();
}

void CVantrelDlg::OnCommand(ControlId control) {
  if (busy_ && std::ranges::find(kCommandsWhileBusy, control) == std::end(kCommandsWhileBusy)) {
    return;
  }
  for (const MessageMapEntry& entry : kMessageMap) {
    if (entry.control == control) {
      (this->*entry.handler)();
      return;
    }
  }
}

void CVantrelDlg::OnDropFiles(const std::string& path) {
  OpenFile(path);
}

void CVantrelDlg::setPrompt(std::string_view prompt) {
  prompt_ = prompt;
  window_.setText(IDC_PROMPT, prompt_);
}

void CVantrelDlg::ResetDialog() {
  setPrompt(prompts::kOpen);
  itemCatalogue_.select(-1);
  trackerList_.select(-1);
  outputList_.clear();
  radians_.setChecked(false);
  metric_.setChecked(false);
  for (EditBoxControl* box : {&frameRateBox_, &sensorsBox_, &framesBox_, &eventsBox_}) {
    box->setText(std::string(kBlank));
  }
  ApplyControlMask(kAllControls);
}

void CVantrelDlg::ApplyControlMask(ControlMask mask) {
  mask_ = mask;
  for (int bit = 0; bit < 8; ++bit) {
    window_.enable(kMaskedControls[bit], (mask >> bit & 1) != 0);
  }
}

// The spare's step has ended: it holds the recording from now on, and the other converter lets
// go of what it held.
void CVantrelDlg::adoptSpare() {
  current_ = 1 - current_;
  dropSpare();
}

void CVantrelDlg::dropSpare() {
  spare().loadStream(nullptr, 0);
}

// The window calls `finish` on the interface thread once `run` has ended; the stage's controls
// and prompt are back by then, and `finish` changes them as the step's outcome asks.
void CVantrelDlg::runStep(std::string_view step, std::string name, std::function<void()> run,
                          std::function<void()> finish) {
  busy_ = true;
  work_.reset();
  window_.runInBackground(
      {.run = std::move(run),
       .showProgress = [this, step, name = std::move(name)] { showStepProgress(step, name); },
       .finished =
           [this, finish = std::move(finish)] {
             endStep();
             finish();
             if (closeWhenIdle_ && !busy_) {
               OnExit();
             }
           }});
}

// Only a step long enough to be noticed disables the controls, so that short ones do not flash.
void CVantrelDlg::showStepProgress(std::string_view step, const std::string& name) {
  if (!controlsHeld_) {
    enableEach(window_, kMaskedControls, false);
    enableEach(window_, kUngovernedControls, false);
    controlsHeld_ = true;
  }
  window_.setText(IDC_PROMPT, prompts::inProgress(step, name, work_.percentDone()));
}

void CVantrelDlg::endStep() {
  busy_ = false;
  if (controlsHeld_) {
    enableEach(window_, kUngovernedControls, true);
    ApplyControlMask(mask_);
    controlsHeld_ = false;
  }
  window_.setText(IDC_PROMPT, prompt_);
}

std::string CVantrelDlg::recordingName() const {
  return printableName(window_.title());
}

// Running out of memory fails a read like any other reason: the recording opened before stays.
Expected<InputBuffer> CVantrelDlg::readFile(const std::string& path) {
  try {
    return files_.readWholeFile(path);
  } catch (const std::bad_alloc&) {
    return Failure{std::string(kNotEnoughMemory)};
  }
}

Outcome CVantrelDlg::save(const std::string& path) {
  return saveC3D(
      current(), files_, path,
      [recording = input_.identity()](const FileIdentity& file) { return file == recording; });
}

// A recording whose file shrank or changed since Open can no longer be trusted: it is let go,
// and the prompt says why.
bool CVantrelDlg::recordingIntact() {
  const std::optional<Failure> damage = input_.damage();
  if (!damage) {
    return true;
  }
  const std::string name = recordingName();
  for (C3DStream& converter : converters_) {
    converter.loadStream(nullptr, 0);
  }
  input_ = {};
  ResetDialog();
  window_.setTitle(std::string(kAppTitle));
  setPrompt(prompts::couldNotRead(name, damage->reason));
  return false;
}

// A cancelled file dialog changes nothing: the window goes on showing the recording opened
// before, which Process and Export still work on.
void CVantrelDlg::OnOpen() {
  const std::optional<std::string> path = window_.askOpenPath({.filter = kOpenFilter,
                                                               .defaultExtension = kOpenExtension,
                                                               .initialName = {},
                                                               .overwritePrompt = false});
  if (path) {
    OpenFile(*path);
  }
}

void CVantrelDlg::OpenFile(const std::string& path) {
  if (busy_) {
    return;
  }
  auto opening = std::make_shared<Opening>();
  runStep(
      prompts::kOpening, printableName(fileNameOf(path)),
      [this, path, opening] { readAndProcess(path, *opening); },
      [this, path, opening] { finishOpen(path, *opening); });
}

// On the step's thread: the recording opened before stays in the other converter meanwhile.
void CVantrelDlg::readAndProcess(const std::string& path, Opening& opening) {
  opening.read = readFile(path);
  if (!opening.read || extensionOf(fileNameOf(path)) != kSettingsExtension) {
    return;
  }
  opening.settings = openWithStoredSettings(spare(), opening.read->data(), opening.read->length());
}

// Whatever keeps the file from opening leaves the recording opened before, and the window
// showing it, as they were.
void CVantrelDlg::finishOpen(const std::string& path, Opening& opening) {
  const std::string_view fileName = fileNameOf(path);
  const std::string name = printableName(fileName);
  if (work_.stopRequested()) {
    dropSpare();
    return;
  }
  if (!opening.read) {
    setPrompt(prompts::couldNotRead(name, opening.read.reason()));
    return;
  }
  if (const std::optional<Failure> damage = opening.read->damage()) {
    dropSpare();
    setPrompt(prompts::couldNotRead(name, damage->reason));
    return;
  }
  if (!opening.settings) {
    spare().loadStream(opening.read->data(), opening.read->length());
  }
  // The old bytes go only once no converter refers to them.
  adoptSpare();
  input_ = std::move(*opening.read);
  ResetDialog();
  window_.setTitle(std::string(fileName));
  if (opening.settings) {
    ShowAnalysis();
    setPrompt(prompts::kSettingsFound);
  } else if (opening.settings.kind == OutcomeKind::OutOfMemory) {
    setPrompt(prompts::couldNotProcess(name, kNotEnoughMemory));
  } else {
    setPrompt(prompts::kRawStream);
  }
}

void CVantrelDlg::OnTrackerSelChange() {
  const int row = trackerList_.selectedRow();
  if (row < 0) {
    return;
  }
  ResetDialog();
  // Export still saves the analysis of the earlier tracker.
  setPrompt(hasAnalysis() ? prompts::kAnalysisOutdated : prompts::kTrackerChosen);
  trackerList_.select(row);
  C3DStream& converter = current();
  const TrackerEntry& tracker = kTrackers[row];
  converter.trackerCode = tracker.code;
  const std::optional<ControlMask> mask = chosenTrackerMask(tracker.code);
  if (mask && tracker.rateText) {
    ApplyControlMask(*mask);
    frameRateBox_.setText(std::string(*tracker.rateText));
  }
  converter.outputItems.clear();
  for (OutputItemCode item : tracker.defaultItems) {
    outputList_.insertRow(static_cast<int>(converter.outputItems.size()), outputItemText(item));
    converter.outputItems.push_back(item);
  }
}

void CVantrelDlg::OnAdd() {
  const int row = itemCatalogue_.selectedRow();
  if (row < 0) {
    return;
  }
  current().outputItems.push_back(outputItemCode(row));
  const int added = outputList_.rowCount();
  outputList_.insertRow(added, std::string(outputItemName(row)));
  outputList_.show(added);
  if (hasAnalysis()) {
    setPrompt(prompts::kAnalysisOutdated);
  }
}

void CVantrelDlg::OnRemove() {
  const int row = outputList_.selectedRow();
  // The list never has more rows than outputItems has items: both grow together, and
  // ResetDialog empties the list alone.
  if (row < 0) {
    return;
  }
  std::vector<OutputItemCode>& items = current().outputItems;
  items.erase(items.begin() + row);
  outputList_.deleteRow(row);
  // A list box moves the selection on to the next row; a second click must not remove it.
  outputList_.select(-1);
  if (hasAnalysis()) {
    setPrompt(prompts::kAnalysisOutdated);
  }
}

// Processing works in the spare converter: until it ends, the recording keeps its earlier
// analysis, which a cancel leaves as it was.
void CVantrelDlg::OnProcess() {
  const C3DStream& recording = current();
  if (recording.trackerCode == kUnknownTracker) {
    if (recording.streamBytes != nullptr) {
      setPrompt(prompts::kChooseTracker);
    }
    return;
  }
  const float rate = parseRateText(frameRateBox_.firstLine());
  // Character-header trackers work their rate out from the sensor count.
  if (!isCharacterHeaderTracker(recording.trackerCode) && !(rate > 0.0f)) {
    setPrompt(prompts::kTypeFrameRate);
    return;
  }
  const bool degrees = !radians_.isChecked();
  const bool inches = !metric_.isChecked();
  C3DStream& next = spare();
  next.loadStream(recording.streamBytes, recording.streamLength);
  next.trackerCode = recording.trackerCode;
  next.outputItems = recording.outputItems;
  auto outcome = std::make_shared<Outcome>();
  runStep(
      prompts::kProcessing, recordingName(),
      [&next, degrees, inches, rate, outcome] {
        *outcome = next.tryProcess(degrees, inches, rate);
      },
      [this, outcome] { finishProcess(*outcome); });
}

namespace {

// The prompt after a processing that was not stopped.
std::string_view processedPrompt(const Outcome& outcome) {
  switch (outcome.kind) {
    case OutcomeKind::Done:
      return prompts::kAnalysed;
    case OutcomeKind::NoRecordLayout:
      return prompts::kNoRecordLayout;
    default:
      return prompts::kNoCompleteFrame;
  }
}

}  // namespace

// An Esc that came as the step ended still cancels it.
void CVantrelDlg::finishProcess(const Outcome& outcome) {
  if (work_.stopRequested() || outcome.kind == OutcomeKind::Stopped ||
      outcome.kind == OutcomeKind::OutOfMemory) {
    dropSpare();
    if (outcome.kind == OutcomeKind::OutOfMemory) {
      setPrompt(prompts::couldNotProcess(recordingName(), kNotEnoughMemory));
    }
    return;
  }
  if (!recordingIntact()) {
    return;
  }
  // Processing that finds nothing replaces the analysis too: the window shows what Export has.
  adoptSpare();
  ShowAnalysis();
  setPrompt(processedPrompt(outcome));
}

void CVantrelDlg::ShowAnalysis() {
  const C3DStream& converter = current();
  trackerList_.select(trackerRow(converter.trackerCode));
  outputList_.clear();
  for (std::size_t i = 0; i < converter.outputItems.size(); ++i) {
    outputList_.insertRow(static_cast<int>(i), outputItemText(converter.outputItems[i]));
  }
  const AnalysisTexts texts = analysisTexts(converter);
  radians_.setChecked(!converter.anglesInDegrees);
  metric_.setChecked(!converter.inchUnits);
  frameRateBox_.setText(texts.frameRate);
  framesBox_.setText(texts.frames);
  sensorsBox_.setText(texts.sensors);
  eventsBox_.setText(texts.events);
  ApplyControlMask(converter.trackerCode == kHubTracker ? kHubAnalysedMask : kAnalysedMask);
}

// A built file that is still unread is saved as it is; otherwise it is built first.
void CVantrelDlg::OnExport() {
  if (current().frameCount == 0) {
    return;
  }
  if (current().in_avail() > 0) {
    askWhereAndSave();
    return;
  }
  auto outcome = std::make_shared<Outcome>();
  runStep(
      prompts::kBuilding, recordingName(), [this, outcome] { *outcome = current().tryBuild(); },
      [this, outcome] { finishBuild(*outcome); });
}

// A cancelled build goes, even one that ended in full: Export starts from nothing built.
void CVantrelDlg::finishBuild(const Outcome& outcome) {
  if (work_.stopRequested() || !outcome) {
    current().discardBuild();
    if (outcome.kind == OutcomeKind::OutOfMemory) {
      setPrompt(prompts::couldNotBuild(recordingName(), kNotEnoughMemory));
    }
    return;
  }
  if (recordingIntact()) {
    askWhereAndSave();
  }
}

void CVantrelDlg::askWhereAndSave() {
  const std::optional<std::string> path =
      window_.askSavePath({.filter = kSaveFilter,
                           .defaultExtension = kSaveExtension,
                           .initialName = defaultExportName(window_.title()),
                           .overwritePrompt = true});
  if (!path) {
    return;
  }
  std::string name = printableName(fileNameOf(*path));
  auto outcome = std::make_shared<Outcome>();
  runStep(
      prompts::kSaving, name, [this, path = *path, outcome] { *outcome = save(path); },
      [this, name, outcome] { finishSave(name, *outcome); });
}

namespace {

// Why a save failed, in the prompt's words.
std::string_view saveFailure(const Outcome& outcome) {
  if (outcome.kind == OutcomeKind::OutOfMemory) {
    return kNotEnoughMemory;
  }
  return outcome.reason == kIsInputReason ? kSaveOverInput : std::string_view(outcome.reason);
}

}  // namespace

// A failed or cancelled save leaves whatever stood at the path as it was, and keeps the bytes
// for the next Export. A save that was whole before Esc reached it stands.
void CVantrelDlg::finishSave(const std::string& name, const Outcome& outcome) {
  if (outcome.kind == OutcomeKind::Stopped) {
    return;
  }
  if (!outcome) {
    setPrompt(prompts::couldNotSave(name, saveFailure(outcome)));
    return;
  }
  current().loadStream(nullptr, 0);
  input_ = {};
  ResetDialog();
  window_.setTitle(std::string(kAppTitle));
}

void CVantrelDlg::OnExit() {
  // Nothing may read the bytes once they are gone.
  for (C3DStream& converter : converters_) {
    converter.loadStream(nullptr, 0);
  }
  input_ = {};
  window_.closeWindow();
}

// Enter in the frame-rate box means the rate is typed; anywhere else it does nothing, so that no
// key but Esc closes the window with the work in it.
void CVantrelDlg::OnOK() {
  if (window_.focusedControl() == IDC_FRAME_RATE) {
    OnProcess();
  }
}

void CVantrelDlg::OnCancel() {
  if (busy_) {
    work_.requestStop();
  } else {
    OnExit();
  }
}

void CVantrelDlg::OnClose() {
  if (busy_) {
    closeWhenIdle_ = true;
    work_.requestStop();
  } else {
    OnExit();
  }
}

}  // namespace vantrel
