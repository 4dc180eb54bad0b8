#include <gtest/gtest.h>

#include <array>

#include "app/vantrel_dlg.h"
#include "tests/dialog/fakes.h"
#include "tests/dialog/recordings.h"
#include "tests/fake_files.h"

namespace vantrel::testing {
namespace {

constexpr ControlId kBoxes[] = {IDC_FRAME_RATE, IDC_SENSORS, IDC_FRAMES, IDC_EVENTS};

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() { dialog.OnInitDialog(); }

  std::string prompt() { return window.at(IDC_PROMPT).text; }
  std::string text(ControlId id) { return window.at(id).text; }
  const std::vector<std::string>& rows(ControlId list) { return window.at(list).rows; }
  bool checked(ControlId box) { return window.at(box).checked; }
  void click(ControlId button) { dialog.OnCommand(button); }

  ControlMask enabledMask() {
    ControlMask mask = 0;
    for (std::size_t bit = 0; bit < std::size(kMaskedControls); ++bit) {
      if (window.at(kMaskedControls[bit]).enabled) {
        mask = static_cast<ControlMask>(mask | 1u << bit);
      }
    }
    return mask;
  }

  void open(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    files.files[path] = bytes;
    window.openAnswers.push_back(path);
    click(IDC_OPEN);
  }

  void openRawAndProcess() {
    open("/data/reach.bin", twoSensorStream(kOrvantaItems));
    window.userSelects(dialog, IDC_TRACKER_LIST, 0);
    click(IDC_PROCESS);
  }

  // Saves through Export; returns the bytes written, empty when nothing was.
  std::vector<std::uint8_t> exportTo(const std::string& path) {
    window.saveAnswers.push_back(path);
    click(IDC_EXPORT);
    const auto saved = files.files.find(path);
    return saved == files.files.end() ? std::vector<std::uint8_t>{} : saved->second;
  }

  void expectStartStage() {
    EXPECT_EQ(prompt(), prompts::kOpen);
    EXPECT_EQ(rows(IDC_OUTPUT_LIST).size(), 0u);
    EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, -1);
    EXPECT_EQ(window.at(IDC_ITEM_CATALOGUE).selected, -1);
    EXPECT_FALSE(checked(IDC_RADIANS));
    EXPECT_FALSE(checked(IDC_METRIC));
    for (ControlId box : kBoxes) {
      EXPECT_EQ(text(box), " ") << box;
    }
    EXPECT_EQ(enabledMask(), kAllControls);
  }

  FakeWindow window;
  MemoryFileSystem files;
  CVantrelDlg dialog{window, files};
};

TEST_F(DialogTest, StartsWithFilledListsAndEveryControlReady) {
  expectStartStage();
  EXPECT_EQ(window.windowTitle, "Vantrel");
  EXPECT_TRUE(window.iconsSet);
  const std::vector<std::string> trackers = {"Orvanta",   "Dunmere",   "Hesko",
                                             "Tallowmir", "Dunmere W", "Q2",
                                             "Wendrix",   "Wendrix3",  "Unknown"};
  EXPECT_EQ(rows(IDC_TRACKER_LIST), trackers);
  ASSERT_EQ(rows(IDC_ITEM_CATALOGUE).size(), 16u);
  EXPECT_EQ(rows(IDC_ITEM_CATALOGUE).front(), "ODATA_SPACE");
  EXPECT_EQ(rows(IDC_ITEM_CATALOGUE)[7], "ODATA_QTRN");
  EXPECT_EQ(rows(IDC_ITEM_CATALOGUE).back(), "ODATA_WX_RPOS_EP");
}

TEST_F(DialogTest, ProcessAndExportBeforeAnyOpenDoNothing) {
  click(IDC_PROCESS);
  click(IDC_EXPORT);
  expectStartStage();
  EXPECT_TRUE(window.saveAsked.empty());
}

