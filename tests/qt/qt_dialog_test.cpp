#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <deque>
#include <functional>

#include "app/qt/prompt_text.h"
#include "app/qt/qt_dialog_window.h"
#include "app/vantrel_dlg.h"
#include "picture/picture_layout.h"
#include "tests/dialog/gated_files.h"
#include "tests/dialog/recordings.h"

namespace vantrel::test {
namespace {

// Long enough for a step on a busy machine under the sanitizers.
constexpr int kPatienceMs = 30000;

// A .tmot recording of four sensors with quaternions whose C3D file is a few megabytes: saving
// it takes a few runs.
std::vector<std::uint8_t> longRecording() {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN};
  RecordingWriter writer(kOrvanta, items);
  for (std::uint32_t i = 0; i < 3 * kProgressStride / 64; ++i) {
    Sample sample;
    sample.station = 1 + i % 4;
    sample.position = {static_cast<float>(i % 64), 0.0f, 0.0f};
    sample.orientation = {1.0f};
    writer.record(sample);
  }
  return wrapTmot({.tracker = kOrvanta,
                   .items = items,
                   .unitFlags = 0,
                   .rateSelector = k120HzSelector,
                   .listCount = 1,
                   .settingsLength = 0},
                  writer.stream());
}

// Pixels of the image in the colour, or nearly.
int pixelsOf(const QImage& image, Colour colour) {
  constexpr int kNear = 24;
  int found = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      found += std::abs(pixel.red() - colour.red) + std::abs(pixel.green() - colour.green) +
                           std::abs(pixel.blue() - colour.blue) <
                       kNear
                   ? 1
                   : 0;
    }
  }
  return found;
}

QString qString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where the window keeps its settings, the test mode's place of them.
QSettings keptSettings() {
  return QSettings(QStringLiteral("Vantrel"), QStringLiteral("Vantrel"));
}

struct AskedQtDialog {
  QFileDialog::AcceptMode mode;
  QFileDialog::FileMode fileMode;
  QStringList nameFilters;
  QString defaultSuffix;
  QStringList selectedFiles;
  QString directory;
  bool confirmsOverwrite;
  QString nameFilter;
};

class QtDialogTest : public ::testing::Test {
 protected:
  QtDialogTest() {
    window.setEvents(&dialog);
    window.setFileDialogRunner([this](QFileDialog& shown) { return answer(shown); });
    window.setQuestionRunner([this](QMessageBox& shown) {
      questions << shown.text();
      // No is the answer that Enter gives.
      EXPECT_EQ(shown.defaultButton(), shown.button(QMessageBox::No));
      return agree;
    });
    // The report as the user would read it, closed at once.
    window.setReportRunner([this](QDialog& shown) {
      ShownReport report{shown.findChild<QLabel*>()->text(), {}};
      const auto* rows = shown.findChild<QListWidget*>(QStringLiteral("reportRows"));
      for (int row = 0; row < rows->count(); ++row) {
        report.rows << rows->item(row)->text();
      }
      reports.push_back(report);
    });
    dialog.OnInitDialog();
    window.show();
  }

