// The conversion dialog's logic: the stages through which it leads the user from opening a
// recording to exporting it as C3D, written against the window operations of window.h.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/control_mask.h"
#include "app/window.h"
#include "app/work_progress.h"
#include "files/file_system.h"
#include "input/analysis.h"
#include "input/detection.h"
#include "input/processing.h"

namespace vantrel {

// The controls of the control_bit bits, in bit order.
inline constexpr ControlId kMaskedControls[8] = {
    IDC_OPEN, IDC_PROCESS, IDC_EXPORT, IDC_ADD, IDC_REMOVE, IDC_RADIANS, IDC_METRIC, IDC_FRAMES,
};
// The controls that no mask governs: enabled but while a step runs off the interface thread.
inline constexpr ControlId kUngovernedControls[] = {
    IDC_TRACKER_LIST, IDC_ITEM_CATALOGUE, IDC_OUTPUT_LIST, IDC_FRAME_RATE,
    IDC_SENSORS,      IDC_EVENTS,         IDC_EXIT,
};

namespace prompts {
inline constexpr std::string_view kOpen = "        ^\n        Click 'open' and select a file.";
inline constexpr std::string_view kSettingsFound =
    "\t\t ^\n      Settings found.  Modify (expert only) then click 'Export'.";
inline constexpr std::string_view kRawStream =
    "\t       Select a tracker from the list.  Enter frame rate.\n\t       v";
inline constexpr std::string_view kTrackerChosen =
    "'Add' or 'Remove' items to create an output data list.  Select units, then hit "
    "'Process'.\t\t\t   v";
inline constexpr std::string_view kAnalysed = "\t\t ^\n\t\t Check analysis, then click 'Export'.";
inline constexpr std::string_view kNoCompleteFrame =
    "No complete frame found: check the tracker, the output items and the units.";
inline constexpr std::string_view kNoRecordLayout =
    "The output items describe no record that can be read: check the tracker and the items.";
inline constexpr std::string_view kChooseTracker =
    "Choose the recording's tracker in the Tracker list, then click 'Process'.";
inline constexpr std::string_view kTypeFrameRate =
    "Type a frame rate above 0, such as 120, into the Frame Rate box, then click 'Process'.";
inline constexpr std::string_view kAnalysisOutdated =
    "The analysis no longer matches the settings: click 'Process' to see the new one, or "
    "'Export' to process and save with them.";
// Across the preview of an analysis whose settings were changed since.
inline constexpr std::string_view kPreviewOutdated =
    "Made with the earlier settings: click 'Process' to see the new ones.";
inline constexpr std::string_view kOpenFirst = "Open a recording first: click 'Open'.";
inline constexpr std::string_view kProcessFirst =
    "Click 'Process' first: Export saves what processing found.";
inline constexpr std::string_view kStoredSettingsBack =
    "The recording's stored settings are back.  Click 'Process', then 'Export'.";

// What was detected and processed, and what was assumed: "Detected Orvanta's records. Rate not
// in the data: 240hz assumed. Distances read as inches: tick Metric if they are centimetres."
std::string settingsDetected(const SettingsProposal& best);
// "No tracker's records found in garbage.bin: choose the tracker, ..."
std::string noTrackerFound(std::string_view name);
// A Frame Rate box whose text is no rate: "Frame Rate '119,88' has a decimal comma; write
// 119.88."
std::string rateRefused(std::string_view reason);
// Asked before the window closes with work that is not saved.
std::string closeUnsaved(std::string_view name);
std::string recentFile(std::size_t index, std::string_view path);
std::string settingsNotSaved(std::string_view name, std::string_view reason);
std::string settingsSaved(std::string_view name);
// "The data fit more than one reading, such as Orvanta, ODATA_POS ODATA_ORI: choose ..."
std::string settingsUnclear(std::string_view best);

// "Orvanta's stored settings were replaced with Dunmere's defaults; choose Orvanta to get them
// back."
std::string storedSettingsReplaced(std::string_view stored, std::string_view chosen);
// What the checks of the settings found, after processing: the first finding, and how many
// more the preview lists.
std::string warned(const std::vector<std::string>& warnings);
// Where Export put the file, and how many warnings the analysis it holds has: "Saved walk.c3d in
// /data/lab."
// `names` are the files saved, all in `folder`; `leftBehind`, what the saves could not tidy.
std::string saved(std::span<const std::string> names, std::string_view folder, std::size_t warnings,
                  std::span<const std::string> leftBehind = {});

// What went wrong, and why: "Could not save walk.c3d: No space left on device. Click 'Export'
// to try again."
std::string couldNotRead(std::string_view name, std::string_view reason);
std::string couldNotProcess(std::string_view name, std::string_view reason);
std::string couldNotSave(std::string_view name, std::string_view reason);

// The steps that run off the interface thread, as their progress names them.
inline constexpr std::string_view kOpening = "Opening";
inline constexpr std::string_view kProcessing = "Processing";
inline constexpr std::string_view kSaving = "Saving";
inline constexpr std::string_view kConverting = "Converting";
// Dropped paths that name no recording to convert.
inline constexpr std::string_view kNoRecordingsDropped =
    "No recordings (.tmot or .bin files) among what was dropped.";
// The title of the dialog that asks where a batch goes.
inline constexpr std::string_view kChooseBatchFolder = "Choose the folder for the converted files";
// "Processing walk.tmot: 42% done.  Press Esc to cancel."
std::string inProgress(std::string_view step, std::string_view name, int percent);
}  // namespace prompts

inline constexpr std::string_view kNotEnoughMemory = "not enough memory";
inline constexpr std::string_view kSaveOverInput = "that is the recording itself";

inline constexpr std::string_view kOpenFilter =
    "Recordings (*.tmot *.bin)|*.tmot;*.bin|TMOT Files (*.tmot)|*.tmot|BIN Files (*.bin)|*.bin|"
    "All Files (*.*)|*.*||";
inline constexpr std::string_view kAppTitle = "Vantrel";

// Where Open starts: the folder of the file opened or saved last, kept between runs.
inline constexpr std::string_view kLastFolderSetting = "lastFolder";
// The file type that Export offers first: the one chosen last, kept between runs.
inline constexpr std::string_view kExportTypeSetting = "exportType";
// Where the last batch of recordings went.
inline constexpr std::string_view kBatchFolderSetting = "batchFolder";
// The recordings opened last, one path a line.
inline constexpr std::string_view kRecentFilesSetting = "recentFiles";
// An Esc this soon after a step's result was shown meant to cancel the step, not to close the
// window.
inline constexpr std::chrono::milliseconds kEscGrace{1000};

// The file name that Export proposes for a window title: at most its first 31 characters, cut
// before the last '.'.
std::string defaultExportName(std::string_view title);

// The texts of the Frame Rate, Frames, Sensors and Events boxes for an analysis.
struct AnalysisTexts {
  std::string frameRate;
  std::string frames;
  std::string sensors;
  std::string events;
};
AnalysisTexts analysisTexts(float rate, std::int32_t frames, std::size_t sensors,
                            std::size_t events);
AnalysisTexts analysisTexts(const Analysis& analysis);

// What the window holds of one recording: its record stream, the tracker and the output items
// that its controls show, and what its last processing found, which Export writes.
struct DialogRecording {
  // Refers to the bytes of the file opened; empty when none is.
  std::span<const std::uint8_t> stream;
  TrackerCode tracker = kUnknownTracker;
  std::vector<OutputItemCode> items;
  // No frames until a processing succeeded.
  Analysis analysis;

