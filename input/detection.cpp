#include "input/detection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>

#include "base/bytes.h"
#include "input/analysis.h"
#include "input/plausibility.h"
#include "input/processing.h"
#include "input/rate_text.h"
#include "input/record_layout.h"
#include "input/rotation.h"

namespace vantrel {

namespace {

// A stream up to this long is searched whole; a longer one in windows spread through it.
constexpr std::size_t kWholeSearch = std::size_t{1} << 20;
constexpr std::size_t kSearchWindows = 16;
constexpr std::size_t kWindowBytes = std::size_t{64} << 10;
// The records whose values are looked at, spread through the windows.
constexpr std::size_t kMostSampledRecords = 4096;
// The candidates are read as processing reads them from this much of the stream, from its
// first record on: more than the checks sample of a long recording (32 windows of 128
// records), and little enough that the many readings of a stream that fits many item lists
// take a fraction of a second.
constexpr std::size_t kCheckedBytes = std::size_t{256} << 10;

// Records are found when most starts are followed by another one record size on, and at
// least this many are.
constexpr double kLeastChainedShare = 0.5;
constexpr std::size_t kFewestRecords = 3;
constexpr std::uint32_t kLargestRecord = 512;

// An item fits an offset when its values fit in this share of the sampled records: a dropout
// or a garbled record does not rule it out.
constexpr double kLeastFit = 0.9;
// The item lists searched at most, and the complete ones read as processing reads them.
constexpr std::size_t kMostSearchSteps = 20000;
constexpr std::size_t kMostCheckedLists = 16;
// The readings of one tracker's records at most, whatever the lists, their buttons and angle
// units come to: they bound the time detection takes on any input.
constexpr std::size_t kMostReadings = 32;
// A proposal this close to the best that reads the data otherwise leaves the best unclear, and
// so does a best proposal that the data bear out less than this.
constexpr double kClearMargin = 0.02;
constexpr double kLeastClearScore = 0.8;
// What makes a reading less likely than another that the data bear out as well: values that it
// leaves unread (Euler angles beside a quaternion: processing reads the quaternion), or
// positions that never leave the source by more than an angle in radians would.
constexpr double kUnlikelyReading = 0.9;
// Orders radians before a few degrees without telling them apart.
constexpr double kFewDegrees = 0.999;
constexpr double kLargestRadian = std::numbers::pi + 0.01;
// What the bulk of the records hold: a share of them this large, whatever a few records framed
// where none begins hold.
constexpr double kLeastBulkShare = 0.05;

// Bounds that tell kinds of values apart, generously: a tracker's reach in any unit, and Euler
// angles within a full turn of degrees, as the checks allow them (rolls from 150 to 210 degrees
// occur).
constexpr float kLargestDistance = 1000.0f;
constexpr float kFullTurnDegrees = 360.5f;
constexpr std::uint32_t kLargestDigitalInputs = 0xFFFF;
constexpr std::uint32_t kWordSize = 4;
// The sizes of measured values: what a float of a position or an angle is, and what the bits
// of a small integer never are.
constexpr float kSmallestMeasure = 1e-3f;
constexpr float kLargestMeasure = 1e6f;
// A flag pressed in a sensor's record differs from the next sensor's of the same frame in most
// records where either is set; the sync input is the same in every record of a frame.
constexpr std::size_t kFewestFlagComparisons = 2;
constexpr double kLeastStylusShare = 0.3;
constexpr double kMostSyncShare = 0.1;
// A switch-like word (a button, the sync input, digital inputs) takes a few values, which cover
// the bulk of the records.
constexpr std::size_t kMostSwitchValues = 4;
// A counter never goes back, and rises at least once in this many records: a frame counter
// rises once a frame, and a frame holds a record of every sensor.
constexpr std::size_t kMostRecordsPerRise = 32;
constexpr std::size_t kFewestRises = 2;
// Euler angles and a quaternion or direction cosines beside them that turn alike, entry by
// entry of their rotation matrices, in this share of the records: the same orientation twice.
constexpr double kSameRotation = 0.05;
constexpr double kLeastAgreement = 0.5;
// Euler elevation lies within a quarter turn, in degrees or radians.
constexpr float kLargestElevation = 90.5f;

enum class Kind : std::uint8_t {
  Position,
  Angles,
  Quaternion,
  DirectionCosines,
  Flag,
  Counter,
  TimeStamp,
  DigitalInputs,
  LineEnd,
  Space,
  CharacterStylus,
};

struct KindRow {
  Kind kind;
  // The item that holds such values; its size in a record is the record layout's.
  OutputItemCode item;
  // How the evidence names the values.
  const char* words;