  // No step may outlive the test.
  ~QtDialogTest() override {
    files.open();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog.busy(); }, kPatienceMs));
  }

  void waitUntilIdle() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog.busy(); }, kPatienceMs));
  }

  // Waits for the progress that a step shows once it has run a while.
  void waitForProgress(const QString& step) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt().startsWith(step); }, kPatienceMs))
        << prompt().toStdString();
  }

  std::vector<ControlId> enabledControls() {
    std::vector<ControlId> found;
    for (ControlId id : kMaskedControls) {
      if (enabled(id)) {
        found.push_back(id);
      }
    }
    for (ControlId id : kUngovernedControls) {
      if (enabled(id)) {
        found.push_back(id);
      }
    }
    return found;
  }

  template <typename Widget>
  Widget* widget(ControlId id) {
    return static_cast<Widget*>(window.control(id));
  }
  QString prompt() { return widget<PromptText>(IDC_PROMPT)->text(); }
  QString text(ControlId box) { return widget<QLineEdit>(box)->text(); }
  bool enabled(ControlId id) { return window.control(id)->isEnabled(); }
  void click(ControlId button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }
  // Clicks a button that starts a step, and waits for the step to end.
  void run(ControlId button) {
    click(button);
    waitUntilIdle();
  }

  void clickRow(ControlId id, int row) {
    QListWidget* list = widget<QListWidget>(id);
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }

  QStringList rows(ControlId id) {
    QStringList texts;
    for (int row = 0; row < widget<QListWidget>(id)->count(); ++row) {
      texts << widget<QListWidget>(id)->item(row)->text();
    }
    return texts;
  }

  QString write(const QString& name, const std::vector<std::uint8_t>& bytes) {
    const QString path = directory.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }

  void open(const QString& path) {
    answers.push_back(path);
    click(IDC_OPEN);
    waitUntilIdle();
  }

  QStringList answer(QFileDialog& fileDialog) {
    // As the user picks a file type: a name typed without an extension takes the type's.
    if (!fileType.isEmpty()) {
      fileDialog.selectNameFilter(fileType);
      emit fileDialog.filterSelected(fileType);
    }
    asked.push_back({fileDialog.acceptMode(), fileDialog.fileMode(), fileDialog.nameFilters(),
                     fileDialog.defaultSuffix(), fileDialog.selectedFiles(),
                     fileDialog.directory().absolutePath(),
                     !fileDialog.testOption(QFileDialog::DontConfirmOverwrite),
                     fileDialog.selectedNameFilter()});
    if (fileDialog.fileMode() == QFileDialog::ExistingFiles) {
      return takeAnswer(severalAnswers).value_or(QStringList());
    }
    const std::optional<QString> path = takeAnswer(answers);
    return path ? QStringList{*path} : QStringList();
  }

  template <typename Answer>
  static std::optional<Answer> takeAnswer(std::deque<Answer>& queue) {
    if (queue.empty()) {
      return std::nullopt;
    }
    Answer taken = queue.front();
    queue.pop_front();
    return taken;
  }

  QTemporaryDir directory;
  QStringList questions;
  bool agree = true;
  std::deque<QString> answers;
  // The answers of dialogs that choose several files at once.
  std::deque<QStringList> severalAnswers;
  struct ShownReport {
    QString summary;
    QStringList rows;
  };
  std::vector<ShownReport> reports;
  // The file type that the user picks in the save dialog; none leaves the one shown.
  QString fileType;
  std::vector<AskedQtDialog> asked;
  GatedFiles files;
  // Each test starts with nothing kept from an earlier one: the window at its smallest size,
  // Export offering C3D.
  struct SettingsForgotten {
    SettingsForgotten() { keptSettings().clear(); }
  } settingsForgotten;
  QtDialogWindow window{conversionDialogTemplate()};
  CVantrelDlg dialog{window, files};
};

