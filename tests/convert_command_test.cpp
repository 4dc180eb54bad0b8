/*
 * Runs the converter end to end in memory: arguments are parsed, the conversion works on a fake
 * file system, and the status, both output streams and the files left behind are compared with
 * what is expected. Recordings come from RecordingWriter, as raw streams or wrapped with their
 * settings, or from the samples folder, and go into the fake's file map. C3D results are read back
 * by the tests' own reader, tables as text. Many messages are compared word for word, so rewording
 * one in the program fails tests here. Files stay from one run to the next within a test, so the
 * order of runs matters.
 */
#include "app/convert/convert_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include "input/tmot_reader.h"
#include "tests/c3d_reader.h"
#include "tests/fake_files.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;
using test::C3DFile;
using test::MemoryFileSystem;
using Bytes = std::vector<std::uint8_t>;

// The items of the recordings here unless a test names others. They equal Orvanta's default items,
// so a raw stream made with them reads without --items. An Orvanta record then takes 34 bytes: 8
// of header, 12 of position, 12 of angles and 2 of line end.
const std::vector<OutputItemCode> kItems = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

// Ten records, two sensors in each of five frames, with no settings around them. No value changes
// from frame to frame, so the data cannot settle what they are; the tests of --detect and of its
// hints rely on that.
Bytes rawStream() {
  RecordingWriter writer(kOrvanta, kItems);
  for (int frame = 0; frame < 5; ++frame) {
    writer.record(at(1, 1, 2, 3)).record(at(2, 4, 5, 6));
  }
  return writer.stream();
}

// The same stream wrapped with its settings. Rate selector 3 is reported as 120 Hz, and unit flags
// left at their default as inches; the expected summaries below depend on both.
Bytes tmotRecording() {
  return wrapTmot({.tracker = 0, .items = kItems, .rateSelector = 3}, rawStream());
}

// What a run shows apart from the files it leaves. The two streams are kept apart because several
// tests check which of them a message goes to, above all when the converted file itself takes
// standard output.
struct Outcome {
  int status;
  std::string out, err;
};

// Parses the arguments and, if that succeeds, runs the conversion. When the parser returns no
// options its reason is already in err, the status becomes kConvertUsage and runConvert is not
// called. The file system is changed in place, so what one call writes is there for the next. The
// arguments are views: the strings behind them must live until the call returns.
Outcome convert(MemoryFileSystem& files, const std::vector<std::string_view>& args,
                const ProgressDisplay& progress = {}) {
  std::ostringstream out, err;
  const auto options = parseConvertArguments(args, err);
  const int status = options ? runConvert(*options, files, out, err, progress) : kConvertUsage;
  return {status, out.str(), err.str()};
}

// No option is given, so the rate, the distance unit, the tracker and the items all come from the
// recording, and the output takes the input's name with its extension replaced.
TEST(ConvertCommand, TmotRecordingWithItsStoredSettings) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  const Outcome run = convert(files, {"walk.tmot"});
  ASSERT_EQ(run.status, kConvertOk) << run.err;
  EXPECT_EQ(run.out,
            "frame rate: 120 Hz\ndistances: inches (the recording's)\nsensors: 2\nevents: 0\n"
            "frames: 5\nangles: radians (detected)\nwritten: walk.c3d\n");
  const C3DFile file(files.files.at("walk.c3d"));
  // Word 2 of a C3D header is the number of points in a frame. Each sensor gives four, its origin
  // among them, so two sensors make 8.
  EXPECT_EQ(file.headerWord(2), 8);
  EXPECT_EQ(file.headerWord(5), 5);
  EXPECT_EQ(file.text(1, "UNITS"), "in  ");
  // The header's frame rate is a float at word 11, and word n starts at byte 2 * (n - 1), here 20.
  EXPECT_EQ(test::floatAt(file.bytes, 20), 120.0f);
}

// An override replaces the one setting it names and leaves the others as stored: the rate and unit
// change here, while the stored items still give two sensors and so 8 points. The recording itself
// is not altered and serves again below.
TEST(ConvertCommand, OverridesReplaceSingleStoredSettings) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  const Outcome run = convert(files, {"--rate", "60hz", "--metric", "-o", "out.c3d", "walk.tmot"});
  ASSERT_EQ(run.status, kConvertOk) << run.err;
  const C3DFile file(files.files.at("out.c3d"));
  EXPECT_EQ(test::floatAt(file.bytes, 20), 60.0f);
  EXPECT_EQ(file.text(1, "UNITS"), "cm  ");
  EXPECT_EQ(file.headerWord(2), 8);

  // Both names are in the catalogue, so the parser accepts the list. That no record can be read
  // with it comes out later, which makes this a failed conversion and not a usage error.
  const Outcome unreadable = convert(files, {"--items", "ODATA_POS,ODATA_WX_RPOS", "walk.tmot"});
  EXPECT_EQ(unreadable.status, kConvertFailed);
  EXPECT_NE(unreadable.err.find("describes no readable record"), std::string::npos);

  // Tracker 7 stores no rate: its sensors share 120 Hz, with overrides or without.
  RecordingWriter writer(kWendrix, kItems);
  for (int frame = 0; frame < 3; ++frame) {
    writer.record(at(1)).record(at(2)).record(at(3));
  }
  files.files["three.tmot"] = wrapTmot({.tracker = kWendrix, .items = kItems}, writer.stream());
  // The second run overrides a setting that has nothing to do with the rate, to show that stored
  // settings merged with overrides still divide it. Three sensors sharing 120 Hz give 120 / 3 = 40
  // frames a second in both runs.
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"three.tmot"}, {"--radians", "three.tmot"}}) {
    const Outcome shared = convert(files, args);
    ASSERT_EQ(shared.status, kConvertOk) << shared.err;
    EXPECT_NE(shared.out.find("frame rate: 40 Hz\ndistances: inches (the recording's)\nsensors: 3"),
              std::string::npos)
        << shared.out;
  }
}

// A raw stream holds no settings, so the tracker must be given, by name or by code. The items then
// default to that tracker's own, which for Orvanta are those the stream was written with.
TEST(ConvertCommand, RawStreamWithANamedTracker) {
  MemoryFileSystem files;
  files.files["raw.bin"] = rawStream();
  for (std::string_view tracker : {"Orvanta", "0"}) {
    const Outcome run = convert(files, {"--tracker", tracker, "raw.bin"});
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    // No rate given: the tracker's usual one, said as such.
    EXPECT_NE(run.out.find("frame rate: 240 Hz (Orvanta's usual: give --rate)\n"),
              std::string::npos)
        << run.out;
    const C3DFile file(files.files.at("raw.c3d"));
    EXPECT_EQ(file.headerWord(5), 5);
  }
  // The payload of a .tmot file whose settings were read, read as another tracker's stream.
  files.files["walk.tmot"] = tmotRecording();
  // Names and bare codes may be mixed in one list; the 4 stands where the recording was written
  // with ODATA_ORI. The tracker, items and rate are replaced, but the distance unit still comes
  // from the file's settings, as the summary says.
  const Outcome items = convert(files, {"--tracker", "Orvanta", "--items", "ODATA_POS,4,ODATA_CRLF",
                                        "--rate", "50", "walk.tmot"});
  ASSERT_EQ(items.status, kConvertOk) << items.err;
  EXPECT_NE(items.out.find("frame rate: 50 Hz\ndistances: inches (the recording's)\nsensors: 2"),
            std::string::npos);
  // --units chooses the unit of the output and converts the positions to it, while --metric states
  // the unit the recording is in. Hence the summary names metres without calling them the
  // recording's.
  const Outcome metres = convert(files, {"--units", "m", "walk.tmot"});
  EXPECT_NE(metres.out.find("frame rate: 120 Hz\ndistances: metres\n"), std::string::npos)
      << metres.out;
}

