// The conversion dialog's logic: the stages through which it leads the user from opening a
// recording to exporting it as C3D, written against the window operations of window.h.
#pragma once

#include <string>

#include "app/control_mask.h"
#include "app/window.h"
#include "files/file_system.h"
#include "input/c3d_stream.h"

namespace vantrel {

// The controls of the control_bit bits, in bit order.
inline constexpr ControlId kMaskedControls[8] = {
    IDC_OPEN, IDC_PROCESS, IDC_EXPORT, IDC_ADD, IDC_REMOVE, IDC_RADIANS, IDC_METRIC, IDC_FRAMES,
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

// What went wrong, and why: "Could not save walk.c3d: No space left on device. Click 'Export'
// to try again."
std::string couldNotRead(std::string_view name, std::string_view reason);
std::string couldNotProcess(std::string_view name, std::string_view reason);
std::string couldNotBuild(std::string_view name, std::string_view reason);
std::string couldNotSave(std::string_view name, std::string_view reason);
}  // namespace prompts

inline constexpr std::string_view kNotEnoughMemory = "not enough memory";
inline constexpr std::string_view kSaveOverInput = "that is the recording itself";

inline constexpr std::string_view kOpenFilter =
    "TMOT Files (*.tmot)|*.tmot|BIN Files (*.bin)|*.bin|All Files (*.*)|*.*||";
inline constexpr std::string_view kSaveFilter = "C3D Files (*.c3d)|*.c3d|All Files (*.*)|*.*||";
inline constexpr std::string_view kAppTitle = "Vantrel";

// The file name that Export proposes for a window title: at most its first 31 characters, cut
// before the last '.'.
std::string defaultExportName(std::string_view title);

// The texts of the Frame Rate, Frames, Sensors and Events boxes for a converter's results.
struct AnalysisTexts {
  std::string frameRate;
  std::string frames;
  std::string sensors;
  std::string events;
};
AnalysisTexts analysisTexts(const C3DStream& converter);

// How the output list box shows an item: its catalogue name, or its number when the catalogue
// has no row for it.
std::string outputItemText(OutputItemCode code);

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

 private:
  DialogWindow& window_;
  ControlId id_;
};

class CheckBoxControl {
 public:
  CheckBoxControl(DialogWindow& window, ControlId id) : window_(window), id_(id) {}
  void setChecked(bool checked) { window_.setChecked(id_, checked); }
  bool isChecked() const { return window_.isChecked(id_); }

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
  // Runs the handler that the message map names for the control.
  void OnCommand(ControlId control) override;

  void OnOpen();
  void OnTrackerSelChange();
  void OnAdd();
  void OnRemove();
  void OnProcess();
  void OnExport();
  void OnExit();

  void ResetDialog();
  void ApplyControlMask(ControlMask mask);
  void ShowAnalysis();

  const C3DStream& converter() const { return converter_; }
  const InputBuffer& input() const { return input_; }

 private:
  void setPrompt(std::string_view prompt);
  bool openWithSettings(std::string_view fileName);
  Expected<InputBuffer> readFile(const std::string& path);
  bool buildFile();
  std::optional<Failure> save(const std::string& path);
  bool recordingIntact();
  std::string recordingName() const;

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
  C3DStream converter_;
};

}  // namespace vantrel