  // A new stream: no tracker, no items, nothing found.
  void load(std::span<const std::uint8_t> bytes) {
    *this = {};
    stream = bytes;
  }
  bool analysed() const { return analysis.frameCount > 0; }
};

// The settings as the window shows them; the rate as the Frame Rate box reads, none when it
// holds no rate.
struct ShownSettings {
  TrackerCode tracker;
  std::vector<OutputItemCode> items;
  std::optional<float> rate;
  CheckState angles;
  bool metric;
  bool operator==(const ShownSettings&) const = default;
};

// Typed handles on the dialog's controls, bound to a control of the window by its ID.
class ListBoxControl {
 public:
  ListBoxControl(DialogWindow& window, ControlId id) : window_(window), id_(id) {}
  void insertRow(int position, const std::string& text) { window_.insertRow(id_, position, text); }
  void clear() { window_.clearRows(id_); }
  void deleteRow(int row) { window_.deleteRow(id_, row); }
  int rowCount() const { return window_.rowCount(id_); }
  void select(int row) { window_.selectRow(id_, row); }
  int selectedRow() const { return window_.selectedRow(id_); }
  void show(int row) { window_.showRow(id_, row); }

 private:
  DialogWindow& window_;
  ControlId id_;
};

class CheckBoxControl {
 public:
  CheckBoxControl(DialogWindow& window, ControlId id) : window_(window), id_(id) {}
  void setChecked(bool checked) {
    window_.setCheckState(id_, checked ? CheckState::Ticked : CheckState::Clear);
  }
  bool isChecked() const { return state() == CheckState::Ticked; }
  void setState(CheckState state) { window_.setCheckState(id_, state); }
  CheckState state() const { return window_.checkState(id_); }

