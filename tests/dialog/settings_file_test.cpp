/*
 * Checks the text form of the window's settings in both directions. settingsFileText writes it,
 * and readSettingsFile gives back either the settings or a reason, so each test checks the result
 * before using its value. Refusals are compared word for word.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// What the window writes, it reads back the same, whatever the settings.
TEST(SettingsFile, ReadsBackWhatItWrites) {
  // The cases cover three angle states, both distance units and rates that are free text, down to
  // a single blank that must survive.
  const SettingsFile cases[] = {
      {kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_CRLF}, "240hz, max", false, CheckState::Undecided},
      {kDunmereW, {ODATA_POS, ODATA_QTRN}, "119.88", true, CheckState::Ticked},
      {kHubTracker, {ODATA_POS}, " ", true, CheckState::Clear},
  };
  for (const SettingsFile& settings : cases) {
    const std::string text = settingsFileText(settings);
    const Expected<SettingsFile> read = readSettingsFile(text);
    ASSERT_TRUE(read) << text << read.reason();
    EXPECT_EQ(*read, settings) << text;
  }
}

// Written by hand: any case, blanks around the values, comments, Windows line ends.
TEST(SettingsFile, ReadsWhatAPersonWrites) {
  const Expected<SettingsFile> read = readSettingsFile(
      "# lab A, the wrist sensors\r\n"
      "\r\n"
      "Tracker=orvanta\r\n"
      "items = odata_pos ,ODATA_ORI,  ODATA_CRLF\r\n"
      "  rate =  120 Hz\r\n"
      "distances = CM\r\n"
      "angles = From the data\r\n");
  ASSERT_TRUE(read) << read.reason();
  // The rate loses its outer blanks but keeps the inner one, CM gives true, and "From the data"
  // gives Undecided.
  EXPECT_EQ(
      *read,
      (SettingsFile{
          kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_CRLF}, "120 Hz", true, CheckState::Undecided}));
}

// Each fault is named with its line, in the words the window and the command line use.
TEST(SettingsFile, SaysWhatIsWrongAndWhere) {
  const std::string good =
      "tracker = Orvanta\nitems = ODATA_POS\nrate = 120\n"
      "distances = in\nangles = degrees\n";
  const std::pair<std::string, std::string> cases[] = {
      {"tracker = Orvanta\nitems = ODATA_POS, ODATA_FOO\n",
       "line 2: 'ODATA_FOO' is no output item"},
      {"tracker = Vicon\n", "line 1: 'Vicon' is no tracker"},
      {"rate = 119,88\n", "line 1: '119,88' has a decimal comma; write 119.88"},
      {"distances = mm\n", "line 1: 'mm' is no distance unit: write cm or in"},
      {"angles = grad\n",
       "line 1: 'grad' is no angle unit: write degrees, radians or from the data"},
      {"speed = 3\n",
       "line 1: 'speed = 3' is no setting: write tracker, items, rate, distances or angles, then "
       "'=' and its value"},
      {"tracker = Orvanta\nitems = ODATA_POS\nrate = 120\ndistances = in\n", "no angles given"},
      {"", "no tracker given"},
  };
  for (const auto& [text, reason] : cases) {
    const Expected<SettingsFile> read = readSettingsFile(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.reason(), reason);
  }
  // Text with all five settings is accepted, unlike the case above that lacks only its angles.
  EXPECT_TRUE(readSettingsFile(good));
}

}  // namespace
}  // namespace vantrel::test
