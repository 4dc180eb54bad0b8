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
#include "input/decoding.h"
#include "input/plausibility.h"
#include "input/rate_text.h"
#include "input/record_layout.h"

namespace vantrel {

namespace {

// A stream up to this long is searched whole; a longer one in windows spread through it.
constexpr std::size_t kWholeSearch = std::size_t{1} << 20;
constexpr std::size_t kSearchWindows = 16;
constexpr std::size_t kWindowBytes = std::size_t{64} << 10;
// The records whose values are looked at, spread through the windows.
constexpr std::size_t kMostSampledRecords = 4096;
// The candidates are read as processing reads them from this much of the stream's start.
constexpr std::size_t kCheckedBytes = std::size_t{2} << 20;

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
// A proposal this close to the best that reads the data otherwise leaves the best unclear, and
// so does a best proposal that the data bear out less than this.
constexpr double kClearMargin = 0.02;
constexpr double kLeastClearScore = 0.8;
// What makes a reading less likely than another that the data bear out as well: values that it
// leaves unread (Euler angles beside a quaternion: processing reads the quaternion), or
// positions that never leave the source by more than an angle in radians would.
constexpr double kUnlikelyReading = 0.9;
constexpr double kLargestRadian = std::numbers::pi + 0.01;

// Bounds that tell kinds of values apart, generously: a tracker's reach in any unit, and Euler
// angles within a full turn of degrees, as the checks allow them (rolls from 150 to 210 degrees
// occur).
constexpr float kLargestDistance = 1000.0f;
constexpr float kFullTurnDegrees = 360.5f;
constexpr std::uint32_t kLargestDigitalInputs = 0xFFFF;
// A flag pressed in a sensor's record differs from the next sensor's of the same frame in most
// records where either is set; the sync input is the same in every record of a frame.
constexpr std::size_t kFewestFlagComparisons = 2;
constexpr double kLeastStylusShare = 0.3;
constexpr double kMostSyncShare = 0.1;

enum class Kind : std::uint8_t {
  Position,
  Angles,
  Quaternion,
  DirectionCosines,
  Flag,
  Counter,
  DigitalInputs,
  LineEnd,
  Space,
  CharacterStylus,
};

struct KindRow {
  Kind kind;
  OutputItemCode item;
  std::uint32_t size;
  // How the evidence names the values.
  const char* words;
};

// In the order the search tries them: the most telling first.
constexpr KindRow kKinds[] = {
    {Kind::DirectionCosines, ODATA_DIRCOS, 36, "direction cosines"},
    {Kind::Quaternion, ODATA_QTRN, 16, "unit quaternions"},
    {Kind::Position, ODATA_POS, 12, "positions"},
    {Kind::Angles, ODATA_ORI, 12, "Euler angles"},
    {Kind::Counter, ODATA_FRAMECOUNT, 4, "a counter"},
    {Kind::Flag, ODATA_STYLUS, 4, "a button"},
    {Kind::DigitalInputs, ODATA_DIGIO, 4, "digital inputs"},
    {Kind::CharacterStylus, ODATA_WX_STYLUS, 2, "a button"},
    {Kind::LineEnd, ODATA_CRLF, 2, "line ends"},
    {Kind::Space, ODATA_SPACE, 1, "spaces"},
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
                         [](float x) { return isNumber(x) && std::abs(x) <= kFullTurnDegrees; });
    }
    case Kind::Quaternion:
      return isUnitQuaternion(widened(floatsAt<4>(p)).data());
    case Kind::DirectionCosines:
      return isOrthonormal(widened(floatsAt<9>(p)).data());
    case Kind::Flag:
      return loadU32(p) <= 1;
    case Kind::DigitalInputs:
      return loadU32(p) <= kLargestDigitalInputs;
    case Kind::Counter:
      return true;
    case Kind::LineEnd:
      return p[0] == '\r' && p[1] == '\n';
    case Kind::Space:
      return p[0] == ' ';
    case Kind::CharacterStylus:
      return form == RecordForm::CharacterHeader ? p[0] == ' ' && p[1] >= '0' && p[1] <= '9'
                                                 : loadU16(p) <= 1;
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

