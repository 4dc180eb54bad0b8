// Settings from the data: a raw record stream carries no settings, but its records tell most of
// them. The record starts name the tracker family, the distance between them the record size,
// and the values which sizes hold positions, unit quaternions, direction cosines, angles,
// counters or buttons. Each candidate is then read and checked as processing would.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "input/analysis.h"
#include "input/catalogue.h"
#include "input/progress.h"

namespace vantrel {

// What the user named of the settings: detection takes it as given, and says only what it
// assumed of the rest.
struct KnownSettings {
  std::optional<bool> inchUnits = std::nullopt;
  std::optional<bool> anglesInDegrees = std::nullopt;
  std::optional<float> rate = std::nullopt;
};

// Complete settings for a raw stream, with how well the data bear them out.
struct SettingsProposal {
  TrackerCode tracker = kUnknownTracker;
  std::vector<OutputItemCode> items;
  // As given, or as the angles of the bulk of the records tell.
  bool anglesInDegrees = true;
  // The angles told their unit; false where they all lie within half a turn, as radians and a
  // few degrees alike, and both readings are proposed.
  bool angleUnitTold = true;
  // As given; else inches, the trackers' default, unless only centimetres keep the positions
  // within a tracker's reach.
  bool inchUnits = true;
  // The unit was not given, and only centimetres keep the positions within a tracker's reach.
  bool centimetresForReach = false;
  // As given; the data give no rate, so else the tracker's usual one.
  float rate = 0.0f;
  // Where in the stream the first record the proposal was read from begins.
  std::uint32_t readFrom = 0;
  // From 0 to 1: the share of sampled records and checks that bear the settings out.
  double score = 0.0;
  // No check of the samples fails most of them. Such a reading ranks above every one that
  // fails some, whatever makes it less likely otherwise.
  bool passesEveryCheck = false;
  // The stylus and sync events of the part of the stream that was read with the settings.
  std::vector<Event> events;
  // What the data showed, in words: "records of 40 bytes, signature and stations of Orvanta; ..."
  std::string evidence;
};

struct Detection {
  // Best first; empty when no tracker's records were found, or no item list covers them.
  std::vector<SettingsProposal> proposals;
  // Records of a tracker were found, whether or not an item list covers them.
  bool recordsFound = false;
  // The progress hook stopped it: nothing was told.
  bool stopped = false;
  // The first proposal is clearly best: no other is nearly as good and reads the data
  // differently.
  bool clear = false;
  // What the data cannot tell, one line each: "the rate is not in the data".
  std::vector<std::string> unknowns;
};

// At most this many proposals are made.
inline constexpr std::size_t kMostProposals = 5;

// Tells `progress` how far it has come, and stops when it says so.
Detection detectSettings(std::span<const std::uint8_t> bytes, const KnownSettings& known = {},
                         const ProgressHook& progress = {});

// Whether the proposal reads `bytes` as the records of `tracker` with `items`, and Euler angles
// in degrees or not, are read: the same record size, positions, orientations in the same unit,
// and events.
bool readsAs(std::span<const std::uint8_t> bytes, const SettingsProposal& proposal,
             TrackerCode tracker, const std::vector<OutputItemCode>& items, bool degrees);

// Why a recording's stored settings look doubtful: its data clearly read otherwise. Nothing when
// they do not.
std::optional<std::string> otherReading(std::span<const std::uint8_t> stream,
                                        const Analysis& analysis);

// Whether the items carry Euler angles, whose unit a proposal then names.
bool carriesEulerAngles(const std::vector<OutputItemCode>& items);

// "Orvanta, ODATA_POS ODATA_QTRN ODATA_CRLF"
std::string proposalText(const SettingsProposal& proposal);

}  // namespace vantrel
