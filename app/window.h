// The window operations that the conversion dialog's logic needs, so that the logic stays
// free of any toolkit: the real window implements them, and tests put a fake in its place.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog_template.h"
#include "picture/picture_layout.h"
#include "picture/trajectory_picture.h"

namespace vantrel {

// What a check box shows. The Radians box's third state leaves the angle unit to the data.
enum class CheckState { Clear, Ticked, Undecided };

struct FileDialogRequest {
  // Pairs of description and patterns, each ended by '|', the whole ended by a second '|':
  // "C3D Files (*.c3d)|*.c3d|All Files (*.*)|*.*||".
  std::string_view filter;
  // With its dot: ".c3d".
  std::string_view defaultExtension;
  std::string initialName;
  // Where the dialog starts; the system's choice when empty.
  std::string initialFolder;
  // Ask before a chosen file that exists is replaced.
  bool overwritePrompt = false;
  // The pair of the filter shown first, from 0.
  int initialFilter = 0;
};

// A file chosen to save to, and the pair of the filter it was chosen with, from 0.
struct ChosenFile {
  std::string path;
  int filter = 0;
};

// Work of the dialog's that runs off the interface thread.
// A step shows its progress once it has run for kProgressDelay, so that short ones do not
// flash, and then every kProgressInterval.
inline constexpr std::chrono::milliseconds kProgressDelay{200};
inline constexpr std::chrono::milliseconds kProgressInterval{100};

// What a step found, in a window of its own: a title, a line that sums it up, and a row for
// each thing it did.
struct Report {
  std::string title;
  std::string summary;
  std::vector<std::string> rows;
};

struct BackgroundWork {
  // Runs on a thread of its own, and must not touch the window.
  std::function<void()> run;
  std::function<void()> showProgress;
  std::function<void()> finished;
};

class DialogWindow {
 public:
  virtual ~DialogWindow() = default;

  // List boxes; row -1 stands for "no row".
  virtual void insertRow(ControlId list, int position, const std::string& text) = 0;
  virtual void clearRows(ControlId list) = 0;
  virtual void deleteRow(ControlId list, int row) = 0;
  virtual int rowCount(ControlId list) const = 0;
  // Never reported back as a selection change: only the user's changes are.
  virtual void selectRow(ControlId list, int row) = 0;
  virtual int selectedRow(ControlId list) const = 0;
  // Scrolls the list, when needed, so that the row can be seen.
  virtual void showRow(ControlId list, int row) = 0;

  // A three-state box shows Undecided as partly ticked; a box of two states is never
  // Undecided.
  virtual void setCheckState(ControlId box, CheckState state) = 0;
  virtual CheckState checkState(ControlId box) const = 0;

  // Texts are UTF-8.
  virtual void setText(ControlId control, const std::string& text) = 0;
  virtual std::string firstLine(ControlId edit) const = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual std::string title() const = 0;

  // A control of the template, or a command of the menu.
  virtual void enable(ControlId control, bool enabled) = 0;
  // The control that has the keyboard focus; IDC_STATIC when none of the template's has.
  virtual ControlId focusedControl() const = 0;
  // Shows the application icon as the window's large and small icon.
  virtual void setIcons() = 0;
  // Ends the modal run, as the window's close command does.
  virtual void closeWindow() = 0;

  // The File menu's recent recordings, the most recent first, as it shows them: choosing the
  // i-th reports IDM_RECENT_FIRST + i.
  virtual void setRecentFiles(const std::vector<std::string>& shown) = 0;
  // Shows the folder of the file, the file chosen in it, in the system's file manager.
  virtual void showInFolder(const std::string& path) = 0;

  // Asks the question with the answers Yes and No, No the one that Enter gives: true for Yes.
  virtual bool confirm(const std::string& question) = 0;

  // The chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> askOpenPath(const FileDialogRequest& request) = 0;
  virtual std::optional<ChosenFile> askSavePath(const FileDialogRequest& request) = 0;
  // One or more files chosen at once; none when the user cancels.
  virtual std::vector<std::string> askOpenPaths(const FileDialogRequest& request) = 0;
  // A folder chosen, which the dialog starts in when it is not empty; nothing when the user
  // cancels.
  virtual std::optional<std::string> askFolder(const std::string& title,
                                               const std::string& initialFolder) = 0;
  // Shows the report in a window of its own, and returns once the user closed it.
  virtual void showReport(const Report& report) = 0;

  // Values kept between runs of the program, under the user's own settings.
  virtual std::optional<std::string> storedSetting(std::string_view key) const = 0;
  virtual void storeSetting(std::string_view key, const std::string& value) = 0;
  // A clock that never goes back, for what depends on how long ago something happened.
  virtual std::chrono::steady_clock::time_point now() const = 0;

  // The preview beside the controls: the layout it draws pictures in, for a picture made to fit
  // it, and the picture it shows from now on; none empties it.
  virtual PictureLayout previewArea() const = 0;
  virtual void showPreview(std::shared_ptr<const TrajectoryPicture> picture) = 0;
  // A note across the preview, which shows its picture dimmed under it; an empty note shows the
  // picture as it is.
  virtual void setPreviewNote(const std::string& note) = 0;

  // Runs work.run on a thread of its own, then work.finished on the interface thread; returns
  // at once. Meanwhile the window keeps repainting and drops the user's clicks and keys, all
  // but Esc, which it reports as IDCANCEL; and once the work has run for kProgressDelay, it
  // calls work.showProgress on the interface thread every kProgressInterval until the work
  // ends, so that short work shows nothing.
  virtual void runInBackground(BackgroundWork work) = 0;
};

// What the window reports to the logic: a button or a check box was clicked, a menu entry or a
// key's command chosen, the user changed
// the selection of a list box or the text of the Frame Rate box, pressed Enter (IDOK) or Esc
// (IDCANCEL), or closed the window (IDCLOSE); or files or folders were dropped on the window.
// Changes that the logic makes are never reported back.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  virtual void OnCommand(ControlId control) = 0;
  virtual void OnDropFiles(const std::vector<std::string>& paths) = 0;
};

}  // namespace vantrel
