/*
 * Turns a dialog template into Qt widgets and stands between them and the logic behind events_.
 * Clicks, keys and edits leave as ids through report(), dropped files leave as paths, and the
 * logic calls back with ids that are looked up in controls_. Geometry comes from dialog units
 * measured on the window's font, and after construction resizing stretches only the preview. One
 * piece of work at a time runs on worker_; its end is queued to the interface thread, which joins
 * the thread before it calls what follows. A joinable worker_ is the sign of running work that
 * shortcuts, menu entries and drags consult. A close goes through only once the logic has set
 * closing_ by calling closeWindow.
 */
#include "app/qt/qt_dialog_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "app/file_filter.h"
#include "app/qt/app_icon.h"
#include "app/qt/prompt_text.h"

namespace vantrel {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// What the user does with mouse and keys, which work running off the interface thread drops.
constexpr QEvent::Type kUserInput[] = {
    QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
    QEvent::KeyPress,         QEvent::KeyRelease,         QEvent::Wheel,
    QEvent::ContextMenu,
};

// Multiplies in double, so the product cannot overflow an int, and rounds halves away from zero: 6
// * 7 / 4 is 10.5 and gives 11. The denominator must not be zero.
int mulDiv(int value, int numerator, int denominator) {
  return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// The length is passed along because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The user's settings of the program, in the system's place for them.
QSettings userSettings() {
  // QSettings can be neither copied nor moved, so it has to be returned as an unnamed temporary,
  // which is built directly in the caller. Changing either name would lose sight of the settings
  // already stored.
  return QSettings(QStringLiteral("Vantrel"), QStringLiteral("Vantrel"));
}

QStringList qtNameFilters(std::string_view filter) {
  QStringList filters;
  for (const std::string& name : nameFilters(filter)) {
    filters << fromUtf8(name);
  }
  return filters;
}

// "CSV Tables (*.csv)" has the extension "csv"; a filter of several patterns or of "*.*" none.
QString filterExtension(const QString& filter) {
  // Compiled once and kept. The pattern must end the text and hold word characters only, so
  // "(*.csv *.txt)" fails at the space and "(*.*)" at the second star; without a match captured(1)
  // is empty.
  static const QRegularExpression onePattern(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
  return onePattern.match(filter).captured(1);
}

void openFolder(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool askModally(QMessageBox& question) {
  // Every answer but Yes counts as No, including closing the box.
  return question.exec() == QMessageBox::Yes;
}

// Read in both directions, by setCheckState from left to right and by checkState from right to
// left, so each value may stand in one pair only.
constexpr std::pair<CheckState, Qt::CheckState> kCheckStates[] = {
    {CheckState::Clear, Qt::Unchecked},
    {CheckState::Ticked, Qt::Checked},
    {CheckState::Undecided, Qt::PartiallyChecked},
};

QStringList runModally(QFileDialog& dialog) {
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

// Encodes the path as the file system's bytes rather than as UTF-8 outright, so that the result
// can be handed to file functions. fromLocalPath is its inverse.
std::string localPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString fromLocalPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

bool isEnter(const QKeyEvent* event) {
  // Qt tells the main Enter key (Key_Return) from the one on the number pad (Key_Enter).
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The paths of the local files and folders that a drag carries; none when it carries anything
// else.
std::vector<std::string> draggedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) {
      // A single address that is not a local file drops the paths gathered so far: two files and a
      // web link together give none.
      return {};
    }
    paths.push_back(localPath(url.toLocalFile()));
  }
  return paths;
}

// Read-only boxes take the window's colour, so that they do not look editable.
void showAsReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  edit->setPalette(palette);
}

}  // namespace

QSize dialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int alphabetWidth = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
  // Dividing the width of 52 letters by 26 gives twice the average; adding 1 before halving rounds
  // it to the nearest pixel. A width of 390 gives 15, then 16 / 2 = 8, for an average of 7.5.
  return QSize((alphabetWidth / 26 + 1) / 2, metrics.height());
}