// One table for two kinds of failure: usage errors, which blame the arguments, and failed
// conversions, which blame an input. The reason is searched for as a part of the message, so a
// case can give just the words that tell it from the others.
TEST(ConvertCommand, Failures) {
  MemoryFileSystem files;
  files.files["raw.bin"] = rawStream();
  files.files["walk.tmot"] = tmotRecording();
  // Valid settings around no records at all. Giving a rate does not help, so this input fails in
  // the same way with and without one.
  files.files["empty.tmot"] = wrapTmot({.tracker = 0, .items = kItems}, {});
  files.folders.insert("session");
  const struct {
    std::vector<std::string_view> args;
    int status;
    const char* reason;
  } cases[] = {
      {{}, kConvertUsage, "no INPUT"},
      {{"--bogus", "walk.tmot"}, kConvertUsage, "unknown option"},
      {{"--tracker", "Nobody", "raw.bin"}, kConvertUsage, "unknown tracker"},
      {{"--tracker", "5", "raw.bin"}, kConvertUsage, "unknown tracker"},
      {{"--items", "ODATA_NOTHING", "walk.tmot"}, kConvertUsage, "unknown output item"},
      // Suggestions: an item without its prefix, the whole list of a short one.
      {{"--items", "POS,ori", "walk.tmot"},
       kConvertUsage,
       "unknown output item 'POS'; did you mean 'ODATA_POS'?"},
      {{"--format", "xlsx", "walk.tmot"},
       kConvertUsage,
       "unknown format 'xlsx'; give c3d, csv or trc"},
      {{"--units", "meters", "walk.tmot"},
       kConvertUsage,
       "unknown unit 'meters'; give mm, cm, m or in"},
      {{"walk.tmot", "--rate"}, kConvertUsage, "needs a value"},
      {{"--rate", "0", "walk.tmot"}, kConvertUsage, "--rate '0' holds no frame rate above 0"},
      {{"--rate=-60", "walk.tmot"}, kConvertUsage, "is no frame rate"},
      {{"--rate", "fast", "walk.tmot"}, kConvertUsage, "is no frame rate"},
      {{"--rate", "1e-50", "walk.tmot"}, kConvertUsage, "no frame rate above 0"},
      {{"--degrees", "--radians", "walk.tmot"}, kConvertUsage, "exclude each other"},
      {{"--radians=yes", "walk.tmot"}, kConvertUsage, "--radians takes no value"},
      {{"-j", "0", "walk.tmot"}, kConvertUsage, "-j needs a number from 1 to 64"},
      {{"--jobs=65", "walk.tmot"}, kConvertUsage, "-j needs a number from 1 to 64"},
      {{"-j", "two", "walk.tmot"}, kConvertUsage, "-j needs a number"},
      {{"-o", "-", "walk.tmot", "raw.bin"}, kConvertUsage, "-o - takes a single INPUT"},
      {{"--plot", "-", "walk.tmot"}, kConvertUsage, "--plot needs the name"},
      {{"--output", "walk.tmot"}, kConvertUsage, "no INPUT"},
      {{"-o", "", "walk.tmot"}, kConvertUsage, "-o needs the name of a file"},
      {{"missing.tmot"}, kConvertFailed, "cannot read"},
      {{"session"},
       kConvertFailed,
       "cannot read 'session' (a folder: give the recordings in it, e.g. session/*.tmot): "},
      {{"raw.bin"}, kConvertFailed, "--tracker"},
      {{"empty.tmot"}, kConvertFailed, "--tracker"},
      {{"--rate", "60", "empty.tmot"}, kConvertFailed, "--tracker"},
      {{"--tracker", "Unknown", "raw.bin"}, kConvertFailed, "Unknown"},
      {{"--tracker", "Hesko", "raw.bin"}, kConvertFailed, "no complete frame"},
  };
  for (const auto& c : cases) {
    const Outcome run = convert(files, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // A usage error prints two lines and a failed conversion one. A reason that is said twice, or
    // a message that breaks over more lines, changes the count and fails the case.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.status == kConvertUsage ? 2 : 1)
        << run.err;
  }
  // Still just the three inputs: no failing case may leave an output behind.
  EXPECT_EQ(files.files.size(), 3u);
}

// A rate is a decimal number, an optional hz and the catalogue's ", max", as the window reads it;
// anything more is a usage error that says why.
TEST(ConvertArguments, TheRateIsADecimalNumberAndNothingElse) {
  // Forms that must be taken: blanks around the text, a sign, a point with no digit before or
  // after it, an exponent, and hz in any case. The expected rates are floats compared exactly, so
  // the text must come out as the very float that the literal gives.
  const std::pair<std::string_view, float> taken[] = {
      {"120", 120.0f},  {"29.97 Hz", 29.97f}, {"7.5e1hz", 75.0f},     {" +.5\t", 0.5f},
      {"60.HZ", 60.0f}, {"1E+2 hz ", 100.0f}, {"240hz, max", 240.0f},
  };
  for (const auto& [text, rate] : taken) {
    std::ostringstream err;
    const std::optional<ConvertOptions> options =
        parseConvertArguments({"--rate", text, "walk.tmot"}, err);
    ASSERT_TRUE(options) << text << ": " << err.str();
    EXPECT_EQ(options->rate, rate) << text;
  }
  // Two reasons are told apart. Text that is not a decimal number, such as inf or 1e, is no frame
  // rate. Text that is one but gives no usable float holds none above 0: 1e39 lies beyond the
  // largest float, about 3.4e38, and 0.0 is zero. A decimal comma has a message of its own, with
  // the number rewritten.
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"119,88", "--rate '119,88' has a decimal comma; write 119.88"},
      {"240hz, most", "--rate '240hz, most' is no frame rate"},
      {"240hz,", "is no frame rate"},
      {"120 fps", "is no frame rate"},
      {"1e", "is no frame rate"},
      {"inf", "is no frame rate"},
      {"hz", "is no frame rate"},
      {"", "is no frame rate"},
      {"1e39", "holds no frame rate above 0"},
      {"0.0", "holds no frame rate above 0"},
  };
  for (const auto& [text, reason] : refused) {
    std::ostringstream err;
    EXPECT_FALSE(parseConvertArguments({"--rate", text, "walk.tmot"}, err)) << text;
    EXPECT_NE(err.str().find(reason), std::string::npos) << err.str();
  }
}

// Names match in any case, and a near miss is answered with the name that was likely meant.
TEST(ConvertArguments, NamesInAnyCaseAndSuggestionsForNearMisses) {
  std::ostringstream err;
  const std::optional<ConvertOptions> options = parseConvertArguments(
      {"--tracker", "orvanta", "--items", "odata_pos,Odata_Qtrn", "raw.bin"}, err);
  ASSERT_TRUE(options) << err.str();
  EXPECT_EQ(options->tracker, kOrvanta);
  EXPECT_EQ(options->items, (std::vector<OutputItemCode>{ODATA_POS, ODATA_QTRN}));
  // The near misses have a letter left out, as in Orvnta, or two swapped, as in QTNR and trakcer.
  // Nobody is close to no tracker and must get no suggestion: the line break in its expected text
  // shows that the message ends right after the name.
  const std::pair<std::vector<std::string_view>, std::string_view> misses[] = {
      {{"--tracker", "Orvnta", "raw.bin"}, "unknown tracker 'Orvnta'; did you mean 'Orvanta'?"},
      {{"--tracker", "dunmer w", "raw.bin"},
       "unknown tracker 'dunmer w'; did you mean 'Dunmere W'?"},
      {{"--items", "ODATA_POS,ODATA_QTNR", "raw.bin"},
       "unknown output item 'ODATA_QTNR'; did you mean 'ODATA_QTRN'?"},
      {{"--trakcer", "Orvanta", "raw.bin"},
       "unknown option '--trakcer'; did you mean '--tracker'?"},
      {{"--tracker", "Nobody", "raw.bin"}, "unknown tracker 'Nobody'\n"},
      {{"--list", "sensors"}, "--list takes trackers or items, not 'sensors'"},
  };
  for (const auto& [args, reason] : misses) {
    std::ostringstream missed;
    EXPECT_FALSE(parseConvertArguments(args, missed));
    EXPECT_NE(missed.str().find(reason), std::string::npos) << missed.str();
  }
}

// These mistakes include options that are valid alone and contradict each other, such as an output
// ending in .csv with --format trc. The parser is called directly and has no file system to ask,
// so each must be found from the arguments alone.
TEST(ConvertArguments, FormatAndUnitMistakesAreUsageErrors) {
  const std::pair<std::vector<std::string_view>, std::string_view> mistakes[] = {
      {{"--format", "cvs", "walk.tmot"}, "unknown format 'cvs'; did you mean 'csv'?"},
      {{"--format", "trc", "-o", "walk.csv", "walk.tmot"},
       "-o walk.csv names a csv file, but --format asks for trc"},
      {{"--units", "cn", "-o", "walk.csv", "walk.tmot"}, "unknown unit 'cn'; did you mean 'cm'?"},
      {{"--info", "--format", "csv", "walk.tmot"},
       "--info writes nothing; leave out -o, --plot, --format and --units"},
  };
  for (const auto& [args, reason] : mistakes) {
    std::ostringstream err;
    EXPECT_FALSE(parseConvertArguments(args, err));
    EXPECT_NE(err.str().find(reason), std::string::npos) << err.str();
  }
}

// A recording whose sensor 1 presses its button in frame 2 and lets go in frame 4.
Bytes pressingRecording() {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN, ODATA_STYLUS};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 6; ++frame) {
    // Frames count from 0 and the stylus is down in frames 2 and 3. At 120 Hz the press therefore
    // falls at 2 / 120 = 0.0167 s and the release at 4 / 120 = 0.0333 s. Sensor 2 has no press, so
    // the recording holds two events, the number the warnings about unwritten events give.
    writer.record(test::withStylus(test::unturned(at(1, 1, 2, 3)), frame >= 2 && frame < 4))
        .record(test::unturned(at(2, 4, 5, 6)));
  }
  return wrapTmot({.tracker = 0, .items = items, .rateSelector = 3}, writer.stream());
}

// The table's format comes from --format or, without it, from the extension of the -o name, both
// in any case. With several inputs -o names a folder instead, and --format alone decides. The
// cases share one file system, so the checks after the loop cover all their outputs.
TEST(ConvertCommand, TablesByFormatOrByTheOutputsExtension) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = pressingRecording();
  files.files["reach.tmot"] = pressingRecording();
  // events is null in the TRC cases, for which no events table is looked for. Where it is set, the
  // table lies beside the main one, with .events put before the extension.
  const struct {
    std::vector<std::string_view> args;
    const char* table;
    const char* firstLine;
    const char* events;
  } cases[] = {
      {{"-o", "walk.csv", "walk.tmot"}, "walk.csv", "time_s,S1O_X_in,S1O_Y_in,", "walk.events.csv"},
      {{"--format", "CSV", "--units", "MM", "walk.tmot"},
       "walk.csv",
       "time_s,S1O_X_mm,",
       "walk.events.csv"},
      {{"-o", "out.TRC", "walk.tmot"}, "out.TRC", "PathFileType\t4\t(X/Y/Z)\tout.TRC", nullptr},
      {{"--format", "trc", "-o", "tables", "walk.tmot", "reach.tmot"},
       "tables/reach.trc",
       "PathFileType\t4\t(X/Y/Z)\treach.trc",
       nullptr},
      {{"--format", "csv", "--units", "m", "-o", "tables", "walk.tmot", "reach.tmot"},
       "tables/reach.csv",
       "time_s,S1O_X_m,",
       "tables/reach.events.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const Outcome run = convert(files, c.args);
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    const Bytes& table = files.files.at(c.table);
    // The first line also shows the unit that the columns are in, inches from the recording or the
    // one asked for. In a TRC table it ends with the output's own name without its folder:
    // tables/reach.trc gives reach.trc.
    EXPECT_TRUE(std::string(table.begin(), table.end()).starts_with(c.firstLine));
    if (c.events != nullptr) {
      const Bytes& events = files.files.at(c.events);
      // 0.016666668 is the float nearest to 2 / 120, and 0.033333335 the one nearest to 4 / 120,
      // so a change of frame rate or of number format shows here. The source is the sensor's
      // number.
      EXPECT_EQ(std::string(events.begin(), events.end()),
                "time_s,source,kind\n0.016666668,1,press\n0.033333335,1,release\n");
      EXPECT_NE(run.out.find(c.events), std::string::npos) << run.out;
    }
  }
  // Asking for a table replaces the C3D output; it does not add to it.
  EXPECT_FALSE(files.files.contains("walk.c3d"));
  EXPECT_FALSE(files.files.contains("tables/walk.events.csv.trc"));
}

// Sensor 1 presses and lets go of its button `presses` times, in inches, at 120 Hz.
Bytes pressingOften(int presses) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame <= 2 * presses; ++frame) {
    // Even frames press and odd frames let go. The last frame, 2 * presses, is even too, and the
    // second condition keeps it from starting one more press. A press in frame 0 counts as an
    // event, so ten presses make 20 events and nine make 18.
    writer.record(test::withStylus(at(1, 1, 2, 3), frame % 2 == 0 && frame < 2 * presses));
  }
  return wrapTmot({.tracker = 0, .items = items, .rateSelector = 3}, writer.stream());
}