  std::uint32_t size() const { return *outputItemSize(item); }
};

// In the order the search tries them: the most telling first.
constexpr KindRow kKinds[] = {
    {Kind::DirectionCosines, ODATA_DIRCOS, "direction cosines"},
    {Kind::Quaternion, ODATA_QTRN, "unit quaternions"},
    {Kind::Position, ODATA_POS, "positions"},
    {Kind::Angles, ODATA_ORI, "Euler angles"},
    {Kind::Counter, ODATA_FRAMECOUNT, "a counter"},
    {Kind::TimeStamp, ODATA_TIMESTAMP, "time stamps"},
    {Kind::Flag, ODATA_STYLUS, "a button"},
    {Kind::DigitalInputs, ODATA_DIGIO, "digital inputs"},
    {Kind::CharacterStylus, ODATA_WX_STYLUS, "a button"},
    {Kind::LineEnd, ODATA_CRLF, "line ends"},
    {Kind::Space, ODATA_SPACE, "spaces"},
};

const KindRow& rowOf(Kind kind) {
  return *std::find_if(std::begin(kKinds), std::end(kKinds),
                       [kind](const KindRow& row) { return row.kind == kind; });
}

// Where records of one tracker were found.
struct Framing {
  TrackerCode tracker;
  std::uint32_t recordSize;
  // Record starts that another start follows one record size on, spread through the stream.
  std::vector<std::uint32_t> records;
  double chainedShare;
};

struct Window {
  std::uint32_t begin;
  std::uint32_t end;
};

std::vector<Window> searchWindows(std::size_t length) {
  if (length <= kWholeSearch) {
    return {{0, static_cast<std::uint32_t>(length)}};
  }
  std::vector<Window> windows;
  const std::size_t step = (length - kWindowBytes) / (kSearchWindows - 1);
  for (std::size_t i = 0; i < kSearchWindows; ++i) {
    const std::size_t begin = i * step;
    windows.push_back({static_cast<std::uint32_t>(begin),
                       static_cast<std::uint32_t>(std::min(length, begin + kWindowBytes))});
  }
  return windows;
}

// The most common distance from a start to the next, and the starts it chains.
std::optional<Framing> frameRecords(std::span<const std::uint8_t> bytes, TrackerCode tracker) {
  const RecordStartTest test(tracker);
  const auto length = static_cast<std::uint32_t>(bytes.size());
  std::vector<std::vector<std::uint32_t>> starts;
  std::map<std::uint32_t, std::size_t> gaps;
  std::size_t found = 0;
  for (const Window& window : searchWindows(bytes.size())) {
    std::vector<std::uint32_t>& inWindow = starts.emplace_back();
    for (std::uint32_t at = window.begin; at < window.end; ++at) {
      if (test.startsAt(bytes.data(), length, at)) {
        if (!inWindow.empty() && at - inWindow.back() <= kLargestRecord) {
          ++gaps[at - inWindow.back()];
        }
        inWindow.push_back(at);
      }
    }
    found += inWindow.size();
  }
  if (gaps.empty()) {
    return std::nullopt;
  }
  const std::uint32_t size =
      std::max_element(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  Framing framing{tracker, size, {}, 0.0};
  for (const std::vector<std::uint32_t>& inWindow : starts) {
    for (std::size_t i = 0; i + 1 < inWindow.size(); ++i) {
      if (inWindow[i + 1] - inWindow[i] == size) {
        framing.records.push_back(inWindow[i]);
      }
    }
  }
  framing.chainedShare = static_cast<double>(framing.records.size()) / static_cast<double>(found);
  if (framing.records.size() < kFewestRecords || framing.chainedShare < kLeastChainedShare) {
    return std::nullopt;
  }
  // A hub record is as long as its fields: starts that chain at another distance are none.
  if (trackerOf(tracker).form == RecordForm::Hub && size != kHubRecordSize) {
    return std::nullopt;
  }
  // Spread evenly over what was found, keeping their order.
  if (framing.records.size() > kMostSampledRecords) {
    std::vector<std::uint32_t> spread;
    for (std::size_t i = 0; i < kMostSampledRecords; ++i) {
      spread.push_back(framing.records[i * framing.records.size() / kMostSampledRecords]);
    }
    framing.records = std::move(spread);
  }
  return framing;
}

// 0, or a float whose exponent is that of a number: four bytes of a small integer read as a
// float are subnormal.
bool isNumber(float value) {
  return value == 0.0f || std::isnormal(value);
}

template <std::size_t count>
std::array<float, count> floatsAt(const std::uint8_t* p) {
  std::array<float, count> values{};
  for (std::size_t i = 0; i < count; ++i) {
    values[i] = loadFloat(p + 4 * i);
  }
  return values;
}

template <std::size_t count>
std::array<double, count> widened(const std::array<float, count>& values) {
  std::array<double, count> wide{};
  std::copy(values.begin(), values.end(), wide.begin());
  return wide;
}

bool sameRotation(const double* angles, bool degrees, const Matrix other) {
  Matrix euler;
  eulerMatrix(angles, degrees, euler);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (!(std::abs(euler[r][c] - other[r][c]) <= kSameRotation)) {
        return false;
      }
    }
  }
  return true;
}

bool fitsRecord(Kind kind, const std::uint8_t* p, RecordForm form) {
  switch (kind) {
    case Kind::Position: {
      const auto v = floatsAt<3>(p);
      return std::all_of(v.begin(), v.end(),
                         [](float x) { return isNumber(x) && std::abs(x) <= kLargestDistance; });
    }
    case Kind::Angles: {
      const auto v = floatsAt<3>(p);
      return std::all_of(v.begin(), v.end(),
                         [](float x) { return isNumber(x) && std::abs(x) <= kFullTurnDegrees; }) &&
             std::abs(v[1]) <= kLargestElevation;
    }
    case Kind::Quaternion:
      return isUnitQuaternion(widened(floatsAt<4>(p)).data());
    case Kind::DirectionCosines:
      return isOrthonormal(widened(floatsAt<9>(p)).data());
    case Kind::DigitalInputs:
      return loadU32(p) <= kLargestDigitalInputs;
    // Words judged over all the records, not one at a time.
    case Kind::Flag:
    case Kind::Counter:
    case Kind::TimeStamp:
      return true;
    case Kind::LineEnd:
      return p[0] == '\r' && p[1] == '\n';
    case Kind::Space:
      return p[0] == ' ';
    case Kind::CharacterStylus:
      // A space or a '0' before the digit, as the trackers write it.
      return form == RecordForm::CharacterHeader && (p[0] == ' ' || p[0] == '0') && p[1] >= '0' &&
             p[1] <= '9';
  }
  return false;
}

// What the search knows of one tracker's records.
class ItemSearch {
 public:
  ItemSearch(std::span<const std::uint8_t> bytes, const Framing& framing)
      : bytes_(bytes),
        framing_(framing),
        form_(trackerOf(framing.tracker).form),
        itemsBegin_(form_ == RecordForm::CharacterHeader ? 3u : 8u) {}

