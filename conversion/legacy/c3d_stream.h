// The converter: one conversion from a raw record stream to a C3D file, as the window and the
// documented interface know it. Its fields are the conversion's state; processing fills them
// from an analysis (input/), and building makes the C3D file of that analysis (c3d/). Steps that
// can fail for several reasons have a form that returns the reason as an outcome; the form that
// returns true or false is the documented one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

#include "input/analysis.h"
#include "input/catalogue.h"
#include "input/outcome.h"
#include "input/progress.h"
#include "input/record_layout.h"

namespace vantrel {

class FrameSource;

class C3DStream : public std::basic_streambuf<char> {
 public:
  C3DStream();
  ~C3DStream() override;
  C3DStream(const C3DStream&) = delete;
  C3DStream& operator=(const C3DStream&) = delete;

  // Refers to the bytes without copying them; they must outlive the next load.
  void loadStream(const std::uint8_t* bytes, std::uint32_t length);
  void beginProcessing(bool degrees, bool inches, float rate);
  bool process(bool degrees, bool inches, float rate);
  Outcome tryProcess(bool degrees, bool inches, float rate);
  bool buildRecordLayout();
  bool decodeSamples();

  // Points per frame: an origin, plus three axis tips when the records carry an orientation.
  std::uint16_t pointCount() const;
  // The loaded record stream.
  std::span<const std::uint8_t> stream() const { return {streamBytes, streamLength}; }
  // The fields as one value: the settings as they are now, and what the last processing found.
  Analysis analysis() const;

  std::int32_t appendByte(std::uint8_t value);
  std::int32_t appendWord(std::uint16_t value);
  std::int32_t appendFloat(float value);
  std::int32_t appendZeroWords(std::int32_t count);
  std::int32_t padToBlock();

  std::int32_t writeHeader();
  std::int32_t writeParameters();
  std::int32_t writeGroup(const char* name, const char* description, int group);
  std::int32_t writeParameter(const char* name, const char* description, int group, int elementSize,
                              const void* value);
  std::int32_t writeLabels();
  std::int32_t writeDescriptions();
  std::int32_t writeUnits(const char* units);
  // False when `progress` stopped it.
  bool writePointData();
  bool buildC3D();
  Outcome tryBuild();
  // Lets go of a built or partly built file: the converter is as processing left it.
  void discardBuild();
  // Serves the built bytes from the first one again, after a save that failed part way.
  void rewindReadRange();
  // The next `most` bytes not yet read, or all of them, at once; they count as read from then on.
  std::span<const std::uint8_t> takeUnread(std::size_t most = SIZE_MAX);

  std::vector<OutputItemCode> outputItems;
  TrackerCode trackerCode = kUnknownTracker;
  std::int32_t frameCount = 0;
  float frameRate = 0.0f;
  // Wider than the header's event list so that a long recording's count never wraps.
  std::int32_t eventCount = 0;
  std::vector<float> eventTimes;
  std::vector<std::int32_t> eventSources;
  std::int16_t sensorCount = 0;
  std::vector<const std::uint8_t*> currentPositions;
  std::vector<const std::uint8_t*> currentOrientations;
  std::vector<std::uint32_t> sensorNumbers;
  bool anglesInDegrees = true;
  // When set, processing takes the angle unit from here (true: degrees) instead of from the
  // caller's flag and what the first samples suggest. The caller's setting: loads and
  // processing keep it.
  std::optional<bool> forcedAnglesInDegrees;
  bool inchUnits = true;
  // Where the samples look wrong for the settings, one line each: processing fills them in
  // when it succeeds.
  std::vector<std::string> warnings;
  std::vector<std::uint8_t> outputBytes;
  const std::uint8_t* streamBytes = nullptr;
  std::uint32_t streamLength = 0;
  std::int32_t headerSize = 0;
  std::int32_t parameterSize = 0;
  std::int32_t dataStartWordPos = 0;
  std::int32_t dataStartValuePos = 0;
  float zeroSample[3] = {0.0f, 0.0f, 0.0f};
  RecordLayout recordLayout{};
  const std::uint8_t* readBegin = nullptr;
  const std::uint8_t* readPos = nullptr;
  const std::uint8_t* readEnd = nullptr;
  // Follows the long steps, process, buildC3D and saveC3D, for a caller that runs them off its
  // interface thread, and lets it stop them. When set, each of them calls it on its own thread
  // every kProgressStride bytes with the share of the step done so far, from 0 to 1. Returning
  // false stops the step at once, and it fails: process with no results (the settings stay),
  // buildC3D with nothing built, saveC3D with no file made and the built bytes readable from the
  // first one again.
  ProgressHook progress;
  // Tells `progress`, when it is set, how far the step has come; false when it says stop.
  bool reportProgress(double done) const { return vantrel::reportProgress(progress, done); }

 protected:
  std::streamsize showmanyc() override;
  int_type underflow() override;
  int_type uflow() override;
  int_type pbackfail(int_type c) override;
  std::streamsize xsgetn(char* s, std::streamsize count) override;

 private:
  void clearResults();
  Outcome decode();
  void openReadRange();
  // Takes what decoding found into the fields.
  void takeFindings(const Analysis& analysis);
  // Keeps each sensor's latest samples, as the source left them, or zeroSample.
  void keepLatestSamples(const FrameSource& source);
  const std::uint8_t* zeroSampleBytes() const;
};

// True when a record of the layout's tracker begins at layout.scanOffset in the converter's
// stream; otherwise moves layout.scanOffset on by one byte and returns false.
bool isRecordStart(const C3DStream& converter, RecordLayout& layout);

}  // namespace vantrel