QRect dialogUnitsToPixels(QRect units, QSize baseUnits) {
  const int cx = baseUnits.width();
  const int cy = baseUnits.height();
  // Position and size are each rounded on their own. With a cx of 7, an x of 6 units lands at 11
  // pixels (10.5) and a width of 50 units becomes 88 (87.5).
  return QRect(mulDiv(units.x(), cx, 4), mulDiv(units.y(), cy, 8), mulDiv(units.width(), cx, 4),
               mulDiv(units.height(), cy, 8));
}

QSize dialogUnitsToPixels(WindowSize units, QSize baseUnits) {
  return dialogUnitsToPixels(QRect(0, 0, units.width, units.height), baseUnits).size();
}

// Rounding means that pixels need not survive the way there and back: with a cx of 7, 176 pixels
// become 101 units (100.57), which are 177 pixels (176.75).
WindowSize pixelsToDialogUnits(QSize pixels, QSize baseUnits) {
  return {mulDiv(pixels.width(), 4, baseUnits.width()),
          mulDiv(pixels.height(), 8, baseUnits.height())};
}

// The order of the steps matters: the font gives the base units, the filled menu bar its height,
// both together the smallest size, and the shortcuts need the list boxes to exist already.
QtDialogWindow::QtDialogWindow(const DialogTemplate& dialog)
    : runFileDialog_(runModally),
      runQuestion_(askModally),
      runShowFolder_(openFolder),
      runReport_([](QDialog& report) { report.exec(); }) {
  // An application window with the frame's usual buttons, listed in the task bar.
  setWindowFlags(Qt::Window);
  QFont font(fromUtf8(dialog.fontFamily));
  font.setPointSize(dialog.fontPointSize);
  // Whole-pixel glyph advances, which the prompts' line lengths were made for: with
  // fractional ones the longest prompt line no longer fits the prompt box.
  font.setHintingPreference(QFont::PreferFullHinting);
  setFont(font);
  // Measured on the same font object that the window takes, before any unit is converted; another
  // font would scale the places but not the texts.
  baseUnits_ = dialogBaseUnits(font);
  setWindowTitle(fromUtf8(dialog.caption));
  setAcceptDrops(true);
  connect(&progressTimer_, &QTimer::timeout, this, [this] { showProgress(); });
  menuBar_ = new QMenuBar(this);
  menuBar_->setAccessibleName(QStringLiteral("Menu"));
  addMenu();
  // The controls keep their places in dialog units below the menu bar.
  content_ = new QWidget(this);
  content_->setAccessibleName(fromUtf8(dialog.caption));
  // The menu must have its entries by now, since menuSize() asks the bar for its preferred height.
  smallestSize_ = dialogUnitsToPixels(smallestWindow(), baseUnits_) + menuSize();
  // Also keeps what placeContent() adds to the preview from going below zero.
  setMinimumSize(smallestSize_);
  // Created in template order, which Qt takes as the tab order. A label's mnemonic goes to the
  // control after it, as the system's dialogs do.
  QLabel* labelBefore = nullptr;
  for (const ControlTemplate& entry : dialog.controls) {
    const Control control = createControl(entry);
    control.widget->setGeometry(
        dialogUnitsToPixels(QRect(entry.x, entry.y, entry.width, entry.height), baseUnits_));
    control.widget->setAccessibleName(fromUtf8(vantrel::accessibleName(entry)));
    if (labelBefore != nullptr) {
      labelBefore->setBuddy(control.widget);
    }
    // Remembered for one round only, so a label is tied to the very next control and to no later
    // one. The cast holds because createControl makes a QLabel for this kind.
    labelBefore = entry.kind == ControlKind::Label ? static_cast<QLabel*>(control.widget) : nullptr;
    // Controls with IDC_STATIC cannot be told apart by id, so they stay out of the map and
    // control() never finds them. For another id used twice, emplace would keep the first control.
    if (entry.id != IDC_STATIC) {
      controls_.emplace(entry.id, control);
    }
  }
  // The preview's place at the smallest window size, from which placeContent() works out every
  // larger one.
  smallestPreview_ = dialogUnitsToPixels(
      QRect(kPreviewArea.x, kPreviewArea.y, kPreviewArea.width, kPreviewArea.height), baseUnits_);
  preview_ = new PreviewWidget(content_);
  preview_->setGeometry(smallestPreview_);
  addShortcuts();
  resize(keptSize());
  // Qt holds back the resize event of a hidden widget until it is shown, so the content is placed
  // here once by hand.
  placeContent();
}

