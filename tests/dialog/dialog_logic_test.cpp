#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app/export_choices.h"
#include "app/vantrel_dlg.h"
#include "conversion/legacy/c3d_stream.h"
#include "tests/c3d_reader.h"
#include "tests/dialog/fakes.h"
#include "tests/dialog/recordings.h"
#include "tests/fake_files.h"

namespace vantrel::test {
namespace {

constexpr ControlId kBoxes[] = {IDC_FRAME_RATE, IDC_SENSORS, IDC_FRAMES, IDC_EVENTS};

// The C3D file that the converter builds whole in memory for a recording and its settings.
std::vector<std::uint8_t> builtFile(const std::vector<std::uint8_t>& stream, TrackerCode tracker,
                                    const std::vector<OutputItemCode>& items, float rate,
                                    bool inches = true,
                                    std::optional<bool> degrees = std::nullopt) {
  C3DStream converter;
  converter.loadStream(stream.data(), static_cast<std::uint32_t>(stream.size()));
  converter.trackerCode = tracker;
  converter.outputItems = items;
  converter.forcedAnglesInDegrees = degrees;
  EXPECT_TRUE(converter.process(true, inches, rate));
  EXPECT_TRUE(converter.buildC3D());
  return {converter.readPos, converter.readEnd};
}

// The same for a .tmot recording, with its stored settings but for the rate.
std::vector<std::uint8_t> builtFile(const std::vector<std::uint8_t>& recording, float rate = 120) {
  const std::size_t settings = recording.size() - twoSensorStream(kWalkItems).size();
  return builtFile({recording.begin() + static_cast<std::ptrdiff_t>(settings), recording.end()},
                   kOrvanta, kWalkItems, rate, false);
}

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() { dialog.OnInitDialog(); }

  std::string prompt() { return window.at(IDC_PROMPT).text; }
  // Lets the time go by after which an Esc means to close the window again.
  void waitPastEscGrace() { window.clock += kEscGrace; }
  std::string text(ControlId id) { return window.at(id).text; }
  const std::vector<std::string>& rows(ControlId list) { return window.at(list).rows; }
  bool checked(ControlId box) { return window.at(box).check == CheckState::Ticked; }
  // Built C3D bytes that Export has not saved yet.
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

