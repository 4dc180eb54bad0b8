#include "app/vantrel_dlg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "app/export_choices.h"
#include "app/file_names.h"
#include "app/settings_file.h"
#include "app/tracker_choice.h"
#include "base/counted.h"
#include "conversion/outputs.h"
#include "files/paths.h"
#include "input/detection.h"
#include "input/rate_text.h"
#include "input/record_layout.h"
#include "input/tmot_reader.h"
#include "picture/picture_layout.h"

namespace vantrel {

namespace {

constexpr std::size_t kExportNameLimit = 31;
constexpr std::string_view kBlank = " ";
constexpr std::string_view kOpenExtension = ".tmot";
constexpr std::string_view kTryExportAgain = "Click 'Export' to try again.";
constexpr std::string_view kSettingsFilter =
    "Vantrel Settings (*.vset)|*.vset|All Files (*.*)|*.*||";

struct MessageMapEntry {
  ControlId control;
  void (CVantrelDlg::*handler)();
};

constexpr MessageMapEntry kMessageMap[] = {
    {IDC_OPEN, &CVantrelDlg::OnOpen},
    {IDC_PROCESS, &CVantrelDlg::OnProcess},
    {IDC_EXPORT, &CVantrelDlg::OnExport},
    {IDM_CONVERT_SEVERAL, &CVantrelDlg::OnConvertSeveral},
    {IDC_EXIT, &CVantrelDlg::OnExit},
    {IDC_TRACKER_LIST, &CVantrelDlg::OnTrackerSelChange},
    {IDC_ADD, &CVantrelDlg::OnAdd},
    {IDC_REMOVE, &CVantrelDlg::OnRemove},
    {IDM_MOVE_UP, &CVantrelDlg::OnMoveUp},
    {IDM_MOVE_DOWN, &CVantrelDlg::OnMoveDown},
    {IDM_SHOW_IN_FOLDER, &CVantrelDlg::OnShowInFolder},
    {IDM_APPLY_SETTINGS, &CVantrelDlg::OnApplySettings},
    {IDM_SAVE_SETTINGS, &CVantrelDlg::OnSaveSettings},
    {IDC_FRAME_RATE, &CVantrelDlg::OnSettingChange},
    {IDC_RADIANS, &CVantrelDlg::OnSettingChange},
    {IDC_METRIC, &CVantrelDlg::OnSettingChange},
    {IDOK, &CVantrelDlg::OnOK},
    {IDCANCEL, &CVantrelDlg::OnCancel},
    {IDCLOSE, &CVantrelDlg::OnClose},
};

// What is still heard while a step runs off the interface thread.
constexpr ControlId kCommandsWhileBusy[] = {IDCANCEL, IDCLOSE};

// A box left empty, or holding blanks alone, says nothing.
bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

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

// The rate in full, in the fewest digits that the Frame Rate box reads back as the same rate:
// "120hz", "119.88hz". What the box shows is the rate that Export writes.
std::string frameRateText(float rate) {
  char text[64];
  // Adding 0 turns -0 into 0.
  const std::to_chars_result written =
      std::to_chars(std::begin(text), std::end(text), rate + 0.0f, std::chars_format::fixed);
  return std::string(std::begin(text), written.ptr) + "hz";
}

// The rate that Process reads from the Frame Rate box for the tracker: 0 for a tracker that
// works its rate out from the sensor count, when the box is blank; else why it reads none, as
// the prompt says it.
Expected<float> rateFor(TrackerCode tracker, std::string_view text) {
  const Expected<float> rate = readRate(text);
  const bool blank = isBlank(text);
  if (rate || (blank && isCharacterHeaderTracker(tracker))) {
    return rate ? *rate : 0.0f;
  }
  return Failure{blank ? std::string(prompts::kTypeFrameRate)
                       : prompts::rateRefused(rate.reason())};
}

// The angle unit that the Radians box gives: none when the data decide.
std::optional<bool> degreesOf(CheckState angles) {
  return angles == CheckState::Undecided ? std::nullopt
                                         : std::optional(angles == CheckState::Clear);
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

std::string couldNotSave(std::string_view name, std::string_view reason) {
  return failurePrompt("save", name, reason, kTryExportAgain);
}

std::string settingsNotSaved(std::string_view name, std::string_view reason) {
  return failurePrompt("save", name, reason, {});
}

std::string settingsSaved(std::string_view name) {
  std::string prompt = "Saved the settings in ";
  return prompt.append(name).append(
      ": 'Apply Settings' in the File menu gives them to another recording.");
}

std::string settingsDetected(const SettingsProposal& best) {
  const TrackerEntry& tracker = trackerOf(best.tracker);
  std::string prompt = "Detected " + std::string(tracker.name) + "'s records.";
  // Trackers that share one rate among their sensors take theirs from the data.
  if (!isCharacterHeaderTracker(best.tracker)) {
    prompt += "  Rate not in the data: " + frameRateText(best.rate) + " assumed.";
  }
  if (const std::optional<ControlMask> mask = chosenTrackerMask(best.tracker);
      mask && (*mask & control_bit::kMetric) != 0) {
    prompt += best.inchUnits ? "  Distances read as inches: tick Metric if they are centimetres."
                             : "  Distances read as centimetres: untick Metric if they are inches.";
  }
  return prompt;
}

std::string noTrackerFound(std::string_view name) {
  std::string prompt = "No tracker's records found in ";
  return prompt.append(name).append(
      ": choose the tracker, the output items and the frame rate, then click 'Process'.");
}

std::string rateRefused(std::string_view reason) {
  std::string prompt = "Frame Rate ";
  return prompt.append(reason).append(".");
}

// "&1 /lab/walk.tmot": the number is the entry's mnemonic, and a '&' of the path stays one.
std::string recentFile(std::size_t index, std::string_view path) {
  std::string shown = "&" + std::to_string(index + 1) + " ";
  for (const char c : path) {
    shown += c;
    if (c == kMnemonicMark) {
      shown += c;
    }
  }
  return shown;
}

std::string closeUnsaved(std::string_view name) {
  std::string question(name);
  return question.append(" is not saved.  Close Vantrel anyway?");
}

std::string settingsUnclear(std::string_view best) {
  std::string prompt = "The data fit more than one reading, such as ";
  return prompt.append(best).append(
      ": choose the tracker, the output items and the frame rate, then click 'Process'.");
}

std::string storedSettingsReplaced(std::string_view stored, std::string_view chosen) {
  std::string prompt(stored);
  prompt.append("'s stored settings were replaced with ").append(chosen);
  return prompt.append("'s defaults; choose ").append(stored).append(" to get them back.");
}

std::string warned(const std::vector<std::string>& warnings) {
  std::string prompt = "Warning: " + warnings.front() + ".";
  if (warnings.size() > 1) {
    prompt += "  " + std::to_string(warnings.size() - 1) + " more in the preview.";
  }
  return prompt;
}

std::string saved(std::span<const std::string> names, std::string_view folder, std::size_t warnings,
                  std::span<const std::string> leftBehind) {
  std::string prompt = "Saved ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    prompt.append(i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ")).append(names[i]);
  }
  prompt.append(" in ").append(folder).append(".");
  if (warnings > 0) {
    prompt.append("  Its analysis has ").append(std::to_string(warnings));
    prompt.append(warnings == 1 ? " warning" : " warnings").append(": see the preview.");
  }
  for (const std::string& left : leftBehind) {
    prompt.append("  ").append(left).append(".");
  }
  return prompt;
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

AnalysisTexts analysisTexts(float rate, std::int32_t frames, std::size_t sensors,
                            std::size_t events) {
  return {frameRateText(rate), std::to_string(frames), std::to_string(sensors),
          std::to_string(events)};
}

AnalysisTexts analysisTexts(const Analysis& analysis) {
  return analysisTexts(analysis.frameRate, analysis.frameCount, analysis.sensorNumbers.size(),
                       analysis.events.size());
}

// What Open's step found, handed from its thread to the interface thread.
struct CVantrelDlg::Opening {
  Expected<InputBuffer> read = Failure{};
  // Opened as a raw stream unless the stored settings, or those its data suggest, were read
  // and processed.
  Outcome settings{OutcomeKind::NoSettings};
  // What the data of a raw stream suggest.
  std::optional<Detection> detection;
  std::shared_ptr<const TrajectoryPicture> preview;
};

// What Convert Several's step was asked, and what it found.
struct CVantrelDlg::Batch {
  BatchRequest request;
  BatchOutcome outcome;
};

// What Export's step did: processed first when the settings on screen had changed, then wrote.
struct CVantrelDlg::Saving {
  std::optional<Settings> processWith;
  ExportChoice choice;
  // The chosen file first, then the format's companion beside it.
  std::vector<std::string> paths;
  Outcome processed;
  Outcome written{OutcomeKind::Stopped};
  // The file that the failure of `written` is about.
  std::size_t failedPath = 0;
  // What the files replaced and is still beside them, as the prompt says it.
  std::vector<std::string> leftBehind;
  std::shared_ptr<const TrajectoryPicture> preview;
};

namespace {

struct PutInPlace {
  Outcome outcome;
  // The file that the failure is about.
  std::size_t failed = 0;
  std::vector<std::string> leftBehind;
};

// Every file takes its target's place, or none does; a target that could not be put back after
// all is said with the reason.
PutInPlace putInPlace(std::span<const std::unique_ptr<OutputFile>> files,
                      std::span<const std::string> paths) {
  std::vector<OutputFile*> together;
  for (const std::unique_ptr<OutputFile>& file : files) {
    together.push_back(file.get());
  }
  const ClosedTogether closed = closeTogether(together);
  const auto name = [&](std::size_t file) { return printableName(fileNameOf(paths[file])); };
  PutInPlace placed;
  for (const auto& [file, left] : closed.leftBehind) {
    placed.leftBehind.push_back(
        "What " + name(file) +
        " replaced is still beside it, in a hidden file ending in .tmp: " + left.reason);
  }
  if (closed.failed) {
    std::string reason = closed.reason;
    for (const auto& [file, kept] : closed.notPutBack) {
      reason += "; " + name(file) + " is new and could not be put back: " + kept.reason;
    }
    placed.outcome = {OutcomeKind::FileFailure, reason};
    placed.failed = *closed.failed;
  }
  return placed;
}

}  // namespace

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
      framesBox_(window, IDC_FRAMES) {}

Outcome CVantrelDlg::process(DialogRecording& recording, const Settings& settings) {
  Analysed analysed =
      analyse(recording.stream, settings, [this](double done) { return work_.report(done); });
  recording.tracker = settings.tracker;
  recording.items = settings.items;
  const bool found = analysed.outcome || analysed.outcome.kind == OutcomeKind::NoCompleteFrame;
  recording.analysis = found ? std::move(analysed.analysis) : Analysis{};
  return analysed.outcome;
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
  showRecentFiles();
  window_.enable(IDM_SHOW_IN_FOLDER, false);
}

void CVantrelDlg::OnCommand(ControlId control) {
  if (busy_ && std::ranges::find(kCommandsWhileBusy, control) == std::end(kCommandsWhileBusy)) {
    return;
  }
  if (control >= IDM_RECENT_FIRST && control < IDM_RECENT_FIRST + kMostRecent) {
    OnRecentFile(control - IDM_RECENT_FIRST);
    return;
  }
  for (const MessageMapEntry& entry : kMessageMap) {
    if (entry.control == control) {
      (this->*entry.handler)();
      return;
    }
  }
}

void CVantrelDlg::OnDropFiles(const std::vector<std::string>& paths) {
  if (busy_ || paths.empty()) {
    return;
  }
  if (paths.size() == 1 && !files_.filesInFolder(paths.front())) {
    OpenFile(paths.front());
    return;
  }
  std::vector<std::string> recordings = recordingsAmong(paths, files_);
  if (recordings.empty()) {
    setPrompt(prompts::kNoRecordingsDropped);
    return;
  }
  convertSeveral(std::move(recordings));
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
  // Until the user or an analysis says otherwise, the data decide the angle unit.
  radians_.setState(CheckState::Undecided);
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

// The spare's step has ended: it holds the recording from now on, and the other one lets
// go of what it held.
void CVantrelDlg::adoptSpare() {
  current_ = 1 - current_;
  dropSpare();
}

void CVantrelDlg::dropSpare() {
  spare().load({});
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
             stepEnded_ = window_.now();
             if (closeWhenIdle_ && !busy_) {
               closeWhenIdle_ = false;
               closeIfAgreed();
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

// A recording whose file shrank or changed since Open can no longer be trusted: it is let go,
// and the prompt says why.
bool CVantrelDlg::recordingIntact() {
  const std::optional<Failure> damage = input_.damage();
  if (!damage) {
    return true;
  }
  const std::string name = recordingName();
  forgetRecording();
  setPrompt(prompts::couldNotRead(name, damage->reason));
  return false;
}

// A cancelled file dialog changes nothing: the window goes on showing the recording opened
// before, which Process and Export still work on.
void CVantrelDlg::OnOpen() {
  const std::optional<std::string> path = window_.askOpenPath(
      {.filter = kOpenFilter,
       .defaultExtension = kOpenExtension,
       .initialName = {},
       .initialFolder = window_.storedSetting(kLastFolderSetting).value_or(std::string()),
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
      [this, path, opening, area = window_.previewArea()] {
        readAndProcess(path, *opening);
        if (opening->settings) {
          opening->preview = drawPreview(spare(), printableName(fileNameOf(path)), area);
        }
      },
      [this, path, opening] { finishOpen(path, *opening); });
}

// On the step's thread: the recording opened before stays as it is meanwhile.
void CVantrelDlg::readAndProcess(const std::string& path, Opening& opening) {
  opening.read = readFile(path);
  if (!opening.read) {
    return;
  }
  const std::span<const std::uint8_t> whole(opening.read->data(), opening.read->length());
  if (extensionOf(fileNameOf(path)) == kTmotExtension) {
    if (const std::optional<StoredSettings> stored =
            readStoredSettings(whole.data(), whole.size())) {
      opening.settings = openStored(spare(), *stored);
      return;
    }
  }
  // A raw stream is processed at once with the settings its data suggest, when they are clear.
  opening.detection = detectSettings(whole, {}, [this](double done) { return work_.report(done); });
  spare().load(whole);
  if (opening.detection->clear) {
    const SettingsProposal& best = opening.detection->proposals.front();
    // The angle unit detected is the one read, not the one a first sample would suggest.
    opening.settings = process(spare(), {.tracker = best.tracker,
                                         .items = best.items,
                                         .rate = best.rate,
                                         .inchUnits = best.inchUnits,
                                         .anglesInDegrees = best.anglesInDegrees,
                                         .trackerFrom = SettingSource::Detected,
                                         .itemsFrom = SettingSource::Detected,
                                         .anglesFrom = SettingSource::Detected});
  }
}

// A .tmot recording with its stored settings: they hold, and the data only warn when they
// clearly read otherwise.
Outcome CVantrelDlg::openStored(DialogRecording& recording, const StoredSettings& stored) {
  recording.load(stored.stream);
  const Outcome processed = process(recording, storedSettingsOf(stored));
  if (processed) {
    if (std::optional<std::string> doubt = otherReading(stored.stream, recording.analysis)) {
      recording.analysis.warnings.push_back(std::move(*doubt));
    }
  }
  return processed;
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
    spare().load({opening.read->data(), opening.read->length()});
  }
  // The old bytes go only once no recording refers to them.
  adoptSpare();
  input_ = std::move(*opening.read);
  recordingPath_ = path;
  rememberFolderOf(path);
  rememberRecent(path);
  ResetDialog();
  window_.setTitle(std::string(fileName));
  window_.showPreview(opening.preview);
  window_.setPreviewNote({});
  stored_.reset();
  savedAs_.reset();
  if (opening.settings && opening.detection) {
    ShowAnalysis();
    showProcessed(opening.settings,
                  prompts::settingsDetected(opening.detection->proposals.front()));
  } else if (opening.settings) {
    ShowAnalysis();
    stored_ = analysedSettings();
    analysedWithStored_ = true;
    showProcessed(opening.settings, prompts::kSettingsFound);
  } else if (opening.settings.kind == OutcomeKind::OutOfMemory) {
    setPrompt(prompts::couldNotProcess(name, kNotEnoughMemory));
  } else if (opening.detection && !opening.detection->proposals.empty() &&
             !opening.detection->clear) {
    setPrompt(prompts::settingsUnclear(proposalText(opening.detection->proposals.front())));
  } else if (opening.detection && !opening.detection->recordsFound) {
    setPrompt(prompts::noTrackerFound(name));
  } else {
    setPrompt(prompts::kRawStream);
  }
}

void CVantrelDlg::OnTrackerSelChange() {
  const int row = trackerList_.selectedRow();
  if (row < 0) {
    return;
  }
  const TrackerEntry& tracker = kTrackers[row];
  if (stored_ && stored_->tracker == tracker.code) {
    restoreStoredSettings();
    return;
  }
  ResetDialog();
  trackerList_.select(row);
  DialogRecording& recording = current();
  recording.tracker = tracker.code;
  recording.items.clear();
  for (OutputItemCode item : tracker.defaultItems) {
    outputList_.insertRow(static_cast<int>(recording.items.size()), outputItemText(item));
    recording.items.push_back(item);
  }
  const std::optional<ControlMask> mask = chosenTrackerMask(tracker.code);
  if (mask && tracker.rateText) {
    ApplyControlMask(withAngleUnit(*mask));
    frameRateBox_.setText(std::string(*tracker.rateText));
  }
  setPrompt(prompts::kTrackerChosen);
  showWhetherOutdated();
  // Export would save the earlier tracker's analysis only after processing with this one.
  if (stored_) {
    setPrompt(prompts::storedSettingsReplaced(trackerName(trackerRow(stored_->tracker)),
                                              trackerName(row)));
  }
}

void CVantrelDlg::OnAdd() {
  const int row = itemCatalogue_.selectedRow();
  if (row < 0) {
    return;
  }
  current().items.push_back(outputItemCode(row));
  const int added = outputList_.rowCount();
  outputList_.insertRow(added, std::string(outputItemName(row)));
  outputList_.show(added);
  ApplyControlMask(withAngleUnit(mask_));
  showWhetherOutdated();
}

void CVantrelDlg::OnRemove() {
  const int row = outputList_.selectedRow();
  // The list never has more rows than outputItems has items: both grow together, and
  // ResetDialog empties the list alone.
  if (row < 0) {
    return;
  }
  std::vector<OutputItemCode>& items = current().items;
  items.erase(items.begin() + row);
  outputList_.deleteRow(row);
  // A list box moves the selection on to the next row; a second click must not remove it.
  outputList_.select(-1);
  ApplyControlMask(withAngleUnit(mask_));
  showWhetherOutdated();
}

void CVantrelDlg::OnMoveUp() {
  moveItem(-1);
}

void CVantrelDlg::OnMoveDown() {
  moveItem(1);
}

// Only where the items can be edited: where Remove is enabled.
void CVantrelDlg::moveItem(int by) {
  const int row = outputList_.selectedRow();
  const int to = row + by;
  if ((mask_ & control_bit::kRemove) == 0 || row < 0 || to < 0 || to >= outputList_.rowCount()) {
    return;
  }
  std::vector<OutputItemCode>& items = current().items;
  std::swap(items[static_cast<std::size_t>(row)], items[static_cast<std::size_t>(to)]);
  outputList_.deleteRow(row);
  outputList_.insertRow(to, outputItemText(items[static_cast<std::size_t>(to)]));
  outputList_.select(to);
  outputList_.show(to);
  showWhetherOutdated();
}

void CVantrelDlg::OnSettingChange() {
  showWhetherOutdated();
}

ControlMask CVantrelDlg::withAngleUnit(ControlMask mask) const {
  const DialogRecording& recording = converter();
  const bool angles = recording.tracker == kHubTracker || carriesEulerAngles(recording.items);
  return angles ? static_cast<ControlMask>(mask | control_bit::kRadians)
                : static_cast<ControlMask>(mask & ~control_bit::kRadians);
}

bool CVantrelDlg::unsavedWork() const {
  return recordingOpen() && !(savedAs_ && *savedAs_ == analysedSettings() && !analysisOutdated());
}

bool CVantrelDlg::analysisOutdated() const {
  return hasAnalysis() && settingsOnScreen() != analysedSettings();
}

// Settings that are back to the analysis' bring its prompt back too.
void CVantrelDlg::showWhetherOutdated() {
  if (!hasAnalysis()) {
    return;
  }
  if (analysisOutdated()) {
    window_.setPreviewNote(std::string(prompts::kPreviewOutdated));
    setPrompt(prompts::kAnalysisOutdated);
  } else {
    window_.setPreviewNote({});
    setPrompt(analysedPrompt_);
  }
}

std::optional<Settings> CVantrelDlg::settingsToProcess() {
  const DialogRecording& recording = current();
  if (!recordingOpen()) {
    setPrompt(prompts::kOpenFirst);
    return std::nullopt;
  }
  if (recording.tracker == kUnknownTracker) {
    setPrompt(prompts::kChooseTracker);
    return std::nullopt;
  }
  const Expected<float> rate = rateFor(recording.tracker, frameRateBox_.firstLine());
  if (!rate) {
    setPrompt(rate.reason());
    return std::nullopt;
  }
  const CheckState angles = radians_.state();
  return Settings{.tracker = recording.tracker,
                  .items = recording.items,
                  .rate = *rate,
                  .inchUnits = !metric_.isChecked(),
                  .anglesInDegrees = degreesOf(angles),
                  .trackerFrom = SettingSource::Given,
                  .itemsFrom = SettingSource::Given,
                  .rateFrom = SettingSource::Given,
                  .distanceFrom = SettingSource::Given,
                  .anglesFrom = angles == CheckState::Undecided ? SettingSource::Default
                                                                : SettingSource::Given};
}

// Processing works in the spare: until it ends, the recording keeps its earlier
// analysis, which a cancel leaves as it was.
void CVantrelDlg::OnProcess() {
  const std::optional<Settings> settings = settingsToProcess();
  if (!settings) {
    return;
  }
  DialogRecording& next = spare();
  next.load(current().stream);
  auto outcome = std::make_shared<Outcome>();
  auto preview = std::make_shared<std::shared_ptr<const TrajectoryPicture>>();
  runStep(
      prompts::kProcessing, recordingName(),
      [this, &next, settings = *settings, outcome, preview, name = recordingName(),
       area = window_.previewArea()] {
        *outcome = process(next, settings);
        if (*outcome) {
          *preview = drawPreview(next, name, area);
        }
      },
      [this, outcome, preview] { finishProcess(*outcome, *preview); });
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
void CVantrelDlg::finishProcess(const Outcome& outcome,
                                std::shared_ptr<const TrajectoryPicture> preview) {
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
  adoptAnalysis(outcome, std::move(preview));
}

// Processing that finds nothing replaces the analysis too: the window shows what Export has.
void CVantrelDlg::adoptAnalysis(const Outcome& outcome,
                                std::shared_ptr<const TrajectoryPicture> preview) {
  adoptSpare();
  ShowAnalysis();
  window_.showPreview(std::move(preview));
  window_.setPreviewNote({});
  analysedWithStored_ = stored_ && *stored_ == analysedSettings();
  showProcessed(outcome, processedPrompt(outcome));
}

// The checks' warnings take the place of the stage's prompt: the user sees them before Export.
void CVantrelDlg::showProcessed(const Outcome& outcome, std::string_view donePrompt) {
  const std::vector<std::string>& warnings = converter().analysis.warnings;
  if (outcome && !warnings.empty()) {
    setPrompt(prompts::warned(warnings));
  } else {
    setPrompt(donePrompt);
  }
  analysedPrompt_ = prompt_;
}

// The picture keeps as many columns as the preview is wide and every sensor, since the preview
// scrolls; the walk works out the rotations of the few frames whose direction it draws.
std::shared_ptr<const TrajectoryPicture> CVantrelDlg::drawPreview(const DialogRecording& recording,
                                                                  const std::string& name,
                                                                  const PictureLayout& area) {
  const Analysis& analysis = recording.analysis;
  auto picture = std::make_shared<TrajectoryPicture>(analysis, name, plotColumns(area));
  if (!drawFrames(*picture, recording.stream, analysis,
                  [this](double) { return !work_.stopRequested(); })) {
    return nullptr;
  }
  return picture;
}

ShownSettings CVantrelDlg::analysedSettings() const {
  const DialogRecording& shown = converter();
  return {shown.analysis.tracker, shown.analysis.items, shown.analysis.frameRate,
          shown.analysis.anglesInDegrees ? CheckState::Clear : CheckState::Ticked,
          !shown.analysis.inchUnits};
}

ShownSettings CVantrelDlg::settingsOnScreen() const {
  const DialogRecording& shown = converter();
  const Expected<float> rate = readRate(frameRateBox_.firstLine());
  return {shown.tracker, shown.items, rate ? std::optional(*rate) : std::nullopt, radians_.state(),
          metric_.isChecked()};
}

void CVantrelDlg::showTrackerAndItems(TrackerCode tracker,
                                      const std::vector<OutputItemCode>& items) {
  trackerList_.select(trackerRow(tracker));
  outputList_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    outputList_.insertRow(static_cast<int>(i), outputItemText(items[i]));
  }
}

void CVantrelDlg::showSettings(const ShownSettings& settings) {
  showTrackerAndItems(settings.tracker, settings.items);
  frameRateBox_.setText(settings.rate ? frameRateText(*settings.rate) : std::string(kBlank));
  radians_.setState(settings.angles);
  metric_.setChecked(settings.metric);
  ApplyControlMask(
      withAngleUnit(settings.tracker == kHubTracker ? kHubAnalysedMask : kAnalysedMask));
}

// Choosing the recording's own tracker again undoes a stray click: the stored settings come
// back, and with them the analysis they gave when it is still the one at hand.
void CVantrelDlg::restoreStoredSettings() {
  DialogRecording& recording = current();
  recording.tracker = stored_->tracker;
  recording.items = stored_->items;
  if (analysedWithStored_) {
    ShowAnalysis();
    window_.setPreviewNote({});
    showProcessed({}, prompts::kSettingsFound);
    return;
  }
  ResetDialog();
  showSettings(*stored_);
  setPrompt(prompts::kStoredSettingsBack);
  window_.setPreviewNote(analysisOutdated() ? std::string(prompts::kPreviewOutdated)
                                            : std::string());
}

void CVantrelDlg::ShowAnalysis() {
  const DialogRecording& recording = current();
  showTrackerAndItems(recording.tracker, recording.items);
  const AnalysisTexts texts = analysisTexts(recording.analysis);
  radians_.setChecked(!recording.analysis.anglesInDegrees);
  metric_.setChecked(!recording.analysis.inchUnits);
  frameRateBox_.setText(texts.frameRate);
  framesBox_.setText(texts.frames);
  sensorsBox_.setText(texts.sensors);
  eventsBox_.setText(texts.events);
  ApplyControlMask(
      withAngleUnit(recording.tracker == kHubTracker ? kHubAnalysedMask : kAnalysedMask));
}

// Asks where first, so that a cancelled Save As builds nothing; then builds the file while it
// writes it, as the command line does, and nothing of it stays in memory. Settings changed since
// processing are processed first: what the window shows is what it saves.
void CVantrelDlg::OnExport() {
  if (!recordingOpen()) {
    setPrompt(prompts::kOpenFirst);
    return;
  }
  if (!hasAnalysis()) {
    setPrompt(current().tracker == kUnknownTracker ? prompts::kChooseTracker
                                                   : prompts::kProcessFirst);
    return;
  }
  auto saving = std::make_shared<Saving>();
  if (analysisOutdated()) {
    saving->processWith = settingsToProcess();
    if (!saving->processWith) {
      return;
    }
  }
  const int shownType = exportFilterIndex(window_.storedSetting(kExportTypeSetting));
  const std::string extension = "." + std::string(outputKind(exportChoice(shownType).format).name);
  const std::optional<ChosenFile> chosen =
      window_.askSavePath({.filter = exportFilter(),
                           .defaultExtension = extension,
                           .initialName = defaultExportName(window_.title()),
                           .initialFolder = folderOf(recordingPath_),
                           .overwritePrompt = true,
                           .initialFilter = shownType});
  if (!chosen) {
    return;
  }
  saving->choice = exportChoiceFor(chosen->path, chosen->filter);
  saving->paths = exportedPaths(chosen->path, saving->choice.format);
  window_.storeSetting(kExportTypeSetting, std::string(exportChoice(chosen->filter).description));
  if (saving->processWith) {
    spare().load(current().stream);
  }
  runStep(
      prompts::kSaving, printableName(fileNameOf(chosen->path)),
      [this, saving, name = recordingName(), area = window_.previewArea()] {
        if (!saving->processWith) {
          saving->written = exportTo(*saving, current());
          return;
        }
        saving->processed = process(spare(), *saving->processWith);
        if (!saving->processed) {
          return;
        }
        // The file's walk draws the new preview too; only a save that failed draws it apart.
        auto preview =
            std::make_shared<TrajectoryPicture>(spare().analysis, name, plotColumns(area));
        saving->written = exportTo(*saving, spare(), preview.get());
        saving->preview = saving->written ? std::move(preview) : drawPreview(spare(), name, area);
      },
      [this, saving] { finishSave(*saving); });
}

void CVantrelDlg::OnConvertSeveral() {
  std::vector<std::string> recordings = window_.askOpenPaths(
      {.filter = kOpenFilter,
       .defaultExtension = kOpenExtension,
       .initialName = {},
       .initialFolder = window_.storedSetting(kLastFolderSetting).value_or(std::string()),
       .overwritePrompt = false});
  if (!recordings.empty()) {
    convertSeveral(std::move(recordings));
  }
}

// Asks where the files go, and whether to replace those there, before anything is converted;
// the recording open stays as it is.
void CVantrelDlg::convertSeveral(std::vector<std::string> recordings) {
  const std::optional<std::string> kept = window_.storedSetting(kBatchFolderSetting);
  const std::optional<std::string> folder = window_.askFolder(
      std::string(prompts::kChooseBatchFolder), kept.value_or(folderOf(recordings.front())));
  if (!folder) {
    return;
  }
  window_.storeSetting(kBatchFolderSetting, *folder);
  auto batch = std::make_shared<Batch>();
  BatchRequest& request = batch->request;
  request = {.inputs = std::move(recordings),
             .folder = *folder,
             .choice = exportChoice(exportFilterIndex(window_.storedSetting(kExportTypeSetting))),
             .raw = rawSettingsOnScreen(),
             .keepExisting = false};
  const std::vector<std::string> existing = existingOutputs(request, files_);
  request.keepExisting =
      !existing.empty() && !window_.confirm(replaceQuestion(existing, printableName(*folder)));
  const std::int64_t count = static_cast<std::int64_t>(request.inputs.size());
  runStep(
      prompts::kConverting, counted(count, "recording"),
      [this, batch] {
        batch->outcome = convertInBatch(
            batch->request, files_, [this] { return !work_.stopRequested(); },
            [this](double done) { work_.report(done); });
      },
      [this, batch] { finishBatch(*batch); });
}

void CVantrelDlg::finishBatch(Batch& batch) {
  setPrompt(batch.outcome.report.summary);
  if (batch.outcome.firstWritten) {
    lastSaved_ = batch.outcome.firstWritten;
    window_.enable(IDM_SHOW_IN_FOLDER, true);
  }
  window_.showReport(batch.outcome.report);
}

std::optional<RawStreamSettings> CVantrelDlg::rawSettingsOnScreen() const {
  const DialogRecording& shown = converter();
  if (!recordingOpen() || stored_ || shown.tracker == kUnknownTracker) {
    return std::nullopt;
  }
  const Expected<float> rate = rateFor(shown.tracker, frameRateBox_.firstLine());
  if (!rate) {
    return std::nullopt;
  }
  return RawStreamSettings{.tracker = shown.tracker,
                           .items = shown.items,
                           .rate = *rate > 0.0f ? std::optional(*rate) : std::nullopt,
                           .anglesInDegrees = degreesOf(radians_.state()),
                           .metric = metric_.isChecked()};
}

// On the step's thread. The recording as it was opened is the file no save may touch. The main
// file is written while it is built; the companion, small, is made whole beside it.
Outcome CVantrelDlg::exportTo(Saving& saving, const DialogRecording& recording,
                              TrajectoryPicture* preview) {
  const ProgressHook progress = [this](double done) { return work_.report(done); };
  const IsInput isInput = [opened = input_.identity()](const FileIdentity& other) {
    return other == opened;
  };
  try {
    std::vector<std::unique_ptr<OutputFile>> files;
    for (const std::string& path : saving.paths) {
      Expected<std::unique_ptr<OutputFile>> file = files_.createForWriting(path, isInput);
      if (!file) {
        saving.failedPath = files.size();
        return {OutcomeKind::FileFailure, file.reason()};
      }
      files.push_back(std::move(*file));
    }
    const OutputKind& kind = outputKind(saving.choice.format);
    const Analysis& analysis = recording.analysis;
    const OutputRequest request{.stream = recording.stream,
                                .analysis = analysis,
                                .unit = saving.choice.unit.value_or(recordingUnit(analysis)),
                                .fileName = std::string(fileNameOf(saving.paths.front())),
                                .picture = preview};
    const Outcome written = kind.write(request, *files.front(), progress);
    if (!written || !progress(1.0)) {
      return written ? Outcome{OutcomeKind::Stopped} : written;
    }
    // A recording that changed while it was read has written a file that cannot be trusted:
    // dropped unclosed, it leaves the target as it was, and the recording is let go.
    if (const std::optional<Failure> damage = input_.damage()) {
      return {OutcomeKind::FileFailure, damage->reason};
    }
    if (files.size() > 1) {
      const std::string text = kind.companion(analysis);
      if (!files[1]->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
        saving.failedPath = 1;
        return {OutcomeKind::FileFailure, files[1]->failure()};
      }
    }
    PutInPlace placed = putInPlace(files, saving.paths);
    saving.failedPath = placed.failed;
    saving.leftBehind = std::move(placed.leftBehind);
    return placed.outcome;
  } catch (const std::bad_alloc&) {
    return {OutcomeKind::OutOfMemory};
  } catch (const std::system_error&) {
    return {OutcomeKind::OutOfMemory};
  }
}

namespace {

// Why a save failed, in the prompt's words.
std::string_view saveFailure(const Outcome& outcome) {
  if (outcome.kind == OutcomeKind::OutOfMemory) {
    return kNotEnoughMemory;
  }
  return outcome.reason == kIsInputReason ? kSaveOverInput : std::string_view(outcome.reason);
}

// Where the file keeps the events, when its format says: a C3D file's header holds 18.
std::string eventsKept(const OutputKind& kind, const Analysis& analysis) {
  const std::string place = eventsPlace(kind, analysis);
  if (place.empty()) {
    return {};
  }
  return std::string("  Events: ").append(place).append(".");
}

// A folder as the prompt names it: without its last separator, but for a root.
std::string shownFolder(const std::string& path) {
  std::string folder = folderOf(path);
  if (folder.size() > 1 && folder.find_last_of(kPathSeparators) == folder.size() - 1 &&
      folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  return folder.empty() ? std::string("the current folder") : folder;
}

}  // namespace

// A failed or cancelled save leaves whatever stood at the path as it was. A save that was whole
// before Esc reached it stands. The recording, its settings and analysis stay for the next save.
void CVantrelDlg::finishSave(Saving& saving) {
  if (saving.processWith && !saving.processed) {
    finishProcess(saving.processed, nullptr);
    return;
  }
  if (saving.written.kind == OutcomeKind::Stopped) {
    dropSpare();
    return;
  }
  if (!recordingIntact()) {
    return;
  }
  if (saving.processWith) {
    adoptAnalysis(saving.processed, std::move(saving.preview));
  }
  if (!saving.written) {
    setPrompt(prompts::couldNotSave(printableName(fileNameOf(saving.paths[saving.failedPath])),
                                    saveFailure(saving.written)));
    return;
  }
  const std::string& path = saving.paths.front();
  rememberFolderOf(path);
  lastSaved_ = path;
  window_.enable(IDM_SHOW_IN_FOLDER, true);
  savedAs_ = analysedSettings();
  std::vector<std::string> names;
  for (const std::string& saved : saving.paths) {
    names.push_back(printableName(fileNameOf(saved)));
  }
  setPrompt(prompts::saved(names, printableName(shownFolder(path)),
                           converter().analysis.warnings.size(), saving.leftBehind) +
            eventsKept(outputKind(saving.choice.format), converter().analysis));
}

std::vector<std::string> CVantrelDlg::recentFiles() const {
  std::vector<std::string> paths;
  const std::string kept = window_.storedSetting(kRecentFilesSetting).value_or(std::string());
  for (std::size_t at = 0; at < kept.size() && paths.size() < kMostRecent;) {
    const std::size_t end = std::min(kept.find('\n', at), kept.size());
    if (end > at) {
      paths.push_back(kept.substr(at, end - at));
    }
    at = end + 1;
  }
  return paths;
}

// The most recent first, each once.
void CVantrelDlg::rememberRecent(const std::string& path) {
  // The list keeps a path a line.
  if (path.find('\n') != std::string::npos) {
    return;
  }
  std::vector<std::string> paths = recentFiles();
  std::erase(paths, path);
  paths.insert(paths.begin(), path);
  paths.resize(std::min<std::size_t>(paths.size(), kMostRecent));
  std::string kept;
  for (const std::string& recent : paths) {
    kept.append(recent).append("\n");
  }
  window_.storeSetting(kRecentFilesSetting, kept);
  showRecentFiles();
}

void CVantrelDlg::showRecentFiles() {
  std::vector<std::string> shown;
  for (const std::string& path : recentFiles()) {
    shown.push_back(prompts::recentFile(shown.size(), printableName(path)));
  }
  window_.setRecentFiles(shown);
}

void CVantrelDlg::OnRecentFile(int index) {
  const std::vector<std::string> paths = recentFiles();
  if (index < std::ssize(paths)) {
    OpenFile(paths[static_cast<std::size_t>(index)]);
  }
}

void CVantrelDlg::OnShowInFolder() {
  if (lastSaved_) {
    window_.showInFolder(*lastSaved_);
  }
}

// The settings on screen, in a file of their own; the rate must be one that Process would take.
void CVantrelDlg::OnSaveSettings() {
  const DialogRecording& shown = converter();
  if (shown.tracker == kUnknownTracker) {
    setPrompt(prompts::kChooseTracker);
    return;
  }
  const std::string rate = frameRateBox_.firstLine();
  const bool blank = isBlank(rate);
  if (const Expected<float> read = readRate(rate); !blank && !read) {
    setPrompt(prompts::rateRefused(read.reason()));
    return;
  }
  const std::optional<ChosenFile> chosen = window_.askSavePath(
      {.filter = kSettingsFilter,
       .defaultExtension = kSettingsFileExtension,
       .initialName = std::string(trackerName(trackerRow(shown.tracker))),
       .initialFolder = window_.storedSetting(kLastFolderSetting).value_or(std::string()),
       .overwritePrompt = true});
  if (!chosen) {
    return;
  }
  const std::string text =
      settingsFileText({shown.tracker, shown.items, rate, metric_.isChecked(), radians_.state()});
  const std::string name = printableName(fileNameOf(chosen->path));
  if (const std::optional<Failure> failed = writeSmallFile(chosen->path, text)) {
    setPrompt(prompts::settingsNotSaved(name, failed->reason));
    return;
  }
  rememberFolderOf(chosen->path);
  setPrompt(prompts::settingsSaved(name));
}

// Nothing is written unless all of it is: the file takes its target's place whole, or not at all.
std::optional<Failure> CVantrelDlg::writeSmallFile(const std::string& path,
                                                   const std::string& text) {
  const IsInput isInput = [opened = input_.identity()](const FileIdentity& other) {
    return other == opened;
  };
  Expected<std::unique_ptr<OutputFile>> file = files_.createForWriting(path, isInput);
  if (!file) {
    return Failure{file.reason() == kIsInputReason ? std::string(kSaveOverInput) : file.reason()};
  }
  if (!(*file)->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) ||
      !(*file)->close()) {
    return Failure{(*file)->failure()};
  }
  return std::nullopt;
}

// The settings of a file, on screen for the recording open, which is processed with them at once.
void CVantrelDlg::OnApplySettings() {
  if (!recordingOpen()) {
    setPrompt(prompts::kOpenFirst);
    return;
  }
  const std::optional<std::string> path = window_.askOpenPath(
      {.filter = kSettingsFilter,
       .defaultExtension = kSettingsFileExtension,
       .initialName = {},
       .initialFolder = window_.storedSetting(kLastFolderSetting).value_or(std::string())});
  if (!path) {
    return;
  }
  const std::string name = printableName(fileNameOf(*path));
  const Expected<InputBuffer> read = readFile(*path);
  if (!read) {
    setPrompt(prompts::couldNotRead(name, read.reason()));
    return;
  }
  const Expected<SettingsFile> settings = readSettingsFile(
      {reinterpret_cast<const char*>(read->data()), static_cast<std::size_t>(read->length())});
  if (!settings) {
    setPrompt(prompts::couldNotRead(name, settings.reason()));
    return;
  }
  DialogRecording& recording = current();
  recording.tracker = settings->tracker;
  recording.items = settings->items;
  showTrackerAndItems(settings->tracker, settings->items);
  frameRateBox_.setText(settings->rate);
  radians_.setState(settings->radians);
  metric_.setChecked(settings->metric);
  ApplyControlMask(withAngleUnit(chosenTrackerMask(settings->tracker).value_or(kAllControls)));
  OnProcess();
}

void CVantrelDlg::rememberFolderOf(const std::string& path) {
  const std::string folder = folderOf(path);
  if (!folder.empty()) {
    window_.storeSetting(kLastFolderSetting, folder);
  }
}

// Back to the start: no recording, nothing in the preview.
void CVantrelDlg::forgetRecording() {
  for (DialogRecording& recording : recordings_) {
    recording.load({});
  }
  input_ = {};
  recordingPath_.clear();
  stored_.reset();
  savedAs_.reset();
  analysedWithStored_ = false;
  ResetDialog();
  window_.setTitle(std::string(kAppTitle));
  window_.showPreview(nullptr);
  window_.setPreviewNote({});
}

void CVantrelDlg::OnExit() {
  // Nothing may read the bytes once they are gone.
  for (DialogRecording& recording : recordings_) {
    recording.load({});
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

// An Esc that comes just after a step's result was shown was meant for the step.
void CVantrelDlg::OnCancel() {
  if (busy_) {
    work_.requestStop();
  } else if (window_.now() - stepEnded_ >= kEscGrace) {
    closeIfAgreed();
  }
}

void CVantrelDlg::OnClose() {
  if (busy_) {
    closeWhenIdle_ = true;
    work_.requestStop();
  } else {
    closeIfAgreed();
  }
}

void CVantrelDlg::closeIfAgreed() {
  if (unsavedWork() && !window_.confirm(prompts::closeUnsaved(recordingName()))) {
    return;
  }
  OnExit();
}

}  // namespace vantrel