TEST_F(QtDialogTest, StartState) {
  EXPECT_EQ(window.windowTitle(), "Vantrel");
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_EQ(prompt(), qString(prompts::kOpen));
  EXPECT_EQ(rows(IDC_TRACKER_LIST),
            QStringList({"Orvanta", "Dunmere", "Hesko", "Tallowmir", "Dunmere W", "Q2", "Wendrix",
                         "Wendrix3", "Unknown"}));
  EXPECT_EQ(rows(IDC_ITEM_CATALOGUE).size(), 16);
  EXPECT_TRUE(rows(IDC_OUTPUT_LIST).isEmpty());
  EXPECT_TRUE(widget<QListWidget>(IDC_TRACKER_LIST)->selectedItems().isEmpty());
  for (ControlId box : {IDC_FRAME_RATE, IDC_SENSORS, IDC_FRAMES, IDC_EVENTS}) {
    EXPECT_EQ(text(box), " ");
  }
  // The angle unit is the data's to decide until the user says otherwise.
  EXPECT_EQ(widget<QCheckBox>(IDC_RADIANS)->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(widget<QCheckBox>(IDC_METRIC)->isChecked());
  for (ControlId id : kMaskedControls) {
    EXPECT_TRUE(enabled(id)) << id;
  }
  EXPECT_TRUE(widget<QLineEdit>(IDC_SENSORS)->isReadOnly());
  EXPECT_FALSE(widget<QLineEdit>(IDC_FRAME_RATE)->isReadOnly());
}

// A screen reader can name every control; the check boxes' own text is hidden.
TEST_F(QtDialogTest, EveryControlHasAnAccessibleName) {
  for (const QWidget* child : window.content().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_FALSE(child->accessibleName().isEmpty()) << child->metaObject()->className();
  }
  EXPECT_EQ(window.control(IDC_RADIANS)->accessibleName(), "Radians");
  EXPECT_EQ(window.control(IDC_METRIC)->accessibleName(), "Metric");
  EXPECT_EQ(window.control(IDC_TRACKER_LIST)->accessibleName(), "Tracker");
  EXPECT_EQ(window.preview().accessibleName(), "Preview");
}

// The dialog font gives the base units 6 x 13 pixels, and dialog units map to pixels with
// them as x * 6 / 4 and y * 13 / 8, rounded.
TEST_F(QtDialogTest, ControlsSitAtTheirPlacesInDialogUnits) {
  EXPECT_EQ(window.baseUnits(), QSize(6, 13));
  // Wider than the template by the preview beside its controls, under the menu bar.
  EXPECT_EQ(window.content().size(), QSize(702, 335));
  EXPECT_EQ(window.content().y(), window.menuBar().height());
  EXPECT_EQ(window.size(), QSize(702, 335 + window.menuBar().height()));
  EXPECT_EQ(window.preview().geometry(), QRect(317, 8, 375, 319));
  EXPECT_EQ(window.control(IDC_OPEN)->geometry(), QRect(11, 8, 60, 23));
  // Three lines high.
  EXPECT_EQ(window.control(IDC_PROMPT)->geometry(), QRect(11, 37, 294, 46));
  EXPECT_EQ(window.control(IDC_RADIANS)->geometry(), QRect(210, 288, 12, 13));
}

// Tab goes along the buttons at the top, then down the left column, then down the right one.
TEST_F(QtDialogTest, TabOrderFollowsTheScreen) {
  const std::vector<ControlId> expected = {
      IDC_OPEN,    IDC_EXPORT,      IDC_EXIT,    IDC_TRACKER_LIST,   IDC_FRAME_RATE,
      IDC_SENSORS, IDC_EVENTS,      IDC_FRAMES,  IDC_ITEM_CATALOGUE, IDC_ADD,
      IDC_REMOVE,  IDC_OUTPUT_LIST, IDC_RADIANS, IDC_METRIC,         IDC_PROCESS};
  std::vector<ControlId> order;
  QWidget* start = window.control(IDC_OPEN);
  QWidget* at = start;
  do {
    for (ControlId id : expected) {
      if (window.control(id) == at && (at->focusPolicy() & Qt::TabFocus) != 0) {
        order.push_back(id);
      }
    }
    at = at->nextInFocusChain();
  } while (at != start);
  EXPECT_EQ(order, expected);
}

// The frame has the window manager's buttons; what the user adds to the window goes to the
// preview, the controls stay where they are, and the next run opens at the size the user left.
TEST_F(QtDialogTest, TheWindowGrowsThePreviewAndKeepsItsSize) {
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
  const QSize smallest = window.size();
  EXPECT_EQ(window.minimumSize(), smallest);
  const QRect preview = window.preview().geometry();
  const QRect process = window.control(IDC_PROCESS)->geometry();

  // Within the test screen, and whole dialog units.
  const QSize gained(78, 130);
  window.resize(smallest + gained);
  EXPECT_EQ(window.preview().geometry(), preview.adjusted(0, 0, gained.width(), gained.height()));
  EXPECT_EQ(window.control(IDC_PROCESS)->geometry(), process);
  click(IDC_EXIT);
  EXPECT_FALSE(window.isVisible());
  {
    const QtDialogWindow nextRun(conversionDialogTemplate());
    EXPECT_EQ(nextRun.size(), smallest + gained);
  }
  // A size kept on a larger screen fits this one.
  keptSettings().setValue(qString(kWindowSizeSetting), QStringLiteral("5000 4000"));
  EXPECT_EQ(QtDialogWindow(conversionDialogTemplate()).size(),
            window.screen()->availableSize().expandedTo(smallest));
  // A kept size the window cannot take gives way to the smallest.
  for (const char* kept : {"40 30", "wide", "468", "99999999999 206"}) {
    keptSettings().setValue(qString(kWindowSizeSetting), QString::fromLatin1(kept));
    EXPECT_EQ(QtDialogWindow(conversionDialogTemplate()).size(), smallest) << kept;
  }
}

// Alt with a button's underlined letter clicks it; with a label's, it goes to the box the label
// names. Screen readers hear the names without the marks.
TEST_F(QtDialogTest, MnemonicsReachTheirControls) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(window.control(IDC_EXIT)->accessibleName(), "Exit");
  const struct {
    Qt::Key key;
    ControlId focused;
  } labels[] = {{Qt::Key_T, IDC_FRAME_RATE}, {Qt::Key_D, IDC_RADIANS}, {Qt::Key_M, IDC_METRIC}};
  for (const auto& label : labels) {
    QTest::keyClick(&window, label.key, Qt::AltModifier);
    EXPECT_EQ(window.focusedControl(), label.focused) << label.key;
  }
  // A button pressed by its mnemonic shows itself pressed a moment first.
  // No label takes the File menu's letter.
  QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(window.menuBar().actions().at(0)->menu()->isVisible());
  window.menuBar().actions().at(0)->menu()->hide();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([this] { return asked.size() == 1; }, kPatienceMs));
  QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !window.isVisible(); }, kPatienceMs));
}