  void expectStartStage(std::string_view expectedPrompt = prompts::kOpen) {
    EXPECT_EQ(prompt(), expectedPrompt);
    EXPECT_EQ(rows(IDC_OUTPUT_LIST).size(), 0u);
    EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, -1);
    EXPECT_EQ(window.at(IDC_ITEM_CATALOGUE).selected, -1);
    EXPECT_EQ(window.at(IDC_RADIANS).check, CheckState::Undecided);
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

TEST_F(DialogTest, ProcessAndExportWithNothingOpenSaySo) {
  for (ControlId button : {IDC_PROCESS, IDC_EXPORT}) {
    dialog.ResetDialog();
    click(button);
    expectStartStage(prompts::kOpenFirst);
  }
  EXPECT_TRUE(window.saveAsked.empty());
  EXPECT_EQ(window.stepsRun, 0);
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

// Every default item list but the hub's carries Euler angles, whose unit can be set: the
// tracker's mask with Radians.
constexpr ControlMask withRadians(ControlMask mask) {
  return static_cast<ControlMask>(mask | control_bit::kRadians);
}

const TrackerCase kTrackerCases[] = {
    {0, kOrvanta, "240hz, max", withRadians(kAnalysedMask), kPositionAndAngles},
    {1, kDunmere, "60hz", withRadians(kActionsAndMetricMask), kPositionAndAngles},
    {2, kHesko, "94hz, max", withRadians(kAnalysedMask), kPositionAndAngles},
    {3, kTallowmir, "75hz", withRadians(kActionControls), {"ODATA_ORI"}},
    {4, kDunmereW, "47hz, max", withRadians(kAnalysedMask), kPositionAndAngles},
    {5, kHubTracker, "120hz", kHubAnalysedMask, {}},
    {6, kWendrix, "120hz, max", withRadians(kActionsAndMetricMask), kPositionAndAngles},
    {7, kWendrix3, "120hz, max", withRadians(kActionsAndMetricMask), kPositionAndAngles},
    {8, kUnknownTracker, " ", kAllControls, kPositionAndAngles},
};

TEST_F(DialogTest, TrackerChoiceSetsRateMaskAndDefaultItems) {
  open("/data/reach.bin", undecidedStream());
  for (const TrackerCase& c : kTrackerCases) {
    SCOPED_TRACE(c.row);
    // Leftovers of the previous choice must go.
    window.at(IDC_ITEM_CATALOGUE).selected = 2;
    click(IDC_ADD);
    window.userSelects(dialog, IDC_TRACKER_LIST, c.row);
    EXPECT_EQ(prompt(), prompts::kTrackerChosen);
    EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, c.row);
    EXPECT_EQ(window.at(IDC_ITEM_CATALOGUE).selected, -1);
    EXPECT_EQ(dialog.converter().tracker, c.code);
    EXPECT_EQ(text(IDC_FRAME_RATE), c.rateText);
    EXPECT_EQ(enabledMask(), c.mask);
    EXPECT_EQ(rows(IDC_OUTPUT_LIST), c.items);
    ASSERT_EQ(dialog.converter().items.size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(outputItemText(dialog.converter().items[i]), c.items[i]);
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
  EXPECT_EQ(window.at(IDC_RADIANS).check, CheckState::Clear);  // the angles are in degrees
  EXPECT_TRUE(checked(IDC_METRIC));
  EXPECT_EQ(enabledMask(), withRadians(kAnalysedMask));
  const AskedFileDialog& asked = window.openAsked.at(0);
  EXPECT_EQ(asked.filter,
            "Recordings (*.tmot *.bin)|*.tmot;*.bin|TMOT Files (*.tmot)|*.tmot|"
            "BIN Files (*.bin)|*.bin|All Files (*.*)|*.*||");
  EXPECT_EQ(asked.defaultExtension, ".tmot");
  EXPECT_EQ(asked.initialName, "");
}

// A stray click in the tracker list must not cost a recording its stored settings.
TEST_F(DialogTest, TheRecordingsOwnTrackerBringsItsStoredSettingsBack) {
  open("/home/me/walk.tmot", walkRecording());
  window.userSelects(dialog, IDC_TRACKER_LIST, 1);
  EXPECT_EQ(prompt(), prompts::storedSettingsReplaced("Orvanta", "Dunmere"));
  EXPECT_EQ(text(IDC_FRAME_RATE), "60hz");
  EXPECT_FALSE(checked(IDC_METRIC));

  // Straight back: the analysis that the stored settings gave is still the one at hand.
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  const auto expectStored = [&](std::string_view expectedPrompt) {
    EXPECT_EQ(prompt(), expectedPrompt);
    EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, 0);
    EXPECT_EQ(rows(IDC_OUTPUT_LIST),
              (std::vector<std::string>{"ODATA_POS", "ODATA_ORI", "ODATA_EXTSYNC", "ODATA_CRLF"}));
    EXPECT_EQ(text(IDC_FRAME_RATE), "120hz");
    EXPECT_TRUE(checked(IDC_METRIC));
    EXPECT_EQ(enabledMask(), withRadians(kAnalysedMask));
  };
  expectStored(prompts::kSettingsFound);
  EXPECT_EQ(text(IDC_EVENTS), "2");
  EXPECT_EQ(exportTo("/out/walk.c3d"), builtFile(walkRecording()));

  // Back after processing with another tracker, which found nothing: Process makes the
  // stored analysis again.
  open("/home/me/walk.tmot", walkRecording());
  window.userSelects(dialog, IDC_TRACKER_LIST, 3);
  click(IDC_PROCESS);
  EXPECT_EQ(text(IDC_FRAMES), "0");
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  expectStored(prompts::kStoredSettingsBack);
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_EQ(text(IDC_EVENTS), "2");
  EXPECT_EQ(exportTo("/out/walk.c3d"), builtFile(walkRecording()));
}

// The preview shows the recording as processing found it, and goes with the recording.
TEST_F(DialogTest, ThePreviewFollowsEachAnalysis) {
  open("/home/me/walk.tmot", walkRecording());
  ASSERT_NE(window.preview, nullptr);
  EXPECT_EQ(window.preview->title(), "walk.tmot");
  EXPECT_EQ(window.preview->sensors().size(), 2u);
  EXPECT_EQ(window.preview->events().size(), 2u);
  // Fewer frames than the preview has columns: one column each.
  EXPECT_EQ(window.preview->columns(), 6u);
  EXPECT_EQ(window.preview->series(1, Axis::X)[3].lowest, 20.0f);

  open("/d/reach.bin", undecidedStream());
  EXPECT_EQ(window.preview, nullptr);
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  click(IDC_PROCESS);
  ASSERT_NE(window.preview, nullptr);
  EXPECT_EQ(window.preview->title(), "reach.bin");
  EXPECT_TRUE(window.preview->events().empty());

  // Processing that finds nothing leaves nothing to show.
  window.userSelects(dialog, IDC_TRACKER_LIST, 3);
  click(IDC_PROCESS);
  EXPECT_EQ(window.preview, nullptr);
}

// Only a file named exactly *.tmot whose settings read and process is a settings open.
// Any other open is of a raw stream: processed at once with the settings its data suggest, when
// they are clear, and otherwise waiting for a tracker.
TEST_F(DialogTest, OtherOpensAreRawStreamsReadWithTheSettingsTheirDataSuggest) {
  std::vector<std::uint8_t> brokenSettings = pressingRecording();
  brokenSettings[tmot::kSettingsLengthOffset] ^= 0x40;
  const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
      {"/d/walk.TMOT", pressingRecording()}, {"/d/walk.tmot.bin", pressingRecording()},
      {"/d/walk", pressingRecording()},      {"/d/broken.tmot", brokenSettings},
      {"/d/raw.tmot", pressingStream()},
  };
  for (const auto& [path, bytes] : cases) {
    SCOPED_TRACE(path);
    open(path, bytes);
    // What was detected and assumed, and no call for the Process that has run.
    EXPECT_EQ(prompt(),
              "Detected Orvanta's records.  Rate not in the data: 240hz assumed.  Distances read "
              "as inches: tick Metric if they are centimetres.");
    EXPECT_EQ(window.windowTitle, path.substr(3));
    EXPECT_EQ(dialog.converter().tracker, kOrvanta);
    EXPECT_EQ(rows(IDC_OUTPUT_LIST),
              (std::vector<std::string>{"ODATA_POS", "ODATA_QTRN", "ODATA_STYLUS", "ODATA_CRLF"}));
    // The rate is the tracker's usual one, for the user to check; the preview shows the rest.
    EXPECT_EQ(text(IDC_FRAME_RATE), "240hz");
    EXPECT_EQ(text(IDC_FRAMES), "6");
    EXPECT_EQ(text(IDC_EVENTS), "2");
    ASSERT_NE(window.preview, nullptr);
    EXPECT_EQ(window.preview->events().size(), 2u);
  }

  open("/d/raw.bin", undecidedStream());
  EXPECT_EQ(prompt(), prompts::settingsUnclear("Orvanta, ODATA_POS ODATA_ORI ODATA_CRLF"));
  EXPECT_EQ(dialog.converter().tracker, kUnknownTracker);
  EXPECT_EQ(dialog.converter().stream.size(), undecidedStream().size());
  EXPECT_EQ(enabledMask(), kAllControls);
  EXPECT_EQ(window.preview, nullptr);
  click(IDC_PROCESS);  // no tracker yet
  EXPECT_EQ(prompt(), prompts::kChooseTracker);
  EXPECT_EQ(text(IDC_FRAMES), " ");

  open("/d/noise.bin", std::vector<std::uint8_t>(5000, 0x5A));
  EXPECT_EQ(prompt(),
            "No tracker's records found in noise.bin: choose the tracker, the output items and "
            "the frame rate, then click 'Process'.");
  EXPECT_EQ(window.openAsked.at(0).filter,
            "Recordings (*.tmot *.bin)|*.tmot;*.bin|TMOT Files (*.tmot)|*.tmot|"
            "BIN Files (*.bin)|*.bin|All Files (*.*)|*.*||");
}

TEST_F(DialogTest, ProcessReadsTheBoxesAndShowsWhatProcessingDecided) {
  open("/data/reach.bin", twoSensorStream(kOrvantaItems));
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  // Radians is left to the data, whose angles lie above pi: processing settles on degrees.
  EXPECT_EQ(window.at(IDC_RADIANS).check, CheckState::Undecided);
  window.at(IDC_METRIC).check = CheckState::Ticked;
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
  EXPECT_EQ(dialog.converter().analysis.frameRate, 240.0f);
  EXPECT_EQ(text(IDC_FRAME_RATE), "240hz");
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_EQ(text(IDC_SENSORS), "2");
  EXPECT_EQ(text(IDC_EVENTS), "0");
  EXPECT_FALSE(checked(IDC_RADIANS));
  EXPECT_TRUE(checked(IDC_METRIC));
  EXPECT_FALSE(dialog.converter().analysis.inchUnits);
  // The items carry Euler angles: their unit can be set.
  EXPECT_EQ(enabledMask(), withRadians(kAnalysedMask));

  window.at(IDC_FRAME_RATE).text = " 59.9hz\nmore";
  click(IDC_PROCESS);
  EXPECT_EQ(dialog.converter().analysis.frameRate, 59.9f);
  EXPECT_EQ(text(IDC_FRAME_RATE), "59.9hz");
}

// Radians is offered wherever the items carry Euler angles, with the data's choice, degrees and
// radians; the unit set is the unit read, whatever the data suggest.
TEST_F(DialogTest, TheAngleUnitCanBeSetWhereverTheItemsCarryEulerAngles) {
  open("/data/reach.bin", twoSensorStream(kOrvantaItems));
  for (int row = 0; row < kTrackerCount; ++row) {
    window.userSelects(dialog, IDC_TRACKER_LIST, row);
    EXPECT_TRUE(window.at(IDC_RADIANS).enabled) << trackerName(row);
  }
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  window.at(IDC_OUTPUT_LIST).selected = 1;  // ODATA_ORI
  click(IDC_REMOVE);
  EXPECT_FALSE(window.at(IDC_RADIANS).enabled);
  window.at(IDC_ITEM_CATALOGUE).selected = 5;  // ODATA_ORI_EP
  click(IDC_ADD);
  EXPECT_TRUE(window.at(IDC_RADIANS).enabled);

  const std::vector<std::uint8_t> stream = twoSensorStream(kOrvantaItems);
  for (const CheckState angles : {CheckState::Ticked, CheckState::Clear}) {
    window.userSelects(dialog, IDC_TRACKER_LIST, 0);
    window.userSets(dialog, IDC_RADIANS, angles);
    click(IDC_PROCESS);
    const bool degrees = angles == CheckState::Clear;
    EXPECT_EQ(dialog.converter().analysis.anglesInDegrees, degrees);
    EXPECT_EQ(window.at(IDC_RADIANS).check, angles);
    EXPECT_EQ(exportTo("/out/reach.c3d"),
              builtFile(stream, kOrvanta, kOrvantaItems, 240, true, degrees));
  }
}

// A rate the box does not hold would make a file that says 0 frames per second.
TEST_F(DialogTest, ProcessWithoutAUsableRateSaysWhatToType) {
  openRawAndProcess();
  const std::pair<const char*, std::string> refused[] = {
      {" ", std::string(prompts::kTypeFrameRate)},
      {"", std::string(prompts::kTypeFrameRate)},
      {"119,88", "Frame Rate '119,88' has a decimal comma; write 119.88."},
      {"hz", "Frame Rate 'hz' is no frame rate: write a number, such as 120 or 29.97hz."},
      {"-120", "Frame Rate '-120' is no frame rate: write a number, such as 120 or 29.97hz."},
      {"120 fps", "Frame Rate '120 fps' is no frame rate: write a number, such as 120 or 29.97hz."},
      {"0.0hz", "Frame Rate '0.0hz' holds no frame rate above 0."},
      {"1e39", "Frame Rate '1e39' holds no frame rate above 0."},
  };
  for (const auto& [box, reason] : refused) {
    SCOPED_TRACE(box);
    window.at(IDC_FRAME_RATE).text = box;
    click(IDC_PROCESS);
    EXPECT_EQ(prompt(), reason);
    // Nothing was processed: the earlier analysis stays for Export.
    EXPECT_EQ(dialog.converter().analysis.frameRate, 240.0f);
    EXPECT_EQ(dialog.converter().analysis.frameCount, 6);
  }
  // Trackers that work their rate out from the sensor count need none.
  window.userSelects(dialog, IDC_TRACKER_LIST, 6);
  window.at(IDC_FRAME_RATE).text = " ";
  click(IDC_PROCESS);
  EXPECT_NE(prompt(), prompts::kTypeFrameRate);
  EXPECT_EQ(dialog.converter().tracker, kWendrix);
}

TEST_F(DialogTest, ProcessingWithoutATrackerOrWithoutFramesSaysSo) {
  open("/data/reach.bin", undecidedStream());
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(), prompts::kChooseTracker);
  window.userSelects(dialog, IDC_TRACKER_LIST, 8);
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(), prompts::kChooseTracker);
  EXPECT_EQ(window.stepsRun, 1);  // the Open alone