  // The largest magnitude of `count` floats at `offset` into the items of the sampled records.
  double largest(std::uint32_t offset, std::size_t count) const {
    double most = 0;
    for (const std::uint32_t start : framing_.records) {
      for (std::size_t i = 0; i < count; ++i) {
        const float value = loadFloat(bytes_.data() + start + itemsBegin_ + offset + 4 * i);
        most = std::isfinite(value) ? std::max(most, std::abs(static_cast<double>(value))) : most;
      }
    }
    return most;
  }

  // What a flag at `offset` is: a stylus button is pressed in one sensor's records and not in
  // the next sensor's, while the sync input is the same in every sensor's records of a frame.
  // Where nothing is pressed, or one sensor alone is recorded, the values do not tell.
  std::vector<OutputItemCode> flagItems(std::uint32_t offset) const {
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
    if (compared < kFewestFlagComparisons) {
      return {ODATA_STYLUS, ODATA_EXTSYNC};
    }
    const double share = static_cast<double>(differing) / static_cast<double>(compared);
    if (share >= kLeastStylusShare) {
      return {ODATA_STYLUS};
    }
    return share <= kMostSyncShare ? std::vector<OutputItemCode>{ODATA_EXTSYNC}
                                   : std::vector<OutputItemCode>{ODATA_STYLUS, ODATA_EXTSYNC};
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
      if (row.size <= payload() - offset && !usedUp(list, row.kind) &&
          fit(offset, row.kind) >= kLeastFit) {
        list.push_back(row.kind);
        extend(offset + row.size, list, found, steps);
        list.pop_back();
      }
    }
  }

  // A record carries each kind of value once: twice would leave the first unread. Buttons come
  // as a stylus and a sync input, and spaces and line ends as often as they like.
  static bool usedUp(const std::vector<Kind>& list, Kind kind) {
    const auto uses = std::count(list.begin(), list.end(), kind);
    switch (kind) {
      case Kind::Flag:
        return uses >= 2;
      case Kind::Space:
      case Kind::LineEnd:
        return false;
      default:
        return uses >= 1;
    }
  }

  double measure(std::uint32_t offset, Kind kind) const {
    std::size_t fitting = 0;
    std::optional<std::uint32_t> last;
    std::size_t rises = 0;
    for (const std::uint32_t start : framing_.records) {
      const std::uint8_t* p = bytes_.data() + start + itemsBegin_ + offset;
      if (kind == Kind::Counter) {
        // A counter never goes back, and goes on.
        const std::uint32_t value = loadU32(p);
        fitting += !last || value >= *last ? 1u : 0u;
        rises += last && value > *last ? 1u : 0u;
        last = value;
      } else {
        fitting += fitsRecord(kind, p, form_) ? 1u : 0u;
      }
    }
    if (kind == Kind::Counter && rises * 4 < framing_.records.size()) {
      return 0.0;
    }
    // Inputs that are only ever 0 or 1 are a button's.
    if (kind == Kind::DigitalInputs && !anyAbove(offset, 1)) {
      return 0.0;
    }
    return static_cast<double>(fitting) / static_cast<double>(framing_.records.size());
  }

  bool anyAbove(std::uint32_t offset, std::uint32_t bound) const {
    return std::any_of(framing_.records.begin(), framing_.records.end(), [&](std::uint32_t start) {
      return loadU32(bytes_.data() + start + itemsBegin_ + offset) > bound;
    });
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
      std::vector<std::vector<OutputItemCode>> both;
      for (const OutputItemCode flag : search.flagItems(offset)) {
        for (std::vector<OutputItemCode> items : lists) {
          if (std::find(items.begin(), items.end(), flag) == items.end()) {
            items.push_back(flag);
            both.push_back(std::move(items));
          }
        }
      }
      lists = std::move(both);
    }
    offset += rowOf(kind).size;
  }
  return lists;
}

double meanFit(ItemSearch& search, const std::vector<Kind>& list) {
  double sum = 0;
  std::uint32_t offset = 0;
  for (const Kind kind : list) {
    sum += search.fit(offset, kind);
    offset += rowOf(kind).size;
  }
  return list.empty() ? 0.0 : sum / static_cast<double>(list.size());
}

