// Raw tracker streams written byte by byte from the record format alone, apart from the
// recording writer and the readers, with the settings they were written with: a second opinion
// on settings detection, and the measurement of how often it is right over them. Families of
// streams hold what labs bring and what has tripped detection before: angles in degrees beyond
// pi, far positions in centimetres, quaternions beside Euler angles, zero words beside flags,
// streams that begin inside a record or after megabytes of zeros or line noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/catalogue.h"

namespace vantrel {

// What a stream really is: the settings it was written with, and whether its bytes read as
// plausibly under other settings.
struct StreamTruth {
  TrackerCode tracker = kUnknownTracker;
  std::vector<OutputItemCode> items;
  bool degrees = true;
  // Centimetres; inches otherwise.
  bool metric = true;
  // The same bytes read differently, and as plausibly, under other settings: no reading of
  // them may be called clear.
  bool ambiguous = false;
  // Why, in words; empty when not ambiguous.
  std::string ambiguity;
  // Every record is whole: none cut at the start of the stream or shortened in it.
  bool intact = true;
};

// Where the generator began a record: its offset in the stream, its sensor's station (the hub
// number for a hub record), its frame, and whether the record was written whole.
struct RecordMark {
  std::size_t offset = 0;
  int station = 0;
  int frame = 0;
  bool whole = true;
};

// What a family means to hold: streams that are never, always or sometimes ambiguous.
enum class FamilyAmbiguity : std::uint8_t { Never, Always, Sometimes };

struct CorpusStream {
  std::string family;
  FamilyAmbiguity familyAmbiguity = FamilyAmbiguity::Never;
  // "Hesko ODATA_POS ODATA_ORI ODATA_CRLF; stations 1 2 5; cm; degrees; 1% dropped"
  std::string description;
  StreamTruth truth;
  std::vector<std::uint8_t> bytes;
  // Every record whose start is in the stream, in order.
  std::vector<RecordMark> records;
};

// The whole corpus for the benchmark, or a few short streams of every family for the tests.
enum class CorpusScale : std::uint8_t { Full, Sample };

inline constexpr int kFullStreamFrames = 2400;
inline constexpr int kSampleStreamFrames = 300;

// One stream of the corpus, made on demand: the corpus is too large to hold at once.
struct StreamCase {
  std::size_t family = 0;
  int index = 0;
  int frames = 0;
};

std::vector<StreamCase> streamCorpus(CorpusScale scale);
CorpusStream generateStream(const StreamCase& streamCase);

// How detection did on a family, or on all: streams, those ambiguous by nature, those with no
// proposal, a clear proposal that was right or wrong (any clear proposal on an ambiguous stream
// is wrong), no clear proposal; of the unambiguous streams told apart, those whose first
// proposal was right; of the unambiguous streams with a proposal, those with the truth among the
// first three.
struct StreamTally {
  std::string family;
  int streams = 0;
  int ambiguous = 0;
  int noProposal = 0;
  int clearRight = 0;
  int clearWrong = 0;
  int notToldApart = 0;
  int toldApart = 0;
  int firstRight = 0;
  int proposedPlain = 0;
  int amongThree = 0;
};

// A stream that detection got wrong, with what it proposed first.
struct StreamFailure {
  std::string family;
  std::string description;
  std::string fault;
  std::vector<std::string> proposals;
};

struct StreamMeasurement {
  std::vector<StreamTally> families;
  StreamTally total;
  // Unambiguous intact streams without a proposal among them.
  int intactWithoutProposal = 0;
  std::vector<StreamFailure> failures;
};

// Generates and detects the streams on every core; the result does not depend on how many.
StreamMeasurement measureStreams(const std::vector<StreamCase>& corpus);

// The tallies as a Markdown table, one row a family and the total last, with the share of each.
std::string streamTable(const StreamMeasurement& measurement);

// "degrees beyond pi: Hesko ...: clear but wrong; first: Hesko, ODATA_POS ..."
std::string failureText(const StreamFailure& failure);

}  // namespace vantrel