  // "Tallowmir" cannot find these records: the analysis shows the cleared counts.
  window.userSelects(dialog, IDC_TRACKER_LIST, 3);
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(),
            "No complete frame found: check the tracker, the output items and the units.");
  EXPECT_EQ(text(IDC_FRAMES), "0");
  EXPECT_EQ(text(IDC_SENSORS), "0");
  EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, 3);
  click(IDC_EXPORT);
  EXPECT_TRUE(window.saveAsked.empty());
  EXPECT_EQ(prompt(), prompts::kProcessFirst);

  // Without a position or an orientation item, no record can be laid out.
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  for (int removed = 0; removed < 2; ++removed) {
    window.userSelects(dialog, IDC_OUTPUT_LIST, 0);
    click(IDC_REMOVE);
  }
  click(IDC_PROCESS);
  EXPECT_EQ(prompt(), prompts::kNoRecordLayout);
}

TEST_F(DialogTest, AddAndRemoveEditTheOutputItems) {
  open("/data/reach.bin", undecidedStream());
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  click(IDC_ADD);     // nothing chosen in the catalogue
  click(IDC_REMOVE);  // nothing chosen in the output list
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), kPositionAndAngles);

  window.at(IDC_ITEM_CATALOGUE).selected = 7;
  click(IDC_ADD);
  click(IDC_ADD);
  // The added row is scrolled into view.
  EXPECT_EQ(window.at(IDC_OUTPUT_LIST).shown, 4);
  window.at(IDC_OUTPUT_LIST).selected = 1;
  click(IDC_REMOVE);
  // The row that moved up is not chosen for the user: a second click removes nothing.
  EXPECT_EQ(window.at(IDC_OUTPUT_LIST).selected, -1);
  click(IDC_REMOVE);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST),
            (std::vector<std::string>{"ODATA_POS", "ODATA_CRLF", "ODATA_QTRN", "ODATA_QTRN"}));
  EXPECT_EQ(dialog.converter().items,
            (std::vector<OutputItemCode>{ODATA_POS, ODATA_CRLF, ODATA_QTRN, ODATA_QTRN}));
  // Without an analysis to outdate, the prompt stays.
  EXPECT_EQ(prompt(), prompts::kTrackerChosen);
}

