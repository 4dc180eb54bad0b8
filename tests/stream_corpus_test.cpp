// The independent stream corpus: that its generator writes the records it says it writes, and
// what settings detection must achieve over a sample of it.
#include "recording_writer/stream_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// The record format, read back here on its own terms rather than through the generator's tables.
struct RecordStart {
  TrackerCode tracker;
  // Empty for trackers whose records do not begin with two fixed letters.
  std::optional<std::string> signature;
  int lastStation;
  // Where the first item begins. It is 0 for the hub tracker, whose fields are found by slot
  // instead.
  std::size_t headerSize;
};

// Three slots of 32 bytes from byte 16 on end at 16 + 96 = 112, the whole record.
constexpr std::size_t kHubRecordSize = 112;
constexpr std::size_t kHubMaskOffset = 8;
constexpr std::size_t kHubFirstSlot = 16;
constexpr std::size_t kHubSlotSize = 32;
constexpr std::size_t kHubSlots = 3;
// Within a slot, after its station word.
constexpr std::size_t kSlotPosition = 4;
constexpr std::size_t kSlotOrientation = 16;
constexpr std::uint32_t kLastHub = 10;
// Bits 0, 1 and 2, one for each slot.
constexpr std::uint32_t kEverySlot = 7;
// What the generator takes off a record it writes short.
constexpr std::size_t kShortBy = 4;
constexpr std::size_t kFloatSize = 4;

const RecordStart kRecordStarts[] = {
    {kOrvanta, "QV", 16, 8},         {kDunmere, "DQ", 2, 8},
    {kHesko, "HJ", 12, 8},           {kTallowmir, "TJ", 4, 8},
    {kDunmereW, "ZQ", 4, 8},         {kWendrix, std::nullopt, 4, 3},
    {kWendrix3, std::nullopt, 4, 3}, {kHubTracker, std::nullopt, 3, 0},
};

// Each tracker in the corpus needs a row in kRecordStarts, since the result of the search is
// dereferenced as it is.
const RecordStart& recordStartOf(TrackerCode tracker) {
  return *std::find_if(std::begin(kRecordStarts), std::end(kRecordStarts),
                       [&](const RecordStart& start) { return start.tracker == tracker; });
}

// The default stands for items of a single four-byte word. An item of another size needs its own
// case, or the record size and the offsets after it come out wrong.
std::size_t itemSize(OutputItemCode code) {
  switch (code) {
    case ODATA_SPACE:
      return 1;
    case ODATA_CRLF:
    case ODATA_WX_STYLUS:
      return 2;
    case ODATA_POS:
    case ODATA_POS_EP:
    case ODATA_ORI:
    case ODATA_ORI_EP:
      return 12;
    case ODATA_DIRCOS:
      return 36;
    case ODATA_QTRN:
      return 16;
    default:
      return 4;
  }
}

// The hub record has one size whatever its items are. Others add up: kWendrix with position,
// orientation and ODATA_CRLF takes 3 + 12 + 12 + 2 = 29 bytes.
std::size_t recordSizeOf(const StreamTruth& truth) {
  if (truth.tracker == kHubTracker) {
    return kHubRecordSize;
  }
  std::size_t size = recordStartOf(truth.tracker).headerSize;
  for (OutputItemCode code : truth.items) {
    size += itemSize(code);
  }
  return size;
}

// Where an item's field begins in a record, after the header.
std::optional<std::size_t> fieldOffset(const StreamTruth& truth, OutputItemCode wanted) {
  // Counted from the start of the record, header included. The first item of the wanted kind is
  // the one found.
  std::size_t offset = recordStartOf(truth.tracker).headerSize;
  for (OutputItemCode code : truth.items) {
    if (code == wanted) {
      return offset;
    }
    offset += itemSize(code);
  }
  return std::nullopt;
}

// Puts the word together from its lowest byte up, so the result does not depend on the byte order
// of the machine: 1, 2, 0, 0 gives 513. The four bytes must lie inside the vector, as nothing here
// tests that.
std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

double floatAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::bit_cast<float>(wordAt(bytes, offset));
}

constexpr double kUnitTolerance = 1e-5;
// The distances are in centimetres; reach converts a stream in inches before it compares.
constexpr double kNearest = 50;
constexpr double kFarthest = 200;
constexpr double kReachTolerance = 0.1;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfTurnDegrees = 180;

// Checks one generated stream against its own truth and record marks. It starts at records, which
// sends each mark to recordStart and each whole one on to fields. The stream is held by reference
// and must outlive the checker.
struct Checker {
  const CorpusStream& stream;

  std::string where(const RecordMark& mark) const {
    return stream.family + ": " + stream.description + ", record at " + std::to_string(mark.offset);
  }

