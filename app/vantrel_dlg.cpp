#include "app/vantrel_dlg.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "app/file_names.h"
#include "app/tracker_choice.h"
#include "c3d/archive.h"
#include "input/rate_text.h"
#include "input/tmot_reader.h"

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
};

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
  for (const MessageMapEntry& entry : kMessageMap) {
    if (entry.control == control) {
      (this->*entry.handler)();
      return;
    }
  }
}

void CVantrelDlg::setPrompt(std::string_view prompt) {
  window_.setText(IDC_PROMPT, std::string(prompt));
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
  for (int bit = 0; bit < 8; ++bit) {
    window_.enable(kMaskedControls[bit], (mask >> bit & 1) != 0);
  }
}

bool CVantrelDlg::openWithSettings(std::string_view fileName) {
  return extensionOf(fileName) == kSettingsExtension &&
         openWithStoredSettings(converter_, input_.data(), input_.length());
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

std::optional<Failure> CVantrelDlg::save(const std::string& path) {
  try {
    return saveC3D(converter_, files_, path);
  } catch (const std::bad_alloc&) {
    converter_.rewindReadRange();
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
  converter_.loadStream(nullptr, 0);
  input_ = {};
  ResetDialog();
  window_.setTitle(std::string(kAppTitle));
  setPrompt(prompts::couldNotRead(name, damage->reason));
  return false;
}

void CVantrelDlg::OnOpen() {
  ResetDialog();
  const std::optional<std::string> path = window_.askOpenPath({.filter = kOpenFilter,
                                                               .defaultExtension = kOpenExtension,
                                                               .initialName = {},
                                                               .overwritePrompt = false});
  if (!path) {
    return;
  }
  Expected<InputBuffer> read = readFile(*path);
  if (!read) {
    return;
  }
  // The converter still refers to the old bytes: they go only once it has been reloaded.
  const InputBuffer previous = std::exchange(input_, std::move(*read));
  const std::string_view fileName = fileNameOf(*path);
  window_.setTitle(std::string(fileName));
  bool processed = false;
  try {
    processed = openWithSettings(fileName);
  } catch (const std::bad_alloc&) {
    // Loading the stream afresh lets go of whatever the processing had made so far.
    converter_.loadStream(input_.data(), input_.length());
    setPrompt(prompts::couldNotProcess(recordingName(), kNotEnoughMemory));
    return;
  }
  if (!recordingIntact()) {
    return;
  }
  if (processed) {
    ShowAnalysis();
    setPrompt(prompts::kSettingsFound);
  } else {
    converter_.loadStream(input_.data(), input_.length());
    setPrompt(prompts::kRawStream);
  }
}

void CVantrelDlg::OnTrackerSelChange() {
  const int row = trackerList_.selectedRow();
  if (row < 0) {
    return;
  }
  ResetDialog();
  setPrompt(prompts::kTrackerChosen);
  trackerList_.select(row);
  const TrackerChoice& choice = trackerChoice(row);
  converter_.trackerCode = choice.code;
  if (choice.mask && choice.rateText) {
    ApplyControlMask(*choice.mask);
    frameRateBox_.setText(std::string(*choice.rateText));
  }
  converter_.outputItems.clear();
  for (OutputItemCode item : choice.defaultItems) {
    outputList_.insertRow(static_cast<int>(converter_.outputItems.size()), outputItemText(item));
    converter_.outputItems.push_back(item);
  }
}

void CVantrelDlg::OnAdd() {
  const int row = itemCatalogue_.selectedRow();
  if (row < 0) {
    return;
  }
  converter_.outputItems.push_back(outputItemCode(row));
  outputList_.insertRow(outputList_.rowCount(), std::string(outputItemName(row)));
}

void CVantrelDlg::OnRemove() {
  const int row = outputList_.selectedRow();
  // The list never has more rows than outputItems has items: both grow together, and
  // ResetDialog empties the list alone.
  if (row < 0) {
    return;
  }
  converter_.outputItems.erase(converter_.outputItems.begin() + row);
  outputList_.deleteRow(row);
}

void CVantrelDlg::OnProcess() {
  if (converter_.trackerCode == kUnknownTracker) {
    return;
  }
  const float rate = parseRateText(frameRateBox_.firstLine());
  const bool radians = radians_.isChecked();
  const bool metric = metric_.isChecked();
  // The analysis shows whatever processing left, so its result needs no check.
  try {
    converter_.process(!radians, !metric, rate);
  } catch (const std::bad_alloc&) {
    // Partial results go; the recording and its settings stay.
    converter_.beginProcessing(!radians, !metric, rate);
    ShowAnalysis();
    setPrompt(prompts::couldNotProcess(recordingName(), kNotEnoughMemory));
    return;
  }
  if (recordingIntact()) {
    ShowAnalysis();
    setPrompt(prompts::kAnalysed);
  }
}

void CVantrelDlg::ShowAnalysis() {
  trackerList_.select(trackerRow(converter_.trackerCode));
  outputList_.clear();
  for (std::size_t i = 0; i < converter_.outputItems.size(); ++i) {
    outputList_.insertRow(static_cast<int>(i), outputItemText(converter_.outputItems[i]));
  }
  const AnalysisTexts texts = analysisTexts(converter_);
  radians_.setChecked(!converter_.anglesInDegrees);
  metric_.setChecked(!converter_.inchUnits);
  frameRateBox_.setText(texts.frameRate);
  framesBox_.setText(texts.frames);
  sensorsBox_.setText(texts.sensors);
  eventsBox_.setText(texts.events);
  ApplyControlMask(converter_.trackerCode == kHubTracker ? kHubAnalysedMask : kAnalysedMask);
}

// Builds the C3D file; false, with the prompt saying why when there is a reason to give, when
// there is nothing to save.
bool CVantrelDlg::buildFile() {
  try {
    if (!converter_.buildC3D()) {
      return false;
    }
  } catch (const std::bad_alloc&) {
    // The part already built goes; the analysis stays for the next try.
    converter_.outputBytes = std::vector<std::uint8_t>();
    setPrompt(prompts::couldNotBuild(recordingName(), kNotEnoughMemory));
    return false;
  }
  return recordingIntact();
}

void CVantrelDlg::OnExport() {
  if (converter_.frameCount == 0) {
    return;
  }
  if (converter_.in_avail() == 0 && !buildFile()) {
    return;
  }
  const std::optional<std::string> path =
      window_.askSavePath({.filter = kSaveFilter,
                           .defaultExtension = kSaveExtension,
                           .initialName = defaultExportName(window_.title()),
                           .overwritePrompt = true});
  if (!path) {
    return;
  }
  const std::string name = printableName(fileNameOf(*path));
  if (files_.identify(*path) == input_.identity()) {
    setPrompt(prompts::couldNotSave(name, kSaveOverInput));
    return;
  }
  // A failed save leaves whatever stood at the path as it was, and keeps the bytes for the
  // next Export.
  if (const std::optional<Failure> failure = save(*path)) {
    setPrompt(prompts::couldNotSave(name, failure->reason));
    return;
  }
  converter_.loadStream(nullptr, 0);
  input_ = {};
  ResetDialog();
  window_.setTitle(std::string(kAppTitle));
}

void CVantrelDlg::OnExit() {
  // Nothing may read the bytes once they are gone.
  converter_.loadStream(nullptr, 0);
  input_ = {};
  window_.closeWindow();
}

}  // namespace vantrel
