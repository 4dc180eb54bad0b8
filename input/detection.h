// Settings from the data: a raw record stream carries no settings, but its records tell most of
// them. The record starts name the tracker family, the distance between them the record size,
// and the values which sizes hold positions, unit quaternions, direction cosines, angles,
// counters or buttons. Each candidate is then read and checked as processing would.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "input/analysis.h"
#include "input/catalogue.h"

namespace vantrel {

// Complete settings for a raw stream, with how well the data bear them out.
struct SettingsProposal {
  TrackerCode tracker = kUnknownTracker;
  std::vector<OutputItemCode> items;
  bool anglesInDegrees = true;
  // The data cannot tell centimetres from inches: the tracker's default, inches.
  bool inchUnits = true;
  // The data give no rate: the tracker's usual one.
  float rate = 0.0f;
  // From 0 to 1: the share of sampled records and checks that bear the settings out.
  double score = 0.0;
  // The stylus and sync events of the part of the stream that was read with the settings.
  std::vector<Event> events;
  // What the data showed, in words: "records of 40 bytes, signature and stations of Orvanta; ..."
  std::string evidence;
};

struct Detection {
  // Best first; empty when no tracker's records were found.
  std::vector<SettingsProposal> proposals;
  // The first proposal is clearly best: no other is nearly as good and reads the data
  // differently.
  bool clear = false;
  // What the data cannot tell, one line each: "the rate is not in the data".
  std::vector<std::string> unknowns;
};

// At most this many proposals are made.
inline constexpr std::size_t kMostProposals = 5;

Detection detectSettings(std::span<const std::uint8_t> bytes);

// Whether the proposal reads `bytes` as the records of `tracker` with `items`, and Euler angles
// in degrees or not, are read: the same record size, positions, orientations in the same unit,
// and events.
bool readsAs(std::span<const std::uint8_t> bytes, const SettingsProposal& proposal,
             TrackerCode tracker, const std::vector<OutputItemCode>& items, bool degrees);

// Whether the items carry Euler angles, whose unit a proposal then names.
bool carriesEulerAngles(const std::vector<OutputItemCode>& items);

// "Orvanta, ODATA_POS ODATA_QTRN ODATA_CRLF"
std::string proposalText(const SettingsProposal& proposal);

}  // namespace vantrel