 private:
  DialogWindow& window_;
  ControlId id_;
};

class EditBoxControl {
 public:
  EditBoxControl(DialogWindow& window, ControlId id) : window_(window), id_(id) {}
  void setText(const std::string& text) { window_.setText(id_, text); }
  std::string firstLine() const { return window_.firstLine(id_); }

 private:
  DialogWindow& window_;
  ControlId id_;
};

class CVantrelDlg : public DialogEvents {
 public:
  CVantrelDlg(DialogWindow& window, FileSystem& files);
  CVantrelDlg(const CVantrelDlg&) = delete;
  CVantrelDlg& operator=(const CVantrelDlg&) = delete;

  // Fills the lists and brings every control to the start stage.
  void OnInitDialog();
  // Runs the handler that the message map names for the control. While a step runs off the
  // interface thread, only Esc and the close button are heard.
  void OnCommand(ControlId control) override;
  // Opens one file as Open does the one the user chooses; converts several, or the recordings
  // of a folder, as Convert Several does.
  void OnDropFiles(const std::vector<std::string>& paths) override;

  void OnOpen();
  void OnTrackerSelChange();
  void OnAdd();
  void OnRemove();
  // Alt+Up and Alt+Down in the output list: the item chosen swaps places with its neighbour.
  void OnMoveUp();
  void OnMoveDown();
  // The File menu: the recording opened `index`-th last, and the folder of the file saved last.
  void OnRecentFile(int index);
  void OnShowInFolder();
  // A raw stream's settings in a file of their own, and back.
  void OnSaveSettings();
  void OnApplySettings();
  void OnProcess();
  void OnExport();
  // Converts recordings that the user chooses into a folder, as Export would each, with the
  // file type chosen last; raw streams take the settings on screen.
  void OnConvertSeveral();
  // The user typed in the Frame Rate box, or clicked Radians or Metric.
  void OnSettingChange();
  void OnExit();
  // Enter, Esc and the window's close button.
  void OnOK();
  void OnCancel();
  void OnClose();

  // Opens the recording at `path`: reads it and, for a .tmot recording, processes it with its
  // stored settings, off the interface thread.
  void OpenFile(const std::string& path);

  void ResetDialog();
  void ApplyControlMask(ControlMask mask);
  void ShowAnalysis();

  const DialogRecording& converter() const { return recordings_[current_]; }
  const InputBuffer& input() const { return input_; }
  // Whether a step runs off the interface thread.
  bool busy() const { return busy_; }

 private:
  struct Opening;
  struct Saving;
  struct Batch;