  std::uint32_t payload() const {
    return framing_.recordSize > itemsBegin_ ? framing_.recordSize - itemsBegin_ : 0;
  }

  // The share of sampled records whose bytes at `offset` into the items fit the kind.
  double fit(std::uint32_t offset, Kind kind) {
    const auto key = std::pair(offset, kind);
    if (const auto known = fits_.find(key); known != fits_.end()) {
      return known->second;
    }
    return fits_[key] = measure(offset, kind);
  }

  // The share of sampled records in which any of `count` floats at `offset` into the items
  // lies beyond `bound` either way: what the bulk of the records say, whatever a few records
  // framed where none begins hold.
  double shareBeyond(std::uint32_t offset, std::size_t count, double bound) const {
    if (offset + kWordSize * count > payload()) {
      return 0.0;
    }
    std::size_t beyond = 0;
    for (const std::uint32_t start : framing_.records) {
      for (std::size_t i = 0; i < count; ++i) {
        const float value = loadFloat(bytes_.data() + start + itemsBegin_ + offset + kWordSize * i);
        if (std::isfinite(value) && std::abs(static_cast<double>(value)) > bound) {
          ++beyond;
          break;
        }
      }
    }
    return static_cast<double>(beyond) / static_cast<double>(framing_.records.size());
  }

  // The share of sampled records whose three floats at `angles`, as Euler angles in degrees or
  // in radians, turn as the orientation of `kind` at `other` does.
  double agreement(std::uint32_t angles, Kind kind, std::uint32_t other) const {
    std::size_t agreeing = 0;
    for (const std::uint32_t start : framing_.records) {
      const std::uint8_t* items = bytes_.data() + start + itemsBegin_;
      Matrix beside;
      if (kind == Kind::Quaternion) {
        quaternionMatrix(widened(floatsAt<4>(items + other)).data(), beside);
      } else {
        directionCosineMatrix(widened(floatsAt<9>(items + other)).data(), beside);
      }
      const auto euler = widened(floatsAt<3>(items + angles));
      agreeing +=
          sameRotation(euler.data(), true, beside) || sameRotation(euler.data(), false, beside)
              ? 1u
              : 0u;
    }
    return static_cast<double>(agreeing) / static_cast<double>(framing_.records.size());
  }

  // Whether the bulk of the records hold, in the word at `offset`, a float of the size that
  // positions and angles take rather than a small integer, whose bits read as a tiny float.
  bool holdsFloats(std::uint32_t offset) const {
    std::size_t floats = 0;
    for (const std::uint32_t start : framing_.records) {
      const float value = std::abs(loadFloat(bytes_.data() + start + itemsBegin_ + offset));
      floats +=
          std::isnormal(value) && value >= kSmallestMeasure && value <= kLargestMeasure ? 1u : 0u;
    }
    return static_cast<double>(floats) >= kLeastFit * static_cast<double>(framing_.records.size());
  }

  // What a flag at `offset` is: a stylus button is pressed in one sensor's records and not in
  // the next sensor's, while the sync input is the same in every sensor's records of a frame.
  // Where nothing is pressed, or one sensor alone is recorded, the values do not tell.
  std::vector<OutputItemCode> flagItems(std::uint32_t offset) const {
    // A word that never changes holds no events: digital inputs, a sync input that stays, or
    // time stamps that never started, which read alike, and each leaves the others for other
    // words; a button held down for the whole recording would be a press.
    if (distinctValues(offset).size() == 1) {
      return {ODATA_DIGIO, ODATA_EXTSYNC, ODATA_TIMESTAMP};
    }
    std::size_t compared = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 1 < framing_.records.size(); ++i) {
      const std::uint8_t* a = bytes_.data() + framing_.records[i];
      const std::uint8_t* b = bytes_.data() + framing_.records[i + 1];
      const std::uint32_t va = loadU32(a + itemsBegin_ + offset);
      const std::uint32_t vb = loadU32(b + itemsBegin_ + offset);
      // Two records of one frame: the stations of a frame come in ascending order.
      if (a[stationAt()] < b[stationAt()] && (va != 0 || vb != 0)) {
        ++compared;
        differing += va != vb ? 1u : 0u;
      }
    }
    // A single sensor's word that changes may be any of the three.
    if (compared < kFewestFlagComparisons) {
      return {ODATA_STYLUS, ODATA_EXTSYNC, ODATA_DIGIO};
    }
    const double share = static_cast<double>(differing) / static_cast<double>(compared);
    if (share >= kLeastStylusShare) {
      return {ODATA_STYLUS};
    }
    // Alike in every record of a frame: the sync input, or digital inputs, which the values
    // cannot tell apart.
    return share <= kMostSyncShare
               ? std::vector<OutputItemCode>{ODATA_EXTSYNC, ODATA_DIGIO}
               : std::vector<OutputItemCode>{ODATA_STYLUS, ODATA_EXTSYNC, ODATA_DIGIO};
  }

  // Every item list that fits the whole payload, depth first, in a bounded number of steps.
  std::vector<std::vector<Kind>> lists() {
    std::vector<std::vector<Kind>> found;
    std::vector<Kind> list;
    std::size_t steps = 0;
    extend(0, list, found, steps);
    return found;
  }