TEST_F(DialogTest, ControlMaskBitsGovernControlsInOrder) {
  const std::array<ControlId, 8> order = {IDC_OPEN,   IDC_PROCESS, IDC_EXPORT, IDC_ADD,
                                          IDC_REMOVE, IDC_RADIANS, IDC_METRIC, IDC_FRAMES};
  using namespace control_bit;
  const std::array<ControlMask, 8> named = {kOpen,   kProcess, kExport, kAdd,
                                            kRemove, kRadians, kMetric, kFrames};
  for (std::size_t bit = 0; bit < named.size(); ++bit) {
    EXPECT_EQ(named[bit], 1u << bit) << bit;
    dialog.ApplyControlMask(static_cast<ControlMask>(1u << bit));
    for (std::size_t other = 0; other < order.size(); ++other) {
      EXPECT_EQ(window.at(order[other]).enabled, other == bit) << bit << " " << other;
    }
  }
  // The lists, the frame-rate, Sensors and Events boxes and Exit are never governed.
  dialog.ApplyControlMask(0);
  for (ControlId id : {IDC_TRACKER_LIST, IDC_ITEM_CATALOGUE, IDC_OUTPUT_LIST, IDC_FRAME_RATE,
                       IDC_SENSORS, IDC_EVENTS, IDC_EXIT}) {
    EXPECT_TRUE(window.at(id).enabled) << id;
  }
}

TEST(ControlMasks, NamedMasksKeepTheirValues) {
  EXPECT_EQ(kAllControls, 255);
  EXPECT_EQ(kAnalysedMask, 223);
  EXPECT_EQ(kHubAnalysedMask, 103);
  EXPECT_EQ(kActionsAndMetricMask, 95);
  EXPECT_EQ(kActionControls, 31);
}

struct TrackerCase {
  int row;
  TrackerCode code;
  std::string rateText;
  ControlMask mask;
  std::vector<std::string> items;
};

const std::vector<std::string> kPositionAndAngles = {"ODATA_POS", "ODATA_ORI", "ODATA_CRLF"};

const TrackerCase kTrackerCases[] = {
    {0, kOrvanta, "240hz, max", kAnalysedMask, kPositionAndAngles},
    {1, kDunmere, "60hz", kActionsAndMetricMask, kPositionAndAngles},
    {2, kHesko, "94hz, max", kAnalysedMask, kPositionAndAngles},
    {3, kTallowmir, "75hz", kActionControls, {"ODATA_ORI"}},
    {4, kDunmereW, "47hz, max", kAnalysedMask, kPositionAndAngles},
    {5, kHubTracker, "120hz", kHubAnalysedMask, {}},
    {6, kWendrix, "120hz, max", kActionsAndMetricMask, kPositionAndAngles},
    {7, kWendrix3, "120hz, max", kActionsAndMetricMask, kPositionAndAngles},
    {8, kUnknownTracker, " ", kAllControls, kPositionAndAngles},
};

TEST_F(DialogTest, TrackerChoiceSetsRateMaskAndDefaultItems) {
  open("/data/reach.bin", twoSensorStream(kOrvantaItems));
  for (const TrackerCase& c : kTrackerCases) {
    SCOPED_TRACE(c.row);
    // Leftovers of the previous choice must go.
    window.at(IDC_ITEM_CATALOGUE).selected = 2;
    click(IDC_ADD);
    window.userSelects(dialog, IDC_TRACKER_LIST, c.row);
    EXPECT_EQ(prompt(), prompts::kTrackerChosen);
    EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, c.row);
    EXPECT_EQ(window.at(IDC_ITEM_CATALOGUE).selected, -1);
    EXPECT_EQ(dialog.converter().trackerCode, c.code);
    EXPECT_EQ(text(IDC_FRAME_RATE), c.rateText);
    EXPECT_EQ(enabledMask(), c.mask);
    EXPECT_EQ(rows(IDC_OUTPUT_LIST), c.items);
    ASSERT_EQ(dialog.converter().outputItems.size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(outputItemText(dialog.converter().outputItems[i]), c.items[i]);
    }
  }
}