float usualRate(TrackerCode tracker) {
  const TrackerEntry& entry = trackerOf(tracker);
  return entry.sharedRate > 0 ? entry.sharedRate : parseRateText(entry.rateText.value_or(""));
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

// A candidate read as processing reads it, from the stream's start.
struct Reading {
  Analysis analysis;
  double plausibility = 0.0;
};

std::optional<Reading> readAs(std::span<const std::uint8_t> bytes, TrackerCode tracker,
                              const std::vector<OutputItemCode>& items,
                              std::optional<bool> degrees) {
  const std::span<const std::uint8_t> checked = bytes.first(std::min(bytes.size(), kCheckedBytes));
  Reading reading;
  Analysis& a = reading.analysis;
  a.tracker = tracker;
  a.items = items;
  const std::optional<RecordLayout> layout = recordLayoutFor(tracker, items, checked.data());
  if (!layout) {
    return std::nullopt;
  }
  a.layout = *layout;
  a.frameRate = usualRate(tracker);
  if (!decodeRecords(checked, a, degrees, {}).done()) {
    return std::nullopt;
  }
  a.frameRate = processedFrameRate(tracker, a.frameRate, static_cast<int>(a.sensorNumbers.size()));
  reading.plausibility = plausibility(checkPlausibility(checked, a));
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
  proposal.rate = usualRate(framing.tracker);
  proposal.score = fit * reading.plausibility * framing.chainedShare;
  proposal.events = reading.analysis.events;
  proposal.evidence = std::move(evidence);
  proposal.items = std::move(items);
  return proposal;
}

// An item list as the values bear it out: how well they fit, the angle unit that the largest
// angles tell, and what makes the reading less likely.
struct Candidate {
  double fit;
  std::optional<bool> degrees;
  std::vector<const char*> doubts;
};

Candidate candidateOf(ItemSearch& search, const std::vector<Kind>& list) {
  Candidate candidate{meanFit(search, list), std::nullopt, {}};
  const auto has = [&](Kind kind) {
    return std::find(list.begin(), list.end(), kind) != list.end();
  };
  std::uint32_t offset = 0;
  for (const Kind kind : list) {
    if (kind == Kind::Angles) {
      candidate.degrees = search.largest(offset, 3) > kLargestRadian;
    }
    if (kind == Kind::Position && search.largest(offset, 3) <= kLargestRadian) {
      candidate.doubts.push_back("positions as near the source as angles in radians");
    }
    offset += rowOf(kind).size;
  }
  if (has(Kind::Angles) && (has(Kind::Quaternion) || has(Kind::DirectionCosines))) {
    candidate.doubts.push_back("Euler angles that the other orientation leaves unread");
  }
  if (has(Kind::Quaternion) && has(Kind::DirectionCosines)) {
    candidate.doubts.push_back("a quaternion that the direction cosines leave unread");
  }
  return candidate;
}

// Whether most of the sensors in the sampled hub records hold unit quaternions, which as Euler
// angles in radians would pass every check.
bool hubHoldsQuaternions(std::span<const std::uint8_t> bytes, const Framing& framing) {
  const std::optional<RecordLayout> layout =
      recordLayoutFor(framing.tracker, {ODATA_POS, ODATA_QTRN}, bytes.data());
  std::size_t held = 0;
  std::size_t units = 0;
  for (const std::uint32_t start : framing.records) {
    const std::uint8_t* record = bytes.data() + start;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if ((presentSlots(*layout, record) >> slot & 1u) != 0) {
        ++held;
        units +=
            isUnitQuaternion(widened(floatsAt<4>(record + layout->orientationOffset[slot])).data())
                ? 1u
                : 0u;
      }
    }
  }
  return held > 0 && static_cast<double>(units) >= kLeastFit * static_cast<double>(held);
}

// The item lists of a hub tracker: its records are fixed, and only whether they carry
// quaternions or Euler angles is to be told.
std::vector<std::vector<OutputItemCode>> hubItemLists() {
  return {{ODATA_POS, ODATA_QTRN}, {ODATA_POS, ODATA_ORI}};
}