// Alt+Up and Alt+Down move the item chosen, which stays chosen; at either end, and with nothing
// chosen, they do nothing. After processing, the new order outdates the analysis.
TEST_F(DialogTest, MoveUpAndDownReorderTheOutputItems) {
  openRawAndProcess();
  const std::vector<std::string> before = rows(IDC_OUTPUT_LIST);
  click(IDM_MOVE_UP);
  window.at(IDC_OUTPUT_LIST).selected = 0;
  click(IDM_MOVE_UP);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), before);
  EXPECT_EQ(prompt(), prompts::kAnalysed);

  click(IDM_MOVE_DOWN);
  click(IDM_MOVE_DOWN);
  click(IDM_MOVE_DOWN);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), (std::vector<std::string>{before[1], before[2], before[0]}));
  EXPECT_EQ(window.at(IDC_OUTPUT_LIST).selected, 2);
  EXPECT_EQ(window.at(IDC_OUTPUT_LIST).shown, 2);
  EXPECT_EQ(dialog.converter().items,
            (std::vector<OutputItemCode>{ODATA_ORI, ODATA_CRLF, ODATA_POS}));
  EXPECT_EQ(prompt(), prompts::kAnalysisOutdated);
  click(IDM_MOVE_UP);
  click(IDM_MOVE_UP);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST), before);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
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
      {59.99f, 0, 0, 0, {"59.99hz", "0", "0", "0"}},
      {1000.5f, 123456, 300, 70000, {"1000.5hz", "123456", "300", "70000"}},
      {-0.5f, 2147483647, 32767, 2147483647, {"-0.5hz", "2147483647", "32767", "2147483647"}},
      {-7.9f, 1, 1, 1, {"-7.9hz", "1", "1", "1"}},
      {3e9f, 1, 1, 1, {"3000000000hz", "1", "1", "1"}},
      {3.4028235e38f, 1, 1, 1, {"340282346638528859811704183484516925440hz", "1", "1", "1"}},
  };
  for (const Case& c : cases) {
    const AnalysisTexts texts = analysisTexts(c.rate, c.frames, static_cast<std::size_t>(c.sensors),
                                              static_cast<std::size_t>(c.events));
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

TEST_F(DialogTest, ExportSavesTheFileSaysWhereAndKeepsTheRecording) {
  open("/home/me/walk.tmot", walkRecording());
  const std::vector<std::uint8_t> saved = exportTo("/home/me/out/walk.c3d");
  EXPECT_EQ(saved, builtFile(walkRecording()));
  const AskedFileDialog& asked = window.saveAsked.at(0);
  EXPECT_TRUE(asked.filter.starts_with("C3D Files (*.c3d)|*.c3d|")) << asked.filter;
  EXPECT_TRUE(asked.filter.ends_with("|All Files (*.*)|*.*||")) << asked.filter;
  EXPECT_EQ(asked.initialFilter, 0);
  EXPECT_EQ(asked.defaultExtension, ".c3d");
  // The recording's name, in the recording's folder.
  EXPECT_EQ(asked.initialName, "walk");
  EXPECT_EQ(asked.initialFolder, "/home/me/");
  EXPECT_TRUE(asked.overwritePrompt);

  // The recording, its settings, analysis and preview stay for another save.
  EXPECT_EQ(prompt(), "Saved walk.c3d in /home/me/out.");
  EXPECT_EQ(window.windowTitle, "walk.tmot");
  EXPECT_NE(window.preview, nullptr);
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_EQ(rows(IDC_OUTPUT_LIST).size(), kWalkItems.size());
  EXPECT_EQ(exportTo("/home/me/out/again.c3d"), saved);
  // A tweak and another Export: the new rate, without typing the rest again.
  window.userTypes(dialog, IDC_FRAME_RATE, "60");
  EXPECT_EQ(exportTo("/home/me/out/60.c3d"), builtFile(walkRecording(), 60));
  EXPECT_EQ(prompt(), "Saved 60.c3d in /home/me/out.");
  EXPECT_EQ(text(IDC_FRAME_RATE), "60hz");
}

std::string textOf(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The filter's pair whose description starts so.
int fileType(const std::string& filter, std::string_view description) {
  int index = 0;
  for (std::size_t at = 0; at < filter.size();
       at = filter.find('|', filter.find('|', at) + 1) + 1) {
    if (filter.compare(at, description.size(), description) == 0) {
      return index;
    }
    ++index;
  }
  ADD_FAILURE() << description;
  return -1;
}

// Export writes the format and unit of the file type chosen, or of the extension typed when it
// names another format; a CSV table's events table goes beside it, and the next Export offers
// the file type chosen last.
TEST_F(DialogTest, ExportWritesTheFormatAndUnitChosen) {
  open("/home/me/walk.tmot", walkRecording());
  const std::string filter = std::string(exportFilter());
  const struct {
    std::string_view fileType;
    std::string path;
    std::string_view starts;
    std::string prompt;
  } cases[] = {
      {"CSV Tables in millimetres", "/out/walk.csv", "time_s,S1O_X_mm,",
       "Saved walk.csv and walk.events.csv in /out."},
      {"CSV Tables, distances as recorded", "/out/cm.csv", "time_s,S1O_X_cm,",
       "Saved cm.csv and cm.events.csv in /out."},
      {"TRC Tables in metres", "/out/walk.dat", "PathFileType\t4\t(X/Y/Z)\twalk.dat\n",
       "Saved walk.dat in /out."},
      {"C3D Files in millimetres", "/out/mm.c3d", "\x02\x50", "Saved mm.c3d in /out."},
      // The name says TRC: the recording's unit, as no TRC type was chosen.
      {"C3D Files", "/out/named.TRC", "PathFileType", "Saved named.TRC in /out."},
      {"All Files", "/out/plain", "\x02\x50", "Saved plain in /out."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    window.saveFilter = fileType(filter, c.fileType);
    const std::string saved = textOf(exportTo(c.path));
    EXPECT_TRUE(saved.starts_with(c.starts)) << saved.substr(0, 60);
    EXPECT_EQ(prompt(), c.prompt);
  }
  EXPECT_NE(textOf(files.files.at("/out/walk.dat")).find("\tm\t"), std::string::npos);
  EXPECT_EQ(test::C3DFile(files.files.at("/out/mm.c3d")).text(1, "UNITS"), "mm  ");
  EXPECT_EQ(test::C3DFile(files.files.at("/out/plain")).text(1, "UNITS"), "cm  ");
  // A header, then a row for each event.
  const std::string events = textOf(files.files.at("/out/walk.events.csv"));
  EXPECT_TRUE(events.starts_with("time_s,source,kind\n"));
  EXPECT_EQ(std::to_string(std::ranges::count(events, '\n') - 1), text(IDC_EVENTS));
  // The next Export, in this run or the next, offers the type chosen last.
  window.saveFilter.reset();
  exportTo("/out/again");
  EXPECT_EQ(window.saveAsked.back().initialFilter, fileType(filter, "C3D Files"));
  window.saveFilter = fileType(filter, "TRC Tables in metres");
  exportTo("/out/again.trc");
  window.saveFilter.reset();
  exportTo("/out/third.trc");
  EXPECT_EQ(window.saveAsked.back().initialFilter, fileType(filter, "TRC Tables in metres"));
  EXPECT_EQ(window.saveAsked.back().defaultExtension, ".trc");
}

// A C3D file's header holds 18 events: the prompt says where the others went.
TEST_F(DialogTest, TheSavedPromptSaysWhereEventsPastTheHeaderAre) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame <= 20; ++frame) {
    Sample sample;
    sample.stylus = frame % 2 == 0 && frame < 20 ? 1 : 0;
    writer.record(sample);
  }
  open("/home/me/often.tmot", wrapTmot({.tracker = kOrvanta,
                                        .items = items,
                                        .unitFlags = tmot::kMetricFlag,
                                        .rateSelector = k120HzSelector,
                                        .listCount = 1,
                                        .settingsLength = 0},
                                       writer.stream()));
  ASSERT_EQ(text(IDC_EVENTS), "20");
  exportTo("/out/often.c3d");
  EXPECT_EQ(prompt(),
            "Saved often.c3d in /out.  Events: the first 18 in the C3D header, all in its EVENT "
            "parameters.");
  EXPECT_EQ(test::C3DFile(files.files.at("/out/often.c3d")).events().size(), 20u);
}

// A table and its events table take their places together: when the events table cannot, the
// table is not saved either, and the prompt names the file that failed.
TEST_F(DialogTest, ATableIsSavedWithItsEventsTableOrNotAtAll) {
  open("/home/me/walk.tmot", walkRecording());
  files.files["/out/walk.csv"] = {7};
  files.unplaceable.insert("/out/walk.events.csv");
  window.saveFilter = fileType(std::string(exportFilter()), "CSV Tables in millimetres");
  exportTo("/out/walk.csv");
  EXPECT_TRUE(prompt().starts_with("Could not save walk.events.csv: ")) << prompt();
  EXPECT_EQ(files.files.at("/out/walk.csv"), std::vector<std::uint8_t>{7});
  EXPECT_FALSE(files.files.contains("/out/walk.events.csv"));
}

// Each recording opened goes to the top of the File menu's recent list, once, and the list keeps
// the last eight, also for the next run; choosing one opens it.
TEST_F(DialogTest, TheFileMenuListsTheRecentRecordings) {
  EXPECT_TRUE(window.recentFiles.empty());
  open("/lab/a.tmot", walkRecording());
  open("/lab/R&D/b.tmot", walkRecording());
  open("/lab/a.tmot", walkRecording());
  EXPECT_EQ(window.recentFiles,
            (std::vector<std::string>{"&1 /lab/a.tmot", "&2 /lab/R&&D/b.tmot"}));

  click(IDM_RECENT_FIRST + 1);
  EXPECT_EQ(window.windowTitle, "b.tmot");
  EXPECT_EQ(window.recentFiles.front(), "&1 /lab/R&&D/b.tmot");
  click(IDM_RECENT_FIRST + 5);  // no such entry
  EXPECT_EQ(window.windowTitle, "b.tmot");

  for (int i = 0; i < kMostRecent; ++i) {
    open("/lab/" + std::to_string(i) + ".tmot", walkRecording());
  }
  EXPECT_EQ(window.recentFiles.size(), static_cast<std::size_t>(kMostRecent));
  EXPECT_EQ(window.recentFiles.front(), "&1 /lab/7.tmot");
  FakeWindow nextRun;
  nextRun.settings = window.settings;
  CVantrelDlg(nextRun, files).OnInitDialog();
  EXPECT_EQ(nextRun.recentFiles, window.recentFiles);
}

// A raw stream's settings, saved to a file, process the next raw stream at once when applied to
// it; a file that holds no settings says why, and nothing changes.
TEST_F(DialogTest, SettingsSavedToAFileApplyToAnotherRecording) {
  click(IDM_SAVE_SETTINGS);
  EXPECT_EQ(prompt(), prompts::kChooseTracker);
  openRawAndProcess();
  window.userSets(dialog, IDC_METRIC, CheckState::Ticked);
  window.userTypes(dialog, IDC_FRAME_RATE, "60");
  window.saveAnswers.push_back("/lab/wrists.vset");
  click(IDM_SAVE_SETTINGS);
  EXPECT_EQ(window.saveAsked.back().defaultExtension, ".vset");
  EXPECT_EQ(prompt(), prompts::settingsSaved("wrists.vset"));
  ASSERT_TRUE(files.files.contains("/lab/wrists.vset"));

  open("/data/next.bin", twoSensorStream(kOrvantaItems));
  files.files["/lab/broken.vset"] = {'t', 'r', 'a', 'c', 'k', 'e', 'r', '=', 'X', '\n'};
  window.openAnswers.push_back("/lab/broken.vset");
  const std::string detectedRate = text(IDC_FRAME_RATE);
  click(IDM_APPLY_SETTINGS);
  EXPECT_EQ(prompt(), "Could not read broken.vset: line 1: 'X' is no tracker.");
  EXPECT_EQ(text(IDC_FRAME_RATE), detectedRate);

  window.openAnswers.push_back("/lab/wrists.vset");
  click(IDM_APPLY_SETTINGS);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
  EXPECT_EQ(dialog.converter().analysis.frameRate, 60.0f);
  EXPECT_FALSE(dialog.converter().analysis.inchUnits);
  EXPECT_EQ(rows(IDC_OUTPUT_LIST),
            (std::vector<std::string>{"ODATA_POS", "ODATA_ORI", "ODATA_CRLF"}));
  EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, 0);
  EXPECT_EQ(exportTo("/out/next.c3d"),
            builtFile(twoSensorStream(kOrvantaItems), kOrvanta, kOrvantaItems, 60, false));
}