TEST_F(DialogTest, SettingsOpenShowsTheAnalysisAtOnce) {
  open("/home/me/walk.tmot", walkRecording());
  EXPECT_EQ(window.windowTitle, "walk.tmot");
  EXPECT_EQ(prompt(), prompts::kSettingsFound);
  EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, 0);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST),
            (std::vector<std::string>{"ODATA_POS", "ODATA_ORI", "ODATA_EXTSYNC", "ODATA_CRLF"}));
  EXPECT_EQ(text(IDC_FRAME_RATE), "120hz");
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_EQ(text(IDC_SENSORS), "2");
  EXPECT_EQ(text(IDC_EVENTS), "2");
  EXPECT_FALSE(checked(IDC_RADIANS));  // the angles are in degrees
  EXPECT_TRUE(checked(IDC_METRIC));
  EXPECT_EQ(enabledMask(), kAnalysedMask);
  const AskedFileDialog& asked = window.openAsked.at(0);
  EXPECT_EQ(asked.filter,
            "TMOT Files (*.tmot)|*.tmot|BIN Files (*.bin)|*.bin|All Files (*.*)|*.*||");
  EXPECT_EQ(asked.defaultExtension, ".tmot");
  EXPECT_EQ(asked.initialName, "");
}

// Only a file named exactly *.tmot whose settings read and process is a settings open.
TEST_F(DialogTest, OtherOpensLoadARawStreamAndWaitForATracker) {
  std::vector<std::uint8_t> brokenSettings = walkRecording();
  brokenSettings[tmot::kSettingsLengthOffset] ^= 0x40;
  const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
      {"/d/walk.TMOT", walkRecording()},
      {"/d/walk.tmot.bin", walkRecording()},
      {"/d/walk", walkRecording()},
      {"/d/broken.tmot", brokenSettings},
      {"/d/raw.tmot", twoSensorStream(kOrvantaItems)},
  };
  for (const auto& [path, bytes] : cases) {
    SCOPED_TRACE(path);
    open(path, bytes);
    EXPECT_EQ(prompt(), prompts::kRawStream);
    EXPECT_EQ(window.windowTitle, path.substr(3));
    EXPECT_EQ(dialog.converter().trackerCode, kUnknownTracker);
    EXPECT_EQ(dialog.converter().streamLength, bytes.size());
    EXPECT_EQ(enabledMask(), kAllControls);
    click(IDC_PROCESS);  // no tracker yet
    EXPECT_EQ(prompt(), prompts::kRawStream);
    EXPECT_EQ(text(IDC_FRAMES), " ");
  }
}

TEST_F(DialogTest, ProcessReadsTheBoxesAndShowsWhatProcessingDecided) {
  open("/data/reach.bin", twoSensorStream(kOrvantaItems));
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  // Radians is ticked, but the angles are above pi: processing settles on degrees.
  window.at(IDC_RADIANS).checked = true;
  window.at(IDC_METRIC).checked = true;
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
  EXPECT_EQ(dialog.converter().frameRate, 240.0f);
  EXPECT_EQ(text(IDC_FRAME_RATE), "240hz");
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_EQ(text(IDC_SENSORS), "2");
  EXPECT_EQ(text(IDC_EVENTS), "0");
  EXPECT_FALSE(checked(IDC_RADIANS));
  EXPECT_TRUE(checked(IDC_METRIC));
  EXPECT_FALSE(dialog.converter().inchUnits);
  EXPECT_EQ(enabledMask(), kAnalysedMask);

  for (const auto& [box, rate] : {std::pair{" ", 0.0f}, {"", 0.0f}, {" 59.9hz\nmore", 59.9f}}) {
    window.at(IDC_FRAME_RATE).text = box;
    click(IDC_PROCESS);
    EXPECT_EQ(dialog.converter().frameRate, rate) << box;
  }
}

TEST_F(DialogTest, ChoosingUnknownOrFailedProcessingStillGoesOn) {
  open("/data/reach.bin", twoSensorStream(kOrvantaItems));
  window.userSelects(dialog, IDC_TRACKER_LIST, 8);
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(), prompts::kTrackerChosen);

  // "Tallowmir" cannot find these records: the analysis shows the cleared counts.
  window.userSelects(dialog, IDC_TRACKER_LIST, 3);
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
  EXPECT_EQ(text(IDC_FRAMES), "0");
  EXPECT_EQ(text(IDC_SENSORS), "0");
  EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, 3);
  click(IDC_EXPORT);
  EXPECT_TRUE(window.saveAsked.empty());
}

