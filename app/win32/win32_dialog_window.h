// The conversion dialog's window on the Win32 API: the dialog template of the program's
// resources, which the system lays out and drives by keyboard, and the window operations that
// the dialog's logic calls.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <shellapi.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/win32/preview_pane.h"
#include "app/win32/report_window.h"
#include "app/window.h"

// Dynamic Annotation of oleacc.h, which only the window's source needs whole.
struct IAccPropServices;

namespace vantrel {

// Under HKEY_CURRENT_USER: where the program keeps what it remembers between runs.
inline constexpr wchar_t kSettingsKey[] = L"Software\\Vantrel";
// The caption of the program's message boxes.
inline constexpr wchar_t kMessageCaption[] = L"Vantrel";

// What a process with a Win32 window needs on its interface thread: COM, which the system's
// file dialogs use, and the common control classes. One lives as long as the windows do.
class Win32Session {
 public:
  Win32Session();
  ~Win32Session();
  Win32Session(const Win32Session&) = delete;
  Win32Session& operator=(const Win32Session&) = delete;

 private:
  bool comStarted_;
};

enum class FileDialogKind { Open, Save };

class Win32DialogWindow : public DialogWindow {
 public:
  // Shows the system's Open or Save As dialog as `request` describes it: true when the user
  // chose a file, whose path is then in the request's file buffer. Tests stand in for the user
  // here.
  using FileDialogRunner = std::function<bool(FileDialogKind, OPENFILENAMEW& request)>;
  // Asks the question in a message box that `owner` owns: true for Yes. Tests stand in for the
  // user here.
  using QuestionRunner = std::function<bool(HWND owner, const std::wstring& question)>;
  // Shows the file in the system's file manager. Tests stand in for it here.
  using FolderShower = std::function<void(const std::wstring& path)>;
  // Asks for a folder with the title, starting at the folder given unless it is empty: the
  // folder chosen, or nothing. Tests stand in for the user here.
  using FolderDialogRunner = std::function<std::optional<std::wstring>(
      HWND owner, const std::wstring& title, const std::wstring& initialFolder)>;
  // Shows a report until the user closes it. Tests stand in for the user here too.
  using ReportRunner = std::function<void(ReportWindow& report)>;

  // Creates the dialog, shown, from the program's template resource, with the preview beside
  // its controls; `dialog` tells the kinds of its controls and their accessible names. Settings
  // are kept under `settingsKey` of HKEY_CURRENT_USER. Throws std::runtime_error when the
  // system cannot create the window.
  explicit Win32DialogWindow(const DialogTemplate& dialog, std::wstring settingsKey = kSettingsKey);
  ~Win32DialogWindow() override;
  Win32DialogWindow(const Win32DialogWindow&) = delete;
  Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

  void setEvents(DialogEvents* events) { events_ = events; }
  void setFileDialogRunner(FileDialogRunner runner) { runFileDialog_ = std::move(runner); }
  void setQuestionRunner(QuestionRunner runner) { runQuestion_ = std::move(runner); }
  void setFolderShower(FolderShower shower) { runShowFolder_ = std::move(shower); }
  void setFolderDialogRunner(FolderDialogRunner runner) { runFolderDialog_ = std::move(runner); }
  void setReportRunner(ReportRunner runner) { runReport_ = std::move(runner); }
  HMENU recentMenu() const { return recentMenu_; }
  HWND handle() const { return dialog_; }
  HWND control(ControlId id) const;
  HWND preview() const { return preview_->handle(); }

  // Runs the window's message loop until the window is closed.
  void exec();
  // Handles one message taken from the thread's queue, as the loop does: while work runs, the
  // user's clicks and keys are dropped, all but Esc, which goes to the logic as IDCANCEL.
  void dispatch(MSG& message);
  // Whether work runs off the interface thread.
  bool working() const { return worker_.joinable(); }

