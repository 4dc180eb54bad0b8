#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

#include "app/qt/prompt_text.h"
#include "app/qt/qt_dialog_window.h"
#include "app/vantrel_dlg.h"
#include "tests/dialog/recordings.h"

namespace vantrel::testing {
namespace {

struct AskedQtDialog {
  QFileDialog::AcceptMode mode;
  QFileDialog::FileMode fileMode;
  QStringList nameFilters;
  QString defaultSuffix;
  QStringList selectedFiles;
  bool confirmsOverwrite;
};

class QtDialogTest : public ::testing::Test {
 protected:
  QtDialogTest() {
    window.setEvents(&dialog);
    window.setFileDialogRunner([this](QFileDialog& shown) { return answer(shown); });
    dialog.OnInitDialog();
    window.show();
  }

  template <typename Widget>
  Widget* widget(ControlId id) {
    return static_cast<Widget*>(window.control(id));
  }
  QString prompt() { return widget<PromptText>(IDC_PROMPT)->text(); }
  QString text(ControlId box) { return widget<QLineEdit>(box)->text(); }
  bool enabled(ControlId id) { return window.control(id)->isEnabled(); }
  void click(ControlId button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }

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
  }

  std::optional<QString> answer(QFileDialog& fileDialog) {
    asked.push_back({fileDialog.acceptMode(), fileDialog.fileMode(), fileDialog.nameFilters(),
                     fileDialog.defaultSuffix(), fileDialog.selectedFiles(),
                     !fileDialog.testOption(QFileDialog::DontConfirmOverwrite)});
    if (answers.empty()) {
      return std::nullopt;
    }
    const QString path = answers.front();
    answers.pop_front();
    return path;
  }

  QTemporaryDir directory;
  std::deque<QString> answers;
  std::vector<AskedQtDialog> asked;
  QtDialogWindow window{conversionDialogTemplate()};
  CVantrelDlg dialog{window, diskFileSystem()};
};

TEST_F(QtDialogTest, StartState) {
  EXPECT_EQ(window.windowTitle(), "Vantrel");
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_EQ(prompt(), QString::fromUtf8(prompts::kOpen.data(), prompts::kOpen.size()));
  EXPECT_EQ(rows(IDC_TRACKER_LIST),
            QStringList({"Orvanta", "Dunmere", "Hesko", "Tallowmir", "Dunmere W", "Q2", "Wendrix",
                         "Wendrix3", "Unknown"}));
  EXPECT_EQ(rows(IDC_ITEM_CATALOGUE).size(), 16);
  EXPECT_TRUE(rows(IDC_OUTPUT_LIST).isEmpty());
  EXPECT_TRUE(widget<QListWidget>(IDC_TRACKER_LIST)->selectedItems().isEmpty());
  for (ControlId box : {IDC_FRAME_RATE, IDC_SENSORS, IDC_FRAMES, IDC_EVENTS}) {
    EXPECT_EQ(text(box), " ");
  }
  EXPECT_FALSE(widget<QCheckBox>(IDC_RADIANS)->isChecked());
  EXPECT_FALSE(widget<QCheckBox>(IDC_METRIC)->isChecked());
  for (ControlId id : kMaskedControls) {
    EXPECT_TRUE(enabled(id)) << id;
  }
  EXPECT_TRUE(widget<QLineEdit>(IDC_SENSORS)->isReadOnly());
  EXPECT_FALSE(widget<QLineEdit>(IDC_FRAME_RATE)->isReadOnly());
}

// The dialog font gives the base units 6 x 13 pixels, and dialog units map to pixels with
// them as x * 6 / 4 and y * 13 / 8, rounded.
TEST_F(QtDialogTest, ControlsSitAtTheirPlacesInDialogUnits) {
  EXPECT_EQ(window.baseUnits(), QSize(6, 13));
  EXPECT_EQ(window.size(), QSize(317, 322));
  EXPECT_EQ(window.control(IDC_OPEN)->geometry(), QRect(11, 8, 60, 23));
  EXPECT_EQ(window.control(IDC_PROMPT)->geometry(), QRect(11, 37, 294, 33));
  EXPECT_EQ(window.control(IDC_RADIANS)->geometry(), QRect(210, 275, 12, 13));
}

TEST_F(QtDialogTest, TabOrderIsTemplateOrder) {
  const std::vector<ControlId> expected = {
      IDC_OPEN,        IDC_TRACKER_LIST, IDC_EXPORT,  IDC_EXIT,   IDC_ITEM_CATALOGUE,
      IDC_FRAME_RATE,  IDC_SENSORS,      IDC_FRAMES,  IDC_EVENTS, IDC_RADIANS,
      IDC_OUTPUT_LIST, IDC_METRIC,       IDC_PROCESS, IDC_ADD,    IDC_REMOVE};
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

TEST_F(QtDialogTest, EveryPromptShowsWhole) {
  auto* box = widget<PromptText>(IDC_PROMPT);
  for (std::string_view text : {prompts::kOpen, prompts::kSettingsFound, prompts::kRawStream,
                                prompts::kTrackerChosen, prompts::kAnalysed}) {
    box->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    EXPECT_TRUE(box->textFits()) << text;
  }
}

TEST_F(QtDialogTest, OpenTmotThenProcessAndExportWritesTheC3DFile) {
  open(write("walk.tmot", walkRecording()));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].mode, QFileDialog::AcceptOpen);
  EXPECT_EQ(asked[0].fileMode, QFileDialog::ExistingFile);
  EXPECT_EQ(asked[0].nameFilters,
            QStringList({"TMOT Files (*.tmot)", "BIN Files (*.bin)", "All Files (*)"}));
  EXPECT_EQ(asked[0].defaultSuffix, "tmot");
  EXPECT_EQ(window.windowTitle(), "walk.tmot");
  EXPECT_TRUE(prompt().contains("Settings found."));
  EXPECT_EQ(text(IDC_SENSORS), "2");
  EXPECT_TRUE(widget<QCheckBox>(IDC_METRIC)->isChecked());
  EXPECT_FALSE(enabled(IDC_RADIANS));