TEST_F(DialogTest, AddAndRemoveEditTheOutputItems) {
  open("/data/reach.bin", twoSensorStream(kOrvantaItems));
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  click(IDC_ADD);     // nothing chosen in the catalogue
  click(IDC_REMOVE);  // nothing chosen in the output list
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), kPositionAndAngles);

  window.at(IDC_ITEM_CATALOGUE).selected = 7;
  click(IDC_ADD);
  click(IDC_ADD);
  window.at(IDC_OUTPUT_LIST).selected = 1;
  click(IDC_REMOVE);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST),
            (std::vector<std::string>{"ODATA_POS", "ODATA_CRLF", "ODATA_QTRN", "ODATA_QTRN"}));
  EXPECT_EQ(dialog.converter().outputItems,
            (std::vector<OutputItemCode>{ODATA_POS, ODATA_CRLF, ODATA_QTRN, ODATA_QTRN}));
}

TEST_F(DialogTest, ItemWithoutCatalogueRowShowsAsItsNumber) {
  // The hub tracker lays its records out without looking at the items, so any code processes.
  RecordingWriter writer(kHubTracker, {});
  for (int frame = 0; frame < 3; ++frame) {
    Sample sample;
    sample.station = 1;
    writer.hubRecord(0, 0, {sample, std::nullopt, std::nullopt});
  }
  open("/d/hub.tmot", wrapTmot({.tracker = kHubTracker,
                                .items = {ODATA_POS, 99, ODATA_STYLUS},
                                .unitFlags = 0,
                                .rateSelector = 0,
                                .listCount = 1,
                                .settingsLength = 0},
                               writer.stream()));
  EXPECT_EQ(prompt(), prompts::kSettingsFound);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), (std::vector<std::string>{"ODATA_POS", "99", "ODATA_STYLUS"}));
  EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, 5);
  EXPECT_EQ(enabledMask(), kHubAnalysedMask);
}

TEST(AnalysisTexts, ShowTheWholeValue) {
  struct Case {
    float rate;
    std::int32_t frames;
    std::int16_t sensors;
    std::int32_t events;
    AnalysisTexts texts;
  };
  const Case cases[] = {
      {240.0f, 480, 3, 4, {"240hz", "480", "3", "4"}},
      {59.99f, 0, 0, 0, {"59hz", "0", "0", "0"}},
      {1000.5f, 123456, 300, 70000, {"1000hz", "123456", "300", "70000"}},
      {-0.5f, 2147483647, 32767, 2147483647, {"0hz", "2147483647", "32767", "2147483647"}},
      {-7.9f, 1, 1, 1, {"-7hz", "1", "1", "1"}},
      {3e9f, 1, 1, 1, {"3000000000hz", "1", "1", "1"}},
      {3.4028235e38f, 1, 1, 1, {"340282346638528859811704183484516925440hz", "1", "1", "1"}},
  };
  for (const Case& c : cases) {
    C3DStream converter;
    converter.frameRate = c.rate;
    converter.frameCount = c.frames;
    converter.sensorCount = c.sensors;
    converter.eventCount = c.events;
    const AnalysisTexts texts = analysisTexts(converter);
    EXPECT_EQ(texts.frameRate, c.texts.frameRate);
    EXPECT_EQ(texts.frames, c.texts.frames);
    EXPECT_EQ(texts.sensors, c.texts.sensors);
    EXPECT_EQ(texts.events, c.texts.events);
  }
}

TEST(DefaultExportName, CutsTheTitleBeforeItsLastDot) {
  std::string umlauts;
  for (int i = 0; i < 35; ++i) {
    umlauts += "\xC3\xBC";
  }
  const std::pair<std::string, std::string> cases[] = {
      {"walk.tmot", "walk"},
      {"a.b.tmot", "a.b"},
      {"Vantrel", "Vantrel"},
      {".tmot", ""},
      // Only the first 31 characters count, so a dot after them does not.
      {"abcdefghijklmnopqrstuvwxyz01234.tmot", "abcdefghijklmnopqrstuvwxyz01234"},
      {"abcdefghijklmnopqrstuvwxyz012.45.tmot", "abcdefghijklmnopqrstuvwxyz012"},
      // Characters, not bytes, and none cut in two.
      {umlauts + ".tmot", umlauts.substr(0, 62)},
      {umlauts.substr(0, 60) + ".tmot", umlauts.substr(0, 60)},
  };
  for (const auto& [title, name] : cases) {
    EXPECT_EQ(defaultExportName(title), name) << title;
  }
}

