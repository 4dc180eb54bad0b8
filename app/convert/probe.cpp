/*
 * Reports what each input holds, as text or as one JSON array, without converting it. Every input
 * is first gathered into a record of its own, with its analysis, any detection and any failure,
 * and both printers work from that record alone. A failure is kept as data, so the inputs after it
 * are still read and reported. Reasons go to the error stream in both forms, and the exit status
 * tells whether any input failed.
 */
#include "app/convert/probe.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <ostream>
#include <system_error>

#include "app/convert/json.h"
#include "app/convert/recording.h"
#include "app/file_names.h"
#include "base/counted.h"
#include "input/detection.h"

namespace vantrel {

namespace {

// Both arrays are indexed by inchUnits, 0 for centimetres and 1 for inches, so they must keep the
// same order.
constexpr std::string_view kDistanceUnitNames[] = {"centimetres", "inches"};
constexpr std::string_view kDistanceUnitSymbols[] = {"cm", "in"};

// What one recording holds, or why it could not be read.
struct Probed {
  std::string input;
  std::optional<std::string> failure;
  // Meaningful only when there is no failure: both printers return before they read it otherwise.
  Analysis analysis;
  // Whether --degrees or --radians gave the angle unit.
  bool anglesGiven = false;
  // With --detect: what the data suggest.
  std::optional<Detection> detection;
};

// The opened recording lives only inside the try block. Its analysis and detection are copied out,
// so nothing printed later depends on the input still being open.
Probed probe(const ConvertOptions& options, const std::string& input, FileSystem& files) {
  Probed probed{input, std::nullopt, {}, options.degrees.has_value(), std::nullopt};
  try {
    OpenedRecording opened;
    probed.failure = openRecording(options, input, files, opened);
    probed.analysis = opened.analysis;
    probed.detection = opened.detection;
    // Detected once: a raw stream read with the settings its data suggest was detected already.
    if (options.detect && !probed.detection && opened.input.length() > 0) {
      // A .tmot recording's records, or the whole file of a raw stream.
      const std::span<const std::uint8_t> stream =
          opened.stream.empty() ? std::span(opened.input.data(), opened.input.length())
                                : opened.stream;
      // This is reached after a failed open too, so a stream that could not be read for lack of
      // settings can still be shown with suggestions. Empty input is left out by the length check
      // above.
      probed.detection = detectSettings(stream, knownSettings(options));
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ordinary failure of this one input, so the loop in runProbe
    // goes on to the next.
    probed.failure = "not enough memory to read " + quotedName(input);
  } catch (const std::system_error&) {
    probed.failure = "not enough memory to read " + quotedName(input);
  }
  return probed;
}

// Writes 120.0 as "120", without trailing zeros. Unlike jsonNumber it lets infinities and NaN
// through as words, which is fine in text for a person but would break a JSON document.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// 1,200 frames at 120 Hz last 10 s. The division is in floating point, so a rate of zero gives an
// infinity or NaN, which jsonNumber then writes as null.
double durationOf(const Analysis& analysis) {
  return analysis.frameCount / static_cast<double>(analysis.frameRate);
}

// A negative row means that the catalogue lacks the code. The number is printed either way, so the
// user can still tell which tracker the recording names.
std::string trackerText(TrackerCode code) {
  const int row = trackerRow(code);
  const std::string name = row < 0 ? "no known tracker" : std::string(trackerName(row));
  return name + " (" + std::to_string(code) + ")";
}

// Without Euler angles in the layout a unit would describe nothing, so none is named; jsonObject
// writes null in the same case.
std::string angleText(const Probed& probed) {
  if (!probed.analysis.layout.hasEuler) {
    return "no Euler angles";
  }
  return std::string(angleUnitName(probed.analysis.anglesInDegrees)) +
         (probed.anglesGiven ? " (as given)" : " (detected)");
}

// The sync input is named without a number. The JSON form gives event.source for both kinds of
// event.
std::string eventSource(const Event& event) {
  return event.kind == EventKind::SyncChanged ? "sync input"
                                              : "sensor " + std::to_string(event.source);
}

std::string scoreText(double score) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", score);
  return text;
}

// The angle unit appears only when the proposed items carry Euler angles: "inches, degrees, 120
// Hz" with them, "inches, 120 Hz" without.
std::string proposalUnits(const SettingsProposal& proposal) {
  std::string units(kDistanceUnitNames[proposal.inchUnits ? 1 : 0]);
  if (carriesEulerAngles(proposal.items)) {
    units.append(", ").append(angleUnitName(proposal.anglesInDegrees));
  }
  return units + ", " + number(proposal.rate) + " Hz";
}

void printDetection(const Detection& detection, std::ostream& out) {
  out << "  detection:    "
      << (detection.proposals.empty() ? "no records of any tracker found"
          : detection.clear           ? "clear"
                                      : "not clear: the data fit more than one reading")
      << "\n";
  for (std::size_t i = 0; i < detection.proposals.size(); ++i) {
    const SettingsProposal& proposal = detection.proposals[i];
    out << "    " << i + 1 << ". " << scoreText(proposal.score) << "  " << proposalText(proposal)
        << " (" << proposalUnits(proposal) << ")\n"
        << "       " << proposal.evidence << "\n";
  }
  for (const std::string& unknown : detection.unknowns) {
    out << "    " << unknown << "\n";
  }
}

void printText(const Probed& probed, std::ostream& out) {
  const Analysis& a = probed.analysis;
  out << printableName(probed.input) << "\n";
  if (probed.detection) {
    printDetection(*probed.detection, out);
  }
  // The detection is already printed by now, as it may help the user past the failure. The reason
  // itself is not repeated here, since runProbe writes it to the error stream.
  if (probed.failure) {
    return;
  }
  out << "  tracker:      " << trackerText(a.tracker) << "\n";
  out << "  output items:";
  for (const OutputItemCode item : a.items) {
    out << " " << outputItemText(item);
  }
  out << "\n  frame rate:   " << number(a.frameRate) << " Hz\n";
  out << "  distances:    " << kDistanceUnitNames[a.inchUnits ? 1 : 0] << "\n";
  out << "  angles:       " << angleText(probed) << "\n";
  out << "  sensors:      " << a.sensorNumbers.size();
  // Sensors 1 and 3 print as "2: 1, 3"; with no sensors the count 0 stands alone.
  for (std::size_t i = 0; i < a.sensorNumbers.size(); ++i) {
    out << (i == 0 ? ": " : ", ") << a.sensorNumbers[i];
  }
  out << "\n  frames:       " << a.frameCount << " (" << number(durationOf(a)) << " s)\n";
  out << "  events:       " << a.events.size() << "\n";
  for (const Event& event : a.events) {
    out << "    " << number(event.time) << " s  " << eventKindName(event.kind) << ", "
        << eventSource(event) << "\n";
  }
  out << "  warnings:     "
      << (a.warnings.empty() ? "none"
                             : counted(static_cast<std::int64_t>(a.warnings.size()), "warning"))
      << "\n";
  for (const std::string& warning : a.warnings) {
    out << "    " << warning << "\n";
  }
}

// Both keys are written whatever the code, so a reader can rely on them: a code that the catalogue
// lacks gives a null name beside its number.
std::string jsonNamed(std::optional<std::string_view> name, std::int64_t code) {
  return "{\"name\": " + (name ? jsonString(*name) : std::string("null")) +
         ", \"code\": " + std::to_string(code) + "}";
}

std::optional<std::string_view> knownItemName(OutputItemCode code) {
  const int row = outputItemRow(code);
  return row < 0 ? std::nullopt : std::optional(outputItemName(row));
}

std::optional<std::string_view> knownTrackerName(TrackerCode code) {
  const int row = trackerRow(code);
  return row < 0 ? std::nullopt : std::optional(trackerName(row));
}

// The angle unit is written for every proposal, even where the items hold no Euler angles and
// proposalUnits leaves it out.
std::string jsonProposal(const SettingsProposal& proposal) {
  return "{\"tracker\": " + jsonNamed(knownTrackerName(proposal.tracker), proposal.tracker) +
         ", \"items\": " +
         jsonArray(proposal.items,
                   [](OutputItemCode item) { return jsonNamed(knownItemName(item), item); }) +
         ", \"angleUnit\": " + jsonString(angleUnitName(proposal.anglesInDegrees)) +
         ", \"distanceUnit\": " + jsonString(kDistanceUnitSymbols[proposal.inchUnits ? 1 : 0]) +
         ", \"frameRate\": " + jsonNumber(proposal.rate) +
         ", \"score\": " + jsonNumber(proposal.score) +
         ", \"evidence\": " + jsonString(proposal.evidence) + "}";
}

std::string jsonDetection(const Detection& detection) {
  return "{\"clear\": " + jsonBool(detection.clear) +
         ", \"proposals\": " + jsonArray(detection.proposals, jsonProposal) + ", \"unknowns\": " +
         jsonArray(detection.unknowns, [](const std::string& u) { return jsonString(u); }) + "}";
}

std::string jsonObject(const Probed& probed) {
  std::string json = "  {\"input\": " + jsonString(probed.input);
  if (probed.detection) {
    json += ",\n   \"detection\": " + jsonDetection(*probed.detection);
  }
  // A failed recording ends here with its input, any detection and "error", and none of the fields
  // below. A reader can therefore test for "error" before looking for the rest.
  if (probed.failure) {
    return json + ", \"error\": " + jsonString(*probed.failure) + "}";
  }
  const Analysis& a = probed.analysis;
  // Each field brings its own leading comma, which is right only because "input" has already
  // opened the object. The value must be finished JSON: strings have to pass through jsonString
  // first, as nothing is quoted or escaped here.
  const auto field = [&json](std::string_view name, const std::string& value) {
    json.append(",\n   \"").append(name).append("\": ").append(value);
  };
  field("tracker", jsonNamed(knownTrackerName(a.tracker), a.tracker));
  field("items", jsonArray(a.items, [](OutputItemCode item) {
          return jsonNamed(knownItemName(item), item);
        }));
  field("frameRate", jsonNumber(a.frameRate));
  field("distanceUnit", jsonString(kDistanceUnitSymbols[a.inchUnits ? 1 : 0]));
  field("angleUnit",
        a.layout.hasEuler ? jsonString(angleUnitName(a.anglesInDegrees)) : std::string("null"));
  field("angleUnitGiven", jsonBool(probed.anglesGiven));
  field("sensors", jsonArray(a.sensorNumbers, [](std::uint32_t n) { return std::to_string(n); }));
  field("frames", std::to_string(a.frameCount));
  field("duration", jsonNumber(durationOf(a)));
  field("events", jsonArray(a.events, [](const Event& event) {
          return "{\"time\": " + jsonNumber(event.time) +
                 ", \"source\": " + std::to_string(event.source) +
                 ", \"kind\": " + jsonString(eventKindName(event.kind)) + "}";
        }));
  field("warnings", jsonArray(a.warnings, [](const std::string& w) { return jsonString(w); }));
  return json + "}";
}

}  // namespace

int runProbe(const ConvertOptions& options, FileSystem& files, std::ostream& out,
             std::ostream& err) {
  int status = kConvertOk;
  // The brackets are written whatever becomes of the inputs, so the output stays one whole array
  // even when each of them fails.
  if (options.json) {
    out << "[\n";
  }
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const Probed probed = probe(options, options.inputs[i], files);
    if (probed.failure) {
      // Once set, the status is not reset by a later success: one failure among many inputs is
      // enough to fail the command.
      status = kConvertFailed;
      err << "vantrel-convert: " << *probed.failure << "\n";
    }
    if (options.json) {
      // JSON allows no comma after the last element, so the last input gets a line end alone.
      // Failed inputs get an object too, which keeps the array in step with the inputs.
      out << jsonObject(probed) << (i + 1 < options.inputs.size() ? ",\n" : "\n");
    } else if (!probed.failure || probed.detection) {
      out << (i > 0 ? "\n" : "");
      printText(probed, out);
    }
  }
  if (options.json) {
    out << "]\n";
  }
  return status;
}

}  // namespace vantrel
