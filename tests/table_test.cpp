/*
 * Checks the CSV, TRC and events tables and the number formatting beneath them. The main test
 * analyses synthetic recordings and compares both tables with a C3D file written from the same
 * stream and analysis, so the C3D points are the reference for values, labels and frame counts.
 * The number tests call the formatters directly, on chosen cases and on random values from fixed
 * seeds, so a failure repeats on the next run. The last test compares whole tables with stored
 * files byte for byte.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "table/number_text.h"
#include "table/table_writer.h"
#include "tests/c3d_reader.h"
#include "tests/memory_file.h"
#include "tests/table_reader.h"
#include "tests/test_support.h"
#include "tests/varied_recordings.h"

namespace vantrel {
namespace {

using test::Analysing;
using test::C3DFile;
using test::given;

// The table of the recording's analysis, as the frame source hands out its frames.
std::string tableOf(const Analysing& analysing, const TableSettings& settings) {
  const Analysis& analysis = analysing.analysis();
  std::string text;
  // The writer hands over its output as spans of bytes, which are appended by pointer and length.
  // The text is returned after finish(), so that it also holds what the writer gives out at its
  // end.
  TableWriter writer(analysis, settings, [&](std::span<const std::uint8_t> bytes) {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  });
  FrameSource(analysing.stream, analysis).walk([&](const SensorFrame& f) { writer.add(f); });
  writer.finish();
  return text;
}

// The C3D file's labels, without the blanks that pad them.
std::vector<std::string> c3dLabels(const C3DFile& file, std::size_t points) {
  const std::string labels = file.text(1, "LABELS");
  std::vector<std::string> split;
  for (std::size_t p = 0; p < points; ++p) {
    // The labels lie end to end in fields of four characters: point 2 has characters 8 to 11.
    std::string label = labels.substr(4 * p, 4);
    // For a field "A1" and two blanks the last character kept is at 1, so the erase starts at 2.
    // In a field of blanks find_last_not_of gives npos, and adding 1 wraps to 0, which empties the
    // label.
    label.erase(label.find_last_not_of(' ') + 1);
    split.push_back(label);
  }
  return split;
}

// One recording to try. `inches` is the unit the analysis is told, and also the unit the C3D
// points are taken to be in.
struct Recording {
  const char* name;
  TrackerCode tracker;
  std::vector<OutputItemCode> items;
  int sensors;
  int frames;
  float angleAmplitude;
  bool inches;
};

// Every value of every complete frame is the C3D file's to the micrometre, in the unit asked
// for, under the C3D file's labels; the unfinished last frame makes no row.
TEST(TextTables, HoldTheC3DFilesPointsInTheUnitAsked) {
  const Recording recordings[] = {
      {"quaternion, inches", kOrvanta, {ODATA_POS, ODATA_QTRN, ODATA_STYLUS}, 3, 30, 1, true},
      {"euler, centimetres", kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_EXTSYNC}, 2, 30, 180, false},
      {"position alone", kOrvanta, {ODATA_POS}, 4, 30, 0, false},
      {"no position", kTallowmir, {ODATA_QTRN}, 2, 30, 1, true},
      // Rows enough for several blocks, each written in two parts.
      {"sixteen sensors", kOrvanta, {ODATA_POS, ODATA_DIRCOS}, 16, 1500, 1, false},
  };
  for (const Recording& r : recordings) {
    const Analysing analysing(
        test::frames(r.tracker, r.items, r.sensors, r.frames, r.angleAmplitude),
        given(r.tracker, r.items, 120.0f, std::nullopt, r.inches));
    ASSERT_TRUE(analysing.done()) << r.name;
    const Analysis& analysis = analysing.analysis();
    const std::vector<std::uint8_t> written = test::writtenC3D(analysing.stream, analysis);
    ASSERT_FALSE(written.empty());
    const C3DFile c3d(written);
    const std::size_t points = analysis.pointCount();
    const auto frames = static_cast<std::size_t>(analysis.frameCount);
    // Keeps the comparison from passing on a handful of frames: of 30 at least 28 must be
    // complete. The subtraction is unsigned, so a case needs 3 frames or more.
    ASSERT_GT(frames, static_cast<std::size_t>(r.frames) - 3);
    const std::vector<std::string> labels = c3dLabels(c3d, points);
    const DistanceUnit own = r.inches ? DistanceUnit::Inches : DistanceUnit::Centimetres;
    for (const DistanceUnit unit : {own, DistanceUnit::Millimetres, DistanceUnit::Metres}) {
      const double factor = unitFactor(own, unit);
      const auto expected = [&](std::size_t frame, std::size_t point, std::size_t axis) {
        return c3d.point(frame, point)[axis] * factor;
      };
      // Half the last decimal, and a little for the factor's own rounding.
      const double tolerance = 0.5e-3 / unitFactor(unit, DistanceUnit::Millimetres) * (1 + 1e-9);
      SCOPED_TRACE(std::string(r.name) + " in " + std::string(unitSymbol(unit)));

      const test::CsvTable csv = test::readCsv(tableOf(analysing, {TableFormat::Csv, unit, ""}));
      // The time comes first, then X, Y and Z of each point, so point 1 has columns 4 to 6. A
      // wrong count ends the test before the loops index missing columns.
      ASSERT_EQ(csv.columns.size(), 1 + 3 * points);
      EXPECT_EQ(csv.columns[0], "time_s");
      const std::string symbol(unitSymbol(unit));
      for (std::size_t p = 0; p < points; ++p) {
        EXPECT_EQ(csv.columns[1 + 3 * p], labels[p] + "_X_" + symbol);
        EXPECT_EQ(csv.columns[3 + 3 * p], labels[p] + "_Z_" + symbol);
      }
      ASSERT_EQ(csv.rows.size(), frames);

      const test::TrcTable trc =
          test::readTrc(tableOf(analysing, {TableFormat::Trc, unit, "walk.trc"}));
      EXPECT_EQ(trc.fileName, "walk.trc");
      EXPECT_EQ(trc.values.at("DataRate"), "120");
      EXPECT_EQ(trc.values.at("NumFrames"), std::to_string(frames));
      EXPECT_EQ(trc.values.at("OrigNumFrames"), std::to_string(frames));
      EXPECT_EQ(trc.values.at("Units"), symbol);
      EXPECT_EQ(trc.markers, labels);
      ASSERT_EQ(trc.coordinates.size(), frames);

      for (std::size_t f = 0; f < frames; ++f) {
        EXPECT_NEAR(csv.rows[f][0], static_cast<double>(f) / 120.0, 1e-6);
        EXPECT_EQ(trc.times[f], csv.rows[f][0]);
        EXPECT_EQ(trc.frameNumbers[f], static_cast<double>(f + 1));
        for (std::size_t p = 0; p < points; ++p) {
          for (std::size_t axis = 0; axis < 3; ++axis) {
            const double value = expected(f, p, axis);
            ASSERT_NEAR(csv.rows[f][1 + 3 * p + axis], value, tolerance)
                << "frame " << f << ", point " << p;
            // Both tables must give the same number, so this comparison is exact where the one
            // with the C3D file has a tolerance. The CSV index is one higher because of the time
            // column.
            ASSERT_EQ(trc.coordinates[f][3 * p + axis], csv.rows[f][1 + 3 * p + axis]);
          }
        }
      }
    }
  }
}

TEST(TextTables, UnitsConvertByTheirLengths) {
  const struct {
    DistanceUnit from, to;
    double factor;
  } cases[] = {
      {DistanceUnit::Inches, DistanceUnit::Millimetres, 25.4},
      {DistanceUnit::Inches, DistanceUnit::Centimetres, 2.54},
      {DistanceUnit::Inches, DistanceUnit::Metres, 0.0254},
      {DistanceUnit::Centimetres, DistanceUnit::Millimetres, 10},
      {DistanceUnit::Centimetres, DistanceUnit::Metres, 0.01},
      {DistanceUnit::Centimetres, DistanceUnit::Inches, 1 / 2.54},
      {DistanceUnit::Metres, DistanceUnit::Metres, 1},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(unitFactor(c.from, c.to), c.factor)
        << unitSymbol(c.from) << " to " << unitSymbol(c.to);
  }
  // A symbol in capitals is accepted too, and an unknown one gives nullopt, not some default unit.
  EXPECT_EQ(unitOfSymbol("MM"), DistanceUnit::Millimetres);
  EXPECT_EQ(unitOfSymbol("in"), DistanceUnit::Inches);
  EXPECT_EQ(unitOfSymbol("km"), std::nullopt);
}

std::string numberText(float value) {
  // The text needs no terminating zero, as the result of putNumber delimits it. The buffer must
  // have room for the longest text of any float.
  char text[kMostNumberChars];
  return {text, putNumber(text, value)};
}

TEST(TextTables, NumbersAsTheTablesWriteThem) {
  // Finite values get a short text that still reads back as the same float: 1e-45 is enough for
  // the smallest denormal, about 1.4e-45. Zero and infinity keep their sign, NaN loses it.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.5f, "1.5"},
      {-0.1f, "-0.1"},
      {24.322418f, "24.322418"},
      {1e-7f, "1e-07"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "Inf"},
      {-std::numeric_limits<float>::infinity(), "-Inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text);
  }
  std::mt19937 bits(20261216);
  for (int i = 0; i < 100000; ++i) {
    // Random bit patterns also reach denormals and extreme exponents. NaN has to be skipped, since
    // it compares unequal even to itself.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
    if (std::isfinite(value)) {
      ASSERT_EQ(std::strtof(numberText(value).c_str(), nullptr), value) << numberText(value);
    }
  }

  // Values are rounded to the given decimals and lose the zeros at the end: 999.99995 in 4
  // decimals carries through all its nines to 1000. A double holds 0.0625 exactly, and this tie
  // goes away from zero to 0.063.
  const struct {
    double value;
    int decimals;
    const char* text;
  } decimals[] = {
      {24.32241821, 4, "24.3224"},
      {1.5, 4, "1.5"},
      {30, 4, "30"},
      {999.99995, 4, "1000"},
      {-0.00005, 4, "-0.0001"},
      // What rounds to 0 has no sign.
      {-0.00004, 4, "0"},
      {0.0625, 3, "0.063"},
      {1.0 / 120, 6, "0.008333"},
      {3600.0041666, 6, "3600.004167"},
      {-123456789.25, 5, "-123456789.25"},
      // Too large for the decimals: the shortest form.
      {1.5e40, 6, "1.5e+40"},
      {-std::numeric_limits<double>::infinity(), 3, "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), 3, "NaN"},
  };
  for (const auto& d : decimals) {
    char text[kMostNumberChars];
    EXPECT_EQ(std::string(text, putDecimal(text, d.value, d.decimals)), d.text) << d.value;
  }
}

// Any value, in any decimals, is read back within half its last decimal, in the fewest
// characters: no zeros ending the decimals, none leading the whole part; and a run of values is
// written as each alone.
TEST(TextTables, DecimalsReadBackWithinHalfTheirLastDigit) {
  std::mt19937 bits(16122026);
  // Drawing the exponent spreads the magnitudes evenly over the decades from 1e-8 to 1e10.
  std::uniform_real_distribution<double> exponent(-8, 10);
  std::vector<float> run;
  for (int i = 0; i < 200000; ++i) {
    const double magnitude = std::pow(10.0, exponent(bits));
    const double value = (bits() % 2 == 0 ? -1 : 1) * magnitude;
    const int decimals = static_cast<int>(bits() % (kMostDecimals + 1));
    char text[kMostNumberChars];
    const std::string written(text, putDecimal(text, value, decimals));
    const double read = std::strtod(written.c_str(), nullptr);
    // Below this bound the value counted in last decimals is well within the whole numbers a
    // double holds exactly. Beyond it, as for 5e9 in 6 decimals, the text must read back as the
    // very same double.
    if (std::abs(value) * std::pow(10.0, decimals) < 1e15) {
      // Half the last decimal, and the rounding of a double's last bits.
      ASSERT_LE(std::abs(read - value), 0.5 * std::pow(10.0, -decimals) + std::abs(value) * 1e-15)
          << value << " in " << decimals << " decimals: " << written;
      const std::size_t point = written.find('.');
      // A whole number such as 30 may end in 0, so trailing zeros are looked for only behind a
      // point.
      if (point != std::string::npos) {
        ASSERT_LE(written.size() - point - 1, static_cast<std::size_t>(decimals)) << written;
        ASSERT_NE(written.back(), '0') << written;
      }
      // After any minus sign, 0 and 0.5 pass, while 05 has a needless leading zero.
      const std::size_t first = written.find_first_not_of('-');
      ASSERT_FALSE(written[first] == '0' && first + 1 < written.size() && written[first + 1] != '.')
          << written;
    } else {
      ASSERT_EQ(read, value) << written;
    }
    run.push_back(static_cast<float>(value));
  }
  // The draw above gives neither NaN, nor negative zero, nor anything as large as 1e30, so these
  // are added by hand.
  run.insert(run.end(), {std::numeric_limits<float>::quiet_NaN(), 1e30f, -0.0f, 99999.99f});
  for (const int decimals : {3, 4, 5, 6, 9}) {
    std::string each;
    for (const float value : run) {
      char text[kMostNumberChars];
      each.append(";").append(text, putDecimal(text, value * 2.54, decimals));
    }
    // Each value may need its longest text and a separator. putDecimals is not told the buffer's
    // size, so the room must be enough beforehand.
    std::vector<char> together(run.size() * (kMostNumberChars + 1));
    char* end = putDecimals(together.data(), run, 2.54, decimals, ';');
    ASSERT_EQ(std::string(together.data(), end), each) << decimals << " decimals";
  }
}

// A small recording whose tables are kept as files: they show, and pin, each format's every
// line. Sensor 1 presses its button in frame 1 and lets go in frame 2.
TEST(TextTables, GoldenFiles) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN, ODATA_STYLUS};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 3; ++frame) {
    const float f = static_cast<float>(frame);
    writer.record(test::withStylus(test::unturned(test::at(1, 1.5f + f, -2, 30)), frame == 1))
        .record(test::unturned(test::at(2, 0.25f, 10 * f, -7.125f)));
  }
  const Analysing analysing(writer, given(kOrvanta, items, 60.0f, std::nullopt, false));
  ASSERT_TRUE(analysing.done());
  // The recording is in centimetres: the CSV table keeps its unit, while the TRC table turns 1.5
  // into 0.015 metres.
  const struct {
    const char* file;
    std::string text;
  } goldens[] = {
      {"small.csv", tableOf(analysing, {TableFormat::Csv, DistanceUnit::Centimetres, ""})},
      {"small.trc", tableOf(analysing, {TableFormat::Trc, DistanceUnit::Metres, "small.trc"})},
      {"small.events.csv", eventsTable(analysing.analysis())},
  };
  for (const auto& golden : goldens) {
    // Binary mode leaves line endings as they are in the file, so they are compared too.
    std::ifstream file(std::string(VANTREL_GOLDEN_DIR) + "/" + golden.file, std::ios::binary);
    ASSERT_TRUE(file) << golden.file;
    std::ostringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(golden.text, expected.str()) << golden.file;
  }
}

}  // namespace
}  // namespace vantrel
