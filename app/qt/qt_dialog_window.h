// The conversion dialog's window on Qt Widgets: every control of the dialog template at its
// place, and the window operations that the dialog's logic calls.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "app/qt/preview_widget.h"
#include "app/window.h"

class QAction;
class QListWidget;
class QMenu;
class QMenuBar;
class QSettings;

namespace vantrel {

// Average width of A-Z and a-z (cx) and the font's height (cy): a dialog unit is cx / 4
// pixels across and cy / 8 pixels down.
QSize dialogBaseUnits(const QFont& font);
QRect dialogUnitsToPixels(QRect units, QSize baseUnits);
QSize dialogUnitsToPixels(WindowSize units, QSize baseUnits);
WindowSize pixelsToDialogUnits(QSize pixels, QSize baseUnits);

class QtDialogWindow : public QDialog, public DialogWindow {
 public:
  // Runs a file dialog: the paths chosen, or none when it was cancelled. Tests stand in for
  // the user here.
  using FileDialogRunner = std::function<QStringList(QFileDialog&)>;
  // Runs a question: true for Yes. Tests stand in for the user here too.
  using QuestionRunner = std::function<bool(QMessageBox&)>;
  // Shows a folder in the system's file manager. Tests stand in for it here.
  using FolderShower = std::function<void(const QString& folder)>;
  // Shows a report until the user closes it. Tests stand in for the user here too.
  using ReportRunner = std::function<void(QDialog&)>;

  explicit QtDialogWindow(const DialogTemplate& dialog);
  ~QtDialogWindow() override;

  void setEvents(DialogEvents* events) { events_ = events; }
  void setFileDialogRunner(FileDialogRunner runner) { runFileDialog_ = std::move(runner); }
  void setQuestionRunner(QuestionRunner runner) { runQuestion_ = std::move(runner); }
  void setFolderShower(FolderShower shower) { runShowFolder_ = std::move(shower); }
  void setReportRunner(ReportRunner runner) { runReport_ = std::move(runner); }
  QMenuBar& menuBar() { return *menuBar_; }
  QWidget& content() { return *content_; }
  QWidget* control(ControlId id) const;
  QSize baseUnits() const { return baseUnits_; }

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
  PreviewWidget& preview() { return *preview_; }
  // Whether work runs off the interface thread.
  bool working() const { return worker_.joinable(); }

 protected:
  // Enter on a push button clicks it; elsewhere it goes to the logic as IDOK, and Esc as
  // IDCANCEL.
  void keyPressEvent(QKeyEvent* event) override;
  // The user's close goes to the logic, which may first have a step to stop; the logic's own
  // closeWindow goes through.
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Drops the user's clicks and keys while work runs, all but Esc.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Control {
    QWidget* widget;
    std::function<void(const QString&)> setText;
  };

  Control createControl(const ControlTemplate& control);
  QListWidget* listBox(ControlId id) const;
  // The files chosen in a dialog of the mode and the file mode, and the filter's pair they were
  // chosen with.
  std::pair<QStringList, int> askPaths(QFileDialog::AcceptMode mode, QFileDialog::FileMode files,
                                       const FileDialogRequest& request);
  void report(ControlId id);
  // A shortcut's or a double-click's click, which a disabled button or running work refuses.
  void clickIfEnabled(ControlId button);
  void addShortcuts();
  void addMenu();
  void choose(ControlId command);
  // What the menu bar adds to the window's height.
  QSize menuSize() const;
  // The menu bar across the top, the controls below it, the preview taking what the window
  // gains over its smallest size.
  void placeContent();
  // The size kept from the last run, within the screen; the smallest size when none was.
  QSize keptSize() const;
  void keepSize();
  void showProgress();
  void endWork();
  // What follows the work on the interface thread.
  void finishWork();

  QSize baseUnits_;
  QMenuBar* menuBar_;
  QMenu* recentMenu_ = nullptr;
  std::map<ControlId, QAction*> actions_;
  QWidget* content_;
  QSize smallestSize_;
  QRect smallestPreview_;
  std::map<ControlId, Control> controls_;
  PreviewWidget* preview_;
  DialogEvents* events_ = nullptr;
  FileDialogRunner runFileDialog_;
  QuestionRunner runQuestion_;
  FolderShower runShowFolder_;
  ReportRunner runReport_;
  bool closing_ = false;
  BackgroundWork work_;
  std::thread worker_;
  QTimer progressTimer_;
  // Where the keyboard focus was when the work began: disabled controls lose it.
  QPointer<QWidget> focusBefore_;
};

}  // namespace vantrel