 private:
  void extend(std::uint32_t offset, std::vector<Kind>& list, std::vector<std::vector<Kind>>& found,
              std::size_t& steps) {
    if (offset == payload()) {
      found.push_back(list);
      return;
    }
    for (const KindRow& row : kKinds) {
      if (++steps > kMostSearchSteps) {
        return;
      }
      if (row.size() <= payload() - offset && ofFamily(row.kind) && !usedUp(list, row.kind) &&
          fit(offset, row.kind) >= kLeastFit) {
        list.push_back(row.kind);
        extend(offset + row.size(), list, found, steps);
        list.pop_back();
      }
    }
  }

  // The two-byte button field belongs to the trackers with character headers alone.
  bool ofFamily(Kind kind) const {
    return kind != Kind::CharacterStylus || form_ == RecordForm::CharacterHeader;
  }

  // A record carries each kind of value once: twice would leave the first unread. Buttons come
  // as a stylus and a sync input, and spaces and line ends as often as they like.
  static bool usedUp(const std::vector<Kind>& list, Kind kind) {
    const auto uses = std::count(list.begin(), list.end(), kind);
    switch (kind) {
      // A button, the sync input and digital inputs.
      case Kind::Flag:
        return uses >= 3;
      case Kind::Space:
      case Kind::LineEnd:
        return false;
      default:
        return uses >= 1;
    }
  }

  double measure(std::uint32_t offset, Kind kind) const {
    switch (kind) {
      case Kind::Counter:
      case Kind::TimeStamp:
        return counterFit(offset);
      case Kind::Flag:
        return switchFit(offset);
      default:
        break;
    }
    std::size_t fitting = 0;
    for (const std::uint32_t start : framing_.records) {
      fitting += fitsRecord(kind, bytes_.data() + start + itemsBegin_ + offset, form_) ? 1u : 0u;
    }
    // Inputs that take a few values are a switch's, which the flags cover.
    if (kind == Kind::DigitalInputs && distinctValues(offset).size() <= kMostSwitchValues) {
      return 0.0;
    }
    return static_cast<double>(fitting) / static_cast<double>(framing_.records.size());
  }

  // A counter never goes back, and goes on: a frame counter, or time stamps.
  double counterFit(std::uint32_t offset) const {
    std::size_t fitting = 0;
    std::size_t rises = 0;
    std::optional<std::uint32_t> last;
    for (const std::uint32_t start : framing_.records) {
      const std::uint32_t value = loadU32(bytes_.data() + start + itemsBegin_ + offset);
      fitting += !last || value >= *last ? 1u : 0u;
      rises += last && value > *last ? 1u : 0u;
      last = value;
    }
    if (rises < kFewestRises || rises * kMostRecordsPerRise < framing_.records.size()) {
      return 0.0;
    }
    return static_cast<double>(fitting) / static_cast<double>(framing_.records.size());
  }

  // The share of the records that the few most common values of a switch-like word cover.
  double switchFit(std::uint32_t offset) const {
    std::vector<std::pair<std::size_t, std::uint32_t>> counts;
    for (const auto& [value, count] : valueCounts(offset)) {
      counts.emplace_back(count, value);
    }
    std::sort(counts.rbegin(), counts.rend());
    std::size_t covered = 0;
    for (std::size_t i = 0; i < counts.size() && i < kMostSwitchValues; ++i) {
      covered += counts[i].first;
    }
    return static_cast<double>(covered) / static_cast<double>(framing_.records.size());
  }

  std::map<std::uint32_t, std::size_t> valueCounts(std::uint32_t offset) const {
    std::map<std::uint32_t, std::size_t> counts;
    for (const std::uint32_t start : framing_.records) {
      ++counts[loadU32(bytes_.data() + start + itemsBegin_ + offset)];
    }
    return counts;
  }

  std::vector<std::uint32_t> distinctValues(std::uint32_t offset) const {
    std::vector<std::uint32_t> values;
    for (const auto& [value, count] : valueCounts(offset)) {
      values.push_back(value);
    }
    return values;
  }

  // Where a record holds its station.
  std::uint32_t stationAt() const { return form_ == RecordForm::CharacterHeader ? 1u : 2u; }

  std::span<const std::uint8_t> bytes_;
  const Framing& framing_;
  RecordForm form_;
  std::uint32_t itemsBegin_;
  std::map<std::pair<std::uint32_t, Kind>, double> fits_;
};

// The item lists of a list of kinds. A flag is a stylus button or the sync input: each its own
// where the values tell, and both ways where they do not.
// Whether the flag may stand in the list beside the items there: each once, and no button
// where the two-byte one is, whose reading a second would replace.
bool flagFits(const std::vector<OutputItemCode>& items, const std::vector<Kind>& list,
              OutputItemCode flag) {
  const bool twoByteButton =
      std::find(list.begin(), list.end(), Kind::CharacterStylus) != list.end();
  return std::find(items.begin(), items.end(), flag) == items.end() &&
         !(flag == ODATA_STYLUS && twoByteButton);
}

std::vector<std::vector<OutputItemCode>> itemListsOf(ItemSearch& search,
                                                     const std::vector<Kind>& list) {
  std::vector<std::vector<OutputItemCode>> lists(1);
  std::uint32_t offset = 0;
  for (const Kind kind : list) {
    if (kind != Kind::Flag) {
      for (std::vector<OutputItemCode>& items : lists) {
        items.push_back(rowOf(kind).item);
      }
    } else {
      std::vector<std::vector<OutputItemCode>> each;
      for (const OutputItemCode flag : search.flagItems(offset)) {
        for (std::vector<OutputItemCode> items : lists) {
          if (flagFits(items, list, flag)) {
            items.push_back(flag);
            each.push_back(std::move(items));
          }
        }
      }
      lists = std::move(each);
    }
    offset += rowOf(kind).size();
  }
  return lists;
}