// A C3D file in millimetres; and the summaries say where the events past the header's 18 went.
TEST(ConvertCommand, C3DFilesInTheUsersUnitAndWithEveryEvent) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = pressingOften(10);
  files.files["reach.tmot"] = pressingOften(9);
  const Outcome one = convert(files, {"--units", "mm", "walk.tmot"});
  ASSERT_EQ(one.status, kConvertOk) << one.err;
  EXPECT_NE(one.out.find("events: 20 (the first 18 in the C3D header, all in its EVENT "
                         "parameters)\n"),
            std::string::npos)
      << one.out;
  const C3DFile file(files.files.at("walk.c3d"));
  EXPECT_EQ(file.text(1, "UNITS"), "mm  ");
  // Sensor 1 lies at 1, 2 and 3 inches, which times 25.4 gives these millimetres. The fourth value
  // is the residual word and no distance.
  EXPECT_EQ(file.point(0, 0), (std::vector<float>{25.4f, 50.8f, 76.2f, 256}));
  // The header has room for 18, so finding 20 shows that the EVENT group holds them all and not
  // just those left over.
  EXPECT_EQ(file.events().size(), 20u);

  const Outcome several = convert(files, {"-o", "out", "walk.tmot", "reach.tmot"});
  ASSERT_EQ(several.status, kConvertOk) << several.err;
  EXPECT_NE(
      several.out.find("20 events (the first 18 in the C3D header, all in its EVENT parameters), "),
      std::string::npos)
      << several.out;
  // Nine presses make exactly 18 events, which still fit the header. The comma right after the
  // count shows that the remark about the header is left out then.
  EXPECT_NE(several.out.find("18 events, "), std::string::npos) << several.out;
  // Without --units the file keeps the recording's own unit, even after the run above wrote the
  // same recording in millimetres.
  EXPECT_EQ(C3DFile(files.files.at("out/walk.c3d")).text(1, "UNITS"), "in  ");
}

// A CSV table's events go into a second file, so the test goes through what can stand in that
// file's way: no place for it, a file already there, and a name that is the input's own.
TEST(ConvertCommand, TheEventsOfATableAreKeptOrWarnedOf) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = pressingRecording();
  // Standard output takes the table alone.
  const Outcome piped = convert(files, {"--format", "csv", "-o", "-", "walk.tmot"});
  ASSERT_EQ(piped.status, kConvertOk) << piped.err;
  EXPECT_TRUE(std::string(files.standardOutputBytes.begin(), files.standardOutputBytes.end())
                  .starts_with("time_s,"));
  EXPECT_NE(piped.err.find("vantrel-convert: warning: walk.tmot: 2 events not written: a table "
                           "on standard output has no events table beside it; name a file with "
                           "-o to get one"),
            std::string::npos)
      << piped.err;
  // --no-clobber keeps an events table as it keeps the table, and writes neither.
  files.files["walk.events.csv"] = {7};
  const Outcome kept = convert(files, {"-n", "-o", "walk.csv", "walk.tmot"});
  EXPECT_EQ(kept.status, kConvertOk);
  EXPECT_EQ(kept.err,
            "vantrel-convert: 'walk.events.csv' exists, and --no-clobber keeps it; nothing "
            "converted\n");
  EXPECT_FALSE(files.files.contains("walk.csv"));
  // An events table that would replace the input is refused before anything is written.
  files.files["walk.events.csv"] = pressingRecording();
  // The events table's name is made from the table's: walk.csv gives walk.events.csv, which is
  // where the input lies in this run. The user never typed that name as an output, so the message
  // has to say which file is meant.
  const Outcome clash = convert(files, {"-o", "walk.csv", "walk.events.csv"});
  EXPECT_EQ(clash.status, kConvertFailed);
  EXPECT_EQ(clash.err,
            "vantrel-convert: the events table 'walk.events.csv' is the input itself; name "
            "another with -o\n");
  EXPECT_FALSE(files.files.contains("walk.csv"));
}

// A table, its events table and its picture are one save: when any cannot take its target's
// place, every target stays as it was.
TEST(ConvertCommand, ATableAndItsCompanionsTakeTheirPlacesTogether) {
  // Each of the three targets fails in turn. A save that put its files in place one after the
  // other would already have replaced those before the failing one: with walk.svg failing,
  // walk.csv would be new while the picture stayed old.
  for (const std::string failing : {"walk.csv", "walk.events.csv", "walk.svg"}) {
    SCOPED_TRACE(failing);
    MemoryFileSystem files;
    files.files["walk.tmot"] = pressingRecording();
    // The three contents differ, so a target given back the bytes of another would be noticed as
    // well.
    const std::map<std::string, Bytes> old = {
        {"walk.csv", {1}}, {"walk.events.csv", {2}}, {"walk.svg", {3}}};
    for (const auto& [name, bytes] : old) {
      files.files[name] = bytes;
    }
    files.unplaceable.insert(failing);
    const Outcome run = convert(files, {"-o", "walk.csv", "--plot", "walk.svg", "walk.tmot"});
    EXPECT_EQ(run.status, kConvertFailed);
    EXPECT_EQ(run.err, "vantrel-convert: cannot write '" + failing + "': Permission denied\n");
    for (const auto& [name, bytes] : old) {
      EXPECT_EQ(files.files.at(name), bytes) << name;
    }
  }
  // Where no file was, none is left.
  MemoryFileSystem files;
  files.files["walk.tmot"] = pressingRecording();
  files.unplaceable.insert("walk.csv");
  EXPECT_EQ(convert(files, {"-o", "walk.csv", "--plot", "walk.svg", "walk.tmot"}).status,
            kConvertFailed);
  // The one file left is the recording: neither the events table nor the picture may stay behind
  // when the table itself fails.
  EXPECT_EQ(files.files.size(), 1u);
}

// A device or a descriptor has no folder entry beside it for an events table, and a TRC table
// written into one takes the recording's name as standard output does.
TEST(ConvertCommand, ATableWrittenIntoADeviceHasNoEventsTable) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = pressingRecording();
  files.devices.insert("/dev/null");
  const Outcome csv = convert(files, {"--format", "csv", "-o", "/dev/null", "walk.tmot"});
  ASSERT_EQ(csv.status, kConvertOk) << csv.err;
  EXPECT_EQ(csv.err,
            "vantrel-convert: warning: walk.tmot: 2 events not written: a table written into "
            "'/dev/null', which is no regular file, has no events table beside it; name a file "
            "with -o to get one\n");
  EXPECT_EQ(csv.out.find("events table:"), std::string::npos) << csv.out;
  // The fake collects what is written to a device in deviceBytes and not among its files. The
  // recording being the only file shows that no events table was put anywhere else.
  EXPECT_EQ(files.files.size(), 1u);
  const Bytes& table = files.deviceBytes.at("/dev/null");
  EXPECT_TRUE(std::string(table.begin(), table.end()).starts_with("time_s,"));

  const Outcome trc = convert(files, {"--format", "trc", "-o", "/dev/null", "walk.tmot"});
  ASSERT_EQ(trc.status, kConvertOk) << trc.err;
  // This is the same entry that table refers to, and the second run has replaced its bytes. The
  // check of the CSV text therefore has to stand before that run.
  const Bytes& named = files.deviceBytes.at("/dev/null");
  EXPECT_TRUE(
      std::string(named.begin(), named.end()).starts_with("PathFileType\t4\t(X/Y/Z)\twalk.tmot\n"));
}

// Reads a recording from the samples folder, whose path is a macro set for the build. Binary mode
// keeps the bytes as they are on systems that translate line ends. A file that cannot be opened
// gives no bytes and no error, so a missing sample shows only in the checks of the test that uses
// it.
Bytes sampleFile(const std::string& name) {
  std::ifstream file(std::string(VANTREL_SAMPLES_DIR) + "/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), {});
}

// A caller in the same process, such as Python, hears each warning before anything is saved,
// and may stop a conversion then or while it walks: its targets stay as they were.
TEST(ConvertCommand, HooksHearTheWarningsAndMayStopTheConversion) {
  MemoryFileSystem files;
  files.files["reach.bin"] = sampleFile("reach.bin");
  files.files["reach.csv"] = {1};
  // Read with the items in this order, the samples draw a warning, which the first run below needs
  // in order to have something to refuse.
  const std::vector<std::string_view> args = {
      "--tracker", "Orvanta",   "--items",  "ODATA_ORI,ODATA_POS,ODATA_CRLF", "--rate", "60",
      "-o",        "reach.csv", "reach.bin"};
  std::ostringstream err;
  const std::optional<ConvertOptions> options = parseConvertArguments(args, err);
  ASSERT_TRUE(options) << err.str();
  // Runs the same parsed options with other hooks each time. It calls runConvert itself because
  // convert() passes no hooks on. The printed text is dropped, as the test goes by the status, the
  // hooks and the files.
  const auto run = [&](const ConvertHooks& hooks) {
    std::ostringstream out, errors;
    return runConvert(*options, files, out, errors, {}, hooks);
  };
  std::vector<std::string> heard;
  // Returning false from warned stops the conversion. A hook left empty has no say: this run
  // reaches its warning without keepGoing, and the next gets past the warning without warned.
  const ConvertHooks refusing{.keepGoing = {}, .warned = [&](const std::string& warning) {
                                heard.push_back(warning);
                                return false;
                              }};
  EXPECT_EQ(run(refusing), kConvertFailed);
  ASSERT_FALSE(heard.empty());
  EXPECT_NE(heard.front().find("check the"), std::string::npos) << heard.front();
  EXPECT_EQ(files.files.at("reach.csv"), Bytes{1});

  int asked = 0;
  // The count is raised before it is compared, so the first question is answered with true and the
  // second with false. That asked ends at exactly 2 shows that the conversion asks while it works
  // and does not ask again after a refusal.
  const ConvertHooks stopping{.keepGoing = [&] { return ++asked < 2; }, .warned = {}};
  EXPECT_EQ(run(stopping), kConvertFailed);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(files.files.at("reach.csv"), Bytes{1});
  EXPECT_FALSE(files.files.contains("reach.events.csv"));

  // With both hooks agreeing the same options convert, so nothing but the hooks stopped the two
  // runs above.
  EXPECT_EQ(
      run({.keepGoing = [] { return true; }, .warned = [](const std::string&) { return true; }}),
      kConvertOk);
  EXPECT_NE(files.files.at("reach.csv"), Bytes{1});
}

// Two sensors turning, the first pressing its stylus: data that tell their settings.
Bytes turningStream() {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN, ODATA_STYLUS, ODATA_CRLF};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 120; ++frame) {
    for (std::uint32_t sensor = 1; sensor <= 2; ++sensor) {
      // Two of the angles grow with the frame, so the quaternions change all the time while the
      // position stands still. That gives detection something to tell the items apart by, which
      // the resting sensors of rawStream do not.
      const Sample sample = test::turned(at(sensor, 10.0f * static_cast<float>(sensor), 5, 30),
                                         0.3 + 0.01 * frame, 0.2, -0.4 + 0.02 * frame);
      // Sensor 1 presses in the last ten of every forty frames, from frames 30, 70 and 110. It
      // lets go at 40 and 80, but the stream ends at frame 119 with the third press still held.
      // That makes three presses and two releases, the 5 events expected of this stream.
      writer.record(test::withStylus(sample, sensor == 1 && frame % 40 >= 30));
    }
  }
  return writer.stream();
}

