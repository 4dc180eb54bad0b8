#include <gtest/gtest.h>

#include <sstream>

#include "app/convert/convert_command.h"
#include "app/export_choices.h"
#include "app/vantrel_dlg.h"
#include "tests/dialog/fakes.h"
#include "tests/dialog/recordings.h"
#include "tests/fake_files.h"

namespace vantrel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class BatchTest : public ::testing::Test {
 protected:
  BatchTest() { dialog.OnInitDialog(); }

  std::string prompt() { return window.at(IDC_PROMPT).text; }

  // Converts the recordings into the folder through File > Convert Several.
  void convertSeveral(std::vector<std::string> recordings, const std::string& folder = "/out") {
    window.openSeveralAnswers.push_back(std::move(recordings));
    window.folderAnswers.push_back(folder);
    dialog.OnCommand(IDM_CONVERT_SEVERAL);
  }

  // What vantrel-convert writes for the arguments: the file at `output`, and its companion.
  Bytes commandLineFile(std::vector<std::string_view> args, const std::string& output) {
    std::ostringstream out, err;
    args.insert(args.end(), {"-o", output});
    const std::optional<ConvertOptions> options = parseConvertArguments(args, err);
    EXPECT_TRUE(options) << err.str();
    EXPECT_EQ(runConvert(*options, files, out, err), kConvertOk) << err.str();
    return files.files[output];
  }

  const Report& report() {
    EXPECT_EQ(window.reports.size(), 1u);
    return window.reports.back();
  }

  FakeWindow window;
  MemoryFileSystem files;
  CVantrelDlg dialog{window, files};
};

// A session: a .tmot recording, raw streams, and one that is no recording at all. The raw
// streams take the settings on screen, the .tmot recording keeps its own, and each file is
// what the command line writes.
TEST_F(BatchTest, ConvertsEachRecordingAsTheCommandLineDoes) {
  files.files["/d/walk.tmot"] = walkRecording();
  files.files["/d/reach.bin"] = twoSensorStream(kOrvantaItems);
  files.files["/d/noise.bin"] = Bytes(40, 0xA5);
  window.openAnswers.push_back("/d/reach.bin");
  dialog.OnCommand(IDC_OPEN);
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  window.userTypes(dialog, IDC_FRAME_RATE, "100");

  convertSeveral({"/d/walk.tmot", "/d/reach.bin", "/d/noise.bin"});

  EXPECT_EQ(files.files["/out/walk.c3d"], commandLineFile({"/d/walk.tmot"}, "/cli/walk.c3d"));
  EXPECT_EQ(
      files.files["/out/reach.c3d"],
      commandLineFile({"--tracker", "Orvanta", "--rate", "100", "/d/reach.bin"}, "/cli/reach.c3d"));
  EXPECT_FALSE(files.files.contains("/out/noise.c3d"));
  const Report& shown = report();
  ASSERT_EQ(shown.rows.size(), 5u);
  EXPECT_EQ(shown.rows[0],
            "Raw streams read with the settings on screen: Orvanta, ODATA_POS ODATA_ORI "
            "ODATA_CRLF, 100 Hz, inches.");
  EXPECT_EQ(shown.rows[1].rfind("walk.tmot -> walk.c3d: 6 frames, 2 sensors, 2 events, 120 Hz", 0),
            0u)
      << shown.rows[1];
  EXPECT_EQ(shown.rows[2].rfind("reach.bin -> reach.c3d: 6 frames, 2 sensors, 0 events, 100 Hz", 0),
            0u)
      << shown.rows[2];
  EXPECT_EQ(shown.rows[3].rfind("noise.bin: failed: ", 0), 0u) << shown.rows[3];
  EXPECT_EQ(shown.summary, "Converted 2 of 3 recordings into /out as C3D Files: 1 failed.");
  EXPECT_EQ(shown.rows[4], shown.summary);
  EXPECT_EQ(prompt(), shown.summary);
  // The recording open stays, with its settings.
  EXPECT_EQ(window.windowTitle.rfind("reach.bin", 0), 0u);
  EXPECT_EQ(window.at(IDC_FRAME_RATE).text, "100");
  EXPECT_EQ(window.settings[std::string(kBatchFolderSetting)], "/out");
  dialog.OnCommand(IDM_SHOW_IN_FOLDER);
  EXPECT_EQ(window.foldersShown, std::vector<std::string>{"/out/walk.c3d"});
}

// The type chosen last on Export, with its unit and its events table.
TEST_F(BatchTest, WritesTheFileTypeChosenLastWithItsCompanion) {
  files.files["/d/walk.tmot"] = walkRecording();
  window.settings[std::string(kExportTypeSetting)] = "CSV Tables in millimetres (*.csv)";
  convertSeveral({"/d/walk.tmot"});
  const Bytes table =
      commandLineFile({"--format", "csv", "--units", "mm", "/d/walk.tmot"}, "/cli/walk.csv");
  EXPECT_EQ(files.files["/out/walk.csv"], table);
  EXPECT_EQ(files.files["/out/walk.events.csv"], files.files["/cli/walk.events.csv"]);
  ASSERT_FALSE(files.files["/out/walk.events.csv"].empty());
  EXPECT_EQ(report().summary, "Converted 1 of 1 recording into /out as CSV Tables in millimetres.");
}