  // Short records come here too, as they lack only their last four bytes and still have their
  // start.
  void recordStart(const RecordMark& mark) const {
    const RecordStart& start = recordStartOf(stream.truth.tracker);
    const std::vector<std::uint8_t>& bytes = stream.bytes;
    if (stream.truth.tracker == kHubTracker) {
      EXPECT_LE(wordAt(bytes, mark.offset), kLastHub) << where(mark);
      const std::uint32_t mask = wordAt(bytes, mark.offset + kHubMaskOffset);
      EXPECT_TRUE(mask >= 1 && mask <= kEverySlot) << where(mark);
      return;
    }
    // With a signature the station is a plain byte after the letters; without one it is a
    // character, so station 3 is written as '0', '3'.
    if (start.signature) {
      EXPECT_EQ(bytes[mark.offset], (*start.signature)[0]) << where(mark);
      EXPECT_EQ(bytes[mark.offset + 1], (*start.signature)[1]) << where(mark);
      EXPECT_EQ(bytes[mark.offset + 2], mark.station) << where(mark);
    } else {
      EXPECT_EQ(bytes[mark.offset], '0') << where(mark);
      EXPECT_EQ(bytes[mark.offset + 1], '0' + mark.station) << where(mark);
    }
    EXPECT_TRUE(mark.station >= 1 && mark.station <= start.lastStation) << where(mark);
  }

  void unitQuaternion(std::size_t offset, const RecordMark& mark) const {
    // The squared length is compared, which spares a root: four components of 0.5 give 4 * 0.25 =
    // 1.
    double square = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      square += std::pow(floatAt(stream.bytes, offset + kFloatSize * i), 2);
    }
    EXPECT_NEAR(square, 1, kUnitTolerance) << where(mark);
  }

  // Rows of unit length at right angles.
  void rotationMatrix(std::size_t offset, const RecordMark& mark) const {
    for (std::size_t row = 0; row < 3; ++row) {
      // A dot product is the same both ways round, so starting at row covers each pair once: six
      // products instead of nine. A row with itself must give 1, with another row 0.
      for (std::size_t other = row; other < 3; ++other) {
        double dot = 0;
        for (std::size_t column = 0; column < 3; ++column) {
          dot += floatAt(stream.bytes, offset + kFloatSize * (3 * row + column)) *
                 floatAt(stream.bytes, offset + kFloatSize * (3 * other + column));
        }
        EXPECT_NEAR(dot, row == other ? 1 : 0, kUnitTolerance) << where(mark);
      }
    }
  }

  void reach(std::size_t offset, const RecordMark& mark) const {
    double square = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      square += std::pow(floatAt(stream.bytes, offset + kFloatSize * i), 2);
    }
    // Brings the stored unit to centimetres: 30 inches are 76.2 cm, which lies between 50 and 200.
    const double perUnit = stream.truth.metric ? 1 : kCentimetresPerInch;
    const double distance = std::sqrt(square) * perUnit;
    EXPECT_TRUE(distance > kNearest - kReachTolerance && distance < kFarthest + kReachTolerance)
        << where(mark) << ": " << distance << " cm";
  }

  void angles(std::size_t offset, const RecordMark& mark) const {
    // The limit follows the unit the stream claims, so an angle of 90 passes in degrees and fails
    // in radians.
    const double largest = stream.truth.degrees ? kHalfTurnDegrees : kPi;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_LE(std::abs(floatAt(stream.bytes, offset + kFloatSize * i)), largest) << where(mark);
    }
  }

  // Hub records are checked slot by slot as the mask says, all others item by item as the list
  // says.
  void fields(const RecordMark& mark) const {
    const StreamTruth& truth = stream.truth;
    const bool quaternions =
        std::find(truth.items.begin(), truth.items.end(), ODATA_QTRN) != truth.items.end();
    if (truth.tracker == kHubTracker) {
      const std::uint32_t mask = wordAt(stream.bytes, mark.offset + kHubMaskOffset);
      for (std::size_t slot = 0; slot < kHubSlots; ++slot) {
        const std::size_t start = mark.offset + kHubFirstSlot + kHubSlotSize * slot;
        // The shift binds tighter than the mask with 1, so this tests the bit of the slot: a mask
        // of 5 checks slots 0 and 2.
        if ((mask >> slot & 1) == 0) {
          continue;
        }
        // The station word of a used slot holds the slot's number, counted from 0.
        EXPECT_EQ(wordAt(stream.bytes, start), slot) << where(mark);
        reach(start + kSlotPosition, mark);
        if (quaternions) {
          unitQuaternion(start + kSlotOrientation, mark);
        } else {
          angles(start + kSlotOrientation, mark);
        }
      }
      return;
    }
    const std::pair<OutputItemCode, void (Checker::*)(std::size_t, const RecordMark&) const>
        checks[] = {
            {ODATA_POS, &Checker::reach},           {ODATA_POS_EP, &Checker::reach},
            {ODATA_QTRN, &Checker::unitQuaternion}, {ODATA_DIRCOS, &Checker::rotationMatrix},
            {ODATA_ORI, &Checker::angles},          {ODATA_ORI_EP, &Checker::angles}};
    // Kinds that the stream does not list have no offset and are passed over.
    for (const auto& [code, check] : checks) {
      if (const std::optional<std::size_t> offset = fieldOffset(truth, code)) {
        (this->*check)(mark.offset + *offset, mark);
      }
    }
  }

  // Records follow one another without a gap, each whole record its full size, and a frame's
  // records come in ascending station order.
  void records() const {
    const std::size_t size = recordSizeOf(stream.truth);
    const std::vector<RecordMark>& marks = stream.records;
    ASSERT_FALSE(marks.empty()) << stream.description;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const RecordMark& mark = marks[i];
      // The last record must reach the end of the stream, so bytes left over after it fail the
      // size check below.
      const std::size_t end = i + 1 < marks.size() ? marks[i + 1].offset : stream.bytes.size();
      EXPECT_EQ(end - mark.offset, mark.whole ? size : size - kShortBy) << where(mark);
      recordStart(mark);
      // A short record lacks its last bytes, and reading its fields could run into the next record
      // or past the end of the stream.
      if (mark.whole) {
        fields(mark);
      }
      // Both comparisons are strict: a station may not come twice in a frame, and a frame may not
      // come back once another has begun. Skipped numbers are allowed.
      if (i > 0 && marks[i - 1].frame == mark.frame) {
        EXPECT_LT(marks[i - 1].station, mark.station) << where(mark);
      } else if (i > 0) {
        EXPECT_LT(marks[i - 1].frame, mark.frame) << where(mark);
      }
      // One faulty record tells enough.
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
};