// The File menu: its entries click the buttons, Open Recent opens a recording again, and Show in
// Folder, once a file was saved, shows the folder it went to.
TEST_F(QtDialogTest, TheFileMenuOpensRecentRecordingsAndShowsTheFolderSavedTo) {
  QStringList shown;
  window.setFolderShower([&](const QString& folder) { shown << folder; });
  QMenu* file = window.menuBar().actions().at(0)->menu();
  ASSERT_NE(file, nullptr);
  const auto entry = [&](QMenu* menu, const QString& text) -> QAction* {
    for (QAction* action : menu->actions()) {
      if (action->text().startsWith(text)) {
        return action;
      }
    }
    ADD_FAILURE() << text.toStdString();
    return nullptr;
  };
  EXPECT_EQ(entry(file, "&Open...")->text(), "&Open...\tCtrl+O");
  QMenu* recent = entry(file, "Open &Recent")->menu();
  ASSERT_NE(recent, nullptr);
  EXPECT_FALSE(recent->actions().at(0)->isEnabled());
  QAction* showFolder = entry(file, "Show in &Folder");
  EXPECT_FALSE(showFolder->isEnabled());

  const QString walk = write("walk.tmot", walkRecording());
  open(walk);
  open(write("other.tmot", walkRecording()));
  ASSERT_EQ(recent->actions().size(), 2);
  recent->actions().at(1)->trigger();
  waitUntilIdle();
  EXPECT_EQ(window.windowTitle(), "walk.tmot");

  answers.push_back(directory.filePath("walk.c3d"));
  entry(file, "&Export...")->trigger();
  waitUntilIdle();
  ASSERT_TRUE(showFolder->isEnabled());
  showFolder->trigger();
  EXPECT_EQ(shown, QStringList({QDir(directory.path()).absolutePath()}));
}

// The file type picked is the format and unit written, and the next Export offers it first.
TEST_F(QtDialogTest, ExportWritesTheFileTypePicked) {
  open(write("walk.tmot", walkRecording()));
  fileType = "TRC Tables in metres (*.trc)";
  answers.push_back(directory.filePath("walk.trc"));
  run(IDC_EXPORT);
  EXPECT_EQ(asked.back().defaultSuffix, "trc");
  QFile written(directory.filePath("walk.trc"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().contains("\tm\t"));

  const QString fileTypeShown = fileType;
  fileType.clear();
  click(IDC_EXPORT);  // cancelled
  EXPECT_EQ(asked.back().nameFilter, fileTypeShown);
  EXPECT_EQ(asked.back().defaultSuffix, "trc");
}

// Ctrl+O opens, Ctrl+Q exits; a double-click on a row adds or removes it as the button beside it
// would, and not while that button is disabled; Alt+Down moves an item.
TEST_F(QtDialogTest, ShortcutsAndDoubleClicksClickTheirButtons) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(asked.size(), 1u);

  open(write("reach.bin", undecidedStream()));
  clickRow(IDC_TRACKER_LIST, 0);
  const auto doubleClickRow = [this](ControlId id, int row) {
    QListWidget* list = widget<QListWidget>(id);
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  };
  const QStringList items = rows(IDC_OUTPUT_LIST);
  doubleClickRow(IDC_ITEM_CATALOGUE, 0);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), items + QStringList({"ODATA_SPACE"}));
  doubleClickRow(IDC_OUTPUT_LIST, static_cast<int>(items.size()));
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), items);
  window.enable(IDC_REMOVE, false);
  doubleClickRow(IDC_OUTPUT_LIST, 0);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), items);
  window.enable(IDC_REMOVE, true);

  // Alt+Down moves the item chosen.
  clickRow(IDC_OUTPUT_LIST, 0);
  QTest::keyClick(widget<QListWidget>(IDC_OUTPUT_LIST), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), QStringList({items[1], items[0], items[2]}));
  EXPECT_EQ(widget<QListWidget>(IDC_OUTPUT_LIST)->currentRow(), 1);

  agree = true;
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(QtDialogTest, EveryPromptShowsWhole) {
  auto* box = widget<PromptText>(IDC_PROMPT);
  const std::string progress = prompts::inProgress(prompts::kProcessing, "walk.tmot", 100);
  const std::string failure = prompts::couldNotSave("walk.c3d", "No space left on device");
  const std::string replaced = prompts::storedSettingsReplaced("Dunmere W", "Tallowmir");
  const std::vector<std::string> savedFiles = {"walk-trial-12.csv", "walk-trial-12.events.csv"};
  const std::string saved = prompts::saved(savedFiles, "/home/lab/recordings/2026", 12);
  SettingsProposal detected;
  detected.tracker = kDunmereW;
  detected.rate = 119.88f;
  detected.inchUnits = false;
  const std::string assumed = prompts::settingsDetected(detected);
  const std::string noTracker = prompts::noTrackerFound("session-2026-12-18-trial-07.bin");
  const std::string rate =
      prompts::rateRefused("'1200,125 hz' has a decimal comma; write 1200.125 hz");
  const std::string warned = prompts::warned(
      {"orientation values are not unit quaternions: check the output items and their order",
       "positions lie beyond 4 m"});
  for (std::string_view text : {prompts::kOpen,
                                prompts::kSettingsFound,
                                prompts::kRawStream,
                                prompts::kTrackerChosen,
                                prompts::kAnalysed,
                                prompts::kNoCompleteFrame,
                                prompts::kChooseTracker,
                                prompts::kTypeFrameRate,
                                prompts::kAnalysisOutdated,
                                prompts::kOpenFirst,
                                prompts::kProcessFirst,
                                prompts::kStoredSettingsBack,
                                std::string_view(progress),
                                std::string_view(failure),
                                std::string_view(replaced),
                                std::string_view(saved),
                                std::string_view(warned),
                                std::string_view(assumed),
                                std::string_view(noTracker),
                                std::string_view(rate)}) {
    box->setText(qString(text));
    EXPECT_TRUE(box->textFits()) << text;
  }
}

