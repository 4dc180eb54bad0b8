#include "app/convert/convert_command.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "c3d_reader.h"
#include "fake_files.h"
#include "test_support.h"

namespace vantrel {
namespace {

using testing::at;
using testing::C3DFile;
using testing::MemoryFileSystem;
using Bytes = std::vector<std::uint8_t>;

const std::vector<OutputItemCode> kItems = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

Bytes rawStream() {
  RecordingWriter writer(kOrvanta, kItems);
  for (int frame = 0; frame < 5; ++frame) {
    writer.record(at(1, 1, 2, 3)).record(at(2, 4, 5, 6));
  }
  return writer.stream();
}

Bytes tmotRecording() {
  return wrapTmot({.tracker = 0, .items = kItems, .rateSelector = 3}, rawStream());
}

struct Outcome {
  int status;
  std::string out, err;
};

Outcome convert(MemoryFileSystem& files, const std::vector<std::string_view>& args) {
  std::ostringstream out, err;
  const auto options = parseConvertArguments(args, err);
  const int status = options ? runConvert(*options, files, out, err) : kConvertUsage;
  return {status, out.str(), err.str()};
}

TEST(ConvertCommand, TmotRecordingWithItsStoredSettings) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  const Outcome run = convert(files, {"walk.tmot"});
  ASSERT_EQ(run.status, kConvertOk) << run.err;
  EXPECT_EQ(run.out, "frame rate: 120 Hz\nsensors: 2\nevents: 0\nframes: 5\nwritten: walk.c3d\n");
  const C3DFile file(files.files.at("walk.c3d"));
  EXPECT_EQ(file.headerWord(2), 8);
  EXPECT_EQ(file.headerWord(5), 5);
  EXPECT_EQ(file.text(1, "UNITS"), "in  ");
  EXPECT_EQ(testing::floatAt(file.bytes, 20), 120.0f);
}

TEST(ConvertCommand, OverridesReplaceSingleStoredSettings) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  const Outcome run = convert(files, {"--rate", "60hz", "--metric", "-o", "out.c3d", "walk.tmot"});
  ASSERT_EQ(run.status, kConvertOk) << run.err;
  const C3DFile file(files.files.at("out.c3d"));
  EXPECT_EQ(testing::floatAt(file.bytes, 20), 60.0f);
  EXPECT_EQ(file.text(1, "UNITS"), "cm  ");
  EXPECT_EQ(file.headerWord(2), 8);

  const Outcome unreadable = convert(files, {"--items", "ODATA_POS,ODATA_WX_RPOS", "walk.tmot"});
  EXPECT_EQ(unreadable.status, kConvertFailed);
  EXPECT_NE(unreadable.err.find("describes no readable record"), std::string::npos);

  // Tracker 7 stores no rate: its sensors share 120 Hz, with overrides or without.
  RecordingWriter writer(kWendrix, kItems);
  for (int frame = 0; frame < 3; ++frame) {
    writer.record(at(1)).record(at(2)).record(at(3));
  }
  files.files["three.tmot"] = wrapTmot({.tracker = kWendrix, .items = kItems}, writer.stream());
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"three.tmot"}, {"--radians", "three.tmot"}}) {
    const Outcome shared = convert(files, args);
    ASSERT_EQ(shared.status, kConvertOk) << shared.err;
    EXPECT_NE(shared.out.find("frame rate: 40 Hz\nsensors: 3"), std::string::npos) << shared.out;
  }
}