// The width is 0, so the result can be added to or taken from a window size and change its height
// alone.
QSize QtDialogWindow::menuSize() const {
  return {0, menuBar_->sizeHint().height()};
}

// Entries of buttons show the buttons' shortcuts, which the window's own shortcuts carry out.
void QtDialogWindow::addMenu() {
  QMenu* file = menuBar_->addMenu(fromUtf8(kFileMenuTitle));
  for (const MenuEntry& entry : kFileMenu) {
    switch (entry.kind) {
      case MenuEntryKind::Separator:
        file->addSeparator();
        break;
      case MenuEntryKind::Recent:
        recentMenu_ = file->addMenu(fromUtf8(entry.text));
        break;
      case MenuEntryKind::Command: {
        const std::string keys = shortcutText(entry.command);
        // Qt shows what follows a tab in the menu's shortcut column without binding the keys.
        // Bound a second time here, they would be ambiguous with the window's own shortcuts and
        // neither would fire.
        QAction* action = file->addAction(fromUtf8(entry.text) +
                                          (keys.empty() ? QString() : "\t" + fromUtf8(keys)));
        const ControlId command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { choose(command); });
        // Kept by command so that enable() can grey out the entry along with its button.
        actions_.emplace(command, action);
        break;
      }
    }
  }
}

// A menu entry of a button clicks it; the others are the menu's own commands.
void QtDialogWindow::choose(ControlId command) {
  // A command without a control, such as a recent file, has no button state to ask about, so only
  // running work holds it back.
  if (control(command) != nullptr) {
    clickIfEnabled(command);
  } else if (!working()) {
    report(command);
  }
}

void QtDialogWindow::setRecentFiles(const std::vector<std::string>& shown) {
  recentMenu_->clear();
  if (shown.empty()) {
    recentMenu_->addAction(fromUtf8(kNoRecent))->setEnabled(false);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The file's position travels in the command id: the third file shown reports IDM_RECENT_FIRST
    // + 2. The logic must therefore count in the same order as the list that it passed.
    const ControlId command = IDM_RECENT_FIRST + static_cast<int>(i);
    connect(recentMenu_->addAction(fromUtf8(shown[i])), &QAction::triggered, this,
            [this, command] { choose(command); });
  }
}

void QtDialogWindow::showInFolder(const std::string& path) {
  const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path)));
  // absolutePath() leaves the file's name off: "/data/run/a.csv" shows "/data/run".
  runShowFolder_(file.absolutePath());
}

void QtDialogWindow::addShortcuts() {
  for (const Shortcut& shortcut : kShortcuts) {
    const ControlId button = shortcut.button;
    // Qt's codes for letter keys are those of the capital letters, so the letters in the table
    // must be capitals.
    auto* keys =
        new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(shortcut.letter)), this);
    connect(keys, &QShortcut::activated, this, [this, button] { clickIfEnabled(button); });
  }
  for (const ListKey& entry : kListKeys) {
    const ControlId command = entry.command;
    const Qt::Key arrow = entry.key == ArrowKey::Up ? Qt::Key_Up : Qt::Key_Down;
    auto* keys = new QShortcut(QKeySequence(Qt::ALT | arrow), listBox(entry.list));
    // The keys work only while the list itself has the focus; with Qt's default they would act
    // from anywhere in the window.
    keys->setContext(Qt::WidgetShortcut);
    connect(keys, &QShortcut::activated, this, [this, command] {
      if (!working()) {
        report(command);
      }
    });
  }
  for (const ListDoubleClick& entry : kListDoubleClicks) {
    const ControlId button = entry.button;
    connect(listBox(entry.list), &QListWidget::itemDoubleClicked, this,
            [this, button] { clickIfEnabled(button); });
  }
}