TEST_F(DialogTest, ExportSavesTheFileAndReturnsToTheStart) {
  open("/home/me/walk.tmot", walkRecording());
  const std::vector<std::uint8_t> saved = exportTo("/home/me/walk.c3d");
  ASSERT_GT(saved.size(), 512u);
  EXPECT_EQ(saved[1], 0x50);  // the C3D header's key byte
  const AskedFileDialog& asked = window.saveAsked.at(0);
  EXPECT_EQ(asked.filter, "C3D Files (*.c3d)|*.c3d|All Files (*.*)|*.*||");
  EXPECT_EQ(asked.defaultExtension, ".c3d");
  EXPECT_EQ(asked.initialName, "walk");
  EXPECT_TRUE(asked.overwritePrompt);

  expectStartStage();
  EXPECT_EQ(window.windowTitle, "Vantrel");
  EXPECT_EQ(dialog.input().data(), nullptr);
  EXPECT_EQ(dialog.converter().streamBytes, nullptr);
  EXPECT_EQ(dialog.converter().trackerCode, kUnknownTracker);

  click(IDC_EXPORT);  // nothing left to export
  EXPECT_EQ(window.saveAsked.size(), 1u);
}

TEST_F(DialogTest, TrackerChoiceAfterProcessingKeepsTheResultsForExport) {
  openRawAndProcess();
  window.userSelects(dialog, IDC_TRACKER_LIST, 1);
  EXPECT_EQ(dialog.converter().frameCount, 6);
  EXPECT_EQ(text(IDC_FRAMES), " ");
  EXPECT_GT(exportTo("/out/reach.c3d").size(), 512u);
}

TEST_F(DialogTest, CancelledOrFailedExportKeepsEverythingAndSaysWhy) {
  openRawAndProcess();
  click(IDC_EXPORT);  // the save dialog is cancelled: the built bytes stay
  const std::vector<std::uint8_t> built = dialog.converter().outputBytes;
  ASSERT_GT(built.size(), 512u);
  EXPECT_EQ(prompt(), prompts::kAnalysed);

  files.files["/out/b.c3d"] = {7, 7, 7};
  const struct {
    std::string createFailure;
    std::size_t writeLimit;
    std::string path;
    std::string prompt;
  } cases[] = {
      {"Permission denied", SIZE_MAX, "/out/a.c3d",
       "Could not save a.c3d: Permission denied. Click 'Export' to try again."},
      {"", 100, "/out/b.c3d",
       "Could not save b.c3d: No space left on device. Click 'Export' to try again."},
      // The recording itself, under its own name or through a link.
      {"", SIZE_MAX, "/data/reach.bin",
       "Could not save reach.bin: that is the recording itself. Click 'Export' to try again."},
      {"", SIZE_MAX, "/out/link-to-reach",
       "Could not save link-to-reach: that is the recording itself. Click 'Export' to try "
       "again."},
  };
  const std::vector<std::uint8_t> recording = files.files.at("/data/reach.bin");
  files.links["/out/link-to-reach"] = "/data/reach.bin";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    files.createFailure = c.createFailure;
    files.writeLimit = c.writeLimit;
    exportTo(c.path);
    EXPECT_EQ(prompt(), c.prompt);
    EXPECT_EQ(window.windowTitle, "reach.bin");
    EXPECT_EQ(text(IDC_FRAMES), "6");
    EXPECT_NE(dialog.input().data(), nullptr);
  }
  EXPECT_FALSE(files.files.contains("/out/a.c3d"));
  EXPECT_EQ(files.files.at("/out/b.c3d"), (std::vector<std::uint8_t>{7, 7, 7}));
  EXPECT_EQ(files.files.at("/data/reach.bin"), recording);

  // The next Export saves the whole file, from its first byte.
  files.createFailure.clear();
  files.writeLimit = SIZE_MAX;
  EXPECT_EQ(exportTo("/out/c.c3d"), built);
  EXPECT_EQ(prompt(), prompts::kOpen);
  // The built file's memory is given back.
  EXPECT_EQ(dialog.converter().outputBytes.capacity(), 0u);
}