// Show in Folder waits for a save, then shows where the file went.
TEST_F(DialogTest, ShowInFolderShowsTheFileSavedLast) {
  EXPECT_FALSE(window.at(IDM_SHOW_IN_FOLDER).enabled);
  open("/home/me/walk.tmot", walkRecording());
  EXPECT_FALSE(window.at(IDM_SHOW_IN_FOLDER).enabled);
  exportTo("/out/walk.c3d");
  EXPECT_TRUE(window.at(IDM_SHOW_IN_FOLDER).enabled);
  click(IDM_SHOW_IN_FOLDER);
  EXPECT_EQ(window.foldersShown, std::vector<std::string>{"/out/walk.c3d"});
}

// Open starts where the user last opened or saved a file, also in the next run.
TEST_F(DialogTest, FileDialogsStartInTheFolderUsedLast) {
  window.settings[std::string(kLastFolderSetting)] = "/lab/day1/";
  open("/lab/day2/walk.tmot", walkRecording());
  EXPECT_EQ(window.openAsked.at(0).initialFolder, "/lab/day1/");
  EXPECT_EQ(window.settings.at(std::string(kLastFolderSetting)), "/lab/day2/");
  exportTo("/lab/c3d/walk.c3d");
  EXPECT_EQ(window.saveAsked.at(0).initialFolder, "/lab/day2/");
  EXPECT_EQ(window.settings.at(std::string(kLastFolderSetting)), "/lab/c3d/");
  click(IDC_OPEN);  // cancelled
  EXPECT_EQ(window.openAsked.at(1).initialFolder, "/lab/c3d/");
}