TEST(ConvertCommand, RawStreamWithANamedTracker) {
  MemoryFileSystem files;
  files.files["raw.bin"] = rawStream();
  for (std::string_view tracker : {"Orvanta", "0"}) {
    const Outcome run = convert(files, {"--tracker", tracker, "raw.bin"});
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_NE(run.out.find("frame rate: 240 Hz"), std::string::npos);
    const C3DFile file(files.files.at("raw.c3d"));
    EXPECT_EQ(file.headerWord(5), 5);
  }
  // The payload of a .tmot file whose settings were read, read as another tracker's stream.
  files.files["walk.tmot"] = tmotRecording();
  const Outcome items = convert(files, {"--tracker", "Orvanta", "--items", "ODATA_POS,4,ODATA_CRLF",
                                        "--rate", "50", "walk.tmot"});
  ASSERT_EQ(items.status, kConvertOk) << items.err;
  EXPECT_NE(items.out.find("frame rate: 50 Hz\nsensors: 2"), std::string::npos);
}

TEST(ConvertCommand, Failures) {
  MemoryFileSystem files;
  files.files["raw.bin"] = rawStream();
  files.files["walk.tmot"] = tmotRecording();
  files.files["empty.tmot"] = wrapTmot({.tracker = 0, .items = kItems}, {});
  const struct {
    std::vector<std::string_view> args;
    int status;
    const char* reason;
  } cases[] = {
      {{}, kConvertUsage, "no INPUT"},
      {{"a.tmot", "b.tmot"}, kConvertUsage, "more than one INPUT"},
      {{"--bogus", "walk.tmot"}, kConvertUsage, "unknown option"},
      {{"--tracker", "Nobody", "raw.bin"}, kConvertUsage, "unknown tracker"},
      {{"--tracker", "5", "raw.bin"}, kConvertUsage, "unknown tracker"},
      {{"--items", "ODATA_NOTHING", "walk.tmot"}, kConvertUsage, "unknown output item"},
      {{"walk.tmot", "--rate"}, kConvertUsage, "needs a value"},
      {{"missing.tmot"}, kConvertFailed, "cannot read"},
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
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.status == kConvertUsage ? 2 : 1)
        << run.err;
  }
  EXPECT_EQ(files.files.size(), 3u);
}

TEST(ConvertCommand, FailedWriteKeepsTheOldOutputAndSaysWhy) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = tmotRecording();
  files.files["walk.c3d"] = {1, 2, 3};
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
  EXPECT_NE(run.err.find("frames: 5\nwritten: standard output\n"), std::string::npos);
  EXPECT_EQ(files.files.count("-"), 0u);
  ASSERT_EQ(convert(files, {"walk.tmot"}).status, kConvertOk);
  EXPECT_EQ(files.standardOutputBytes, files.files.at("walk.c3d"));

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
    files.outOfMemory = c.outOfMemory;
    const Outcome run = convert(files, c.args);
    EXPECT_EQ(run.status, kConvertFailed);
    EXPECT_EQ(run.err, "vantrel-convert: " + c.err + "\n");
  }
  files.outOfMemory = false;
  files.createFailure = "Permission denied";
  EXPECT_EQ(convert(files, {"-o", "tab\t\u0085.c3d", "walk.tmot"}).err,
            "vantrel-convert: cannot write 'tab\\t\\u0085.c3d': Permission denied\n");
}

TEST(ConvertCommand, ItemLists) {
  std::ostringstream err;
  const auto parsed = [&](std::string_view items) {
    return parseConvertArguments({"--items", items, "in.tmot"}, err);
  };
  EXPECT_EQ(parsed("")->items, std::vector<OutputItemCode>{});
  EXPECT_EQ(parsed("ODATA_POS,7,-5,ODATA_POS")->items, (std::vector<OutputItemCode>{2, 7, -5, 2}));
  EXPECT_FALSE(parsed("ODATA_POS,"));
  EXPECT_FALSE(parsed(","));
  EXPECT_FALSE(parsed("2,,3"));
  EXPECT_FALSE(parsed("99999999999"));
  EXPECT_EQ(parsed("1")->output, "in.c3d");
  EXPECT_EQ(parseConvertArguments({"dir.v2/raw"}, err)->output, "dir.v2/raw.c3d");
}

}  // namespace
}  // namespace vantrel