// Angles in degrees whose first samples lie within half a turn: the first-sample rule would
// read radians, but the bulk of the records tell degrees, and the file is made as detected.
TEST(ConvertCommand, DetectConvertsWithTheAngleUnitItDetected) {
  MemoryFileSystem files;
  RecordingWriter writer(kOrvanta, kItems);
  for (int frame = 0; frame < 60; ++frame) {
    const float turn = 30.0f + static_cast<float>(frame);
    for (std::uint32_t sensor = 1; sensor <= 2; ++sensor) {
      // Heights beyond a quarter turn are no elevation: the positions read as nothing else.
      Sample sample = at(sensor, 20.0f * static_cast<float>(sensor), 100, 30);
      // From frame 1 on the first angle runs from 31 to 89 and the third is 100, far beyond the
      // 3.14 of half a turn in radians. Only frame 0, set just below, would pass for radians.
      sample.orientation = {turn, 10.0f, 100.0f};
      if (frame == 0) {
        sample.orientation = {1.0f, 0.5f, 2.0f};
      }
      writer.record(sample);
    }
  }
  files.files["degrees.bin"] = writer.stream();
  const Outcome detected = convert(files, {"--detect", "--rate", "120", "degrees.bin"});
  ASSERT_EQ(detected.status, kConvertOk) << detected.err;
  EXPECT_NE(detected.out.find("angles: degrees (detected)\n"), std::string::npos) << detected.out;
  const Outcome named = convert(files, {"--tracker", "Orvanta", "--rate", "120", "--degrees", "-o",
                                        "named.c3d", "degrees.bin"});
  ASSERT_EQ(named.status, kConvertOk) << named.err;
  // The second run is told the tracker and the degrees outright. Equal bytes show that the
  // detected unit was used for the conversion and not merely printed in the summary.
  EXPECT_EQ(files.files.at("degrees.c3d"), files.files.at("named.c3d"));
}

TEST(ConvertCommand, DetectReadsARawStreamWithTheSettingsItsDataSuggest) {
  MemoryFileSystem files;
  files.files["turning.bin"] = turningStream();
  files.files["reach.bin"] = sampleFile("reach.bin");
  files.files["alike.bin"] = rawStream();
  const Outcome unnamed = convert(files, {"turning.bin"});
  EXPECT_EQ(unnamed.status, kConvertFailed);
  EXPECT_EQ(unnamed.err,
            "vantrel-convert: 'turning.bin' holds no usable tracker settings; name one with "
            "--tracker, or try --detect (the data suggest Orvanta, ODATA_POS ODATA_QTRN "
            "ODATA_STYLUS ODATA_CRLF)\n");

  // Only what was assumed is said: the rate was given.
  const Outcome detected = convert(files, {"--detect", "--rate", "120", "turning.bin"});
  ASSERT_EQ(detected.status, kConvertOk) << detected.err;
  EXPECT_TRUE(detected.out.starts_with(
      "detected: Orvanta, ODATA_POS ODATA_QTRN ODATA_STYLUS ODATA_CRLF; the distance unit is not "
      "in the data: inches are assumed\n"))
      << detected.out;
  EXPECT_NE(detected.out.find("frame rate: 120 Hz\ndistances: inches (the recording's)\n"
                              "sensors: 2\nevents: 5\nframes: 120\n"),
            std::string::npos)
      << detected.out;
  EXPECT_EQ(C3DFile(files.files.at("turning.c3d")).headerWord(5), 120);
  // --metric settles the distance unit, so nothing is assumed any more and the first line ends
  // after the items.
  const Outcome metric = convert(files, {"--detect", "--rate", "120", "--metric", "turning.bin"});
  ASSERT_EQ(metric.status, kConvertOk) << metric.err;
  EXPECT_TRUE(
      metric.out.starts_with("detected: Orvanta, ODATA_POS ODATA_QTRN ODATA_STYLUS ODATA_CRLF\n"))
      << metric.out;

  // --info lists the proposals and also reads the stream with the clear one: the tracker line
  // names Orvanta although no tracker was given.
  const Outcome listed = convert(files, {"--info", "--detect", "turning.bin"});
  EXPECT_EQ(listed.status, kConvertOk);
  EXPECT_NE(listed.out.find("  detection:    clear\n    1. "), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("  tracker:      Orvanta (0)\n"), std::string::npos);
  const Outcome json = convert(files, {"--info", "--detect", "--json", "turning.bin"});
  EXPECT_NE(json.out.find("\"detection\": {\"clear\": true, \"proposals\": [{\"tracker\": "
                          "{\"name\": \"Orvanta\", \"code\": 0}"),
            std::string::npos)
      << json.out;

  // Positions in inches then angles read as well as angles then positions in centimetres.
  const Outcome swapped = convert(files, {"--detect", "reach.bin"});
  EXPECT_EQ(swapped.status, kConvertFailed);
  // Both readings score 1.00, so picking the first would be a guess. The run fails instead and
  // names both, together with the options that decide between them.
  EXPECT_EQ(swapped.err,
            "vantrel-convert: the data of 'reach.bin' fit more than one reading, best first: "
            "Orvanta, ODATA_POS ODATA_ORI ODATA_CRLF in degrees (1.00); Orvanta, ODATA_ORI "
            "ODATA_POS ODATA_CRLF in degrees (1.00); name the settings with --tracker and "
            "--items, and the angle unit with --degrees or --radians\n");
  // Ten records of two sensors at rest: their values are positions or angles alike.
  const Outcome alike = convert(files, {"--detect", "alike.bin"});
  EXPECT_EQ(alike.status, kConvertFailed);
  EXPECT_NE(alike.err.find("the data of 'alike.bin' fit more than one reading, best first: "),
            std::string::npos)
      << alike.err;
  // An unclear detection must stop before anything is saved.
  EXPECT_FALSE(files.files.contains("alike.c3d"));
  std::ostringstream err;
  EXPECT_FALSE(parseConvertArguments({"--detect", "--tracker", "Orvanta", "alike.bin"}, err));
  EXPECT_NE(err.str().find("--detect and --tracker exclude each other"), std::string::npos);
}

TEST(ConvertCommand, ListsTheTrackersAndTheItems) {
  MemoryFileSystem files;
  // Record bytes as the format counts them: an 8-byte binary header or a 3-character one, then
  // 12 bytes a position or Euler angles, 2 a line end; a hub's record is 112 bytes.
  const Outcome trackers = convert(files, {"--list", "trackers"});
  EXPECT_EQ(trackers.status, kConvertOk);
  // Whole rows are compared, padding included, so a changed column width fails here too. The sums
  // are 8 + 12 + 12 + 2 = 34 for Orvanta, 8 + 12 = 20 for Tallowmir, which has no line end, and 3
  // + 12 + 12 + 2 = 29 for Wendrix.
  for (const std::string_view row :
       {"TRACKER    CODE  USUAL RATE  RECORD BYTES  DEFAULT ITEMS\n",
        "Orvanta    0     240 Hz      34            ODATA_POS,ODATA_ORI,ODATA_CRLF\n",
        "Tallowmir  3     75 Hz       20            ODATA_ORI\n",
        "Q2         6     120 Hz      112           (a fixed record of up to 3 sensors)\n",
        "Wendrix    7     120 Hz      29            ODATA_POS,ODATA_ORI,ODATA_CRLF\n",
        "Unknown    9     -           -             -\n\nUnknown stands for"}) {
    EXPECT_NE(trackers.out.find(row), std::string::npos) << row << trackers.out;
  }
  // The list's name may be joined with an equals sign and written in any case, like other option
  // values.
  const Outcome items = convert(files, {"--list=Items"});
  EXPECT_EQ(items.status, kConvertOk);
  for (const std::string_view row :
       {"ITEM              CODE  BYTES  HOLDS\n",
        "\nODATA_QTRN        7     16     the orientation as a "
        "quaternion\n",
        "\nODATA_DIRCOS      6     36     ", "\nODATA_WX_RPOS_EP  114   -      not supported"}) {
    EXPECT_NE(items.out.find(row), std::string::npos) << row << items.out;
  }
  // One line for each item and one for the headings, so an item left out of the list, or a row
  // broken in two, is noticed.
  EXPECT_EQ(std::count(items.out.begin(), items.out.end(), '\n'), kOutputItemCount + 1);
}

// A C3D file is no recording: said before anything else, unless --tracker says it holds one.
TEST(ConvertCommand, AC3DFileGivenAsAnInputIsCalledSo) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  // Three bytes can be no C3D file, so the refusal rests on the extension, in capitals here, and
  // not on the contents.
  files.files["old.C3D"] = {1, 2, 3};
  const Outcome single = convert(files, {"old.C3D"});
  EXPECT_EQ(single.status, kConvertFailed);
  EXPECT_EQ(single.err,
            "vantrel-convert: 'old.C3D' is a C3D file, not a recording: give a .tmot recording "
            "or, with --tracker, a raw record stream\n");
  const Outcome batch = convert(files, {"-o", "out", "walk.tmot", "old.C3D"});
  EXPECT_EQ(batch.status, kConvertFailed);
  EXPECT_NE(batch.err.find("'old.C3D' is a C3D file"), std::string::npos) << batch.err;
  // The refused input fails the batch's status but does not keep the recording beside it from
  // being converted.
  EXPECT_TRUE(files.files.contains("out/walk.c3d"));
  // Named as a raw stream, it is one: then its records are looked for.
  const Outcome insisted = convert(files, {"--tracker", "Orvanta", "-o", "x.c3d", "old.C3D"});
  EXPECT_EQ(insisted.status, kConvertFailed);
  EXPECT_EQ(insisted.err.find("is a C3D file"), std::string::npos) << insisted.err;
  EXPECT_EQ(files.files.at("old.C3D"), (Bytes{1, 2, 3}));
}