// Whatever is changed after processing, the prompt and the preview say the analysis no longer
// matches, and Export processes with what the window shows before it saves.
TEST_F(DialogTest, EveryEditAfterProcessingIsSaidAndSaved) {
  const std::vector<std::uint8_t> stream = twoSensorStream(kOrvantaItems);
  const std::vector<OutputItemCode> stylusAdded = {ODATA_POS, ODATA_ORI, ODATA_CRLF, ODATA_STYLUS};
  const struct {
    const char* edit;
    std::function<void()> change;
    std::function<void()> undo;
    std::vector<std::uint8_t> saved;
  } cases[] = {
      {"rate typed, no Enter", [&] { window.userTypes(dialog, IDC_FRAME_RATE, "60"); },
       [&] { window.userTypes(dialog, IDC_FRAME_RATE, "240.0 Hz"); },
       builtFile(stream, kOrvanta, kOrvantaItems, 60)},
      {"Metric", [&] { window.userSets(dialog, IDC_METRIC, CheckState::Ticked); },
       [&] { window.userSets(dialog, IDC_METRIC, CheckState::Clear); },
       builtFile(stream, kOrvanta, kOrvantaItems, 240, false)},
      {"Radians", [&] { window.userSets(dialog, IDC_RADIANS, CheckState::Ticked); },
       [&] { window.userSets(dialog, IDC_RADIANS, CheckState::Clear); },
       builtFile(stream, kOrvanta, kOrvantaItems, 240, true, false)},
      {"Add",
       [&] {
         window.at(IDC_ITEM_CATALOGUE).selected = 10;
         click(IDC_ADD);
       },
       [&] {
         window.at(IDC_OUTPUT_LIST).selected = 3;
         click(IDC_REMOVE);
       },
       builtFile(stream, kOrvanta, stylusAdded, 240)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    openRawAndProcess();
    c.change();
    EXPECT_EQ(prompt(), prompts::kAnalysisOutdated);
    EXPECT_EQ(window.previewNote, prompts::kPreviewOutdated);
    // Undone, the analysis matches again.
    c.undo();
    EXPECT_EQ(prompt(), prompts::kAnalysed);
    EXPECT_EQ(window.previewNote, "");
    c.change();
    EXPECT_EQ(exportTo("/out/reach.c3d"), c.saved);
    // Degrees read as radians warn.
    EXPECT_TRUE(prompt().starts_with("Saved reach.c3d in /out.")) << prompt();
    EXPECT_EQ(window.previewNote, "");
  }
  // A stray tracker click greys the preview; the tracker's own settings then save as shown.
  openRawAndProcess();
  window.userSelects(dialog, IDC_TRACKER_LIST, 2);
  EXPECT_EQ(prompt(), prompts::kAnalysisOutdated);
  EXPECT_EQ(window.previewNote, prompts::kPreviewOutdated);
  // Settings that cannot be processed save nothing, and say why.
  window.userTypes(dialog, IDC_FRAME_RATE, "94,5");
  EXPECT_TRUE(exportTo("/out/hesko.c3d").empty());
  EXPECT_EQ(prompt(), "Frame Rate '94,5' has a decimal comma; write 94.5.");
}

// A .tmot recording's settings, changed by an expert, are those that Export saves.
TEST_F(DialogTest, ModifiedStoredSettingsAreExported) {
  open("/d/walk.tmot", walkRecording());
  window.userTypes(dialog, IDC_FRAME_RATE, "60");
  EXPECT_EQ(exportTo("/d/walk.c3d"), builtFile(walkRecording(), 60));
  EXPECT_EQ(dialog.converter().analysis.frameRate, 60.0f);
}

TEST_F(DialogTest, CancelledOrFailedExportKeepsEverythingAndSaysWhy) {
  openRawAndProcess();
  click(IDC_EXPORT);  // the save dialog is cancelled: nothing is built
  EXPECT_EQ(window.stepsRun, 2);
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

  // The next Export saves the whole file.
  files.createFailure.clear();
  files.writeLimit = SIZE_MAX;
  EXPECT_EQ(exportTo("/out/c.c3d"), builtFile(recording, kOrvanta, kOrvantaItems, 240));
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
    EXPECT_EQ(dialog.converter().analysis.frameCount, 0);
    EXPECT_FALSE(files.files.contains("/out/reach.c3d"));
    window.saveAnswers.clear();
  }
}