double meanFit(ItemSearch& search, const std::vector<Kind>& list) {
  double sum = 0;
  std::uint32_t offset = 0;
  for (const Kind kind : list) {
    sum += search.fit(offset, kind);
    offset += rowOf(kind).size();
  }
  return list.empty() ? 0.0 : sum / static_cast<double>(list.size());
}

float usualRate(TrackerCode tracker) {
  const TrackerEntry& entry = trackerOf(tracker);
  return entry.sharedRate > 0 ? entry.sharedRate : rateOrZero(entry.rateText.value_or(""));
}

bool passesEveryCheck(const PlausibilityReport& report) {
  return std::none_of(report.tallies.begin(), report.tallies.end(), failsMost);
}

// The share of the checks' samples that passed, halved for each check that most samples fail.
double plausibility(const PlausibilityReport& report) {
  std::uint32_t checked = 0;
  std::uint32_t failed = 0;
  double share = 1.0;
  for (const CheckTally& tally : report.tallies) {
    checked += tally.checked;
    failed += tally.failed;
    share *= failsMost(tally) ? 0.5 : 1.0;
  }
  return checked == 0 ? share : share * (1.0 - static_cast<double>(failed) / checked);
}

// The part of the stream that candidates are read from: from its first record on, however far
// into the stream that lies.
std::span<const std::uint8_t> readPart(std::span<const std::uint8_t> bytes, std::uint32_t from) {
  const std::span<const std::uint8_t> rest =
      bytes.subspan(std::min<std::size_t>(from, bytes.size()));
  return rest.first(std::min(rest.size(), kCheckedBytes));
}

// A candidate read as processing reads it.
struct Reading {
  Analysis analysis;
  double plausibility = 0.0;
  bool passesEveryCheck = false;
  // The distance unit was not given, and only centimetres keep the positions within reach.
  bool centimetresForReach = false;
};

// The positions in inches, the trackers' default, unless the unit is given or the checks pass
// clearly better with centimetres.
void settleDistanceUnit(std::span<const std::uint8_t> part, Reading& reading,
                        const PlausibilityReport& inUnit, std::optional<bool> inchUnits) {
  Analysis& a = reading.analysis;
  reading.plausibility = plausibility(inUnit);
  reading.passesEveryCheck = passesEveryCheck(inUnit);
  if (inchUnits || !a.layout.hasPosition()) {
    return;
  }
  a.inchUnits = false;
  const PlausibilityReport inCentimetres = checkPlausibility(part, a);
  if (plausibility(inCentimetres) > reading.plausibility) {
    reading.plausibility = plausibility(inCentimetres);
    reading.passesEveryCheck = passesEveryCheck(inCentimetres);
    reading.centimetresForReach = true;
  } else {
    a.inchUnits = true;
  }
}

std::optional<Reading> readAs(std::span<const std::uint8_t> bytes, std::uint32_t from,
                              TrackerCode tracker, const std::vector<OutputItemCode>& items,
                              std::optional<bool> degrees, const KnownSettings& known) {
  const std::span<const std::uint8_t> part = readPart(bytes, from);
  Analysed analysed =
      analyse(part, {.tracker = tracker,
                     .items = items,
                     .rate = known.rate.value_or(usualRate(tracker)),
                     .inchUnits = known.inchUnits.value_or(true),
                     .anglesInDegrees = known.anglesInDegrees ? known.anglesInDegrees : degrees});
  if (!analysed.outcome.done()) {
    return std::nullopt;
  }
  Reading reading;
  reading.analysis = std::move(analysed.analysis);
  settleDistanceUnit(part, reading, analysed.checks, known.inchUnits);
  return reading;
}

// How the evidence names an item's values.
const char* wordsOf(OutputItemCode item) {
  if (item == ODATA_EXTSYNC) {
    return "a sync input";
  }
  const auto row = std::find_if(std::begin(kKinds), std::end(kKinds),
                                [item](const KindRow& r) { return r.item == item; });
  return row == std::end(kKinds) ? "values" : row->words;
}

std::string evidenceOf(const Framing& framing, const std::vector<OutputItemCode>& items, double fit,
                       const Reading& reading) {
  const TrackerEntry& tracker = trackerOf(framing.tracker);
  const char* start = tracker.form == RecordForm::Hub               ? "fields"
                      : tracker.form == RecordForm::CharacterHeader ? "headers"
                                                                    : "signature and stations";
  char text[160];
  std::snprintf(text, sizeof text, "records of %u bytes, %s of %s", framing.recordSize, start,
                tracker.name);
  std::string evidence = text;
  if (tracker.form != RecordForm::Hub) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::snprintf(text, sizeof text, "%s%s", i == 0 ? "; " : ", ", wordsOf(items[i]));
      evidence += text;
    }
  } else {
    evidence += items.back() == ODATA_QTRN ? "; unit quaternions" : "; Euler angles";
  }
  std::snprintf(text, sizeof text,
                "; %.0f%% of %zu sampled records fit; %.0f%% of the checks' samples pass",
                100 * fit, framing.records.size(), 100 * reading.plausibility);
  return evidence + text;
}

SettingsProposal proposalOf(const Framing& framing, std::vector<OutputItemCode> items, double fit,
                            const Reading& reading, std::string evidence) {
  SettingsProposal proposal;
  proposal.tracker = framing.tracker;
  proposal.anglesInDegrees = reading.analysis.anglesInDegrees;
  proposal.inchUnits = reading.analysis.inchUnits;
  proposal.centimetresForReach = reading.centimetresForReach;
  proposal.rate = reading.analysis.frameRate;
  proposal.readFrom = framing.records.front();
  proposal.score = fit * reading.plausibility * framing.chainedShare;
  proposal.passesEveryCheck = reading.passesEveryCheck;
  proposal.events = reading.analysis.events;
  proposal.evidence = std::move(evidence);
  proposal.items = std::move(items);
  return proposal;
}