// Two sensors over six frames at 120 Hz, sensor 1's stylus down in frame 1, the sync input
// high from frame 2 on.
Bytes withEvents() {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN, ODATA_STYLUS, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 6; ++frame) {
    for (std::uint32_t sensor = 1; sensor <= 2; ++sensor) {
      Sample sample = test::unturned(at(sensor, static_cast<float>(frame), 2, 3));
      // Down in frame 1 alone, so at 120 Hz the press comes at 1 / 120 s and the release at 2 /
      // 120 s.
      sample.stylus = sensor == 1 && frame == 1 ? 1 : 0;
      // Both sensors' records carry the sync input, yet its rise in frame 2 makes one event and
      // not one for each sensor. With the press and the release that is three events, the last two
      // at the same time.
      sample.sync = frame >= 2 ? 1 : 0;
      writer.record(sample);
    }
  }
  return wrapTmot({.tracker = 0, .items = items, .unitFlags = tmot::kMetricFlag, .rateSelector = 3},
                  writer.stream());
}

// --info reads each recording as a conversion would, writes nothing, and tells what it holds.
TEST(ConvertCommand, InfoTellsWhatTheRecordingHoldsAndWritesNothing) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = withEvents();
  const Outcome text = convert(files, {"--info", "walk.tmot"});
  ASSERT_EQ(text.status, kConvertOk) << text.err;
  // The length counts every frame in full: 6 / 120 Hz = 0.05 s, though the last frame begins at 5
  // / 120. Event times are printed with the digits of a float, so 1 / 120 reads 0.00833333377. The
  // items hold a quaternion, hence no angle unit to report.
  EXPECT_EQ(text.out,
            "walk.tmot\n"
            "  tracker:      Orvanta (0)\n"
            "  output items: ODATA_POS ODATA_QTRN ODATA_STYLUS ODATA_EXTSYNC\n"
            "  frame rate:   120 Hz\n"
            "  distances:    centimetres\n"
            "  angles:       no Euler angles\n"
            "  sensors:      2: 1, 2\n"
            "  frames:       6 (0.05 s)\n"
            "  events:       3\n"
            "    0.00833333377 s  press, sensor 1\n"
            "    0.0166666675 s  release, sensor 1\n"
            "    0.0166666675 s  sync, sync input\n"
            "  warnings:     none\n");
  // Just the input: --info must not write the walk.c3d that a conversion would make.
  EXPECT_EQ(files.files.size(), 1u);
}

// One JSON document for the whole call, failures included, every name a valid JSON string.
TEST(ConvertCommand, InfoAsJsonHoldsEveryInputAndItsFailure) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = withEvents();
  // A quote, a backslash, a control character and a byte that is not valid UTF-8, none of which
  // may stand in a JSON string as it is. The last comes out as a lone surrogate, 0xDC00 plus the
  // byte: 0xFF gives udcff.
  const std::string odd = "a\"b\\c\x01\xff.bin";
  files.files[odd] = rawStream();
  // walk.tmot is read with the quaternion before the position, the reverse of how it was written.
  // Both orders fill the same bytes, so records are still found and the stylus and sync stay in
  // place, but the orientation draws a warning. At 60 Hz in place of the stored 120 its six frames
  // last 0.1 s.
  const Outcome json = convert(
      files, {"--info", "--json", "--items", "ODATA_QTRN,ODATA_POS,ODATA_STYLUS,ODATA_EXTSYNC",
              "--rate", "60", "walk.tmot", odd});
  // One failed input fails the call, although the document is complete and holds the other input
  // in full.
  EXPECT_EQ(json.status, kConvertFailed);
  // The odd name is escaped in two ways. As the input it goes straight into JSON, where the
  // control character becomes u0001. The error quotes it as messages show it, with the control
  // character already spelled out as x01 behind a backslash, and JSON then doubles that backslash.
  EXPECT_EQ(
      json.out,
      "[\n"
      "  {\"input\": \"walk.tmot\",\n"
      "   \"tracker\": {\"name\": \"Orvanta\", \"code\": 0},\n"
      "   \"items\": [{\"name\": \"ODATA_QTRN\", \"code\": 7}, {\"name\": \"ODATA_POS\", "
      "\"code\": 2}, {\"name\": \"ODATA_STYLUS\", \"code\": 10}, {\"name\": "
      "\"ODATA_EXTSYNC\", \"code\": 12}],\n"
      "   \"frameRate\": 60,\n"
      "   \"distanceUnit\": \"cm\",\n"
      "   \"angleUnit\": null,\n"
      "   \"angleUnitGiven\": false,\n"
      "   \"sensors\": [1, 2],\n"
      "   \"frames\": 6,\n"
      "   \"duration\": 0.1,\n"
      "   \"events\": [{\"time\": 0.0166666675, \"source\": 1, \"kind\": \"press\"}, "
      "{\"time\": 0.0333333351, \"source\": 1, \"kind\": \"release\"}, {\"time\": "
      "0.0333333351, \"source\": 255, \"kind\": \"sync\"}],\n"
      "   \"warnings\": [\"orientation values are not unit quaternions: check the output "
      "items and their order\"]},\n"
      "  {\"input\": \"a\\\"b\\\\c\\u0001\\udcff.bin\", \"error\": \"'a\\\"b\\\\c"
      "\\\\x01\\udcff.bin' holds no usable tracker settings; name one with --tracker, or "
      "try --detect (the data fit more than one reading, such as Orvanta, ODATA_POS ODATA_ORI "
      "ODATA_CRLF)\"}\n"
      "]\n")
      << json.out;
  EXPECT_EQ(std::count(json.err.begin(), json.err.end(), '\n'), 1) << json.err;
  EXPECT_EQ(files.files.size(), 2u);
}

// The file system is empty, so a run that went as far as reading walk.tmot would end with
// kConvertFailed. Getting kConvertUsage shows that the combination was refused first.
TEST(ConvertCommand, InfoAndJsonGoTogetherAndWriteNothing) {
  MemoryFileSystem files;
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"--json", "walk.tmot"},
        {"--info", "-o", "out.c3d", "walk.tmot"},
        {"--info", "--plot", "p.svg", "walk.tmot"},
        {"--info"}}) {
    EXPECT_EQ(convert(files, args).status, kConvertUsage);
  }
}

// A single input's -o or --plot that names a folder, by a separator at its end or by being one,
// puts the file into it, as with several inputs.
TEST(ConvertCommand, AnOutputThatNamesAFolderTakesTheFileIntoIt) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.folders.insert("there");
  // The first case spells out its type so that the braced ones after it can take it. made/ does
  // not exist and counts as a folder for its separator alone, while there has no separator but is
  // one. The picture is named after the recording, walk.svg, and not after the output w.c3d, and
  // an events table follows its table into the folder.
  for (const auto& [args, written] :
       {std::pair{std::vector<std::string_view>{"-o", "made/", "walk.tmot"}, "made/walk.c3d"},
        {{"-o", "there", "walk.tmot"}, "there/walk.c3d"},
        {{"--plot", "there", "-o", "w.c3d", "walk.tmot"}, "there/walk.svg"},
        {{"--format", "csv", "-o", "there/", "walk.tmot"}, "there/walk.events.csv"}}) {
    const Outcome run = convert(files, args);
    ASSERT_EQ(run.status, kConvertOk) << written << run.err;
    EXPECT_TRUE(files.files.contains(written)) << written;
  }
  // No file may have been written under the folder's own name.
  EXPECT_FALSE(files.files.contains("there"));
}

// The bytes of a file are of no use on a terminal, and a name may not pass for another kind.
TEST(ConvertCommand, OutputsThatWouldMisleadAreSaid) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.terminal = true;
  const Outcome terminal = convert(files, {"-o", "-", "walk.tmot"});
  EXPECT_EQ(terminal.status, kConvertUsage);
  EXPECT_EQ(terminal.err,
            "vantrel-convert: standard output is a terminal: redirect it or give -o FILE\n");
  // The refusal has to come before the first byte, as nothing can be taken back from a terminal.
  EXPECT_TRUE(files.standardOutputBytes.empty());
  // A misleading extension brings a warning and not a failure, and the file is written. That
  // standard output is still a terminal makes no difference to a run that writes to a named file.
  const Outcome text = convert(files, {"-o", "out.txt", "walk.tmot"});
  EXPECT_EQ(text.status, kConvertOk);
  EXPECT_EQ(text.err,
            "vantrel-convert: warning: 'out.txt' holds a C3D file, whatever its name says; end "
            "its name in .c3d, or give --format\n");
  // The extension is compared in any case, so .C3D is no mismatch and draws no warning.
  EXPECT_EQ(convert(files, {"-o", "out.C3D", "walk.tmot"}).err, "");
}

// --no-clobber refuses at once what is there, and the save refuses what appears meanwhile.
TEST(ConvertCommand, NoClobberKeepsExistingFiles) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.files["raw.tmot"] = tmotRecording();
  files.files["walk.c3d"] = {1};
  // In the batch below raw.tmot's C3D name is free and just its picture exists. One file to be
  // kept skips the whole recording, which is why out/raw.c3d must be missing at the end.
  files.files["pictures/raw.svg"] = {2};
  // What is kept was asked for: a re-run that finds every file there fails nothing.
  const Outcome single = convert(files, {"-n", "walk.tmot"});
  EXPECT_EQ(single.status, kConvertOk);
  EXPECT_EQ(single.err,
            "vantrel-convert: 'walk.c3d' exists, and --no-clobber keeps it; nothing converted\n");
  const Outcome batch =
      convert(files, {"--no-clobber", "-o", "out", "--plot", "pictures", "walk.tmot", "raw.tmot"});
  EXPECT_EQ(batch.status, kConvertOk);
  EXPECT_EQ(batch.err,
            "vantrel-convert: 'raw.tmot' skipped: 'pictures/raw.svg' exists, and --no-clobber "
            "keeps it\n");
  EXPECT_NE(batch.out.find("converted 1 of 2 recordings, 1 skipped\n"), std::string::npos)
      << batch.out;
  // A failure among the skipped still fails the run.
  const Outcome failing = convert(files, {"-n", "-o", "out", "walk.tmot", "missing.tmot"});
  // walk.tmot is skipped here because the batch above has written out/walk.c3d. The missing input
  // counts as a failure and not as skipped, so the total names one skipped and none converted.
  EXPECT_EQ(failing.status, kConvertFailed);
  EXPECT_NE(failing.out.find("converted 0 of 2 recordings, 1 skipped\n"), std::string::npos)
      << failing.out;
  EXPECT_TRUE(files.files.contains("out/walk.c3d"));
  EXPECT_FALSE(files.files.contains("out/raw.c3d"));
  EXPECT_EQ(files.files.at("walk.c3d"), Bytes{1});
  EXPECT_EQ(files.files.at("pictures/raw.svg"), Bytes{2});
  // Without it, the file is replaced as ever.
  EXPECT_EQ(convert(files, {"walk.tmot"}).status, kConvertOk);
  // The old file was a single byte. More than 512 means more than the header block that begins a
  // C3D file, so the data came with it.
  EXPECT_GT(files.files.at("walk.c3d").size(), 512u);
}