TEST_F(QtDialogTest, OpenTmotThenProcessAndExportWritesTheC3DFile) {
  open(write("walk.tmot", walkRecording()));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].mode, QFileDialog::AcceptOpen);
  EXPECT_EQ(asked[0].fileMode, QFileDialog::ExistingFile);
  EXPECT_EQ(asked[0].nameFilters, QStringList({"Recordings (*.tmot *.bin)", "TMOT Files (*.tmot)",
                                               "BIN Files (*.bin)", "All Files (*)"}));
  EXPECT_EQ(asked[0].defaultSuffix, "tmot");
  EXPECT_EQ(window.windowTitle(), "walk.tmot");
  EXPECT_TRUE(prompt().contains("Settings found."));
  EXPECT_EQ(text(IDC_SENSORS), "2");
  EXPECT_TRUE(widget<QCheckBox>(IDC_METRIC)->isChecked());
  // Its items carry Euler angles, whose unit the data told: degrees.
  EXPECT_TRUE(enabled(IDC_RADIANS));
  EXPECT_EQ(widget<QCheckBox>(IDC_RADIANS)->checkState(), Qt::Unchecked);
  // The preview draws both sensors' x, y and z in the palette's colours.
  ASSERT_NE(window.preview().picture(), nullptr);
  const QImage shown = window.preview().grab().toImage();
  for (const Colour colour : palette::kAxes) {
    EXPECT_GT(pixelsOf(shown, colour), 20) << int(colour.red);
  }

  run(IDC_PROCESS);
  // Selecting the tracker row for the analysis is no choice of the user's.
  EXPECT_TRUE(prompt().contains("Check analysis"));
  EXPECT_EQ(widget<QListWidget>(IDC_TRACKER_LIST)->currentRow(), 0);
  EXPECT_EQ(text(IDC_FRAMES), "6");

  const QString output = directory.filePath("out.c3d");
  answers.push_back(output);
  run(IDC_EXPORT);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].mode, QFileDialog::AcceptSave);
  EXPECT_EQ(asked[1].nameFilters.first(), "C3D Files (*.c3d)");
  EXPECT_EQ(asked[1].nameFilters.last(), "All Files (*)");
  EXPECT_EQ(asked[1].defaultSuffix, "c3d");
  EXPECT_TRUE(asked[1].confirmsOverwrite);
  ASSERT_EQ(asked[1].selectedFiles.size(), 1);
  EXPECT_TRUE(asked[1].selectedFiles[0].endsWith("/walk.c3d"))
      << asked[1].selectedFiles[0].toStdString();
  // Beside the recording.
  EXPECT_EQ(asked[1].directory, QDir(directory.path()).absolutePath());

  QFile written(output);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  ASSERT_GT(bytes.size(), 512);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 0x50);
  // The recording stays for another save.
  EXPECT_EQ(window.windowTitle(), "walk.tmot");
  const std::vector<std::string> savedFiles = {"out.c3d"};
  EXPECT_EQ(prompt(), qString(prompts::saved(savedFiles, directory.path().toStdString(), 0)));
  EXPECT_EQ(text(IDC_FRAMES), "6");

  // The next run's Open starts in the folder used last.
  QtDialogWindow next(conversionDialogTemplate());
  EXPECT_EQ(next.storedSetting(kLastFolderSetting),
            QDir(directory.path()).absolutePath().toStdString() + "/");
}