// Nothing on screen: the first raw stream's data decide for every raw stream of the folder,
// and the report says so. Files that are no recordings stay out.
TEST_F(BatchTest, ADroppedFolderTakesTheSettingsDetectedInItsFirstRawStream) {
  files.folders.insert("/d");
  files.files["/d/b.bin"] = pressingStream();
  files.files["/d/a.bin"] = pressingStream();
  files.files["/d/notes.txt"] = Bytes{'h', 'i'};
  window.folderAnswers.push_back("/out");
  dialog.OnDropFiles({"/d"});

  const Report& shown = report();
  ASSERT_EQ(shown.rows.size(), 4u);
  EXPECT_EQ(shown.rows[0].rfind("Raw streams read with the settings detected in a.bin: Orvanta, "
                                "ODATA_POS ODATA_QTRN ODATA_STYLUS ODATA_CRLF",
                                0),
            0u)
      << shown.rows[0];
  EXPECT_EQ(shown.rows[1].rfind("a.bin -> a.c3d", 0), 0u) << shown.rows[1];
  EXPECT_EQ(shown.rows[2].rfind("b.bin -> b.c3d", 0), 0u) << shown.rows[2];
  EXPECT_EQ(files.files["/out/b.c3d"], commandLineFile({"--detect", "/d/b.bin"}, "/cli/b.c3d"));
  EXPECT_EQ(window.foldersAsked.front().second, "/d/");
}

TEST_F(BatchTest, RawStreamsWhoseSettingsCannotBeToldAreNotGuessed) {
  files.files["/d/u.bin"] = undecidedStream();
  files.files["/d/walk.tmot"] = walkRecording();
  convertSeveral({"/d/u.bin", "/d/walk.tmot"});
  const Report& shown = report();
  EXPECT_EQ(shown.rows[0],
            "Raw streams not converted: the data of u.bin do not tell its settings.  Open it, "
            "choose its tracker and items, then convert the batch again.");
  EXPECT_EQ(shown.rows[1].rfind("u.bin: failed: ", 0), 0u) << shown.rows[1];
  EXPECT_FALSE(files.files.contains("/out/u.c3d"));
  EXPECT_TRUE(files.files.contains("/out/walk.c3d"));
}

// A file of the user's is replaced only when the user says so.
TEST_F(BatchTest, ExistingFilesAreKeptUnlessTheUserAgrees) {
  files.files["/d/walk.tmot"] = walkRecording();
  files.files["/d/reach.tmot"] = pressingRecording();
  // A raw stream on screen, its angles set to degrees.
  files.files["/d/reach.bin"] = twoSensorStream(kOrvantaItems);
  window.openAnswers.push_back("/d/reach.bin");
  dialog.OnCommand(IDC_OPEN);
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  window.userSets(dialog, IDC_RADIANS, CheckState::Clear);
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    files.files["/out/walk.c3d"] = Bytes{'o', 'l', 'd'};
    files.files.erase("/out/reach.c3d");
    window.confirmAnswer = agree;
    window.questions.clear();
    window.reports.clear();
    convertSeveral({"/d/walk.tmot", "/d/reach.tmot"});
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(window.questions[0],
              "walk.c3d exists in /out.  Replace it?  No keeps it and converts the rest.");
    EXPECT_EQ(files.files["/out/walk.c3d"] == Bytes({'o', 'l', 'd'}), !agree);
    EXPECT_TRUE(files.files.contains("/out/reach.c3d"));
    // No raw stream, so no word of their settings; the stored recordings' angle units are
    // their own, whatever the Radians box shows.
    EXPECT_EQ(
        report().rows.front().rfind(agree ? "walk.tmot -> walk.c3d" : "walk.tmot: skipped", 0), 0u);
    EXPECT_EQ(report().rows.front().find("(as given)"), std::string::npos);
    EXPECT_EQ(report().summary, agree ? "Converted 2 of 2 recordings into /out as C3D Files."
                                      : "Converted 1 of 2 recordings into /out as C3D Files: 1 "
                                        "skipped.");
  }
}

TEST_F(BatchTest, EscStopsTheBatchAndLeavesEveryTargetAsItWas) {
  files.files["/d/walk.tmot"] = walkRecording();
  files.files["/d/reach.tmot"] = pressingRecording();
  window.whileBusy = [this] { dialog.OnCommand(IDCANCEL); };
  convertSeveral({"/d/walk.tmot", "/d/reach.tmot"});
  EXPECT_FALSE(files.files.contains("/out/walk.c3d"));
  EXPECT_FALSE(files.files.contains("/out/reach.c3d"));
  EXPECT_EQ(report().summary,
            "Stopped: converted 0 of 2 recordings into /out as C3D Files: 2 failed.");
  EXPECT_FALSE(window.closed);
}

TEST_F(BatchTest, NothingRunsWithoutRecordingsOrAFolder) {
  files.files["/d/walk.tmot"] = walkRecording();
  // The folder dialog cancelled.
  window.openSeveralAnswers.push_back({"/d/walk.tmot"});
  dialog.OnCommand(IDM_CONVERT_SEVERAL);
  // A folder of no recordings dropped with a file.
  files.folders.insert("/empty");
  dialog.OnDropFiles({"/empty", "/empty"});
  EXPECT_EQ(prompt(), prompts::kNoRecordingsDropped);
  EXPECT_EQ(window.stepsRun, 0);
  EXPECT_TRUE(window.reports.empty());
  EXPECT_TRUE(files.files.size() == 1u);
}

}  // namespace
}  // namespace vantrel::test