TEST(ConvertCommand, FailedWriteKeepsTheOldOutputAndSaysWhy) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.files["walk.c3d"] = {1, 2, 3};
  // A C3D file is longer than its 512-byte header, so it cannot fit into 100 bytes and the save
  // runs out of room. The old output has to survive that, which rules out writing over it in
  // place.
  files.writeLimit = 100;
  const Outcome run = convert(files, {"walk.tmot"});
  EXPECT_EQ(run.status, kConvertFailed);
  EXPECT_EQ(run.err, "vantrel-convert: cannot write 'walk.c3d': No space left on device\n");
  EXPECT_EQ(files.files.at("walk.c3d"), (Bytes{1, 2, 3}));
}

TEST(ConvertCommand, RefusesToWriteOverTheInput) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.files["raw.c3d"] = rawStream();
  // The link leads to the recording under another name, so comparing the two names would not be
  // enough to notice the clash.
  files.links["link.tmot"] = "walk.tmot";
  const std::map<std::string, Bytes> before = files.files;
  const struct {
    std::vector<std::string_view> args;
    const char* output;
  } cases[] = {
      {{"-o", "walk.tmot", "walk.tmot"}, "walk.tmot"},
      {{"-o", "link.tmot", "walk.tmot"}, "link.tmot"},
      // The default output of an input that already ends in .c3d is the input.
      {{"--tracker", "Orvanta", "raw.c3d"}, "raw.c3d"},
  };
  for (const auto& c : cases) {
    const Outcome run = convert(files, c.args);
    EXPECT_EQ(run.status, kConvertFailed);
    EXPECT_EQ(run.err, "vantrel-convert: the output '" + std::string(c.output) +
                           "' is the input itself; name another with -o\n");
    // No write was even begun, so the refusal comes before the save and does not depend on the
    // save failing.
    EXPECT_TRUE(files.writeSizes.empty());
  }
  EXPECT_EQ(files.files, before);
}

TEST(ConvertCommand, StandardOutputTakesTheFileAndTheSummaryMovesToStandardError) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  const Outcome run = convert(files, {"-o", "-", "walk.tmot"});
  ASSERT_EQ(run.status, kConvertOk) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("frames: 5\nangles: radians (detected)\nwritten: standard output\n"),
            std::string::npos);
  // The dash stands for standard output and must not end up as the name of a file.
  EXPECT_EQ(files.files.count("-"), 0u);
  ASSERT_EQ(convert(files, {"walk.tmot"}).status, kConvertOk);
  // The bytes from the first run are still there, as the second wrote to a file. Being equal they
  // show that the contents do not depend on where they go.
  EXPECT_EQ(files.standardOutputBytes, files.files.at("walk.c3d"));

  // Standard output has no old contents to keep, so what remains to be checked is that the failure
  // is told, with the stream named in place of a file.
  files.writeLimit = 10;
  const Outcome failed = convert(files, {"-o", "-", "walk.tmot"});
  EXPECT_EQ(failed.err, "vantrel-convert: cannot write standard output: No space left on device\n");
}

TEST(ConvertCommand, EveryFailureIsOneLineWithItsReason) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.files["changing.tmot"] = tmotRecording();
  files.changing.insert("changing.tmot");
  files.files["locked.tmot"] = tmotRecording();
  files.unreadable["locked.tmot"] = "Permission denied";
  // The expected text leaves out the program's name and the line end, which the loop adds.
  // Comparing the whole of standard error then also shows that nothing else was printed.
  const struct {
    std::vector<std::string_view> args;
    bool outOfMemory;
    std::string err;
  } cases[] = {
      {{"locked.tmot"}, false, "cannot read 'locked.tmot': Permission denied"},
      {{"changing.tmot"},
       false,
       "cannot read 'changing.tmot': The file changed while it was being read"},
      {{"walk.tmot"}, true, "not enough memory to convert 'walk.tmot'"},
      // Control characters in a name are shown escaped.
      {{"new\nline\x1b.tmot"},
       false,
       "cannot read 'new\\nline\\x1b.tmot': No such file or directory"},
      {{"-o", "tab\t\u0085.c3d", "walk.tmot"}, true, "not enough memory to convert 'walk.tmot'"},
  };
  for (const auto& c : cases) {
    // Set anew for each case, so that a case that runs out of memory does not make the next one
    // fail for the same reason.
    files.outOfMemory = c.outOfMemory;
    const Outcome run = convert(files, c.args);
    EXPECT_EQ(run.status, kConvertFailed);
    EXPECT_EQ(run.err, "vantrel-convert: " + c.err + "\n");
  }
  // The shortage has to be lifted first, or the run below would report it and never come to
  // creating its output. The output's name is then quoted with its tab and its non-ASCII control
  // character both escaped.
  files.outOfMemory = false;
  files.createFailure = "Permission denied";
  EXPECT_EQ(convert(files, {"-o", "tab\t\u0085.c3d", "walk.tmot"}).err,
            "vantrel-convert: cannot write 'tab\\t\\u0085.c3d': Permission denied\n");
}

TEST(ConvertCommand, ItemLists) {
  std::ostringstream err;
  // Errors of all the calls gather in one stream, which is not looked at; the cases go by the
  // result alone.
  const auto parsed = [&](std::string_view items) {
    return parseConvertArguments({"--items", items, "in.tmot"}, err);
  };
  // An empty text is a valid list of no items. An empty entry within a list is not: a comma at the
  // end, a comma alone and two in a row are refused below.
  EXPECT_EQ(parsed("")->items, std::vector<OutputItemCode>{});
  // The parser takes a negative code as it stands, and keeps the order and the repetition, since
  // the list describes how a record is laid out. 99999999999 is refused below because it does not
  // fit into 32 bits.
  EXPECT_EQ(parsed("ODATA_POS,7,-5,ODATA_POS")->items, (std::vector<OutputItemCode>{2, 7, -5, 2}));
  EXPECT_FALSE(parsed("ODATA_POS,"));
  EXPECT_FALSE(parsed(","));
  EXPECT_FALSE(parsed("2,,3"));
  EXPECT_FALSE(parsed("99999999999"));
}