// The button must be a control of the template, as it is used without a check for null; choose()
// looks first. Shortcuts reach the window past the event filter, so running work has to be checked
// here as well.
void QtDialogWindow::clickIfEnabled(ControlId button) {
  if (!working() && control(button)->isEnabled()) {
    report(button);
  }
}

QSize QtDialogWindow::keptSize() const {
  const std::optional<WindowSize> kept =
      keptWindowSize(storedSetting(kWindowSizeSetting).value_or(std::string()));
  if (!kept) {
    return smallestSize_;
  }
  QSize size = dialogUnitsToPixels(*kept, baseUnits_) + menuSize();
  if (const QScreen* shown = screen(); shown != nullptr) {
    // Cut to the screen first and raised to the smallest size last, so the smallest size wins on a
    // small screen. With a smallest size of 600 x 400, a kept 1600 x 900 becomes 1280 x 700 on a
    // screen with that much room, and 600 x 400 on one of 500 x 350.
    size = size.boundedTo(shown->availableSize());
  }
  return size.expandedTo(smallestSize_);
}

// A maximised or minimised window keeps the size it had before.
void QtDialogWindow::keepSize() {
  if ((windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) == 0) {
    // Stored in dialog units, so the size follows the font: 100 units across are 175 pixels with a
    // cx of 7 and 200 with a cx of 8. The menu's height is taken off here and put back by
    // keptSize().
    storeSetting(kWindowSizeSetting,
                 windowSizeText(pixelsToDialogUnits(size() - menuSize(), baseUnits_)));
  }
}

// Controls die after this object: none may report to it any more. The logic lets the window
// close only once no work runs; a thread left joinable would end the program here.
QtDialogWindow::~QtDialogWindow() {
  if (worker_.joinable()) {
    // The thread uses work_ and this window, so it must end before the members go. The endWork()
    // it has queued is discarded with the window, so `finished` is not called in this case.
    worker_.join();
  }
  for (const auto& [id, control] : controls_) {
    control.widget->disconnect(this);
  }
}

// Returns the widget with a function that sets its text, since Qt's classes name that differently
// and setText() should not need to know the kind. The widget belongs to content_; the function
// holds a bare pointer to it and must not outlive it.
QtDialogWindow::Control QtDialogWindow::createControl(const ControlTemplate& control) {
  const QString text = fromUtf8(control.text);
  const ControlId id = control.id;
  switch (control.kind) {
    case ControlKind::PushButton: {
      auto* button = new QPushButton(text, content_);
      connect(button, &QPushButton::clicked, this, [this, id] { report(id); });
      return {button, [button](const QString& t) { button->setText(t); }};
    }
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(text, content_);
      // Drawn under and transparent to the controls that it frames.
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      group->lower();
      return {group, [group](const QString& t) { group->setTitle(t); }};
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(content_);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setUniformItemSizes(true);
      // Sent for changes made by code too, which is why the row methods below block the list's
      // signals.
      connect(list, &QListWidget::itemSelectionChanged, this, [this, id] { report(id); });
      // A list has no text of its own. The function does nothing but is not left empty, because
      // calling an empty std::function throws.
      return {list, [](const QString&) {}};
    }
    case ControlKind::EditBox:
    case ControlKind::ReadOnlyEditBox: {
      auto* edit = new QLineEdit(text, content_);
      // A file dropped on a box opens, as anywhere on the window, rather than typing its URL.
      edit->setAcceptDrops(false);
      if (control.kind == ControlKind::ReadOnlyEditBox) {
        showAsReadOnly(edit);
      } else {
        // Only the user's typing: the logic's own texts are not reported back.
        connect(edit, &QLineEdit::textEdited, this, [this, id] { report(id); });
      }
      return {edit, [edit](const QString& t) { edit->setText(t); }};
    }
    case ControlKind::CheckBox:
    case ControlKind::ThreeStateCheckBox: {
      auto* box = new QCheckBox(text, content_);
      box->setTristate(control.kind == ControlKind::ThreeStateCheckBox);
      // Clicked is the user's alone: setCheckState does not send it.
      connect(box, &QCheckBox::clicked, this, [this, id] { report(id); });
      return {box, [box](const QString& t) { box->setText(t); }};
    }
    case ControlKind::Label: {
      auto* label = new QLabel(text, content_);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return {label, [label](const QString& t) { label->setText(t); }};
    }
    case ControlKind::Prompt: {
      auto* prompt = new PromptText(content_);
      prompt->setText(text);
      return {prompt, [prompt](const QString& t) { prompt->setText(t); }};
    }
  }
  // A new kind of control needs a case of its own above, as the constructor uses the widget at
  // once.
  return {nullptr, {}};
}