  DialogRecording& current() { return recordings_[current_]; }
  DialogRecording& spare() { return recordings_[1 - current_]; }
  // Processes the recording with the settings, on the step's thread; what a stopped or failed
  // processing leaves is nothing found.
  Outcome process(DialogRecording& recording, const Settings& settings);
  void adoptSpare();
  void dropSpare();
  void setPrompt(std::string_view prompt);
  void runStep(std::string_view step, std::string name, std::function<void()> run,
               std::function<void()> finish);
  void showStepProgress(std::string_view step, const std::string& name);
  void endStep();
  void readAndProcess(const std::string& path, Opening& opening);
  Outcome openStored(DialogRecording& recording, const StoredSettings& stored);
  void finishOpen(const std::string& path, Opening& opening);
  void finishProcess(const Outcome& outcome, std::shared_ptr<const TrajectoryPicture> preview);
  // The spare's analysis becomes the recording's, and the window shows it.
  void adoptAnalysis(const Outcome& outcome, std::shared_ptr<const TrajectoryPicture> preview);
  void finishSave(Saving& saving);
  void convertSeveral(std::vector<std::string> recordings);
  void finishBatch(Batch& batch);
  // The settings on screen of a raw stream, which others of its session can be read with; none
  // while the window shows no raw stream with settings that Process would take.
  std::optional<RawStreamSettings> rawSettingsOnScreen() const;
  Expected<InputBuffer> readFile(const std::string& path);
  // Writes the saving's files of the recording, which take their places together or not at all,
  // and draws the frames the file takes into the preview, when one is given.
  Outcome exportTo(Saving& saving, const DialogRecording& recording,
                   TrajectoryPicture* preview = nullptr);
  bool recordingIntact();
  bool hasAnalysis() const { return converter().analysed(); }
  void moveItem(int by);
  // The recordings opened last, the most recent first, as the program keeps them between runs.
  std::vector<std::string> recentFiles() const;
  void rememberRecent(const std::string& path);
  void showRecentFiles();
  std::optional<Failure> writeSmallFile(const std::string& path, const std::string& text);
  bool recordingOpen() const { return !recordingPath_.empty(); }
  std::string recordingName() const;
  // What the window shows after processing: the analysis, and the stage's prompt, which an edit
  // of the settings covers only while they differ from the analysis'.
  void showProcessed(const Outcome& outcome, std::string_view donePrompt);
  // The settings on screen for Process, or nothing when they cannot be processed: the prompt
  // then says why.
  std::optional<Settings> settingsToProcess();
  // Whether the settings on screen differ from those of the analysis that Export would save.
  bool analysisOutdated() const;
  // The prompt and the preview say whether the analysis still matches the settings.
  void showWhetherOutdated();
  // Radians where the items carry Euler angles, whatever the tracker's own mask says.
  ControlMask withAngleUnit(ControlMask mask) const;
  // Work that a close would lose: a recording open whose analysis, or settings on screen, are
  // not those last saved.
  bool unsavedWork() const;
  // Closes the window, once the user agrees to lose work that is not saved.
  void closeIfAgreed();
  // A picture of the converter's analysis for the preview, drawn on the step's thread; none when
  // the step was stopped.
  std::shared_ptr<const TrajectoryPicture> drawPreview(const DialogRecording& recording,
                                                       const std::string& name,
                                                       const PictureLayout& area);
  // The settings that the analysis was made with, and those that the controls show.
  ShownSettings analysedSettings() const;
  ShownSettings settingsOnScreen() const;
  // Selects the tracker's row and lists the items, as the analysis and the settings show them.
  void showTrackerAndItems(TrackerCode tracker, const std::vector<OutputItemCode>& items);
  void showSettings(const ShownSettings& settings);
  void restoreStoredSettings();
  void rememberFolderOf(const std::string& path);
  void forgetRecording();

  DialogWindow& window_;
  FileSystem& files_;
  ListBoxControl itemCatalogue_;
  ListBoxControl outputList_;
  ListBoxControl trackerList_;
  CheckBoxControl radians_;
  CheckBoxControl metric_;
  EditBoxControl frameRateBox_;
  EditBoxControl sensorsBox_;
  EditBoxControl eventsBox_;
  EditBoxControl framesBox_;
  // The bytes of the file last opened; the converter reads its record stream from them.
  InputBuffer input_;
  // The recording, and a spare in which Open and Process work: it takes the recording's place
  // only once its step has ended, so that a step that is cancelled or runs out of memory leaves
  // the recording and its analysis as they were.
  DialogRecording recordings_[2];
  int current_ = 0;
  // The recording opened, as Open was given it; empty when none is.
  std::string recordingPath_;
  // The settings that the recording stored, for a .tmot recording opened with them, and whether
  // the analysis is still the one that they gave.
  std::optional<ShownSettings> stored_;
  bool analysedWithStored_ = false;
  // What the analysis prompt said before an edit covered it.
  std::string analysedPrompt_;
  // The settings of the analysis last saved; none since Open.
  std::optional<ShownSettings> savedAs_;
  // The main file of the last save, whose folder the File menu shows.
  std::optional<std::string> lastSaved_;
  // When the last step's result was shown.
  std::chrono::steady_clock::time_point stepEnded_{};
  // The prompt and the mask of the stage, which a step's progress only covers for a while.
  std::string prompt_;
  ControlMask mask_ = kAllControls;
  WorkProgress work_;
  bool busy_ = false;
  bool controlsHeld_ = false;
  bool closeWhenIdle_ = false;
};

}  // namespace vantrel