TEST_F(QtDialogTest, RawStreamWithATrackerChoice) {
  // Data that fit more than one reading wait for the tracker to be chosen.
  open(write("reach.bin", undecidedStream()));
  EXPECT_TRUE(prompt().contains("more than one reading"));
  clickRow(IDC_TRACKER_LIST, 0);
  EXPECT_TRUE(prompt().contains("'Add' or 'Remove'"));
  EXPECT_EQ(text(IDC_FRAME_RATE), "240hz, max");
  EXPECT_TRUE(enabled(IDC_RADIANS));
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), QStringList({"ODATA_POS", "ODATA_ORI", "ODATA_CRLF"}));

  QLineEdit* rate = widget<QLineEdit>(IDC_FRAME_RATE);
  rate->clear();
  QTest::keyClicks(rate, "100hz");
  run(IDC_PROCESS);
  EXPECT_TRUE(prompt().contains("Check analysis"));
  EXPECT_EQ(text(IDC_FRAME_RATE), "100hz");
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_EQ(widget<QListWidget>(IDC_TRACKER_LIST)->currentRow(), 0);
}

TEST_F(QtDialogTest, AddShowsTheNewRowAndRemoveLeavesNoneChosen) {
  open(write("reach.bin", twoSensorStream(kOrvantaItems)));
  clickRow(IDC_TRACKER_LIST, 0);
  auto* list = widget<QListWidget>(IDC_OUTPUT_LIST);
  clickRow(IDC_ITEM_CATALOGUE, 7);
  for (int i = 0; i < 4; ++i) {
    click(IDC_ADD);
  }
  // Seven rows do not fit: the last one added is scrolled into view.
  const QRect shown = list->viewport()->rect();
  EXPECT_FALSE(shown.contains(list->visualItemRect(list->item(0))));
  EXPECT_TRUE(shown.contains(list->visualItemRect(list->item(6))));

  clickRow(IDC_OUTPUT_LIST, 0);
  click(IDC_REMOVE);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  click(IDC_REMOVE);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), QStringList({"ODATA_ORI", "ODATA_CRLF", "ODATA_QTRN",
                                                "ODATA_QTRN", "ODATA_QTRN", "ODATA_QTRN"}));
  EXPECT_EQ(dialog.converter().items.size(), 6u);
}

