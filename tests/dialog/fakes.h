// A window that holds its state in memory, for the dialog's logic.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window.h"

namespace vantrel::test {

struct FakeControl {
  std::vector<std::string> rows;
  int selected = -1;
  // The row last scrolled into view.
  int shown = -1;
  CheckState check = CheckState::Clear;
  std::string text;
  bool enabled = true;
};

struct AskedFileDialog {
  std::string filter;
  std::string defaultExtension;
  std::string initialName;
  std::string initialFolder;
  bool overwritePrompt;
  int initialFilter;
};

class FakeWindow : public DialogWindow {
 public:
  std::map<ControlId, FakeControl> controls;
  std::string windowTitle = "Vantrel";
  bool iconsSet = false;
  bool closed = false;
  ControlId focused = IDC_STATIC;
  // Work that the real window runs off the interface thread runs here at once, as a step long
  // enough to show its progress: showProgress, then `whileBusy` (what the user does meanwhile),
  // then the work, then finished.
  std::function<void()> whileBusy;
  int stepsRun = 0;
  // Answers of the file dialogs, taken in turn; an empty queue cancels.
  std::deque<std::string> openAnswers;
  std::deque<std::string> saveAnswers;
  std::vector<AskedFileDialog> openAsked;
  std::vector<AskedFileDialog> saveAsked;
  std::map<std::string, std::string, std::less<>> settings;
  // The clock stands still unless a test moves it.
  std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};
  // 300 pixel columns across the plots.
  PictureLayout layout = previewLayout(352, 306);
  std::shared_ptr<const TrajectoryPicture> preview;
  int previewsShown = 0;
  std::string previewNote;
  // How long showing a picture takes, by the clock.
  std::chrono::milliseconds previewTakes{0};
  // The questions asked, and the answer that the user gives to each.
  std::vector<std::string> questions;
  bool confirmAnswer = false;
  std::vector<std::string> recentFiles;
  std::vector<std::string> foldersShown;
  // The file type that the user picks in the save dialog; the one shown first when none.
  std::optional<int> saveFilter;
  // The files chosen at once, each answer a choice; an empty queue cancels.
  std::deque<std::vector<std::string>> openSeveralAnswers;
  std::deque<std::string> folderAnswers;
  // The folder dialogs' titles and the folders they started in.
  std::vector<std::pair<std::string, std::string>> foldersAsked;
  std::vector<Report> reports;

  FakeControl& at(ControlId id) { return controls[id]; }