// An item list as the values bear it out: how well they fit, the angle units the angles allow,
// what makes the reading less likely, and what the values themselves contradict, which ranks it
// with the readings that fail a check.
struct Candidate {
  double fit;
  // Degrees when the bulk of the records hold angles beyond a half turn in radians; radians or
  // degrees alike when none do, since angles of a few degrees and angles in radians are the
  // same numbers. Empty without Euler angles.
  std::vector<bool> angleUnits;
  std::vector<const char*> doubts;
  std::vector<const char*> contradictions;
};

// Where a list carries its quaternion or direction cosines, when it does.
std::optional<std::pair<Kind, std::uint32_t>> otherOrientation(const std::vector<Kind>& list) {
  std::uint32_t offset = 0;
  for (const Kind kind : list) {
    if (kind == Kind::Quaternion || kind == Kind::DirectionCosines) {
      return std::pair(kind, offset);
    }
    offset += rowOf(kind).size();
  }
  return std::nullopt;
}

std::vector<bool> angleUnitsFor(bool withinHalfTurn) {
  return withinHalfTurn ? std::vector<bool>{false, true} : std::vector<bool>{true};
}

// Euler angles beside a quaternion or direction cosines are the same orientation again, which
// tells them from values that are none: positions, or angles in a field that is no angles'.
void weighAgainstOtherOrientation(ItemSearch& search, const std::vector<Kind>& list,
                                  Candidate& candidate) {
  const std::optional<std::pair<Kind, std::uint32_t>> other = otherOrientation(list);
  if (!other) {
    return;
  }
  std::uint32_t offset = 0;
  for (const Kind kind : list) {
    const bool turnsAlike =
        (kind == Kind::Angles || kind == Kind::Position) &&
        search.agreement(offset, other->first, other->second) >= kLeastAgreement;
    if (kind == Kind::Angles && !turnsAlike) {
      candidate.contradictions.push_back(
          "Euler angles that do not turn as the orientation beside them");
    }
    if (kind == Kind::Position && turnsAlike) {
      candidate.contradictions.push_back(
          "positions that are the Euler angles of the orientation beside them");
    }
    offset += rowOf(kind).size();
  }
}

// Whether the payload holds unit quaternions or direction cosines where the list reads other
// values: by chance, values that are none almost never are.
bool leavesOrientationsUnread(ItemSearch& search, const std::vector<Kind>& list) {
  std::vector<std::pair<std::uint32_t, Kind>> read;
  std::uint32_t offset = 0;
  for (const Kind kind : list) {
    read.emplace_back(offset, kind);
    offset += rowOf(kind).size();
  }
  for (const Kind kind : {Kind::Quaternion, Kind::DirectionCosines}) {
    for (std::uint32_t at = 0; at + rowOf(kind).size() <= search.payload(); at += kWordSize) {
      if (std::find(read.begin(), read.end(), std::pair(at, kind)) == read.end() &&
          search.fit(at, kind) >= kLeastFit) {
        return true;
      }
    }
  }
  return false;
}

bool isWord(Kind kind) {
  return rowOf(kind).size() == kWordSize && kind != Kind::CharacterStylus;
}

Candidate candidateOf(ItemSearch& search, const std::vector<Kind>& list) {
  Candidate candidate{meanFit(search, list), {}, {}, {}};
  std::uint32_t offset = 0;
  for (const Kind kind : list) {
    if (kind == Kind::Angles || kind == Kind::Position) {
      const bool withinHalfTurn = search.shareBeyond(offset, 3, kLargestRadian) < kLeastBulkShare;
      if (kind == Kind::Angles) {
        candidate.angleUnits = angleUnitsFor(withinHalfTurn);
      } else if (withinHalfTurn) {
        candidate.doubts.push_back("positions as near the source as angles in radians");
      }
    }
    // A two-byte button before a line end reads as a word too.
    if (isWord(kind) && search.fit(offset + kWordSize / 2, Kind::LineEnd) >= kLeastFit) {
      candidate.doubts.push_back("a word that ends in a line end");
    }
    // Switches hold small integers; floats of a size that positions take are part of others.
    if ((kind == Kind::Flag || kind == Kind::DigitalInputs) && search.holdsFloats(offset)) {
      candidate.doubts.push_back("a switch that holds numbers as floats");
    }
    offset += rowOf(kind).size();
  }
  const auto has = [&](Kind kind) {
    return std::find(list.begin(), list.end(), kind) != list.end();
  };
  if (has(Kind::Quaternion) && has(Kind::DirectionCosines)) {
    candidate.doubts.push_back("a quaternion that the direction cosines leave unread");
  }
  if (leavesOrientationsUnread(search, list)) {
    candidate.doubts.push_back("unit quaternions or direction cosines read as other values");
  }
  weighAgainstOtherOrientation(search, list, candidate);
  return candidate;
}

// What the orientations of the sensors in the sampled hub records are: unit quaternions, which
// as Euler angles in radians would pass every check, and whether, as Euler angles, they stay
// within half a turn in the bulk of the records.
struct HubOrientations {
  bool quaternions;
  bool withinHalfTurn;
};

