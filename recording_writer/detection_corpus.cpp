/*
 * Builds synthetic tracker recordings and measures how well detectSettings recovers the settings
 * they were written with. detectionCorpus walks the known trackers, their item lists and the
 * variants, and recordStream feeds samples from a seeded Motion through a RecordingWriter for
 * each. measureDetection then runs detection on each stream, checks the proposals against the
 * settings stored beside it and keeps a tally per tracker, which detectionTable prints. Seeds come
 * from the variant and tracker code alone, so equal arguments give equal motion.
 */
#include "recording_writer/detection_corpus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "input/detection.h"
#include "input/record_layout.h"
#include "recording_writer/recording_writer.h"

namespace vantrel {

namespace {

using Items = std::vector<OutputItemCode>;

// The item lists of binary records, from the usual ones to a few that labs set up.
const std::vector<Items>& binaryItemLists() {
  // Built once, on the first call, and handed out by reference. Each list added here adds
  // `variants` recordings for every tracker of the binary form.
  static const std::vector<Items> lists = {
      {ODATA_POS, ODATA_ORI, ODATA_CRLF},
      {ODATA_POS, ODATA_QTRN, ODATA_CRLF},
      {ODATA_POS, ODATA_QTRN},
      {ODATA_POS, ODATA_DIRCOS},
      {ODATA_POS, ODATA_ORI, ODATA_STYLUS, ODATA_CRLF},
      {ODATA_POS, ODATA_QTRN, ODATA_STYLUS, ODATA_EXTSYNC},
      {ODATA_POS, ODATA_ORI, ODATA_FRAMECOUNT, ODATA_CRLF},
      {ODATA_SPACE, ODATA_POS, ODATA_SPACE, ODATA_QTRN, ODATA_CRLF},
      {ODATA_POS},
      {ODATA_QTRN},
      {ODATA_ORI},
  };
  return lists;
}

// The stylus goes in as ODATA_WX_STYLUS, which the writer turns into a space and a digit;
// ODATA_STYLUS would put a raw 32-bit word into the record.
const std::vector<Items>& characterItemLists() {
  static const std::vector<Items> lists = {
      {ODATA_POS, ODATA_ORI, ODATA_CRLF},
      {ODATA_POS, ODATA_QTRN, ODATA_CRLF},
      {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS, ODATA_CRLF},
      {ODATA_POS, ODATA_DIRCOS},
  };
  return lists;
}

// Two lists cover the hub, since hubRecord has a fixed layout and takes from the items only
// whether the orientation is a quaternion.
const std::vector<Items>& hubItemLists() {
  static const std::vector<Items> lists = {{ODATA_POS, ODATA_QTRN}, {ODATA_POS, ODATA_ORI}};
  return lists;
}

const std::vector<Items>& itemListsOf(TrackerCode tracker) {
  switch (trackerOf(tracker).form) {
    case RecordForm::Hub:
      return hubItemLists();
    case RecordForm::CharacterHeader:
      return characterItemLists();
    case RecordForm::Binary:
      break;
  }
  return binaryItemLists();
}

// The motion of one recording: each sensor on a smooth path of its own, turning smoothly.
class Motion {
 public:
  // The order of draws is part of the result: four phases, then the speed (0.5 up to 1.5), then
  // noise and dropouts. An extra draw shifts everything after it for that seed.
  Motion(std::uint32_t seed, bool degrees) : random_(seed), degrees_(degrees) {
    for (auto& value : phases_) {
      value = uniform() * 2 * std::numbers::pi;
    }
    speed_ = 0.5 + uniform();
  }

  // Dividing a 32-bit draw by 2^32 gives 0 up to but not including 1, so a dropout of 0.0 never
  // loses a record.
  double uniform() { return static_cast<double>(random_()) / 4294967296.0; }

