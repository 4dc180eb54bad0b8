/*
 * Opens a .tmot recording: reads the stored settings, loads the stream, sets the fields and
 * processes with them. Once that succeeds, the samples are checked against the settings, and a
 * doubt becomes one more warning without changing a setting.
 */
#include "conversion/legacy/tmot_settings.h"

#include "input/detection.h"
#include "input/tmot_reader.h"

namespace vantrel {

namespace {

// The stored settings hold, and the data only warn when they clearly read otherwise.
void warnOfOtherSettings(C3DStream& converter) {
  if (std::optional<std::string> doubt = otherReading(converter.stream(), converter.analysis())) {
    converter.warnings.push_back(std::move(*doubt));
  }
}

}  // namespace

bool readTmotSettings(C3DStream& converter, const std::uint8_t* file, std::uint64_t size) {
  std::optional<StoredSettings> settings = readStoredSettings(file, size);
  if (!settings) {
    return false;
  }
  // Loading comes first because it resets the tracker, items, rate and unit that the next lines
  // fill in.
  converter.loadStream(settings->stream.data(),
                       static_cast<std::uint32_t>(settings->stream.size()));
  converter.trackerCode = settings->trackerCode;
  converter.outputItems = std::move(settings->items);
  converter.frameRate = settings->frameRate;
  converter.inchUnits = settings->inchUnits;
  return true;
}

Outcome openWithStoredSettings(C3DStream& converter, const std::uint8_t* file, std::uint64_t size) {
  if (!readTmotSettings(converter, file, size)) {
    return {OutcomeKind::NoSettings};
  }
  // The stored settings set no angle unit, so the flag passed here is the true that loadStream
  // left.
  const Outcome processed =
      converter.tryProcess(converter.anglesInDegrees, converter.inchUnits, converter.frameRate);
  // Waits for processing, which clears and then replaces the warnings; a line added earlier would
  // be lost.
  if (processed) {
    warnOfOtherSettings(converter);
  }
  return processed;
}

}  // namespace vantrel