TEST_F(DialogTest, FailedOpenSaysWhyAndKeepsShowingThePreviousRecording) {
  open("/home/me/walk.tmot", walkRecording());
  const std::uint8_t* loaded = dialog.input().data();
  const std::uint8_t* stream = dialog.converter().stream.data();
  files.files["/d/bad.bin"] = {1, 2, 3};
  files.unreadable["/d/bad.bin"] = "Permission denied";
  files.files["/d/huge.bin"] = {1, 2, 3};
  files.claimedLength["/d/huge.bin"] = std::uint64_t{1} << 32;
  files.files["/d/big.bin"] = {1, 2, 3};
  files.files["/d/moving.tmot"] = walkRecording();
  files.changing.insert("/d/moving.tmot");
  const std::pair<std::string, std::string> cases[] = {
      // The file dialog was cancelled.
      {"", std::string(prompts::kSettingsFound)},
      {"/d/gone.bin", "Could not read gone.bin: No such file or directory."},
      {"/d/bad.bin", "Could not read bad.bin: Permission denied."},
      {"/d/huge.bin", "Could not read huge.bin: Files of 4 GiB or more cannot be read."},
      {"/d/big.bin", "Could not read big.bin: not enough memory."},
      {"/d/moving.tmot", "Could not read moving.tmot: " + std::string(kChanged) + "."},
  };
  for (const auto& [path, said] : cases) {
    SCOPED_TRACE(path);
    if (!path.empty()) {
      window.openAnswers.push_back(path);
    }
    files.outOfMemory = path == "/d/big.bin";
    click(IDC_OPEN);
    EXPECT_EQ(prompt(), said);
    EXPECT_EQ(window.windowTitle, "walk.tmot");
    EXPECT_EQ(text(IDC_FRAMES), "6");
    EXPECT_EQ(window.at(IDC_TRACKER_LIST).selected, 0);
    EXPECT_EQ(enabledMask(), withRadians(kAnalysedMask));
    EXPECT_EQ(dialog.input().data(), loaded);
    EXPECT_EQ(dialog.converter().stream.data(), stream);
    EXPECT_EQ(dialog.converter().analysis.frameCount, 6);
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
  EXPECT_EQ(dialog.converter().stream.data(), dialog.input().data());
  EXPECT_EQ(dialog.input().length(), twoSensorStream(kOrvantaItems).size());
}

TEST_F(DialogTest, ExitReleasesTheRecordingAndClosesTheWindow) {
  open("/d/walk.tmot", walkRecording());
  click(IDC_EXIT);
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(dialog.input().data(), nullptr);
  EXPECT_EQ(dialog.converter().stream.data(), nullptr);
}

TEST_F(DialogTest, DeselectedTrackerListChangesNothing) {
  openRawAndProcess();
  window.userSelects(dialog, IDC_TRACKER_LIST, -1);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
  EXPECT_EQ(dialog.converter().tracker, 0);
}

TEST_F(DialogTest, EnterInTheRateBoxProcessesAndNoOtherEnterCloses) {
  open("/data/reach.bin", undecidedStream());
  window.userSelects(dialog, IDC_TRACKER_LIST, 0);
  for (ControlId focus : {IDC_TRACKER_LIST, IDC_OUTPUT_LIST, IDC_RADIANS, IDC_STATIC}) {
    window.focused = focus;
    click(IDOK);
    EXPECT_EQ(prompt(), prompts::kTrackerChosen) << focus;
  }
  window.focused = IDC_FRAME_RATE;
  click(IDOK);
  EXPECT_EQ(prompt(), prompts::kAnalysed);
  EXPECT_EQ(text(IDC_FRAMES), "6");
  EXPECT_FALSE(window.closed);
}

// Esc and the close button close an idle window at once only when no work would be lost; with
// a recording that is not saved they ask, and No keeps everything.
TEST_F(DialogTest, EscAndTheCloseButtonAskBeforeLosingWork) {
  for (ControlId command : {IDCANCEL, IDCLOSE}) {
    SCOPED_TRACE(command);
    window.closed = false;
    window.questions.clear();
    open("/d/walk.tmot", walkRecording());
    waitPastEscGrace();
    window.confirmAnswer = false;
    click(command);
    EXPECT_FALSE(window.closed);
    EXPECT_EQ(window.questions, std::vector<std::string>{"walk.tmot is not saved.  Close Vantrel "
                                                         "anyway?"});
    EXPECT_EQ(text(IDC_FRAMES), "6");
    window.confirmAnswer = true;
    click(command);
    EXPECT_TRUE(window.closed);
    EXPECT_EQ(dialog.input().data(), nullptr);
    EXPECT_EQ(dialog.converter().stream.data(), nullptr);
  }
  // Saved, nothing is lost: no question. An edit after the save is work again.
  window.closed = false;
  window.questions.clear();
  open("/d/walk.tmot", walkRecording());
  exportTo("/d/walk.c3d");
  window.confirmAnswer = false;
  window.userTypes(dialog, IDC_FRAME_RATE, "60");
  waitPastEscGrace();
  click(IDCLOSE);
  EXPECT_FALSE(window.closed);
  window.userTypes(dialog, IDC_FRAME_RATE, "120");
  click(IDCANCEL);
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(window.questions.size(), 1u);
  // With nothing open there is nothing to lose.
  window.closed = false;
  dialog.OnExit();
  FakeWindow idle;
  CVantrelDlg fresh(idle, files);
  fresh.OnInitDialog();
  fresh.OnCommand(IDCANCEL);
  EXPECT_TRUE(idle.closed);
  EXPECT_TRUE(idle.questions.empty());
}

// An Esc pressed to cancel a step whose result was shown just before it closes nothing, however
// long the step took to show it; the close button still closes.
TEST_F(DialogTest, EscJustAfterAStepKeepsTheWindowOpen) {
  window.confirmAnswer = true;
  window.previewTakes = 3 * kEscGrace;
  open("/d/walk.tmot", walkRecording());
  window.previewTakes = {};
  window.clock += kEscGrace - std::chrono::milliseconds(1);
  click(IDCANCEL);
  EXPECT_FALSE(window.closed);
  EXPECT_EQ(text(IDC_FRAMES), "6");
  window.clock += std::chrono::milliseconds(1);
  click(IDCANCEL);
  EXPECT_TRUE(window.closed);

  window.closed = false;
  open("/d/walk.tmot", walkRecording());
  click(IDCLOSE);
  EXPECT_TRUE(window.closed);
}

TEST_F(DialogTest, DroppedFileOpensAsOpenWould) {
  files.files["/d/walk.tmot"] = walkRecording();
  dialog.OnDropFiles({"/d/walk.tmot"});
  EXPECT_TRUE(window.openAsked.empty());
  EXPECT_EQ(window.windowTitle, "walk.tmot");
  EXPECT_EQ(prompt(), prompts::kSettingsFound);
  EXPECT_EQ(text(IDC_FRAMES), "6");
}

TEST(Prompts, ProgressNamesTheStepAndItsShare) {
  EXPECT_EQ(prompts::inProgress(prompts::kProcessing, "walk.tmot", 42),
            "Processing walk.tmot: 42% done.  Press Esc to cancel.");
  EXPECT_EQ(prompts::inProgress(prompts::kSaving, "walk.c3d", 0),
            "Saving walk.c3d: 0% done.  Press Esc to cancel.");
}

TEST(WorkProgress, ReportsWholePerCentsAndStopsOnceAsked) {
  WorkProgress work;
  EXPECT_TRUE(work.report(0.426));
  EXPECT_EQ(work.percentDone(), 42);
  EXPECT_TRUE(work.report(1.0));
  EXPECT_EQ(work.percentDone(), 100);
  EXPECT_FALSE(work.stopped());
  work.requestStop();
  EXPECT_FALSE(work.report(0.5));
  EXPECT_TRUE(work.stopped());
  work.reset();
  EXPECT_TRUE(work.report(0.0));
  EXPECT_FALSE(work.stopRequested());
  EXPECT_FALSE(work.stopped());
}

// The step under way, as the window shows it while the user acts.
struct SeenWhileBusy {
  std::string prompt;
  ControlMask mask = 0;
  std::vector<ControlId> enabled;
};

class StepTest : public DialogTest {
 protected:
  // What the user sees and does while each step runs: every click is made, and dropped.
  void actWhileBusy(bool pressEsc) {
    window.whileBusy = [this, pressEsc] {
      SeenWhileBusy now{prompt(), enabledMask(), {}};
      for (ControlId id : kUngovernedControls) {
        if (window.at(id).enabled) {
          now.enabled.push_back(id);
        }
      }
      seen.push_back(now);
      window.saveAnswers.push_front("/out/dropped.c3d");
      window.openAnswers.push_front("/d/dropped.bin");
      for (ControlId id :
           {IDC_OPEN, IDC_PROCESS, IDC_EXPORT, IDC_ADD, IDC_REMOVE, IDC_EXIT, IDOK}) {
        click(id);
      }
      window.userSelects(dialog, IDC_TRACKER_LIST, 3);
      dialog.OnDropFiles({"/d/dropped.bin"});
      window.saveAnswers.pop_front();
      window.openAnswers.pop_front();
      if (pressEsc) {
        click(IDCANCEL);
      }
    };
  }

  void expectHeldControls(const SeenWhileBusy& now, std::string_view step) {
    EXPECT_TRUE(now.prompt.starts_with(step)) << now.prompt;
    EXPECT_TRUE(now.prompt.ends_with("% done.  Press Esc to cancel.")) << now.prompt;
    EXPECT_EQ(now.mask, 0);
    EXPECT_TRUE(now.enabled.empty());
  }

  std::vector<SeenWhileBusy> seen;
};

TEST_F(StepTest, LongStepsShowProgressHoldTheControlsAndDropClicks) {
  files.files["/d/dropped.bin"] = {1, 2, 3};
  actWhileBusy(false);
  open("/d/walk.tmot", walkRecording());
  click(IDC_PROCESS);
  const std::vector<std::uint8_t> saved = exportTo("/out/walk.c3d");
  ASSERT_EQ(seen.size(), 3u);
  expectHeldControls(seen[0], "Opening walk.tmot: ");
  expectHeldControls(seen[1], "Processing walk.tmot: ");
  expectHeldControls(seen[2], "Saving walk.c3d: ");
  // Each step ended as if nobody had clicked: one open and one save dialog, nothing dropped.
  EXPECT_EQ(window.openAsked.size(), 1u);
  EXPECT_EQ(window.saveAsked.size(), 1u);
  EXPECT_FALSE(window.closed);
  EXPECT_GT(saved.size(), 512u);
  EXPECT_FALSE(files.files.contains("/out/dropped.c3d"));
  EXPECT_EQ(prompt(), "Saved walk.c3d in /out.");
  EXPECT_EQ(text(IDC_FRAMES), "6");
}

// A recording named when the program starts (a double-click on it) opens as Open opens one,
// and Esc meanwhile cancels the opening and closes nothing, then or just after.
TEST_F(DialogTest, EscWhileARecordingNamedAtStartOpensCancelsIt) {
  files.files["/d/walk.tmot"] = walkRecording();
  // A raw stream's settings are detected in the step, which Esc stops too.
  files.files["/d/raw.bin"] = pressingStream();
  window.whileBusy = [this] { click(IDCANCEL); };
  for (const char* path : {"/d/walk.tmot", "/d/raw.bin"}) {
    dialog.OpenFile(path);
    EXPECT_FALSE(window.closed);
    expectStartStage();
    EXPECT_EQ(window.windowTitle, "Vantrel");
  }
  window.whileBusy = nullptr;
  click(IDCANCEL);
  EXPECT_FALSE(window.closed);
}

TEST_F(StepTest, EscCancelsEachStepAndLeavesTheStateItStartedFrom) {
  openRawAndProcess();
  window.at(IDC_FRAME_RATE).text = "100";
  window.at(IDC_METRIC).check = CheckState::Ticked;
  const DialogRecording& before = dialog.converter();
  const std::vector<std::uint8_t> recording = files.files.at("/data/reach.bin");
  actWhileBusy(true);
  files.files["/d/walk.tmot"] = walkRecording();
  files.files["/out/walk.c3d"] = {9, 9};
  const std::function<void()> steps[] = {
      [&] { open("/d/walk.tmot", walkRecording()); },
      [&] { click(IDC_PROCESS); },
      [&] { exportTo("/out/walk.c3d"); },
  };
  for (const auto& step : steps) {
    const std::size_t stepsBefore = seen.size();
    step();
    window.saveAnswers.clear();
    EXPECT_EQ(seen.size(), stepsBefore + 1);
    EXPECT_EQ(prompt(), prompts::kAnalysed);
    EXPECT_EQ(window.windowTitle, "reach.bin");
    EXPECT_EQ(text(IDC_FRAME_RATE), "100");
    EXPECT_TRUE(checked(IDC_METRIC));
    EXPECT_EQ(text(IDC_FRAMES), "6");
    EXPECT_EQ(enabledMask(), withRadians(kAnalysedMask));
    for (ControlId id : kUngovernedControls) {
      EXPECT_TRUE(window.at(id).enabled) << id;
    }
    EXPECT_EQ(&dialog.converter(), &before);
    EXPECT_EQ(dialog.converter().analysis.frameRate, 240.0f);
    EXPECT_EQ(dialog.converter().analysis.frameCount, 6);
    EXPECT_EQ(files.files.at("/out/walk.c3d"), (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(files.files.at("/data/reach.bin"), recording);
    EXPECT_FALSE(window.closed);
  }
  window.whileBusy = nullptr;
  EXPECT_GT(exportTo("/out/walk.c3d").size(), 512u);
  EXPECT_EQ(window.stepsRun, 6);
}

TEST_F(StepTest, CloseButtonWhileBusyCancelsTheStepThenCloses) {
  openRawAndProcess();
  window.whileBusy = [this] { click(IDCLOSE); };
  window.saveAnswers.push_back("/out/reach.c3d");
  window.confirmAnswer = true;
  click(IDC_EXPORT);
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(window.questions.size(), 1u);
  EXPECT_EQ(window.saveAsked.size(), 1u);
  EXPECT_EQ(dialog.input().data(), nullptr);
  EXPECT_FALSE(files.files.contains("/out/reach.c3d"));
}

}  // namespace
}  // namespace vantrel::test