  Sample sample(std::uint32_t station, int frame) {
    const double t = speed_ * frame / 120.0;
    // Stations 1 to 4 use phases 1, 2, 3 and 0, so each sensor of a recording has its own.
    const double p = phases_[station % phases_.size()];
    Sample s;
    s.station = station;
    const double noise = 0.002 * (uniform() - 0.5);
    s.position = {static_cast<float>(10.0 * station + 15 * std::cos(t + p) + noise),
                  static_cast<float>(8 * std::sin(2 * t + p) + noise),
                  static_cast<float>(40 + 6 * std::sin(t + 2 * p) + noise)};
    // Degrees at this point, whatever unit is asked for. The second angle stays within 60 either
    // way, clear of 90, where the other two would no longer be distinct.
    const double a = 170 * std::sin(t + p), e = 60 * std::cos(1.3 * t + p);
    const double r = 120 * std::sin(0.7 * t + p);
    constexpr double kRadians = std::numbers::pi / 180;
    const double unit = degrees_ ? 1.0 : kRadians;
    const std::array<double, 3> angles = {a * unit, e * unit, r * unit};
    // The last three arguments are radians in either case, because the turn functions take their
    // sines and cosines; the chosen unit affects only stored angles.
    orientation(s, angles, a * kRadians, e * kRadians, r * kRadians);
    // On for 37 frames in every 185: for station 1, frames 148 to 184, where frame / 37 is 4.
    s.stylus = (frame / 37 + static_cast<int>(station)) % 5 == 0 ? 1 : 0;
    s.sync = (frame / 53) % 2;
    return s;
  }

  // Every orientation form of the same turn: the writer takes what the items ask for.
  void orientation(Sample& s, const std::array<double, 3>& angles, double a, double e,
                   double r) const {
    // Only one form is stored, as all three share s.orientation; a quaternion wins over cosines.
    if (quaternion_) {
      const std::array<double, 4> q = turnQuaternion(a, e, r);
      std::transform(q.begin(), q.end(), s.orientation.begin(),
                     [](double v) { return static_cast<float>(v); });
    } else if (cosines_) {
      const std::array<double, 9> m = turnCosines(a, e, r);
      std::transform(m.begin(), m.end(), s.orientation.begin(),
                     [](double v) { return static_cast<float>(v); });
    } else {
      std::transform(angles.begin(), angles.end(), s.orientation.begin(),
                     [](double v) { return static_cast<float>(v); });
    }
  }

  // Call this before the first sample: until then both flags are false and plain angles are
  // stored, even for a quaternion list.
  void carry(const Items& items) {
    quaternion_ = std::find(items.begin(), items.end(), ODATA_QTRN) != items.end();
    cosines_ = std::find(items.begin(), items.end(), ODATA_DIRCOS) != items.end();
  }