// Null for an id that the template lacks; choose() and enable() rely on this to recognise commands
// that exist in the menu alone.
QWidget* QtDialogWindow::control(ControlId id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second.widget;
}

QListWidget* QtDialogWindow::listBox(ControlId id) const {
  // Unchecked: the id must be that of a list box, for every method that goes through here.
  return static_cast<QListWidget*>(control(id));
}

void QtDialogWindow::report(ControlId id) {
  // Until setEvents() is called there is nobody to tell, and reports are dropped.
  if (events_ != nullptr) {
    events_->OnCommand(id);
  }
}

// Changes made for the logic are not reported back to it: the list's signals are blocked.
void QtDialogWindow::insertRow(ControlId list, int position, const std::string& text) {
  QListWidget* box = listBox(list);
  // Blocks only what the list widget itself sends. Its model still tells the view about the
  // change, so the row appears as usual.
  const QSignalBlocker blocker(box);
  box->insertItem(position, fromUtf8(text));
}

void QtDialogWindow::clearRows(ControlId list) {
  QListWidget* box = listBox(list);
  const QSignalBlocker blocker(box);
  box->clear();
}

void QtDialogWindow::deleteRow(ControlId list, int row) {
  QListWidget* box = listBox(list);
  const QSignalBlocker blocker(box);
  // takeItem() hands the item over to the caller, who has to free it. For a row that does not
  // exist it returns null, which delete ignores.
  delete box->takeItem(row);
}

int QtDialogWindow::rowCount(ControlId list) const {
  return listBox(list)->count();
}

void QtDialogWindow::selectRow(ControlId list, int row) {
  QListWidget* box = listBox(list);
  const QSignalBlocker blocker(box);
  // A negative row means no selection, matching the -1 that selectedRow() returns for it. The
  // current item is cleared as well, since Qt keeps it apart from the selection.
  if (row < 0) {
    box->clearSelection();
    box->setCurrentItem(nullptr);
  } else {
    box->setCurrentRow(row);
  }
}

int QtDialogWindow::selectedRow(ControlId list) const {
  const QList<QListWidgetItem*> selected = listBox(list)->selectedItems();
  // Asks for the selected item rather than the current one, because a row can be current without
  // being selected.
  return selected.isEmpty() ? -1 : listBox(list)->row(selected.first());
}

void QtDialogWindow::showRow(ControlId list, int row) {
  listBox(list)->scrollToItem(listBox(list)->item(row));
}

void QtDialogWindow::setCheckState(ControlId box, CheckState state) {
  for (const auto& [ours, qt] : kCheckStates) {
    if (ours == state) {
      static_cast<QCheckBox*>(control(box))->setCheckState(qt);
    }
  }
}