  void insertRow(ControlId list, int position, const std::string& text) override {
    auto& rows = at(list).rows;
    rows.insert(rows.begin() + position, text);
  }
  void clearRows(ControlId list) override {
    at(list).rows.clear();
    at(list).selected = -1;
  }
  // As a list box does: the selection moves on to the row that takes the deleted one's place,
  // or back to the new last row, and rows below it move up.
  void deleteRow(ControlId list, int row) override {
    auto& control = at(list);
    control.rows.erase(control.rows.begin() + row);
    if (control.selected > row) {
      --control.selected;
    }
    control.selected = std::min(control.selected, rowsOf(list) - 1);
  }
  int rowCount(ControlId list) const override { return rowsOf(list); }
  void selectRow(ControlId list, int row) override {
    at(list).selected = row >= 0 && row < rowsOf(list) ? row : -1;
  }
  int selectedRow(ControlId list) const override { return state(list).selected; }
  void showRow(ControlId list, int row) override { at(list).shown = row; }
  void setCheckState(ControlId box, CheckState check) override { at(box).check = check; }
  CheckState checkState(ControlId box) const override { return state(box).check; }
  void setText(ControlId control, const std::string& text) override { at(control).text = text; }
  std::string firstLine(ControlId edit) const override {
    const std::string& text = state(edit).text;
    return text.substr(0, text.find('\n'));
  }
  void setTitle(const std::string& title) override { windowTitle = title; }
  std::string title() const override { return windowTitle; }
  void enable(ControlId control, bool enabled) override { at(control).enabled = enabled; }
  ControlId focusedControl() const override { return focused; }
  void setIcons() override { iconsSet = true; }
  void closeWindow() override { closed = true; }
  void setRecentFiles(const std::vector<std::string>& shown) override { recentFiles = shown; }
  void showInFolder(const std::string& path) override { foldersShown.push_back(path); }
  bool confirm(const std::string& question) override {
    questions.push_back(question);
    return confirmAnswer;
  }
  std::optional<std::string> askOpenPath(const FileDialogRequest& request) override {
    return answer(request, openAsked, openAnswers);
  }
  std::vector<std::string> askOpenPaths(const FileDialogRequest& request) override {
    std::deque<std::string> asked;
    answer(request, openAsked, asked);
    if (openSeveralAnswers.empty()) {
      return {};
    }
    std::vector<std::string> chosen = std::move(openSeveralAnswers.front());
    openSeveralAnswers.pop_front();
    return chosen;
  }
  std::optional<std::string> askFolder(const std::string& title,
                                       const std::string& initialFolder) override {
    foldersAsked.emplace_back(title, initialFolder);
    if (folderAnswers.empty()) {
      return std::nullopt;
    }
    std::string folder = folderAnswers.front();
    folderAnswers.pop_front();
    return folder;
  }
  void showReport(const Report& report) override { reports.push_back(report); }
  std::optional<ChosenFile> askSavePath(const FileDialogRequest& request) override {
    std::optional<std::string> path = answer(request, saveAsked, saveAnswers);
    if (!path) {
      return std::nullopt;
    }
    return ChosenFile{std::move(*path), saveFilter.value_or(request.initialFilter)};
  }
  std::optional<std::string> storedSetting(std::string_view key) const override {
    const auto found = settings.find(key);
    return found == settings.end() ? std::nullopt : std::optional(found->second);
  }
  void storeSetting(std::string_view key, const std::string& value) override {
    settings[std::string(key)] = value;
  }
  std::chrono::steady_clock::time_point now() const override { return clock; }
  PictureLayout previewArea() const override { return layout; }
  void showPreview(std::shared_ptr<const TrajectoryPicture> picture) override {
    preview = std::move(picture);
    ++previewsShown;
    clock += previewTakes;
  }
  void setPreviewNote(const std::string& note) override { previewNote = note; }
  void runInBackground(BackgroundWork work) override {
    ++stepsRun;
    work.showProgress();
    if (whileBusy) {
      whileBusy();
    }
    work.run();
    work.finished();
  }

  // What the user does: choose a row of a list, which the window reports.
  void userSelects(DialogEvents& events, ControlId list, int row) {
    selectRow(list, row);
    events.OnCommand(list);
  }
  void userTypes(DialogEvents& events, ControlId edit, const std::string& text) {
    setText(edit, text);
    events.OnCommand(edit);
  }
  void userSets(DialogEvents& events, ControlId box, CheckState check) {
    setCheckState(box, check);
    events.OnCommand(box);
  }

 private:
  const FakeControl& state(ControlId id) const {
    static const FakeControl kNone;
    const auto found = controls.find(id);
    return found == controls.end() ? kNone : found->second;
  }
  int rowsOf(ControlId list) const { return static_cast<int>(state(list).rows.size()); }

  static std::optional<std::string> answer(const FileDialogRequest& request,
                                           std::vector<AskedFileDialog>& asked,
                                           std::deque<std::string>& answers) {
    asked.push_back({std::string(request.filter), std::string(request.defaultExtension),
                     request.initialName, request.initialFolder, request.overwritePrompt,
                     request.initialFilter});
    if (answers.empty()) {
      return std::nullopt;
    }
    std::string path = answers.front();
    answers.pop_front();
    return path;
  }
};

}  // namespace vantrel::test