  void insertRow(ControlId list, int position, const std::string& text) override;
  void clearRows(ControlId list) override;
  void deleteRow(ControlId list, int row) override;
  int rowCount(ControlId list) const override;
  void selectRow(ControlId list, int row) override;
  int selectedRow(ControlId list) const override;
  void showRow(ControlId list, int row) override;
  void setCheckState(ControlId box, CheckState state) override;
  CheckState checkState(ControlId box) const override;
  void setText(ControlId control, const std::string& text) override;
  std::string firstLine(ControlId edit) const override;
  void setTitle(const std::string& title) override;
  std::string title() const override;
  void enable(ControlId control, bool enabled) override;
  ControlId focusedControl() const override;
  void setIcons() override;
  void closeWindow() override;
  void setRecentFiles(const std::vector<std::string>& shown) override;
  void showInFolder(const std::string& path) override;
  bool confirm(const std::string& question) override;
  std::optional<std::string> askOpenPath(const FileDialogRequest& request) override;
  std::optional<ChosenFile> askSavePath(const FileDialogRequest& request) override;
  std::vector<std::string> askOpenPaths(const FileDialogRequest& request) override;
  std::optional<std::string> askFolder(const std::string& title,
                                       const std::string& initialFolder) override;
  void showReport(const Report& report) override;
  std::optional<std::string> storedSetting(std::string_view key) const override;
  void storeSetting(std::string_view key, const std::string& value) override;
  std::chrono::steady_clock::time_point now() const override;
  PictureLayout previewArea() const override;
  void showPreview(std::shared_ptr<const TrajectoryPicture> picture) override;
  void setPreviewNote(const std::string& note) override;
  void runInBackground(BackgroundWork work) override;

 private:
  struct IconDeleter {
    void operator()(HICON icon) const { ::DestroyIcon(icon); }
  };
  using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
  struct AnnotationsReleaser {
    void operator()(IAccPropServices* annotations) const;
  };

  static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The template's control with this ID; nothing for IDC_STATIC and IDs not in the template.
  const ControlTemplate* templateControl(ControlId id) const;
  // Gives each control, and the preview, its accessible name.
  void nameControls();
  void setAccessibleName(HWND control, std::string_view name);
  void clearNames();
  void onCommand(ControlId id, WORD notification);
  void onDrop(HDROP drop);
  void onProgressTimer();
  LRESULT send(ControlId id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // What the system's dialog left in its file buffer, and the filter's pair chosen; nothing when
  // the user cancelled.
  std::optional<std::pair<std::wstring, int>> askFiles(FileDialogKind kind,
                                                       const FileDialogRequest& request,
                                                       DWORD flags);
  std::optional<ChosenFile> askPath(FileDialogKind kind, const FileDialogRequest& request);
  void report(ControlId id);
  // A shortcut's or a double-click's click, which a disabled button or running work refuses.
  void clickIfEnabled(ControlId button);
  void choose(ControlId command);
  void addMenu();
  // The button that Ctrl and the key pressed stand for, if any.
  std::optional<ControlId> shortcutOf(const MSG& message) const;
  // The command that Alt and an arrow key stand for in the list that has the focus, if any.
  std::optional<ControlId> listKeyOf(const MSG& message) const;
  // Sizes in dialog units as the window's frame needs them, in pixels.
  SIZE frameFor(WindowSize size) const;
  // Takes the size kept from the last run, within the monitor's work area; keeps it.
  void takeKeptSize();
  void keepSize();
  // The preview takes what the window gains over its smallest size.
  void onSize();
  void endWork();
  // What follows the work on the interface thread.
  void finishWork();

  const DialogTemplate& template_;
  const std::wstring settingsKey_;
  HWND dialog_ = nullptr;
  std::unique_ptr<PreviewPane> preview_;
  std::unique_ptr<IAccPropServices, AnnotationsReleaser> annotations_;
  // The windows that the system took a name for, whose names go with the window.
  std::vector<HWND> named_;
  DialogEvents* events_ = nullptr;
  FileDialogRunner runFileDialog_;
  QuestionRunner runQuestion_;
  FolderShower runShowFolder_;
  FolderDialogRunner runFolderDialog_;
  ReportRunner runReport_;
  // The File menu's Open Recent, which the window's menu owns.
  HMENU recentMenu_ = nullptr;
  // Set while the logic sets a text, whose change the edit box would report as the user's.
  bool settingText_ = false;
  bool closed_ = false;
  // The large and the small icon, at the sizes of the window's monitor.
  std::array<Icon, 2> icons_;
  BackgroundWork work_;
  std::thread worker_;
  // Set by the worker as its work ends; the interface thread learns of it from a posted
  // message.
  std::atomic<bool> workEnded_{false};
  // Where the keyboard focus was when the work began: disabled controls lose it.
  HWND focusBefore_ = nullptr;
};

}  // namespace vantrel