CheckState QtDialogWindow::checkState(ControlId box) const {
  const Qt::CheckState shown = static_cast<QCheckBox*>(control(box))->checkState();
  for (const auto& [ours, qt] : kCheckStates) {
    if (qt == shown) {
      return ours;
    }
  }
  // Not reached for any of Qt's three check states, which are all in the table.
  return CheckState::Clear;
}

void QtDialogWindow::setText(ControlId id, const std::string& text) {
  // Throws std::out_of_range for an id that is not in the map, where enable() passes over it.
  controls_.at(id).setText(fromUtf8(text));
}

std::string QtDialogWindow::firstLine(ControlId edit) const {
  const QString text = static_cast<QLineEdit*>(control(edit))->text();
  // Everything before the first line break, "a" for "a\nb", and the whole text when there is none.
  // The result is UTF-8.
  return text.section(QLatin1Char('\n'), 0, 0).toStdString();
}

void QtDialogWindow::setTitle(const std::string& title) {
  setWindowTitle(fromUtf8(title));
}

std::string QtDialogWindow::title() const {
  return windowTitle().toStdString();
}

// A button's menu entry follows the button.
void QtDialogWindow::enable(ControlId id, bool enabled) {
  // An id may have a button, a menu entry, both or neither; whatever is missing is skipped.
  if (QWidget* widget = control(id); widget != nullptr) {
    widget->setEnabled(enabled);
  }
  if (const auto action = actions_.find(id); action != actions_.end()) {
    action->second->setEnabled(enabled);
  }
}

ControlId QtDialogWindow::focusedControl() const {
  const QWidget* focused = focusWidget();
  for (const auto& [id, control] : controls_) {
    if (control.widget == focused) {
      return id;
    }
  }
  // Returned when nothing has the focus, and also when a widget outside the map has it.
  return IDC_STATIC;
}

void QtDialogWindow::setIcons() {
  setWindowIcon(applicationIcon());
}

void QtDialogWindow::closeWindow() {
  // Must be set before close(), whose event reaches closeEvent() and is sent back to the logic as
  // the user's own while this is false.
  closing_ = true;
  QDialog::close();
}