TEST_F(DialogTest, RunningOutOfMemoryKeepsTheRecording) {
  openRawAndProcess();
  files.outOfMemory = true;
  window.saveAnswers.push_back("/out/reach.c3d");
  click(IDC_EXPORT);
  EXPECT_EQ(prompt(), "Could not save reach.c3d: not enough memory. Click 'Export' to try again.");
  files.outOfMemory = false;
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_GT(exportTo("/out/reach.c3d").size(), 512u);
}

TEST_F(DialogTest, ARecordingWhoseFileChangedIsLetGo) {
  for (ControlId step : {IDC_PROCESS, IDC_EXPORT}) {
    SCOPED_TRACE(step);
    files.changing.clear();
    openRawAndProcess();
    files.changing.insert("/data/reach.bin");
    window.saveAnswers.push_back("/out/reach.c3d");
    click(step);
    EXPECT_EQ(prompt(), "Could not read reach.bin: " + std::string(kChanged) + ".");
    EXPECT_EQ(window.windowTitle, "Vantrel");
    EXPECT_EQ(dialog.input().data(), nullptr);
    EXPECT_EQ(dialog.converter().frameCount, 0);
    EXPECT_FALSE(files.files.contains("/out/reach.c3d"));
    window.saveAnswers.clear();
  }
}

TEST_F(DialogTest, FailedOpenKeepsThePreviousRecordingUsable) {
  open("/home/me/walk.tmot", walkRecording());
  const std::uint8_t* loaded = dialog.input().data();
  files.files["/d/bad.bin"] = {1, 2, 3};
  files.unreadable["/d/bad.bin"] = "Permission denied";
  files.files["/d/huge.bin"] = {1, 2, 3};
  files.claimedLength["/d/huge.bin"] = std::uint64_t{1} << 32;
  files.files["/d/big.bin"] = {1, 2, 3};
  for (const char* path : {"", "/d/gone.bin", "/d/bad.bin", "/d/huge.bin", "/d/big.bin"}) {
    SCOPED_TRACE(path);
    if (*path != '\0') {
      window.openAnswers.push_back(path);
    }
    files.outOfMemory = std::string_view(path) == "/d/big.bin";
    click(IDC_OPEN);
    expectStartStage();
    EXPECT_EQ(window.windowTitle, "walk.tmot");
    EXPECT_EQ(dialog.input().data(), loaded);
    EXPECT_EQ(dialog.converter().frameCount, 6);
  }
  files.outOfMemory = false;
  // Process and Export still work on the recording.
  click(IDC_PROCESS);
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_GT(exportTo("/out/walk.c3d").size(), 512u);
}

TEST_F(DialogTest, NextOpenReplacesTheRecording) {
  open("/d/walk.tmot", walkRecording());
  open("/d/reach.bin", twoSensorStream(kOrvantaItems));
  EXPECT_EQ(dialog.converter().streamBytes, dialog.input().data());
  EXPECT_EQ(dialog.input().length(), twoSensorStream(kOrvantaItems).size());
}

TEST_F(DialogTest, ExitReleasesTheRecordingAndClosesTheWindow) {
  open("/d/walk.tmot", walkRecording());
  click(IDC_EXIT);
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(dialog.input().data(), nullptr);
  EXPECT_EQ(dialog.converter().streamBytes, nullptr);
}

TEST_F(DialogTest, DeselectedTrackerListChangesNothing) {
  openRawAndProcess();
  window.userSelects(dialog, IDC_TRACKER_LIST, -1);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
  EXPECT_EQ(dialog.converter().trackerCode, 0);
}

}  // namespace
}  // namespace vantrel::testing