  click(IDC_PROCESS);
  // Selecting the tracker row for the analysis is no choice of the user's.
  EXPECT_TRUE(prompt().contains("Check analysis"));
  EXPECT_EQ(widget<QListWidget>(IDC_TRACKER_LIST)->currentRow(), 0);
  EXPECT_EQ(text(IDC_FRAMES), "6");

  const QString output = directory.filePath("out.c3d");
  answers.push_back(output);
  click(IDC_EXPORT);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].mode, QFileDialog::AcceptSave);
  EXPECT_EQ(asked[1].nameFilters, QStringList({"C3D Files (*.c3d)", "All Files (*)"}));
  EXPECT_EQ(asked[1].defaultSuffix, "c3d");
  EXPECT_TRUE(asked[1].confirmsOverwrite);
  ASSERT_EQ(asked[1].selectedFiles.size(), 1);
  EXPECT_TRUE(asked[1].selectedFiles[0].endsWith("/walk.c3d"))
      << asked[1].selectedFiles[0].toStdString();

  QFile written(output);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  ASSERT_GT(bytes.size(), 512);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 0x50);
  EXPECT_EQ(window.windowTitle(), "Vantrel");
  EXPECT_TRUE(prompt().contains("Click 'open'"));
}

TEST_F(QtDialogTest, RawStreamWithATrackerChoice) {
  open(write("reach.bin", twoSensorStream(kOrvantaItems)));
  EXPECT_TRUE(prompt().contains("Select a tracker"));
  clickRow(IDC_TRACKER_LIST, 0);
  EXPECT_TRUE(prompt().contains("'Add' or 'Remove'"));
  EXPECT_EQ(text(IDC_FRAME_RATE), "240hz, max");
  EXPECT_FALSE(enabled(IDC_RADIANS));
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), QStringList({"ODATA_POS", "ODATA_ORI", "ODATA_CRLF"}));

  QLineEdit* rate = widget<QLineEdit>(IDC_FRAME_RATE);
  rate->clear();
  QTest::keyClicks(rate, "100hz");
  click(IDC_PROCESS);
  EXPECT_TRUE(prompt().contains("Check analysis"));
  EXPECT_EQ(text(IDC_FRAME_RATE), "100hz");
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_EQ(widget<QListWidget>(IDC_TRACKER_LIST)->currentRow(), 0);
}

TEST_F(QtDialogTest, AddAndRemove) {
  open(write("reach.bin", twoSensorStream(kOrvantaItems)));
  clickRow(IDC_TRACKER_LIST, 0);
  clickRow(IDC_ITEM_CATALOGUE, 7);
  click(IDC_ADD);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST),
            QStringList({"ODATA_POS", "ODATA_ORI", "ODATA_CRLF", "ODATA_QTRN"}));
  clickRow(IDC_OUTPUT_LIST, 0);
  click(IDC_REMOVE);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), QStringList({"ODATA_ORI", "ODATA_CRLF", "ODATA_QTRN"}));
  EXPECT_EQ(dialog.converter().outputItems,
            (std::vector<OutputItemCode>{ODATA_ORI, ODATA_CRLF, ODATA_QTRN}));
}

TEST_F(QtDialogTest, ExitEscAndEnterOffTheButtonsEndTheDialog) {
  struct Case {
    ControlId focus;
    Qt::Key key;
    QDialog::DialogCode result;
  };
  for (const Case& c : {Case{IDC_TRACKER_LIST, Qt::Key_Return, QDialog::Accepted},
                        Case{IDC_FRAME_RATE, Qt::Key_Enter, QDialog::Accepted},
                        Case{IDC_OPEN, Qt::Key_Escape, QDialog::Rejected}}) {
    window.show();
    window.setResult(-1);
    window.control(c.focus)->setFocus();
    QTest::keyClick(window.control(c.focus), c.key);
    EXPECT_FALSE(window.isVisible()) << c.focus;
    EXPECT_EQ(window.result(), c.result) << c.focus;
  }
  window.show();
  click(IDC_EXIT);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(QtDialogTest, EnterOnAPushButtonClicksIt) {
  window.control(IDC_OPEN)->setFocus();
  QTest::keyClick(window.control(IDC_OPEN), Qt::Key_Return);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace vantrel::testing