std::vector<SettingsProposal> proposalsFor(std::span<const std::uint8_t> bytes,
                                           const Framing& framing) {
  std::vector<std::pair<std::vector<OutputItemCode>, Candidate>> lists;
  if (trackerOf(framing.tracker).form == RecordForm::Hub) {
    const bool quaternions = hubHoldsQuaternions(bytes, framing);
    for (std::vector<OutputItemCode>& items : hubItemLists()) {
      Candidate candidate{1.0, std::nullopt, {}};
      if (quaternions && !hubCarriesQuaternion(items)) {
        candidate.doubts.push_back("unit quaternions read as Euler angles");
      }
      lists.push_back({std::move(items), candidate});
    }
  } else {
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
  }
  std::vector<SettingsProposal> proposals;
  for (auto& [items, fitAndWords] : lists) {
    const std::optional<Reading> reading =
        readAs(bytes, framing.tracker, items, fitAndWords.degrees);
    if (!reading) {
      continue;
    }
    std::string evidence = evidenceOf(framing, items, fitAndWords.fit, *reading);
    SettingsProposal proposal = proposalOf(framing, items, fitAndWords.fit, *reading, evidence);
    for (const char* doubt : fitAndWords.doubts) {
      proposal.score *= kUnlikelyReading;
      proposal.evidence += std::string("; ") + doubt;
    }
    proposals.push_back(std::move(proposal));
  }
  return proposals;
}

// Two proposals read the data alike when they take the same values as positions,
// orientations, buttons and sync: the items that are never read may differ.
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
  return fields(*la) == fields(*lb) &&
         std::equal(a.events.begin(), a.events.end(), b.events.begin(), b.events.end(), sameEvent);
}

std::vector<std::string> unknownsOf(const SettingsProposal& best) {
  std::vector<std::string> unknowns;
  char text[160];
  std::snprintf(text, sizeof text, "the rate is not in the data: %s's usual %g Hz is assumed",
                trackerOf(best.tracker).name, static_cast<double>(best.rate));
  unknowns.emplace_back(text);
  unknowns.emplace_back(
      "the distance unit is not in the data: inches are assumed (--metric for centimetres)");
  if (carriesEulerAngles(best.items)) {
    unknowns.emplace_back(std::string("the angle unit was told by the largest angles: ") +
                          (best.anglesInDegrees ? "degrees" : "radians"));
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

}  // namespace

Detection detectSettings(std::span<const std::uint8_t> bytes) {
  std::vector<SettingsProposal> all;
  for (const TrackerEntry& tracker : kTrackers) {
    if (!searched(tracker)) {
      continue;
    }
    if (const std::optional<Framing> framing = frameRecords(bytes, tracker.code)) {
      std::vector<SettingsProposal> found = proposalsFor(bytes, *framing);
      all.insert(all.end(), found.begin(), found.end());
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.score > b.score; });
  Detection detection;
  for (SettingsProposal& proposal : all) {
    const bool alike =
        std::any_of(detection.proposals.begin(), detection.proposals.end(),
                    [&](const SettingsProposal& kept) { return readAlike(bytes, kept, proposal); });
    if (!alike && detection.proposals.size() < kMostProposals) {
      detection.proposals.push_back(std::move(proposal));
    }
  }
  if (detection.proposals.empty()) {
    return detection;
  }
  const double best = detection.proposals.front().score;
  detection.clear =
      best >= kLeastClearScore &&
      (detection.proposals.size() == 1 || detection.proposals[1].score < best - kClearMargin);
  detection.unknowns = unknownsOf(detection.proposals.front());
  return detection;
}

bool readsAs(std::span<const std::uint8_t> bytes, const SettingsProposal& proposal,
             TrackerCode tracker, const std::vector<OutputItemCode>& items, bool degrees) {
  const TrackerCode family = tracker == kWendrix3 ? kWendrix : tracker;
  const std::optional<Reading> reading = readAs(bytes, family, items, degrees);
  if (!reading) {
    return false;
  }
  SettingsProposal truth;
  truth.tracker = family;
  truth.items = items;
  truth.events = reading->analysis.events;
  const bool euler = reading->analysis.layout.hasEuler != 0;
  return readAlike(bytes, proposal, truth) &&
         (!euler || proposal.anglesInDegrees == reading->analysis.anglesInDegrees);
}

bool carriesEulerAngles(const std::vector<OutputItemCode>& items) {
  return std::find(items.begin(), items.end(), ODATA_ORI) != items.end();
}

std::string proposalText(const SettingsProposal& proposal) {
  std::string text = trackerOf(proposal.tracker).name;
  for (std::size_t i = 0; i < proposal.items.size(); ++i) {
    text += (i == 0 ? ", " : " ") + outputItemText(proposal.items[i]);
  }
  return text;
}

}  // namespace vantrel