TEST_F(QtDialogTest, EnterInTheRateBoxProcessesAndOnlyExitEscAndCloseEndTheDialog) {
  open(write("reach.bin", undecidedStream()));
  clickRow(IDC_TRACKER_LIST, 0);
  for (ControlId focus : {IDC_TRACKER_LIST, IDC_SENSORS}) {
    window.control(focus)->setFocus();
    QTest::keyClick(window.control(focus), Qt::Key_Return);
    EXPECT_TRUE(window.isVisible()) << focus;
  }
  EXPECT_TRUE(prompt().contains("'Add' or 'Remove'"));
  window.control(IDC_FRAME_RATE)->setFocus();
  QTest::keyClick(window.control(IDC_FRAME_RATE), Qt::Key_Enter);
  waitUntilIdle();
  EXPECT_TRUE(prompt().contains("Check analysis"));
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_TRUE(window.isVisible());
  // The focus is back where the user left it.
  EXPECT_TRUE(window.control(IDC_FRAME_RATE)->hasFocus());

  // An Esc just after the step ended meant to cancel it: the window stays.
  QTest::keyClick(window.control(IDC_OPEN), Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  QTest::qWait(static_cast<int>(kEscGrace.count()));
  const std::function<void()> closers[] = {
      [&] { QTest::keyClick(window.control(IDC_OPEN), Qt::Key_Escape); },
      [&] { QTest::keyClick(window.control(IDC_FRAME_RATE), Qt::Key_Escape); },
      [&] { click(IDC_EXIT); },
      // The window manager's close button.
      [&] { window.close(); },
  };
  for (const auto& closeIt : closers) {
    window.show();
    closeIt();
    EXPECT_FALSE(window.isVisible());
  }
  // Each close but Exit's asked first, with the work not saved.
  EXPECT_EQ(questions.size(), 3);
}

// Work that is not saved is lost only when the user says so.
TEST_F(QtDialogTest, ClosingWithWorkNotSavedAsksFirst) {
  open(write("walk.tmot", walkRecording()));
  QTest::qWait(static_cast<int>(kEscGrace.count()));
  agree = false;
  QTest::keyClick(window.control(IDC_OPEN), Qt::Key_Escape);
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(questions, QStringList(2, "walk.tmot is not saved.  Close Vantrel anyway?"));
  EXPECT_EQ(text(IDC_FRAMES), "6");
  // Saved, nothing is lost.
  answers.push_back(directory.filePath("walk.c3d"));
  run(IDC_EXPORT);
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(questions.size(), 2);
}

// Typing a rate and clicking a unit after processing are heard: the prompt and the preview say
// so, and Export processes with what the window shows.
TEST_F(QtDialogTest, EditsAfterProcessingAreShownAndExported) {
  open(write("walk.tmot", walkRecording()));
  const QImage before = window.preview().grab().toImage();
  QLineEdit* rate = widget<QLineEdit>(IDC_FRAME_RATE);
  rate->selectAll();
  QTest::keyClicks(rate, "60");
  EXPECT_EQ(prompt(), qString(prompts::kAnalysisOutdated));
  EXPECT_EQ(window.preview().note(), qString(prompts::kPreviewOutdated));
  // Dimmed under the note: fewer pixels of the axes' colours.
  const QImage dimmed = window.preview().grab().toImage();
  EXPECT_LT(pixelsOf(dimmed, palette::kAxes[0]), pixelsOf(before, palette::kAxes[0]) / 2);

  auto* metric = widget<QCheckBox>(IDC_METRIC);
  QTest::mouseClick(metric, Qt::LeftButton, {}, metric->rect().center());
  EXPECT_FALSE(metric->isChecked());
  auto* radians = widget<QCheckBox>(IDC_RADIANS);
  QTest::mouseClick(radians, Qt::LeftButton, {}, radians->rect().center());
  EXPECT_EQ(radians->checkState(), Qt::PartiallyChecked);

  answers.push_back(directory.filePath("walk60.c3d"));
  run(IDC_EXPORT);
  EXPECT_TRUE(prompt().startsWith("Saved walk60.c3d in ")) << prompt().toStdString();
  EXPECT_TRUE(window.preview().note().isEmpty());
  EXPECT_EQ(dialog.converter().analysis.frameRate, 60.0f);
  EXPECT_TRUE(dialog.converter().analysis.inchUnits);
  EXPECT_EQ(text(IDC_FRAME_RATE), "60hz");
  // The angles' unit was left to the data again: degrees.
  EXPECT_EQ(radians->checkState(), Qt::Unchecked);
  EXPECT_TRUE(QFileInfo(directory.filePath("walk60.c3d")).size() > 512);

  // A rate with a decimal comma is refused, as the command line refuses it.
  rate->selectAll();
  QTest::keyClicks(rate, "119,88");
  run(IDC_PROCESS);
  EXPECT_EQ(prompt(), "Frame Rate '119,88' has a decimal comma; write 119.88.");
  EXPECT_EQ(dialog.converter().analysis.frameRate, 60.0f);
}

TEST_F(QtDialogTest, EnterOnAPushButtonClicksIt) {
  window.control(IDC_OPEN)->setFocus();
  QTest::keyClick(window.control(IDC_OPEN), Qt::Key_Return);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(QtDialogTest, DroppedFileOpensAsOpenWould) {
  const QString path = write("walk.tmot", walkRecording());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint at = window.control(IDC_FRAME_RATE)->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  waitUntilIdle();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(window.windowTitle(), "walk.tmot");
  EXPECT_TRUE(prompt().contains("Settings found."));
  EXPECT_EQ(text(IDC_FRAMES), "6");

  // A file that is not local is no drop for the window.
  QMimeData remote;
  remote.setUrls({QUrl::fromLocalFile(path), QUrl("https://example.org/walk.tmot")});
  QDragEnterEvent refusedEnter(at, Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &refusedEnter);
  EXPECT_FALSE(refusedEnter.isAccepted());
}

// Recordings dropped together, or chosen together from the menu, are converted into the folder
// the user picks, and a report over the window lists each with the summary above.
TEST_F(QtDialogTest, SeveralRecordingsAreConvertedIntoAFolderAndReported) {
  const QString walk = write("walk.tmot", walkRecording());
  const QString press = write("press.tmot", pressingRecording());
  const QString out = directory.filePath("out");
  ASSERT_TRUE(QDir().mkpath(out));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(walk), QUrl::fromLocalFile(press)});
  const QPoint at = window.control(IDC_FRAME_RATE)->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  answers.push_back(out);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  waitUntilIdle();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].fileMode, QFileDialog::Directory);
  EXPECT_EQ(asked[0].directory, QDir(directory.path()).absolutePath());
  ASSERT_EQ(reports.size(), 1u);
  const QString summary = "Converted 2 of 2 recordings into " + out + " as C3D Files.";
  EXPECT_EQ(reports[0].summary, summary);
  ASSERT_EQ(reports[0].rows.size(), 3);
  EXPECT_TRUE(reports[0].rows[0].startsWith("walk.tmot -> walk.c3d: 6 frames, 2 sensors"));
  EXPECT_TRUE(reports[0].rows[1].startsWith("press.tmot -> press.c3d: 6 frames, 2 sensors"));
  EXPECT_EQ(reports[0].rows[2], summary);
  EXPECT_EQ(prompt(), summary);
  EXPECT_TRUE(QFileInfo(out + "/walk.c3d").size() > 0);
  EXPECT_EQ(window.windowTitle(), "Vantrel");

  // From the menu: the Open dialog takes several files; those there now are replaced once the
  // user agrees.
  severalAnswers.push_back({walk});
  answers.push_back(out);
  QAction* convertSeveral = nullptr;
  for (QAction* action : window.menuBar().actions().at(0)->menu()->actions()) {
    if (action->text() == "Con&vert Several...") {
      convertSeveral = action;
    }
  }
  ASSERT_NE(convertSeveral, nullptr);
  convertSeveral->trigger();
  waitUntilIdle();
  EXPECT_EQ(asked[1].fileMode, QFileDialog::ExistingFiles);
  EXPECT_EQ(questions.back(),
            "walk.c3d exists in " + out + ".  Replace it?  No keeps it and converts the rest.");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].summary, "Converted 1 of 1 recording into " + out + " as C3D Files.");
}

