// A window and a file system that hold their state in memory, for the dialog's logic.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/window.h"
#include "c3d/file_io.h"

namespace vantrel::testing {

// State of one control, whatever its kind: a list uses rows and selected, a box checked, an edit
// text. The defaults are what a control nobody has touched reads as: empty, unchecked, enabled,
// with -1 for no selection.
struct FakeControl {
  std::vector<std::string> rows;
  int selected = -1;
  bool checked = false;
  std::string text;
  bool enabled = true;
};

// Copy of what one file dialog was asked, held in strings of its own so that a test can inspect it
// after the request is gone.
struct AskedFileDialog {
  std::string filter;
  std::string defaultExtension;
  std::string initialName;
  bool overwritePrompt;
};

class FakeWindow : public DialogWindow {
 public:
  std::map<ControlId, FakeControl> controls;
  std::string windowTitle = "Vantrel";
  bool iconsSet = false;
  bool closed = false;
  // Answers of the file dialogs, taken in turn; an empty queue cancels.
  std::deque<std::string> openAnswers;
  std::deque<std::string> saveAnswers;
  std::vector<AskedFileDialog> openAsked;
  std::vector<AskedFileDialog> saveAsked;

  // Creates the control with default state on first use, so a test or a setter needs no
  // registration step. Const readers go through state() instead, which adds nothing to the map.
  FakeControl& at(ControlId id) { return controls[id]; }

  void insertRow(ControlId list, int position, const std::string& text) override {
    auto& rows = at(list).rows;
    // The position must lie between 0 and the row count; the count itself appends. The selected
    // index is left as it is, even when the new row goes in above it.
    rows.insert(rows.begin() + position, text);
  }
  void clearRows(ControlId list) override {
    at(list).rows.clear();
    at(list).selected = -1;
  }
  void deleteRow(ControlId list, int row) override {
    auto& control = at(list);
    control.rows.erase(control.rows.begin() + row);
    // Only deleting the selected row itself drops the selection; otherwise the stored index stays
    // unchanged.
    control.selected = control.selected == row ? -1 : control.selected;
  }
  int rowCount(ControlId list) const override { return rowsOf(list); }
  void selectRow(ControlId list, int row) override {
    // An index outside the list clears the selection: with three rows, 0 to 2 are kept, while 3
    // and -1 both give -1. No event is raised here; userSelects() does that.
    at(list).selected = row >= 0 && row < rowsOf(list) ? row : -1;
  }
  int selectedRow(ControlId list) const override { return state(list).selected; }
  void setChecked(ControlId box, bool checked) override { at(box).checked = checked; }
  bool isChecked(ControlId box) const override { return state(box).checked; }
  void setText(ControlId control, const std::string& text) override { at(control).text = text; }
  std::string firstLine(ControlId edit) const override {
    const std::string& text = state(edit).text;
    // Without a newline, find() gives npos and substr() returns the whole text.
    return text.substr(0, text.find('\n'));
  }
  void setTitle(const std::string& title) override { windowTitle = title; }
  std::string title() const override { return windowTitle; }
  void enable(ControlId control, bool enabled) override { at(control).enabled = enabled; }
  void setIcons() override { iconsSet = true; }
  void closeWindow() override { closed = true; }
  std::optional<std::string> askOpenPath(const FileDialogRequest& request) override {
    return answer(request, openAsked, openAnswers);
  }
  std::optional<std::string> askSavePath(const FileDialogRequest& request) override {
    return answer(request, saveAsked, saveAnswers);
  }

  // What the user does: choose a row of a list, which the window reports.
  void userSelects(DialogEvents& events, ControlId list, int row) {
    // The selection must be in place before the event, so that a handler asking selectedRow() sees
    // the new row.
    selectRow(list, row);
    events.OnCommand(list);
  }

 private:
  const FakeControl& state(ControlId id) const {
    // One shared, unchanging default stands in for controls that were never touched, which lets
    // the const readers return a reference without inserting into the map.
    static const FakeControl kNone;
    const auto found = controls.find(id);
    return found == controls.end() ? kNone : found->second;
  }
  int rowsOf(ControlId list) const { return static_cast<int>(state(list).rows.size()); }

  static std::optional<std::string> answer(const FileDialogRequest& request,
                                           std::vector<AskedFileDialog>& asked,
                                           std::deque<std::string>& answers) {
    // Recorded before the queue is looked at, so a cancelled dialog also counts as asked.
    asked.push_back({std::string(request.filter), std::string(request.defaultExtension),
                     request.initialName, request.overwritePrompt});
    if (answers.empty()) {
      return std::nullopt;
    }
    std::string path = answers.front();
    answers.pop_front();
    return path;
  }
};

class FakeFileSystem : public FileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  // Paths that cannot be opened, or whose read fails after opening.
  std::set<std::string> unopenable;
  std::set<std::string> unreadable;
  // Lengths reported in place of the real ones.
  std::map<std::string, std::uint64_t> claimedLength;
  bool createFails = false;
  // Writes fail once this many bytes went into a file.
  std::size_t writeLimit = SIZE_MAX;
  std::vector<std::string> removed;

  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    // The count() test also keeps files[path] below from creating an empty file for a missing
    // path.
    if (unopenable.count(path) != 0 || files.count(path) == 0) {
      return nullptr;
    }
    const auto claimed = claimedLength.find(path);
    const std::vector<std::uint8_t>& bytes = files[path];
    // The reader refers to the stored bytes rather than copying them. Adding other files leaves a
    // std::map reference valid, but the path must not be removed while its reader is in use.
    return std::make_unique<Input>(bytes,
                                   claimed == claimedLength.end() ? bytes.size() : claimed->second,
                                   unreadable.count(path) != 0);
  }

  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override {
    if (createFails) {
      return nullptr;
    }
    // Creates the entry or empties an existing file, so earlier content is lost on opening, before
    // any write.
    files[path].clear();
    return std::make_unique<Output>(files[path], writeLimit);
  }

  void remove(const std::string& path) override {
    files.erase(path);
    // Logged even if no such file existed, so tests can check the attempt itself.
    removed.push_back(path);
  }

 private:
  class Input : public InputFile {
   public:
    Input(const std::vector<std::uint8_t>& bytes, std::uint64_t length, bool fails)
        : bytes_(bytes), length_(length), fails_(fails) {}
    std::optional<std::uint64_t> length() override { return length_; }
    bool read(std::uint8_t* into, std::size_t count) override {
      // Checks against the real bytes, not the reported length: with 10 bytes stored and 1000
      // claimed, length() says 1000 and a read of 1000 fails. Each read starts at the first byte,
      // as no position is kept.
      if (fails_ || count > bytes_.size()) {
        return false;
      }
      std::memcpy(into, bytes_.data(), count);
      return true;
    }

   private:
    const std::vector<std::uint8_t>& bytes_;
    std::uint64_t length_;
    bool fails_;
  };

  class Output : public OutputFile {
   public:
    Output(std::vector<std::uint8_t>& bytes, std::size_t limit) : bytes_(bytes), limit_(limit) {}
    bool write(const std::uint8_t* bytes, std::size_t count) override {
      // A write is taken whole or not at all. With a limit of 10 and 8 bytes stored, writing 3
      // fails and leaves the 8, while writing 2 still fits.
      if (bytes_.size() + count > limit_) {
        return false;
      }
      bytes_.insert(bytes_.end(), bytes, bytes + count);
      return true;
    }
    bool close() override { return true; }

   private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t limit_;
  };
};

}  // namespace vantrel::testing
