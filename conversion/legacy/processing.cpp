/*
 * Runs the analysis of the loaded stream and puts its results into the converter's fields.
 * tryProcess does it in one call and process is its true-or-false form. buildRecordLayout and
 * decodeSamples do it in two steps, in that order, because decoding starts from the layout held in
 * the fields.
 */
#include "input/processing.h"

#include <new>

#include "conversion/legacy/c3d_stream.h"
#include "input/decoding.h"

namespace vantrel {

bool C3DStream::process(bool degrees, bool inches, float rate) {
  const Outcome outcome = tryProcess(degrees, inches, rate);
  // Lack of memory is thrown on rather than returned as false, as buildC3D does it.
  if (outcome.kind == OutcomeKind::OutOfMemory) {
    throw std::bad_alloc();
  }
  return outcome.done();
}

// The converter's fields are one reading of the analysis: what a failed step leaves is what the
// documented interface says it leaves.
Outcome C3DStream::tryProcess(bool degrees, bool inches, float rate) {
  // Clears the old results before the analysis starts, so an outcome that brings no findings
  // leaves the new settings and empty results.
  beginProcessing(degrees, inches, rate);
  const Analysed analysed = analyse(stream(),
                                    {.tracker = trackerCode,
                                     .items = outputItems,
                                     .rate = rate,
                                     .inchUnits = inches,
                                     .anglesInDegrees = forcedAnglesInDegrees},
                                    progress);
  switch (analysed.outcome.kind) {
    case OutcomeKind::Done:
    // A stream without a complete frame still hands over its layout, rate, warnings and whatever
    // was found; the other failures keep the fields as beginProcessing set them.
    case OutcomeKind::NoCompleteFrame:
      recordLayout = analysed.analysis.layout;
      takeFindings(analysed.analysis);
      frameRate = analysed.analysis.frameRate;
      warnings = analysed.analysis.warnings;
      break;
    default:
      break;
  }
  return analysed.outcome;
}

bool C3DStream::buildRecordLayout() {
  const std::optional<RecordLayout> layout = recordLayoutFor(trackerCode, outputItems, streamBytes);
  // Without a layout for this tracker and these items, the field keeps its earlier value.
  if (layout) {
    recordLayout = *layout;
  }
  return layout.has_value();
}

bool C3DStream::decodeSamples() {
  return decode().done();
}

// A stopped decoding leaves the converter as processing began it.
Outcome C3DStream::decode() {
  // Decoding works on this copy, so the fields stay as they are until its outcome is known. Any
  // outcome but Stopped, a failure included, takes over the findings.
  Analysis found = analysis();
  const Outcome outcome = decodeRecords(stream(), found, forcedAnglesInDegrees, progress);
  if (outcome.kind == OutcomeKind::Stopped) {
    clearResults();
  } else {
    takeFindings(found);
  }
  return outcome;
}

bool isRecordStart(const C3DStream& converter, RecordLayout& layout) {
  return isRecordStartIn(converter.stream(), layout);
}

}  // namespace vantrel