// Open runs off the interface thread: held at the gate while it reads, it shows its progress,
// holds every control, drops clicks, and Esc leaves the recording opened before.
TEST_F(QtDialogTest, OpenHeldOffTheInterfaceThreadShowsProgressAndEscCancelsIt) {
  open(write("walk.tmot", walkRecording()));
  const QString raw = write("reach.bin", twoSensorStream(kOrvantaItems));
  files.holdReads = true;
  files.close();
  answers.push_back(raw);
  click(IDC_OPEN);
  EXPECT_TRUE(dialog.busy());
  // At once, before any progress shows: dropped.
  click(IDC_EXPORT);
  clickRow(IDC_TRACKER_LIST, 3);
  QTest::keyClick(window.control(IDC_OUTPUT_LIST), Qt::Key_Return);
  waitForProgress("Opening reach.bin: 0% done.");
  EXPECT_TRUE(enabledControls().empty());
  // Disabled: dropped too.
  click(IDC_OPEN);
  click(IDC_EXIT);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(window.isVisible());

  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  files.open();
  waitUntilIdle();
  EXPECT_EQ(window.windowTitle(), "walk.tmot");
  EXPECT_TRUE(prompt().contains("Settings found."));
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_EQ(widget<QListWidget>(IDC_TRACKER_LIST)->currentRow(), 0);
  EXPECT_EQ(enabledControls().size(), std::size(kMaskedControls) + std::size(kUngovernedControls));
  EXPECT_EQ(dialog.converter().analysis.frameCount, 6);
}

TEST_F(QtDialogTest, SaveShowsItsShareAndEscLeavesNoFileBehind) {
  open(write("long.tmot", longRecording()));
  const QString output = directory.filePath("long.c3d");
  // The file is written while it is built, in pieces of megabytes: its first write waits.
  files.holdWrite = 1;
  files.close();
  answers.push_back(output);
  click(IDC_EXPORT);
  waitForProgress("Saving long.c3d: ");
  EXPECT_TRUE(
      prompt().contains(QRegularExpression(": [1-9][0-9]% done\\.  Press Esc to cancel\\.$")))
      << prompt().toStdString();
  EXPECT_TRUE(enabledControls().empty());
  QTest::keyClick(&window, Qt::Key_Escape);
  files.open();
  waitUntilIdle();
  EXPECT_TRUE(prompt().contains("Settings found."));
  EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"long.tmot"}));

  // The next Export saves the file whole.
  files.holdWrite = 0;
  answers.push_back(output);
  run(IDC_EXPORT);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(QFileInfo(output).size() % 512, 0);
  EXPECT_GT(QFileInfo(output).size(), 2 * static_cast<qint64>(kProgressStride));
  EXPECT_EQ(window.windowTitle(), "long.tmot");
}

TEST_F(QtDialogTest, ClosingWhileAStepRunsStopsItAndThenCloses) {
  files.holdReads = true;
  files.close();
  answers.push_back(write("walk.tmot", walkRecording()));
  click(IDC_OPEN);
  window.close();
  EXPECT_TRUE(window.isVisible());
  files.open();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window.isVisible(); }, kPatienceMs));
  EXPECT_FALSE(dialog.busy());
  EXPECT_EQ(dialog.converter().stream.data(), nullptr);
}

}  // namespace
}  // namespace vantrel::test
