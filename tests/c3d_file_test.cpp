/*
 * Checks C3D output down to single bytes, from made-up recordings with known values. OneSensor
 * sends its recording through the converter, and the first test compares the result with header,
 * parameter and data sections spelled out through Expect. Other tests analyse a recording, write
 * it with fileBytes or test::writtenC3D, and read fields back through C3DFile. They cover section
 * sizes, event labels, frame counts too big for 16 bits, and input that yields no file. Sections
 * are made of 512-byte blocks, numbered from 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/c3d_reader.h"
#include "tests/memory_file.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::Analysing;
using test::at;
using test::C3DFile;
using test::given;
using test::Loaded;
using test::textAt;
using test::withAngles;
using test::withStylus;
using Bytes = std::vector<std::uint8_t>;

// Builds expected bytes.
struct Expect {
  Bytes bytes;
  // Takes ints so that values such as 0xFC need no cast; each is cut to its low byte, so 0xFC
  // stands for a stored -4.
  Expect& b(std::initializer_list<int> values) {
    for (int v : values) {
      bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return *this;
  }
  Expect& t(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Expect& w(std::uint16_t value) {
    pushU16(bytes, value);
    return *this;
  }
  Expect& f(float value) {
    pushFloat(bytes, value);
    return *this;
  }
  // `length` is the total to reach, not the number of zeros to add, and a buffer already longer
  // than that is cut.
  Expect& pad(std::size_t length) {
    bytes.resize(length, 0);
    return *this;
  }
};

// Fills with spaces up to `width`; a longer text would be cut to it.
std::string padded(const std::string& text, std::size_t width) {
  std::string result = text;
  result.resize(width, ' ');
  return result;
}

// One sensor, number 1, with position, Euler angles and a stylus, at 120 Hz in inches:
// three frames with the button pressed in the second.
const std::vector<OutputItemCode> kOneSensorItems = {ODATA_POS, ODATA_ORI, ODATA_STYLUS};

RecordingWriter oneSensor() {
  RecordingWriter writer(kOrvanta, kOneSensorItems);
  writer.record(at(1, 1, 2, 3)).record(withStylus(at(1, 1, 2, 3), 1)).record(at(1, 1, 2, 3));
  return writer;
}

// The converter's build of it, whose own fields say where the sections lie.
struct OneSensor : Loaded {
  // gtest's fatal ASSERT macros cannot stand in a constructor, so a failed step is recorded here
  // and the test goes on to its own checks.
  OneSensor() : Loaded(oneSensor(), kOrvanta, kOneSensorItems) {
    EXPECT_TRUE(process(120.0f, false, true));
    EXPECT_TRUE(converter.buildC3D());
  }
};

// The C3D file written from the analysis; empty, and a failure, when none was written.
Bytes fileBytes(const Analysing& analysing) {
  // These checks are not fatal because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(analysing.done());
  Bytes file = test::writtenC3D(analysing.stream, analysing.analysis());
  EXPECT_FALSE(file.empty());
  return file;
}

TEST(C3DFile, WholeFileOfOneSensor) {
  OneSensor one;
  const Bytes& file = one.converter.outputBytes;
  // One header block, two parameter blocks and one data block. It must be fatal, as the slices
  // below take iterators up to byte 2048.
  ASSERT_EQ(file.size(), 512u + 1024u + 512u);

  Expect header;
  // The data start in block 4: the header is block 1 and the parameters are blocks 2 and 3. The
  // pads run to fixed offsets, whatever was written before them.
  header.b({2, 80}).w(4).w(0).w(1).w(3).w(0).f(-1.0f).w(4).w(0).f(120.0f).pad(294);
  // Event times start at byte 304 with room for 18 floats, up to 376. Frames count from 1 here, so
  // a press in the second frame lies at 2 / 120 s.
  header.w(0).w(0).w(12345).w(2).w(0).f(2 / 120.0f).f(3 / 120.0f).pad(376);
  // A flag byte for each event from 376, then four-character labels from 396, padded with a space
  // when the sensor number has one digit.
  header.b({1, 1}).pad(396).t("B1T B1F ").pad(512);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 512), header.bytes);

  Expect params;
  params.b({0, 0, 2, 84});
  // A record is its name's length, its group number (negative for the group itself), the name, and
  // the distance to the next record, counted from that distance's own two bytes. Here 2 + 1 + 20
  // for the description gives 23.
  params.b({5, 0xFF}).t("POINT").w(23).b({20}).t("3-D point parameters");
  // A parameter adds its type, its number of dimensions and its data before the description: 2 + 1
  // + 1 + 2 + 1 + 21 = 28. The negative name length, 0xFC for -4, marks it as locked.
  params.b({0xFC, 1}).t("USED").w(28).b({2, 0}).w(4).b({21}).t("Number of points used");
  params.b({0xFB, 1}).t("SCALE").w(32).b({4, 0}).f(-1.0f).b({23}).t("Point data scale factor");
  params.b({0xFC, 1}).t("RATE").w(26).b({4, 0}).f(120.0f).b({17}).t("Tracker data rate");
  params.b({0xFA, 1}).t("FRAMES").w(31).b({2, 0}).w(3).b({24}).t("Number of tracker frames");
  params.b({6, 1}).t("LABELS").w(35).b({0xFF, 2, 4, 4}).t("S1O S1X S1Y S1Z ");
  params.b({12}).t("Point labels");
  // Text has type 0xFF, and its first dimension is the width of each entry: four descriptions of
  // 32 characters.
  params.b({12, 1}).t("DESCRIPTIONS").w(153).b({0xFF, 2, 32, 4});
  for (const char* d : {"Origin", "Orientation X", "Orientation Y", "Orientation Z"}) {
    params.t(padded(std::string("Sensor 1 ") + d, 32));
  }
  params.b({18}).t("Point descriptions");
  params.b({5, 1}).t("UNITS").w(36).b({0xFF, 1, 4}).t("in  ").b({26});
  params.t("Distance measurement units");
  params.b({0xF6, 1}).t("DATA_START").w(35).b({2, 0}).w(4).b({28});
  params.t("First record of tracker data");
  params.b({6, 0xFE}).t("ANALOG").w(25).b({22}).t("Analog data parameters");
  params.b({0xFC, 2}).t("USED").w(42).b({2, 0}).w(0).b({35});
  params.t("Number of analog samples per sensor");
  params.b({14, 0xFD}).t("FORCE_PLATFORM").w(28).b({25}).t("Force platform parameters");
  params.b({0xFC, 3}).t("USED").w(37).b({2, 0}).w(0).b({30});
  params.t("Number of force platforms used");
  // The events again, each with what it happened to and how, its time as minutes and seconds.
  params.b({5, 0xFC}).t("EVENT").w(9).b({6}).t("Events");
  params.b({0xFC, 4}).t("USED").w(23).b({2, 0}).w(2).b({16}).t("Number of events");
  // Two values for each of two events, minutes first; both events lie in minute 0.
  params.b({5, 4}).t("TIMES").w(57).b({4, 2, 2, 2}).f(0).f(2 / 120.0f).f(0).f(3 / 120.0f);
  params.b({34}).t("Event times: minutes, then seconds");
  params.b({8, 4}).t("CONTEXTS").w(49).b({0xFF, 2, 8, 2}).t("Stylus 1Stylus 1");
  params.b({26}).t("What the event happened to");
  // Entries are as wide as the longest one, here "Release" with 7, so "Press" gets two spaces.
  params.b({6, 4}).t("LABELS").w(33).b({0xFF, 2, 7, 2}).t("Press  Release");
  params.b({12}).t("Event labels");
  params.b({12, 4}).t("DESCRIPTIONS").w(79).b({0xFF, 2, 27, 2});
  params.t(padded("Stylus of sensor 1 pressed", 27)).t("Stylus of sensor 1 released");
  params.b({18}).t("Event descriptions");
  params.b({8, 4}).t("ICON_IDS").w(21).b({2, 1, 2}).w(0).w(0).b({11}).t("Event icons");
  params.b({13, 4}).t("GENERIC_FLAGS").w(21).b({2, 1, 2}).w(0).w(0).b({11}).t("Event flags");
  // 646 bytes up to the EVENT group and 369 for it. Checked before padding, since pad would cut a
  // section that had grown past 1024 without a word.
  ASSERT_EQ(params.bytes.size(), 646u + 369u);
  params.pad(1024);
  EXPECT_EQ(Bytes(file.begin() + 512, file.begin() + 1536), params.bytes);
  // The DATA_START record begins 431 bytes into the section; 2 bytes, its 10-letter name, the
  // distance, type and dimension count bring its value to 447, and the header's 512 make that 959.
  EXPECT_EQ(one.converter.dataStartValuePos, 959);
  EXPECT_EQ(one.converter.parameterSize, 1024);

  Expect data;
  for (int frame = 0; frame < 3; ++frame) {
    // Origin, then the tips of the X, Y and Z axes, each one unit from the origin along its axis.
    // The fourth float of each point is its residual.
    data.f(1).f(2).f(3).f(256).f(2).f(2).f(3).f(256).f(1).f(3).f(3).f(256).f(1).f(2).f(4).f(256);
  }
  data.pad(512);
  EXPECT_EQ(Bytes(file.begin() + 1536, file.end()), data.bytes);
}

// Each point adds 36 bytes to the records, 4 of label and 32 of description, to a fixed 502: 16
// points give 502 + 576 = 1078, which takes three blocks. 14 points, at 1006, are the most that
// two blocks hold, since 15 would need 1042.
TEST(C3DFile, SectionsGrowWithThePointCount) {
  const struct {
    std::vector<OutputItemCode> items;
    int sensors;
    std::uint16_t points;
    std::size_t parameterBlocks;
    std::size_t recordsLength;
  } cases[] = {
      {{ODATA_POS}, 1, 1, 2, 538},
      {{ODATA_POS, ODATA_QTRN}, 4, 16, 3, 1078},
      {{ODATA_POS}, 14, 14, 2, 1006},
      {{ODATA_DIRCOS}, 16, 64, 6, 2806},
  };
  for (const auto& c : cases) {
    RecordingWriter writer(kOrvanta, c.items);
    for (int s = 1; s <= c.sensors; ++s) {
      // One record from each sensor makes a single frame, so the data hold 16 bytes a point,
      // rounded up to whole blocks below.
      writer.record(at(static_cast<std::uint32_t>(s)));
    }
    const Analysing analysing(writer, given(kOrvanta, c.items));
    ASSERT_TRUE(analysing.done());
    const Bytes written = fileBytes(analysing);
    const C3DFile file(written);
    EXPECT_EQ(file.headerWord(2), c.points);
    EXPECT_EQ(file.word(1, "USED"), c.points);
    EXPECT_EQ(file.bytes[512 + 2], c.parameterBlocks);
    EXPECT_EQ(file.headerWord(9), c.parameterBlocks + 2);
    EXPECT_EQ(file.word(1, "DATA_START"), c.parameterBlocks + 2);
    EXPECT_EQ(file.recordsEnd, 512 + c.recordsLength);
    // The zero where the next record's name length would stand ends the list.
    EXPECT_EQ(file.bytes[file.recordsEnd], 0);
    EXPECT_EQ(file.bytes.size(),
              512 * (1 + c.parameterBlocks) + 512 * ((16u * c.points + 511) / 512));
  }
}

TEST(C3DFile, LabelsUnitsAndEvents) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  // Sensor 12's button: press, release with a sync change, press, then a sync change each frame.
  const int stylus[] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int i = 0; i < 22; ++i) {
    Sample s = withStylus(at(12), stylus[i]);
    // Sync is 0, 0, 1, 1 and then the frame's index, so it changes at index 2, together with the
    // release, and at each index from 4 on.
    s.sync = i < 2 ? 0 : i < 4 ? 1 : i;
    writer.record(s);
  }
  const Analysing analysing(writer, given(kOrvanta, items, 10.0f, std::nullopt, false));
  ASSERT_TRUE(analysing.done());
  const std::vector<Event>& events = analysing.analysis().events;
  // Four events up to index 3 (press, release, sync, press) and 18 sync changes from index 4 to
  // 21. That is four more than the header has room for.
  ASSERT_EQ(events.size(), 22u);
  const Bytes written = fileBytes(analysing);
  const C3DFile file(written);
  EXPECT_EQ(file.text(1, "LABELS"), "S12O");
  EXPECT_EQ(file.text(1, "UNITS"), "cm  ");
  EXPECT_EQ(file.headerWord(151), 18);
  // In the frame where both change, the button's event comes before the sync's. A two-digit sensor
  // number leaves no space in the label.
  EXPECT_EQ(textAt(file.bytes, 396, 20), "B12TB12FSYNCB12TSYNC");
  for (std::size_t i = 0; i < 18; ++i) {
    EXPECT_EQ(file.bytes[376 + i], 1);
    EXPECT_FLOAT_EQ(test::floatAt(file.bytes, 304 + 4 * i), events[i].time);
  }
  // The byte after the 18 flags stays zero: events past the header's room must not run on into
  // what follows.
  EXPECT_EQ(file.bytes[394], 0);
}

// A button's first event is a press and its later ones alternate, whatever other sources come
// between. Source 255 is the sync input, and a three-digit sensor number leaves no room for T or
// F.
TEST(C3DFile, EventLabelsAlternatePerButton) {
  const struct {
    std::vector<std::int32_t> sources;
    std::string labels;
  } cases[] = {
      {{3, 255, 3, 3}, "B3T SYNCB3F B3T "},
      {{1, 1, 2, 2}, "B1T B1F B2T B2F "},
      // Two buttons pressed in turn: each one's press is T and its release F.
      {{1, 2, 1, 2}, "B1T B2T B1F B2F "},
      {{2, 255, 1, 2, 255, 1, 1}, "B2T SYNCB1T B2F SYNCB1F B1T "},
      {{123, 255}, "B123SYNC"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // The one record only gives the writer a frame to write; the events are replaced below in a
    // copy of the analysis.
    const Analysing analysing(RecordingWriter(kOrvanta, {ODATA_POS}).record(at(1)),
                              given(kOrvanta, {ODATA_POS}));
    ASSERT_TRUE(analysing.done());
    // The events' kinds as decoding gives them to these sources.
    Analysis analysis = analysing.analysis();
    const std::vector<EventKind> kinds = eventKinds(c.sources);
    analysis.events.clear();
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
      analysis.events.push_back({0.5f, c.sources[i], kinds[i]});
    }
    const Bytes written = test::writtenC3D(analysing.stream, analysis);
    ASSERT_FALSE(written.empty());
    const C3DFile file(written);
    EXPECT_EQ(textAt(file.bytes, 396, c.labels.size()), c.labels);
    // The label area ends at 396 + 18 * 4 = 468, and what the labels leave of it must be zero.
    const auto labelsEnd = static_cast<std::ptrdiff_t>(396 + c.labels.size());
    EXPECT_EQ(Bytes(file.bytes.begin() + labelsEnd, file.bytes.begin() + 468),
              Bytes(72 - c.labels.size(), 0));
  }
}

// A 16-bit frame count stops at 65535, so the true count goes into LONG_FRAMES as a float and into
// the TRIAL group as two words.
TEST(C3DFile, MoreThan65535Frames) {
  const std::int32_t frames = 70000;
  RecordingWriter writer(kTallowmir, {ODATA_ORI});
  for (std::int32_t i = 0; i < frames; ++i) {
    writer.record(at(2));
  }
  const Analysing analysing(writer, given(kTallowmir, {ODATA_ORI}, 75.0f));
  ASSERT_TRUE(analysing.done());
  const Bytes written = fileBytes(analysing);
  const C3DFile file(written);
  EXPECT_EQ(file.headerWord(5), 65535);
  EXPECT_EQ(file.word(1, "FRAMES"), 65535);
  const test::C3DParameter* longFrames = file.find(1, "LONG_FRAMES");
  ASSERT_NE(longFrames, nullptr);
  EXPECT_EQ(longFrames->nameLength, -11);
  EXPECT_EQ(test::floatAt(file.bytes, longFrames->dataAt), 70000.0f);
  EXPECT_EQ(longFrames->description, "Number of tracker frames");
  EXPECT_EQ(file.groups.at(4), "TRIAL");
  EXPECT_EQ(file.word(4, "ACTUAL_START_FIELD", 0), 1);
  EXPECT_EQ(file.word(4, "ACTUAL_START_FIELD", 1), 0);
  // Low word first: 70000 = 1 * 65536 + 4464.
  EXPECT_EQ(file.word(4, "ACTUAL_END_FIELD", 0), 70000 & 0xFFFF);
  EXPECT_EQ(file.word(4, "ACTUAL_END_FIELD", 1), 1);
  EXPECT_EQ(file.find(4, "ACTUAL_END_FIELD")->nameLength, 16);
  EXPECT_EQ(file.find(4, "ACTUAL_END_FIELD")->description, "Last frame of the trial");
  EXPECT_EQ(file.bytes[file.recordsEnd], 0);
  // The records of four points, then LONG_FRAMES, the TRIAL group and its two fields, each summed
  // in the order its parts are stored. A field's two words need one dimension byte, which the
  // single float of LONG_FRAMES does not.
  EXPECT_EQ(file.recordsEnd - 512,
            502u + 36 * 4 + (2 + 11 + 2 + 1 + 1 + 4 + 1 + 24) + (2 + 5 + 2 + 1 + 16) +
                (2 + 18 + 2 + 1 + 1 + 1 + 4 + 1 + 24) + (2 + 16 + 2 + 1 + 1 + 1 + 4 + 1 + 23));
  EXPECT_EQ(file.bytes.size(), file.dataStart() + ((70000u * 4 * 16 + 511) / 512) * 512);
  EXPECT_EQ(file.point(frames - 1, 0), (std::vector<float>{0, 0, 0, 256}));
}

// The records for long recordings appear only when needed, so here EVENT takes group number 4,
// which TRIAL has in the long recording without events.
TEST(C3DFile, ShortRecordingHasNoLongFrameRecords) {
  const Bytes written = fileBytes(Analysing(oneSensor(), given(kOrvanta, kOneSensorItems, 120.0f)));
  const C3DFile file(written);
  EXPECT_EQ(file.find(1, "LONG_FRAMES"), nullptr);
  EXPECT_EQ(file.groupNumber("TRIAL"), 0);
  EXPECT_EQ(file.groupNumber("EVENT"), 4);
  // Eight POINT parameters and one each for ANALOG and FORCE_PLATFORM, then seven for EVENT.
  EXPECT_EQ(file.parameters.size(), 10u + 7u);
}

// A build that fails must leave earlier output as it was and offer nothing to read; the marker
// bytes put in before the call would show a buffer cleared too early.
TEST(C3DFile, NoSensorsBuildsNothing) {
  Loaded loaded(kOrvanta, {ODATA_POS}, Bytes(40, 0));
  EXPECT_FALSE(loaded.process());
  loaded.converter.outputBytes = {1, 2, 3};
  EXPECT_FALSE(loaded.converter.buildC3D());
  EXPECT_EQ(loaded.converter.outputBytes, (Bytes{1, 2, 3}));
  EXPECT_EQ(loaded.converter.in_avail(), 0);
}

}  // namespace
}  // namespace vantrel