HubOrientations hubOrientations(std::span<const std::uint8_t> bytes, const Framing& framing) {
  const std::optional<RecordLayout> layout =
      recordLayoutFor(framing.tracker, {ODATA_POS, ODATA_QTRN}, bytes.data());
  std::size_t held = 0;
  std::size_t units = 0;
  std::size_t beyond = 0;
  for (const std::uint32_t start : framing.records) {
    const std::uint8_t* record = bytes.data() + start;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if ((presentSlots(*layout, record) >> slot & 1u) == 0) {
        continue;
      }
      ++held;
      const std::array<float, 4> values = floatsAt<4>(record + layout->orientationOffset[slot]);
      units += isUnitQuaternion(widened(values).data()) ? 1u : 0u;
      beyond += std::any_of(values.begin(), values.begin() + 3,
                            [](float v) { return std::abs(v) > kLargestRadian; })
                    ? 1u
                    : 0u;
    }
  }
  const auto share = [&](std::size_t count) {
    return held == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(held);
  };
  return {share(units) >= kLeastFit, share(beyond) < kLeastBulkShare};
}

// The item lists of a hub tracker: its records are fixed, and only whether they carry
// quaternions or Euler angles is to be told.
std::vector<std::vector<OutputItemCode>> hubItemLists() {
  return {{ODATA_POS, ODATA_QTRN}, {ODATA_POS, ODATA_ORI}};
}

std::vector<std::pair<std::vector<OutputItemCode>, Candidate>> candidatesFor(
    std::span<const std::uint8_t> bytes, const Framing& framing) {
  std::vector<std::pair<std::vector<OutputItemCode>, Candidate>> lists;
  if (trackerOf(framing.tracker).form == RecordForm::Hub) {
    const HubOrientations held = hubOrientations(bytes, framing);
    for (std::vector<OutputItemCode>& items : hubItemLists()) {
      Candidate candidate{1.0, {}, {}, {}};
      if (!hubCarriesQuaternion(items)) {
        candidate.angleUnits = angleUnitsFor(held.withinHalfTurn);
        if (held.quaternions) {
          candidate.doubts.push_back("unit quaternions read as Euler angles");
        }
      }
      lists.push_back({std::move(items), candidate});
    }
    return lists;
  }
  ItemSearch search(bytes, framing);
  std::vector<std::vector<Kind>> found = search.lists();
  std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    return meanFit(search, a) > meanFit(search, b);
  });
  found.resize(std::min(found.size(), kMostCheckedLists));
  for (const std::vector<Kind>& list : found) {
    for (std::vector<OutputItemCode>& items : itemListsOf(search, list)) {
      lists.push_back({std::move(items), candidateOf(search, list)});
    }
  }
  return lists;
}

// The angle units a candidate is read in: as given, or as its angles allow.
std::vector<std::optional<bool>> angleUnitsOf(const Candidate& candidate,
                                              const KnownSettings& known) {
  if (known.anglesInDegrees || candidate.angleUnits.empty()) {
    return {known.anglesInDegrees};
  }
  return {candidate.angleUnits.begin(), candidate.angleUnits.end()};
}

std::vector<SettingsProposal> proposalsFor(std::span<const std::uint8_t> bytes,
                                           const Framing& framing, const KnownSettings& known) {
  std::vector<SettingsProposal> proposals;
  std::size_t readings = 0;
  for (auto& [items, candidate] : candidatesFor(bytes, framing)) {
    const std::vector<std::optional<bool>> units = angleUnitsOf(candidate, known);
    for (const std::optional<bool> degrees : units) {
      if (++readings > kMostReadings) {
        return proposals;
      }
      const std::optional<Reading> reading =
          readAs(bytes, framing.records.front(), framing.tracker, items, degrees, known);
      if (!reading) {
        continue;
      }
      std::string evidence = evidenceOf(framing, items, candidate.fit, *reading);
      SettingsProposal proposal = proposalOf(framing, items, candidate.fit, *reading, evidence);
      for (const char* doubt : candidate.doubts) {
        proposal.score *= kUnlikelyReading;
        proposal.evidence += std::string("; ") + doubt;
      }
      for (const char* contradiction : candidate.contradictions) {
        proposal.passesEveryCheck = false;
        proposal.evidence += std::string("; ") + contradiction;
      }
      // Radians first: a sensor that turns by a few degrees at most is the rarer.
      if (units.size() > 1) {
        proposal.angleUnitTold = false;
        proposal.score *= proposal.anglesInDegrees ? kFewDegrees : 1.0;
      }
      proposals.push_back(std::move(proposal));
    }
  }
  return proposals;
}

// Two proposals read the data alike when they take the same values as positions,
// orientations, buttons and sync, in the same units: the items that are never read may differ.
bool readAlike(std::span<const std::uint8_t> bytes, const SettingsProposal& a,
               const SettingsProposal& b) {
  if (a.tracker != b.tracker) {
    return false;
  }
  const std::optional<RecordLayout> la = recordLayoutFor(a.tracker, a.items, bytes.data());
  const std::optional<RecordLayout> lb = recordLayoutFor(b.tracker, b.items, bytes.data());
  if (!la || !lb || la->recordSize != lb->recordSize) {
    return false;
  }
  const auto fields = [](const RecordLayout& l) {
    return std::array{l.positionOffset[0], l.orientationOffset[0], std::int32_t{l.hasQuaternion},
                      std::int32_t{l.hasEuler}, std::int32_t{l.hasDirectionCosines}};
  };
  const auto sameEvent = [](const Event& x, const Event& y) {
    return x.time == y.time && x.source == y.source && x.kind == y.kind;
  };
  const bool euler = la->hasEuler != 0 && orientationForm(*la) == OrientationForm::Euler;
  return fields(*la) == fields(*lb) && (!euler || a.anglesInDegrees == b.anglesInDegrees) &&
         std::equal(a.events.begin(), a.events.end(), b.events.begin(), b.events.end(), sameEvent);
}