bool QtDialogWindow::confirm(const std::string& question) {
  QMessageBox box(QMessageBox::Question, windowTitle(), fromUtf8(question),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  return runQuestion_(box);
}

std::pair<QStringList, int> QtDialogWindow::askPaths(QFileDialog::AcceptMode mode,
                                                     QFileDialog::FileMode files,
                                                     const FileDialogRequest& request) {
  QFileDialog dialog(this);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(files);
  const QStringList filters = qtNameFilters(request.filter);
  dialog.setNameFilters(filters);
  // Of three filters, 1 and 2 are selected here; 0 is the dialog's own starting choice, and a
  // number out of range leaves that choice as it is.
  if (request.initialFilter > 0 && request.initialFilter < filters.size()) {
    dialog.selectNameFilter(filters[request.initialFilter]);
  }
  // Qt takes the extension without its dot. A name typed without one takes the chosen type's.
  dialog.setDefaultSuffix(fromUtf8(request.defaultExtension).remove(0, 1));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const QString extension = filterExtension(filter);
    // A filter without a single extension leaves the suffix alone: after "Text (*.txt)", choosing
    // "All (*.*)" still adds "txt" to a bare name.
    if (!extension.isEmpty()) {
      dialog.setDefaultSuffix(extension);
    }
  });
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  if (!request.initialFolder.empty()) {
    dialog.setDirectory(fromLocalPath(request.initialFolder));
  }
  if (!request.initialName.empty()) {
    dialog.selectFile(fromUtf8(request.initialName));
  }
  QStringList chosen = runFileDialog_(dialog);
  // The filter is read after the dialog has run, when it is the user's last choice. The number
  // counts from 0 and is -1 if the dialog's filter is not among those given.
  return {std::move(chosen), static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

std::optional<std::string> QtDialogWindow::askOpenPath(const FileDialogRequest& request) {
  const QStringList chosen =
      askPaths(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, request).first;
  return chosen.isEmpty() ? std::nullopt : std::optional(localPath(chosen.front()));
}

std::optional<ChosenFile> QtDialogWindow::askSavePath(const FileDialogRequest& request) {
  const auto [chosen, filter] = askPaths(QFileDialog::AcceptSave, QFileDialog::AnyFile, request);
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return ChosenFile{localPath(chosen.front()), filter};
}

std::vector<std::string> QtDialogWindow::askOpenPaths(const FileDialogRequest& request) {
  std::vector<std::string> paths;
  // The loop's reference to .first keeps the whole returned pair alive until the loop ends. A
  // cancelled dialog gives an empty list and so no paths.
  for (const QString& path :
       askPaths(QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, request).first) {
    paths.push_back(localPath(path));
  }
  return paths;
}

std::optional<std::string> QtDialogWindow::askFolder(const std::string& title,
                                                     const std::string& initialFolder) {
  QFileDialog dialog(this, fromUtf8(title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!initialFolder.empty()) {
    dialog.setDirectory(fromLocalPath(initialFolder));
  }
  const QStringList chosen = runFileDialog_(dialog);
  return chosen.isEmpty() ? std::nullopt : std::optional(localPath(chosen.front()));
}

// The summary above a row for each recording, which the user can select and copy.
void QtDialogWindow::showReport(const Report& report) {
  // Lives on the stack and owns the widgets created below, so the runner must not return before
  // the report is closed.
  QDialog shown(this);
  shown.setWindowTitle(fromUtf8(report.title));
  auto* layout = new QVBoxLayout(&shown);
  auto* summary = new QLabel(fromUtf8(report.summary), &shown);
  summary->setWordWrap(true);
  layout->addWidget(summary);
  auto* rows = new QListWidget(&shown);
  rows->setObjectName(QStringLiteral("reportRows"));
  rows->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const std::string& row : report.rows) {
    rows->addItem(fromUtf8(row));
  }
  layout->addWidget(rows);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &shown);
  // Qt gives the Close button the reject role, so a click arrives as rejected and not as accepted.
  connect(buttons, &QDialogButtonBox::rejected, &shown, &QDialog::reject);
  layout->addWidget(buttons);
  shown.resize(width(), height());
  runReport_(shown);
}