// FNV-1a, to pin the bytes: the Windows build must write the same streams as Linux.
constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

// Takes the hash so far and returns it carried on, so that one value covers several streams in
// turn. The product is meant to wrap at 64 bits, which unsigned arithmetic guarantees.
std::uint64_t digest(std::uint64_t hash, const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t byte : bytes) {
    hash = (hash ^ byte) * kFnvPrime;
  }
  return hash;
}

// Depends on each byte of the sample and on the order of its streams, so a change to either needs
// a new value here.
constexpr std::uint64_t kSampleDigest = 14536049790400610181ull;

TEST(StreamCorpus, GeneratorWritesWhatItSays) {
  std::uint64_t hash = kFnvOffset;
  for (const StreamCase& streamCase : streamCorpus(CorpusScale::Sample)) {
    const CorpusStream stream = generateStream(streamCase);
    Checker{stream}.records();
    // A family marked Sometimes mixes both kinds, so it says nothing about a single stream.
    if (stream.familyAmbiguity != FamilyAmbiguity::Sometimes) {
      EXPECT_EQ(stream.truth.ambiguous, stream.familyAmbiguity == FamilyAmbiguity::Always)
          << stream.family << ": " << stream.description << ": " << stream.truth.ambiguity;
    }
    hash = digest(hash, stream.bytes);
    // Stops at the first faulty stream, before the digest is compared: a hash over part of the
    // sample could not match.
    if (HasFailure()) {
      return;
    }
  }
  EXPECT_EQ(hash, kSampleDigest);
}

constexpr double kLeastFirstRight = 0.95;
constexpr double kLeastAmongThree = 0.99;

// With nothing to count the share is 1, so an empty group passes its limit. The cast keeps the
// fraction: 19 of 20 is 0.95, not 0.
double share(int part, int whole) {
  return whole == 0 ? 1 : static_cast<double>(part) / whole;
}

// Expected to fail until detection learns what the corpus holds: the failures name each stream,
// its fault and the first proposals.
TEST(StreamCorpus, DetectionOnTheSample) {
  const StreamMeasurement measurement = measureStreams(streamCorpus(CorpusScale::Sample));
  const StreamTally& total = measurement.total;
  std::string failures;
  for (const StreamFailure& failure : measurement.failures) {
    failures += failureText(failure) + "\n";
  }
  // These two counts allow no exception at all, while the shares below leave room for a few
  // misses.
  EXPECT_EQ(total.clearWrong, 0);
  EXPECT_EQ(measurement.intactWithoutProposal, 0);
  EXPECT_GE(share(total.firstRight, total.toldApart), kLeastFirstRight);
  EXPECT_GE(share(total.amongThree, total.proposedPlain), kLeastAmongThree);
  // The table and the list of failures are printed only when a limit was missed, which keeps a
  // passing run short.
  if (HasFailure()) {
    std::cout << "\n" << streamTable(measurement) << "\n" << failures;
  }
}

}  // namespace
}  // namespace vantrel
