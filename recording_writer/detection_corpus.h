// Raw streams of every tracker and many item lists, with realistic motion, to measure how well
// the settings are told from the data: smooth paths, unit quaternions, angles in degrees or
// radians, dropouts, noise and sensors that join mid-way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/catalogue.h"

namespace vantrel {

struct CorpusRecording {
  std::string name;
  TrackerCode tracker;
  std::vector<OutputItemCode> items;
  bool anglesInDegrees;
  std::vector<std::uint8_t> stream;
};

// `variants` recordings of each tracker and item list, each with its own motion; the whole
// corpus for the benchmark, a few variants for the tests.
std::vector<CorpusRecording> detectionCorpus(int variants, int frames);

// How detection did on each tracker: its recordings; those it told apart (it made a clear
// proposal) and of those the ones where the first proposal was right; the recordings where the
// right settings were among the first three proposals; those it could not tell apart from
// another reading of the same sizes and kinds of values; and a clear proposal that was wrong.
struct DetectionTally {
  TrackerCode tracker;
  int recordings = 0;
  int toldApart = 0;
  int firstRight = 0;
  int amongThree = 0;
  int notToldApart = 0;
  int confidentWrong = 0;
};

std::vector<DetectionTally> measureDetection(const std::vector<CorpusRecording>& corpus);

// The tallies as a Markdown table, with the share of each.
std::string detectionTable(const std::vector<DetectionTally>& tallies);

}  // namespace vantrel