std::optional<std::string> QtDialogWindow::storedSetting(std::string_view key) const {
  const QVariant value = userSettings().value(fromUtf8(key));
  // Tells a key that was never stored from one stored with an empty text, which comes back as an
  // empty string.
  if (!value.isValid()) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

void QtDialogWindow::storeSetting(std::string_view key, const std::string& value) {
  // The temporary QSettings writes the change out when it is destroyed at the end of this
  // statement.
  userSettings().setValue(fromUtf8(key), fromUtf8(value));
}

std::chrono::steady_clock::time_point QtDialogWindow::now() const {
  return std::chrono::steady_clock::now();
}

PictureLayout QtDialogWindow::previewArea() const {
  return preview_->layout();
}

void QtDialogWindow::showPreview(std::shared_ptr<const TrajectoryPicture> picture) {
  preview_->show(std::move(picture));
}

void QtDialogWindow::setPreviewNote(const std::string& note) {
  preview_->setNote(fromUtf8(note));
}

// Must not be called while work runs: assigning to a joinable std::thread ends the program. `run`
// must not let an exception out either, as leaving the thread's function with one does the same.
void QtDialogWindow::runInBackground(BackgroundWork work) {
  // Stored before the thread starts, because the thread reads it from the member.
  work_ = std::move(work);
  focusBefore_ = focusWidget();
  // Installed on the application, so that it sees the events of each widget in the window before
  // the widget does.
  QApplication::instance()->installEventFilter(this);
  progressTimer_.start(kProgressDelay);
  try {
    worker_ = std::thread([this] {
      work_.run();
      // Queued, so endWork() runs on the interface thread from its event loop. Until then
      // working() stays true, even though `run` has already returned.
      QMetaObject::invokeMethod(
          this, [this] { endWork(); }, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // With no thread to spare, the work runs here and the window waits for it.
    work_.run();
    // No thread was started, so there is nothing to join; endWork() would throw on worker_.join().
    finishWork();
  }
}

void QtDialogWindow::showProgress() {
  // Called on the interface thread while `run` is still busy on the other, so whatever the two
  // share needs synchronising.
  work_.showProgress();
  // The first call comes after kProgressDelay, so work shorter than that shows no progress; from
  // here on the timer repeats at kProgressInterval.
  progressTimer_.setInterval(kProgressInterval);
}

void QtDialogWindow::endWork() {
  // Makes working() false before `finished` is called, so that it may start more work and its
  // reports find the window free.
  worker_.join();
  finishWork();
}

void QtDialogWindow::finishWork() {
  // Timer and filter go before `finished` is called. Afterwards, this would undo what a
  // runInBackground() called from there had just set up.
  progressTimer_.stop();
  QApplication::instance()->removeEventFilter(this);
  // Taken out first: what `finished` does may start the next work.
  const BackgroundWork work = std::move(work_);
  work.finished();
  // If `finished` has started more work, the focus is left for the end of that. The pointer
  // becomes null by itself when its widget is destroyed.
  if (!working() && focusBefore_ != nullptr && focusBefore_->isEnabled()) {
    focusBefore_->setFocus();
  }
}

bool QtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto* widget = qobject_cast<const QWidget*>(watched);
  if (widget == nullptr || widget->window() != this ||
      std::ranges::find(kUserInput, event->type()) == std::end(kUserInput)) {
    // Other windows, such as a question box, keep working, and so do repaints and timers. Shortcut
    // and drag events pass as well, so their handlers ask working() themselves.
    return false;
  }
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    report(IDCANCEL);
  }
  // Qt offers a key or mouse event that is not accepted to the parent widget next, so returning
  // true is not enough to end it here.
  event->accept();
  return true;
}

void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
  // With a push button focused, Enter is left to Qt's own handling of buttons.
  if (isEnter(event) && qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
    report(IDOK);
    return;
  }
  // QDialog would answer Esc by rejecting itself, which hides the window without asking the logic.
  if (event->key() == Qt::Key_Escape) {
    report(IDCANCEL);
    return;
  }
  QDialog::keyPressEvent(event);
}

void QtDialogWindow::closeEvent(QCloseEvent* event) {
  // The logic closes the window from within this report when nothing holds it back.
  if (!closing_) {
    report(IDCLOSE);
  }
  // Read again because the report above may have set it through closeWindow(). If it is still
  // false, the logic wants the window kept and the close is refused.
  if (!closing_) {
    event->ignore();
    return;
  }
  // Reset so that the logic is asked again should the window be shown and closed once more.
  closing_ = false;
  keepSize();
  QDialog::closeEvent(event);
}

void QtDialogWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeContent();
}

void QtDialogWindow::placeContent() {
  menuBar_->setGeometry(0, 0, width(), menuSize().height());
  content_->setGeometry(QRect(QPoint(0, menuSize().height()), size() - menuSize()));
  // For a smallest size of 600 x 420, a window of 800 x 500 gains 200 x 80. The preview's right
  // and bottom edges move by that much, while its top left corner and the other controls stay.
  const QSize gained = size() - smallestSize_;
  preview_->setGeometry(smallestPreview_.adjusted(0, 0, gained.width(), gained.height()));
}

void QtDialogWindow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here brings no drop, so dropEvent() does not ask about running
  // work again.
  if (!working() && !draggedPaths(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

void QtDialogWindow::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = draggedPaths(event->mimeData());
  if (!paths.empty() && events_ != nullptr) {
    event->acceptProposedAction();
    events_->OnDropFiles(paths);
  }
}

}  // namespace vantrel