TEST(ConvertCommand, HelpVersionAndTheFormsOfOptions) {
  MemoryFileSystem files;
  const Outcome help = convert(files, {"--help"});
  EXPECT_EQ(help.status, kConvertOk);
  EXPECT_TRUE(help.out.starts_with("usage: vantrel-convert [OPTIONS] INPUT...\n")) << help.out;
  for (std::string_view option : {"--tracker", "--rate", "--items", "--metric", "--degrees",
                                  "--radians", "--strict", "--output", "--plot", "--jobs", "--list",
                                  "--info", "--json", "--version", "--", "Examples:"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(convert(files, {"-h"}).out, help.out);
  // The input does not exist and the status is still good: --version answers at once and reads
  // nothing.
  const Outcome version = convert(files, {"--version", "any.tmot"});
  EXPECT_EQ(version.status, kConvertOk);
  EXPECT_EQ(version.out, "vantrel-convert " VANTREL_VERSION "\n");
  EXPECT_TRUE(files.files.empty());

  files.files["walk.tmot"] = tmotRecording();
  // Every option that takes a value here has it joined with an equals sign, in the long form. One
  // run that takes them all together also shows that none of them swallows the argument after it.
  const Outcome joined =
      convert(files, {"--rate=60hz", "--output=out.c3d", "--jobs=1", "--items=ODATA_POS,4,1",
                      "--tracker=Orvanta", "walk.tmot"});
  ASSERT_EQ(joined.status, kConvertOk) << joined.err;
  EXPECT_EQ(test::floatAt(files.files.at("out.c3d"), 20), 60.0f);

  // After --, a name that looks like an option is an input.
  files.files["--metric.tmot"] = tmotRecording();
  const Outcome ended = convert(files, {"--", "--metric.tmot"});
  ASSERT_EQ(ended.status, kConvertOk) << ended.err;
  // The recording keeps its inches, so the leading --metric of the name was not taken for the
  // option.
  EXPECT_EQ(C3DFile(files.files.at("--metric.c3d")).text(1, "UNITS"), "in  ");
}

TEST(ConvertCommand, OutputNames) {
  std::ostringstream err;
  // One output name to work out: the arguments as given, the one input among them that is asked
  // about, and the name it should get. The names are compared as text, and no file system takes
  // part.
  struct OutputName {
    std::vector<std::string_view> args;
    std::string_view input;
    std::string output;
  };
  // With one input -o is the file's name; with several it is a folder, whether or not it ends in a
  // separator. Without it each output goes beside its input. In dir.v2/raw the dot belongs to the
  // folder, so the extension is added at the end and nothing is cut off. A vector and not an
  // array, because the Windows cases are appended.
  std::vector<OutputName> cases = {
      {{"in.tmot"}, "in.tmot", "in.c3d"},
      {{"dir.v2/raw"}, "dir.v2/raw", "dir.v2/raw.c3d"},
      {{"-o", "x.c3d", "in.tmot"}, "in.tmot", "x.c3d"},
      {{"-o", "out", "a/in.tmot", "b.bin"}, "a/in.tmot", "out/in.c3d"},
      {{"-o", "out/", "a/in.tmot", "b.bin"}, "b.bin", "out/b.c3d"},
      {{"a/in.tmot", "b.bin"}, "a/in.tmot", "a/in.c3d"},
  };
#ifdef _WIN32
  // Folders end at backslashes and drives too.
  cases.insert(
      cases.end(),
      {
          {{"C:\\dir.v2\\raw"}, "C:\\dir.v2\\raw", "C:\\dir.v2\\raw.c3d"},
          {{"-o", "out", "C:\\rec\\in.tmot", "b.bin"}, "C:\\rec\\in.tmot", "out/in.c3d"},
          {{"-o", "out\\", "C:\\rec\\in.tmot", "b.bin"}, "C:\\rec\\in.tmot", "out\\in.c3d"},
          // A drive alone is its current folder.
          {{"-o", "D:", "C:in.tmot", "b.bin"}, "C:in.tmot", "D:in.c3d"},
      });
#endif
  for (const auto& c : cases) {
    const std::optional<ConvertOptions> options = parseConvertArguments(c.args, err);
    ASSERT_TRUE(options) << err.str();
    EXPECT_EQ(outputFor(*options, c.input), c.output);
  }
}

// Sensor 1 turned by 1 in azimuth, then by 170: degrees, which its first sample does not tell.
Bytes turn(float firstAzimuth, const std::vector<OutputItemCode>& items = kItems) {
  RecordingWriter writer(kOrvanta, items);
  for (float azimuth : {firstAzimuth, 170.0f}) {
    Sample sample = test::withAngles(at(1, 10, 20, 30), azimuth, 0, 0);
    // A fourth value counts only when the items hold a quaternion. With a first azimuth of 0 the
    // first sample is then (0, 0, 0, 1), which has length 1, where four zeros would be no rotation
    // at all.
    sample.orientation[3] = 1;
    writer.record(sample);
  }
  return writer.stream();
}

TEST(ConvertCommand, AngleUnitsAreDetectedUnlessForced) {
  MemoryFileSystem files;
  // Without --detect the first sample decides. An azimuth of 1 lies within half a turn of radians,
  // so this recording is taken for radians although 170 follows; the 90 of the next lies beyond
  // 3.14 and is taken for degrees.
  files.files["slight.tmot"] = wrapTmot({.tracker = 0, .items = kItems}, turn(1));
  files.files["quarter.tmot"] = wrapTmot({.tracker = 0, .items = kItems}, turn(90));
  files.files["slight.bin"] = turn(1);
  const std::vector<OutputItemCode> quaternion = {ODATA_POS, ODATA_QTRN};
  files.files["q.tmot"] = wrapTmot({.tracker = 0, .items = quaternion}, turn(0, quaternion));
  const double degree = std::numbers::pi / 180;
  // Each case pairs the words of the summary with a number read from the file, so a unit that is
  // reported but not used would show. An azimuth of 1 gives 0.84 as radians and 0.017 as degrees.
  const struct {
    std::vector<std::string_view> args;
    const char* angles;
    // Where the tip of the x axis points in y: the sine of the azimuth.
    double tipY;
  } cases[] = {
      {{"slight.tmot"}, "radians (detected)", std::sin(1.0)},
      {{"--degrees", "slight.tmot"}, "degrees (as given)", std::sin(degree)},
      {{"quarter.tmot"}, "degrees (detected)", 1.0},
      {{"--radians", "quarter.tmot"}, "radians (as given)", std::sin(90.0)},
      {{"--tracker", "Orvanta", "--degrees", "slight.bin"}, "degrees (as given)", std::sin(degree)},
      {{"--radians", "q.tmot"}, "no Euler angles", 0.0},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> args = c.args;
    // One output name for all the cases, put in front of each case's own arguments; a later case
    // replaces the file of the one before.
    args.insert(args.begin(), {"-o", "out.c3d"});
    const Outcome run = convert(files, args);
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_NE(run.out.find("\nangles: " + std::string(c.angles) + "\n"), std::string::npos)
        << run.out;
    const C3DFile file(files.files.at("out.c3d"));
    // Point 1 of a frame is the tip of sensor 1's x axis, one unit away from its origin. The
    // origin lies at y = 20, so taking 20 off leaves the sine of the azimuth.
    EXPECT_NEAR(file.point(0, 1)[1] - 20.0, c.tipY, 1e-5) << c.angles;
  }
}

// A recording of `frames` frames of two sensors.
Bytes tmotOf(int frames) {
  RecordingWriter writer(kOrvanta, kItems);
  for (int frame = 0; frame < frames; ++frame) {
    // Sensor 1 moves one unit along x with every frame, so frames that were lost or put in the
    // wrong order would change the converted bytes.
    writer.record(at(1, static_cast<float>(frame))).record(at(2, 4, 5, 6));
  }
  return wrapTmot({.tracker = 0, .items = kItems, .rateSelector = 3}, writer.stream());
}

TEST(ConvertCommand, SeveralInputsEachConvertOnTheirOwnAndReportInOrder) {
  MemoryFileSystem files;
  // The first takes longest, so with several jobs the others finish before it.
  files.files["a/long.tmot"] = tmotOf(20000);
  files.files["raw.bin"] = rawStream();
  files.files["b/walk.tmot"] = tmotOf(5);
  const std::string lines =
      "a/long.tmot -> out/long.c3d: 20000 frames, 2 sensors, 0 events, 120 Hz, inches, "
      "angles: radians (detected)\n"
      "b/walk.tmot -> out/walk.c3d: 5 frames, 2 sensors, 0 events, 120 Hz, inches, "
      "angles: radians (detected)\n"
      "converted 2 of 4 recordings\n";
  const std::string errors =
      "vantrel-convert: 'raw.bin' failed: 'raw.bin' holds no usable tracker settings; name one "
      "with --tracker, or try --detect (the data fit more than one reading, such as Orvanta, "
      "ODATA_POS ODATA_ORI ODATA_CRLF)\n"
      "vantrel-convert: 'missing.tmot' failed: cannot read 'missing.tmot': No such file or "
      "directory\n";
  // The same text is expected from one job and from four, so reports have to follow the order of
  // the inputs and not the order in which the conversions finish. The second round finds the first
  // round's files in place and replaces them.
  for (std::string_view jobs : {"1", "4"}) {
    const Outcome run = convert(
        files, {"-j", jobs, "-o", "out", "a/long.tmot", "raw.bin", "missing.tmot", "b/walk.tmot"});
    EXPECT_EQ(run.status, kConvertFailed);
    EXPECT_EQ(run.out, lines);
    EXPECT_EQ(run.err, errors);
  }
  // The folder that -o names was made for the outputs, and no other was.
  EXPECT_EQ(files.folders, std::set<std::string>{"out"});
  ASSERT_EQ(convert(files, {"-o", "single.c3d", "b/walk.tmot"}).status, kConvertOk);
  // A recording converted among others has to give the same bytes as one converted alone.
  EXPECT_EQ(files.files.at("out/walk.c3d"), files.files.at("single.c3d"));

  // Without -o each file goes beside its input; all succeeding is success.
  const Outcome beside = convert(files, {"b/walk.tmot", "a/long.tmot"});
  EXPECT_EQ(beside.status, kConvertOk) << beside.err;
  EXPECT_TRUE(beside.out.ends_with("converted 2 of 2 recordings\n"));
  EXPECT_EQ(files.files.at("b/walk.c3d"), files.files.at("single.c3d"));
  EXPECT_TRUE(files.files.contains("a/long.c3d"));

  // taken is a file, so no folder of that name can be made. That is one failure of the whole run,
  // told once and not for each input, and the file keeps its byte.
  files.files["taken"] = {1};
  const Outcome notAFolder = convert(files, {"-o", "taken", "b/walk.tmot", "a/long.tmot"});
  EXPECT_EQ(notAFolder.status, kConvertFailed);
  EXPECT_EQ(notAFolder.err, "vantrel-convert: cannot make the folder 'taken': Not a directory\n");
  EXPECT_EQ(files.files.at("taken"), Bytes{1});
}

TEST(ConvertCommand, RefusesFilesThatWouldReplaceAnInputOrEachOther) {
  MemoryFileSystem files;
  files.files["a/walk.tmot"] = tmotRecording();
  files.files["b/walk.tmot"] = tmotRecording();
  files.files["x.tmot"] = tmotRecording();
  files.files["x.c3d"] = rawStream();
  // Clashes are found by the file a name leads to, while the message keeps the spelling given:
  // ./a//walk.c3d is a/walk.c3d. The first input to claim an output keeps it and the later one
  // fails. With x.tmot and x.c3d both fail, the first because its output is the other's input, the
  // second because its output is its own.
  const struct {
    std::vector<std::string_view> args;
    std::string err;
  } cases[] = {
      {{"-o", "out", "a/walk.tmot", "b/walk.tmot"},
       "vantrel-convert: 'b/walk.tmot' failed: the output 'out/walk.c3d' is also written for "
       "'a/walk.tmot'\n"},
      {{"a/walk.tmot", "./a//walk.tmot"},
       "vantrel-convert: './a//walk.tmot' failed: the output './a//walk.c3d' is also written for "
       "'a/walk.tmot'\n"},
      {{"--tracker", "Orvanta", "x.tmot", "x.c3d"},
       "vantrel-convert: 'x.tmot' failed: the output 'x.c3d' is the input 'x.c3d'; name another "
       "with -o\n"
       "vantrel-convert: 'x.c3d' failed: the output 'x.c3d' is the input itself; name another "
       "with -o\n"},
      {{"--plot", "a/walk.tmot", "a/walk.tmot"},
       "vantrel-convert: the plot 'a/walk.tmot' is the input itself; name another with --plot\n"},
      {{"--plot", "same", "-o", "same", "a/walk.tmot"},
       "vantrel-convert: the plot 'same' is also written for 'a/walk.tmot'\n"},
  };
  for (const auto& c : cases) {
    // Only files that were there before the run are compared. An input that does not clash may
    // still be converted and add its output, so the copy is put back after each case to give the
    // next the same start.
    const std::map<std::string, Bytes> before = files.files;
    const Outcome run = convert(files, c.args);
    EXPECT_EQ(run.status, kConvertFailed);
    EXPECT_EQ(run.err, c.err);
    for (const auto& [name, bytes] : before) {
      EXPECT_EQ(files.files.at(name), bytes) << name;
    }
    files.files = before;
  }
}

// Sensors that do not turn, with their items in this order.
Bytes unturnedStream(const std::vector<OutputItemCode>& items) {
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 10; ++frame) {
    writer.record(test::unturned(at(1, 1, 2, 3))).record(test::unturned(at(2, 4, 5, 6)));
  }
  return writer.stream();
}

TEST(ConvertCommand, WarnsOfSamplesThatLookWrongAndStrictFailsThem) {
  MemoryFileSystem files;
  files.files["good.bin"] = unturnedStream({ODATA_QTRN, ODATA_POS});
  // Both streams hold the same samples in records of the same length, so records are found in
  // either. Read with the quaternion first, the values taken for it here begin with the position
  // 1, 2, 3 and are far from length 1.
  files.files["bad.bin"] = unturnedStream({ODATA_POS, ODATA_QTRN});
  // Puts the settings in front of a case's own arguments, the same for both files, so that just
  // one of them is read in the wrong order. It works on its own copy of the list.
  const auto reading = [](std::vector<std::string_view> args) {
    args.insert(args.begin(), {"--tracker", "Orvanta", "--items", "ODATA_QTRN,ODATA_POS"});
    return args;
  };
  const std::string doubt =
      "orientation values are not unit quaternions: check the output items and their order";

  const Outcome warned = convert(files, reading({"bad.bin"}));
  EXPECT_EQ(warned.status, kConvertOk);
  EXPECT_EQ(warned.err, "vantrel-convert: warning: bad.bin: " + doubt + "\n");
  EXPECT_TRUE(warned.out.ends_with("written: bad.c3d\n")) << warned.out;
  // Taken away so that its absence after the strict run shows that run wrote nothing.
  files.files.erase("bad.c3d");

  const Outcome strict = convert(files, reading({"--strict", "bad.bin"}));
  EXPECT_EQ(strict.status, kConvertFailed);
  // The doubt that was a warning above is now the reason for the failure, and standard output
  // stays empty because no summary is given for a file that was not made.
  EXPECT_EQ(strict.err, "vantrel-convert: 'bad.bin' looks wrong for its settings: " + doubt + "\n");
  EXPECT_EQ(strict.out, "");
  EXPECT_FALSE(files.files.contains("bad.c3d"));

  const Outcome batch = convert(files, reading({"-o", "out", "good.bin", "bad.bin"}));
  EXPECT_EQ(batch.status, kConvertOk);
  EXPECT_EQ(batch.err, "vantrel-convert: warning: bad.bin: " + doubt + "\n");
  EXPECT_TRUE(batch.out.ends_with("converted 2 of 2 recordings\n")) << batch.out;
  // Removed for the same reason as bad.c3d above: the strict batch must not find it already there.
  files.files.erase("out/bad.c3d");

  const Outcome strictBatch =
      convert(files, reading({"--strict", "-o", "out", "good.bin", "bad.bin"}));
  EXPECT_EQ(strictBatch.status, kConvertFailed);
  EXPECT_EQ(
      strictBatch.err,
      "vantrel-convert: 'bad.bin' failed: 'bad.bin' looks wrong for its settings: " + doubt + "\n");
  EXPECT_TRUE(strictBatch.out.ends_with("converted 1 of 2 recordings\n")) << strictBatch.out;
  EXPECT_TRUE(files.files.contains("out/good.c3d"));
  EXPECT_FALSE(files.files.contains("out/bad.c3d"));
}

TEST(ConvertCommand, PlotsGoBesideTheirFiles) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.files["b/walk2.tmot"] = tmotRecording();
  const Outcome one = convert(files, {"--plot", "walk.svg", "walk.tmot"});
  ASSERT_EQ(one.status, kConvertOk) << one.err;
  EXPECT_TRUE(one.out.ends_with("written: walk.c3d\nplot: walk.svg\n")) << one.out;
  // A reference into the file map. Adding files leaves it valid, but erasing walk.svg further down
  // ends it, so it must not be used after that.
  const Bytes& svg = files.files.at("walk.svg");
  EXPECT_TRUE(std::string(svg.begin(), svg.end()).starts_with("<?xml"));

  // With several inputs --plot names a folder, as -o does, and each picture takes its recording's
  // name there. The C3D files, with no -o, still go beside their inputs.
  const Outcome two = convert(files, {"--plot=pictures", "walk.tmot", "b/walk2.tmot"});
  ASSERT_EQ(two.status, kConvertOk) << two.err;
  EXPECT_NE(two.out.find("b/walk2.tmot -> b/walk2.c3d: "), std::string::npos);
  EXPECT_NE(two.out.find(", plot pictures/walk2.svg\n"), std::string::npos);
  EXPECT_EQ(files.folders, std::set<std::string>{"pictures"});
  // The picture is the same as the one made for a single input, so it depends on the recording and
  // not on where it is written.
  EXPECT_EQ(files.files.at("pictures/walk.svg"), svg);

  // The C3D file fits where the picture does not: neither replaces its target, and the total
  // counts no conversion.
  files.files.erase("walk.svg");
  files.files["walk.c3d"] = {1, 2, 3};
  files.files["pictures/walk.svg"] = {4, 5};
  // Just the pictures have no room; the C3D files could be written. Both have to be saved together
  // or not at all.
  files.full = {"walk.svg", "pictures/walk.svg", "pictures/walk2.svg"};
  const Outcome full = convert(files, {"--plot", "walk.svg", "walk.tmot"});
  EXPECT_EQ(full.status, kConvertFailed);
  EXPECT_EQ(full.err, "vantrel-convert: cannot write 'walk.svg': No space left on device\n");
  EXPECT_FALSE(files.files.contains("walk.svg"));
  EXPECT_EQ(files.files.at("walk.c3d"), (Bytes{1, 2, 3}));
  // An earlier run wrote this file. Without it, its absence at the end shows that the failed
  // picture held back the C3D file too.
  files.files.erase("b/walk2.c3d");
  const Outcome both = convert(files, {"--plot=pictures", "walk.tmot", "b/walk2.tmot"});
  EXPECT_EQ(both.status, kConvertFailed);
  EXPECT_TRUE(both.out.ends_with("converted 0 of 2 recordings\n")) << both.out;
  EXPECT_EQ(files.files.at("walk.c3d"), (Bytes{1, 2, 3}));
  EXPECT_EQ(files.files.at("pictures/walk.svg"), (Bytes{4, 5}));
  EXPECT_FALSE(files.files.contains("b/walk2.c3d"));
}