std::string rateText(float rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(rate));
  return text;
}

// What was assumed of the settings that were not given and that the data cannot tell.
std::vector<std::string> unknownsOf(const SettingsProposal& best, const KnownSettings& known) {
  std::vector<std::string> unknowns;
  if (!known.rate) {
    unknowns.push_back(std::string("the rate is not in the data: ") + trackerOf(best.tracker).name +
                       "'s usual " + rateText(best.rate) + " Hz is assumed");
  }
  if (!known.inchUnits) {
    unknowns.emplace_back(best.centimetresForReach
                              ? "the distance unit is not in the data: centimetres are assumed, "
                                "since in inches the positions lie beyond any tracker's reach"
                              : "the distance unit is not in the data: inches are assumed");
  }
  if (!known.anglesInDegrees && carriesEulerAngles(best.items)) {
    unknowns.push_back(best.angleUnitTold
                           ? std::string("the angle unit was told by the angles of most "
                                         "records: ") +
                                 std::string(angleUnitName(best.anglesInDegrees))
                           : std::string("the angle unit cannot be told: every angle lies "
                                         "within half a turn, as radians or as a few degrees"));
  }
  if (trackerOf(best.tracker).form == RecordForm::CharacterHeader) {
    unknowns.emplace_back("Wendrix and Wendrix3 records look alike: either reads them the same");
  }
  return unknowns;
}

// Trackers whose records look alike are searched as one.
bool searched(const TrackerEntry& tracker) {
  return tracker.code != kUnknownTracker && tracker.code != kWendrix3;
}

// Best first, one proposal for each way of reading the data.
std::vector<SettingsProposal> distinctProposals(std::span<const std::uint8_t> bytes,
                                                std::vector<SettingsProposal> all) {
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return std::pair(a.passesEveryCheck, a.score) > std::pair(b.passesEveryCheck, b.score);
  });
  std::vector<SettingsProposal> distinct;
  for (SettingsProposal& proposal : all) {
    const bool alike =
        std::any_of(distinct.begin(), distinct.end(),
                    [&](const SettingsProposal& kept) { return readAlike(bytes, kept, proposal); });
    if (!alike && distinct.size() < kMostProposals) {
      distinct.push_back(std::move(proposal));
    }
  }
  return distinct;
}

// The best reading is clear when the data bear it out well, and every other reading either
// fails a check that it passes or is borne out clearly less.
bool isClear(const std::vector<SettingsProposal>& proposals) {
  const SettingsProposal& best = proposals.front();
  if (best.score < kLeastClearScore || !best.passesEveryCheck) {
    return false;
  }
  return std::all_of(proposals.begin() + 1, proposals.end(), [&](const SettingsProposal& other) {
    return !other.passesEveryCheck || other.score < best.score - kClearMargin;
  });
}

}  // namespace

Detection detectSettings(std::span<const std::uint8_t> bytes, const KnownSettings& known,
                         const ProgressHook& progress) {
  Detection detection;
  std::vector<SettingsProposal> all;
  double done = 0;
  for (const TrackerEntry& tracker : kTrackers) {
    if (!searched(tracker)) {
      continue;
    }
    if (!reportProgress(progress, done / kTrackerCount)) {
      detection.stopped = true;
      return detection;
    }
    ++done;
    if (const std::optional<Framing> framing = frameRecords(bytes, tracker.code)) {
      detection.recordsFound = true;
      std::vector<SettingsProposal> found = proposalsFor(bytes, *framing, known);
      all.insert(all.end(), found.begin(), found.end());
    }
  }
  detection.proposals = distinctProposals(bytes, std::move(all));
  if (detection.proposals.empty()) {
    return detection;
  }
  detection.clear = isClear(detection.proposals);
  detection.unknowns = unknownsOf(detection.proposals.front(), known);
  return detection;
}

bool readsAs(std::span<const std::uint8_t> bytes, const SettingsProposal& proposal,
             TrackerCode tracker, const std::vector<OutputItemCode>& items, bool degrees) {
  const TrackerCode family = tracker == kWendrix3 ? kWendrix : tracker;
  const std::optional<Reading> reading =
      readAs(bytes, proposal.readFrom, family, items, degrees, {});
  if (!reading) {
    return false;
  }
  SettingsProposal truth;
  truth.tracker = family;
  truth.items = items;
  truth.events = reading->analysis.events;
  truth.anglesInDegrees = reading->analysis.anglesInDegrees;
  return readAlike(bytes, proposal, truth);
}

std::optional<std::string> otherReading(std::span<const std::uint8_t> stream,
                                        const Analysis& analysis) {
  const Detection detection = detectSettings(stream);
  if (!detection.clear) {
    return std::nullopt;
  }
  const SettingsProposal& best = detection.proposals.front();
  if (readsAs(stream, best, analysis.tracker, analysis.items, analysis.anglesInDegrees)) {
    return std::nullopt;
  }
  return "the data read better as " + proposalText(best) + ": check the stored settings";
}

bool carriesEulerAngles(const std::vector<OutputItemCode>& items) {
  return std::find(items.begin(), items.end(), ODATA_ORI) != items.end() ||
         std::find(items.begin(), items.end(), ODATA_ORI_EP) != items.end();
}

std::string proposalText(const SettingsProposal& proposal) {
  std::string text = trackerOf(proposal.tracker).name;
  for (std::size_t i = 0; i < proposal.items.size(); ++i) {
    text += (i == 0 ? ", " : " ") + outputItemText(proposal.items[i]);
  }
  return text;
}

}  // namespace vantrel