 private:
  std::mt19937 random_;
  bool degrees_;
  std::array<double, 4> phases_{};
  double speed_ = 1.0;
  bool quaternion_ = false;
  bool cosines_ = false;
};

// A variant's sensors, dropouts and sensors that join mid-way.
struct Cast {
  int sensors;
  bool joinLate;
  double dropout;
};

// The three traits repeat at different periods, so variants mix them. With four stations, variant
// 1 has 2 sensors, late joining and no dropouts; variant 4 has 1 sensor and 1% dropouts.
// lastStation must be at least 1, being the divisor of the remainder.
Cast castOf(const TrackerEntry& tracker, int variant) {
  const int most = tracker.form == RecordForm::Hub ? 3 : std::min<int>(4, tracker.lastStation);
  return {1 + variant % most, variant % 3 == 1, variant % 2 == 0 ? 0.01 : 0.0};
}

std::vector<std::uint8_t> recordStream(const TrackerEntry& tracker, const Items& items, int variant,
                                       int frames, bool degrees) {
  Motion motion(static_cast<std::uint32_t>(variant * 7919 + tracker.code), degrees);
  motion.carry(items);
  const Cast cast = castOf(tracker, variant);
  RecordingWriter writer(tracker.code, items);
  for (int frame = 0; frame < frames; ++frame) {
    // A hub record holds all slots of a frame, so late joining and dropouts are not applied here.
    if (tracker.form == RecordForm::Hub) {
      std::array<std::optional<Sample>, 3> slots;
      for (int slot = 0; slot < cast.sensors; ++slot) {
        slots[static_cast<std::size_t>(slot)] =
            motion.sample(static_cast<std::uint32_t>(slot), frame);
      }
      writer.hubRecord(0, frame / 40 % 2, slots);
      continue;
    }
    for (int sensor = 1; sensor <= cast.sensors; ++sensor) {
      // Sensor 1 starts at frame 0, sensor 2 at 20, sensor 3 at 40. A sensor still waiting takes
      // no random draw.
      const bool notYet = cast.joinLate && frame < 20 * (sensor - 1);
      if (notYet || motion.uniform() < cast.dropout) {
        continue;
      }
      writer.record(motion.sample(static_cast<std::uint32_t>(sensor), frame));
    }
  }
  return writer.stream();
}

}  // namespace

std::vector<CorpusRecording> detectionCorpus(int variants, int frames) {
  std::vector<CorpusRecording> corpus;
  for (const TrackerEntry& tracker : kTrackers) {
    if (tracker.code == kUnknownTracker) {
      continue;
    }
    for (const Items& items : itemListsOf(tracker.code)) {
      for (int variant = 0; variant < variants; ++variant) {
        // Every other recording of Euler angles is in radians.
        const bool degrees = !carriesEulerAngles(items) || variant % 2 == 0;
        std::string name = std::string(tracker.name) + " #" + std::to_string(variant);
        corpus.push_back({std::move(name), tracker.code, items, degrees,
                          recordStream(tracker, items, variant, frames, degrees)});
      }
    }
  }
  return corpus;
}

std::vector<DetectionTally> measureDetection(const std::vector<CorpusRecording>& corpus) {
  std::vector<DetectionTally> tallies;
  for (const CorpusRecording& recording : corpus) {
    auto tally = std::find_if(tallies.begin(), tallies.end(), [&](const DetectionTally& t) {
      return t.tracker == recording.tracker;
    });
    if (tally == tallies.end()) {
      // The iterator from insert is needed, since growing the vector can invalidate older ones.
      tally = tallies.insert(tallies.end(), DetectionTally{recording.tracker});
    }
    const Detection detection = detectSettings(recording.stream);
    const auto right = [&](const SettingsProposal& proposal) {
      return readsAs(recording.stream, proposal, recording.tracker, recording.items,
                     recording.anglesInDegrees);
    };
    const auto& proposals = detection.proposals;
    const bool first = !proposals.empty() && right(proposals.front());
    // Stops at the end when there are fewer than three proposals.
    const auto three =
        proposals.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, proposals.size()));
    ++tally->recordings;
    tally->toldApart += detection.clear ? 1 : 0;
    // Each recording counts as told apart or not, and each one told apart as firstRight or
    // confidentWrong; amongThree is counted either way.
    tally->firstRight += detection.clear && first ? 1 : 0;
    tally->amongThree += std::any_of(proposals.begin(), three, right) ? 1 : 0;
    tally->notToldApart += detection.clear ? 0 : 1;
    tally->confidentWrong += detection.clear && !first ? 1 : 0;
  }
  return tallies;
}

std::string detectionTable(const std::vector<DetectionTally>& tallies) {
  std::string table =
      "| tracker | recordings | told apart | first right, of those | right among the first "
      "three | not told apart | clear but wrong |\n|---|---|---|---|---|---|---|\n";
  const auto share = [](int part, int whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%d (%.0f%%)", part, whole == 0 ? 0.0 : 100.0 * part / whole);
    return std::string(text);
  };
  for (const DetectionTally& t : tallies) {
    // With 10 recordings, 8 told apart and 6 of those right, the row shows 6 (75%) but 2 (20%) for
    // clear but wrong, as the bases differ.
    table += "| " + std::string(trackerOf(t.tracker).name) + " | " + std::to_string(t.recordings) +
             " | " + share(t.toldApart, t.recordings) + " | " + share(t.firstRight, t.toldApart) +
             " | " + share(t.amongThree, t.recordings) + " | " +
             share(t.notToldApart, t.recordings) + " | " + share(t.confidentWrong, t.recordings) +
             " |\n";
  }
  return table;
}

}  // namespace vantrel