// A path may name another file by the time the save is made than when it was checked: the
// save refuses what it would write, not what the check saw.
TEST(ConvertCommand, TheSaveRefusesAnInputThatTheCheckDidNotSee) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.files["b.tmot"] = tmotRecording();
  files.links["late.c3d"] = "walk.tmot";
  // The second link leads to the other input of the batch and not to the one being converted. The
  // save therefore has to refuse every recording of the run, not just its own.
  files.links["out/walk.c3d"] = "b.tmot";
  // Names listed here hide where they lead from the check made beforehand, so the clash comes to
  // light only when the save is made.
  files.unseen = {"late.c3d", "out/walk.c3d"};
  const std::map<std::string, Bytes> before = files.files;
  const struct {
    std::vector<std::string_view> args;
    std::string err;
  } cases[] = {
      {{"-o", "late.c3d", "walk.tmot"},
       "vantrel-convert: cannot write 'late.c3d': Is the recording being read\n"},
      {{"-o", "out", "walk.tmot", "b.tmot"},
       "vantrel-convert: 'walk.tmot' failed: cannot write 'out/walk.c3d': Is the recording "
       "being read\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = convert(files, c.args);
    EXPECT_EQ(run.status, kConvertFailed);
    EXPECT_EQ(run.err, c.err);
  }
  // Just the two recordings are compared and not the whole map, as b.tmot's own conversion in the
  // batch may add a file.
  EXPECT_EQ(files.files.at("walk.tmot"), before.at("walk.tmot"));
  EXPECT_EQ(files.files.at("b.tmot"), before.at("b.tmot"));
}

// The per cent shown each time the line was drawn, and whether the line was taken away at the
// end.
struct ProgressShown {
  std::vector<int> percents;
  bool clearedAtEnd;
};

// Reads back what was sent to a terminal. Each drawing begins with a carriage return and the
// subject, so searching for that text finds the drawings in order, and the number after it is the
// per cent. The subject is the quoted name of a single input or the number of recordings.
ProgressShown progressOn(const std::string& terminal, const std::string& subject) {
  // A carriage return and the sequence that erases to the end of the line. They have to be the
  // very last thing sent, or something would be left on the screen.
  ProgressShown shown{{}, terminal.ends_with("\r\x1b[K")};
  const std::string start = "\rconverting " + subject + ": ";
  for (std::size_t at = terminal.find(start); at != std::string::npos;
       at = terminal.find(start, at + 1)) {
    // std::stoi stops at the first character that is no digit, so what follows the number does not
    // matter. It throws when no number follows, which fails the test.
    shown.percents.push_back(std::stoi(terminal.substr(at + start.size())));
  }
  return shown;
}

TEST(ConvertCommand, ProgressIsShownOnATerminalOnceAConversionTakesAWhile) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotOf(20000);
  files.files["b.tmot"] = tmotOf(5);
  const struct {
    std::vector<std::string_view> args;
    std::string subject;
  } cases[] = {
      {{"walk.tmot"}, "'walk.tmot'"},
      {{"walk.tmot", "b.tmot"}, "2 recordings"},
  };
  for (const auto& c : cases) {
    std::ostringstream terminal;
    // A wait of 0 ms shows the progress at once, so the test needs no slow conversion. The wait of
    // an hour further down is never reached, and then nothing at all may be drawn.
    const Outcome run = convert(files, c.args, {&terminal, std::chrono::milliseconds(0)});
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    const ProgressShown shown = progressOn(terminal.str(), c.subject);
    // Fewer than two drawings would make the check of their order pass without showing anything.
    ASSERT_GE(shown.percents.size(), 2u) << terminal.str();
    // The per cent may stay the same but not go back, also when two recordings share one line.
    EXPECT_TRUE(std::is_sorted(shown.percents.begin(), shown.percents.end())) << terminal.str();
    // The last flush of a file tells nothing of its progress: a save ends at 90 per cent.
    EXPECT_GE(shown.percents.back(), 90);
    EXPECT_TRUE(shown.clearedAtEnd);
    // Progress goes to the stream it was given and must not leak into the error messages.
    EXPECT_EQ(run.err.find('\r'), std::string::npos);

    std::ostringstream quiet;
    ASSERT_EQ(convert(files, c.args, {&quiet, std::chrono::hours(1)}).status, kConvertOk);
    EXPECT_EQ(quiet.str(), "");
  }
}

}  // namespace
}  // namespace vantrel
