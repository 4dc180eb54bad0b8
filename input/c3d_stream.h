// The converter: one conversion from a raw record stream to a C3D file.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "c3d/format.h"
#include "input/catalogue.h"
#include "input/record_layout.h"

namespace vantrel {

// How much of the file buildC3D collects before it hands it over to `finishedBytes`.
inline constexpr std::size_t kHandOverBytes = std::size_t{4} << 20;

// Source number of an external-sync event; any other number names a stylus button.
inline constexpr std::int32_t kSyncEventSource = 255;

// How many bytes of the record stream a walk covers, and how many bytes of a built file a save
// writes, between two calls of `C3DStream::progress`: often enough for a display that moves and
// a quick stop, rarely enough to cost nothing.
inline constexpr std::uint32_t kProgressStride = std::uint32_t{1} << 20;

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
  bool buildRecordLayout();
  bool decodeSamples();

  // Points per frame: an origin, plus three axis tips when the records carry an orientation.
  std::uint16_t pointCount() const;

  std::int32_t appendByte(std::uint8_t value);
  std::int32_t appendWord(std::uint16_t value);
  std::int32_t appendFloat(float value);
  // Each float as appendFloat appends it.
  void appendFloats(std::span<const float> values);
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
  // When set, buildC3D hands the file over as it is built, kHandOverBytes or more at a time,
  // and keeps only the bytes not yet handed over: a caller who already holds the output file
  // writes each piece while the next one is worked out, and the whole file never has to be
  // in memory at once.
  std::function<void(std::span<const std::uint8_t>)> finishedBytes;
  // Follows the long steps, process, buildC3D and saveC3D, for a caller that runs them off its
  // interface thread, and lets it stop them. When set, each of them calls it on its own thread
  // every kProgressStride bytes with the share of the step done so far, from 0 to 1. Returning
  // false stops the step at once, and it fails: process with no results (the settings stay),
  // buildC3D with nothing built (pieces already given to `finishedBytes` stay given), saveC3D
  // with no file made and the built bytes readable from the first one again.
  std::function<bool(double done)> progress;
  // Tells `progress`, when it is set, how far the step has come; false when it says stop.
  bool reportProgress(double done) const { return !progress || progress(done); }

 protected:
  std::streamsize showmanyc() override;
  int_type underflow() override;
  int_type uflow() override;
  int_type pbackfail(int_type c) override;
  std::streamsize xsgetn(char* s, std::streamsize count) override;

 private:
  void clearResults();
  bool countFramesAndEvents();
  void openReadRange();
  void handOverFinishedBytes();
  std::int32_t appendText(std::string_view text);
  std::int32_t appendRecordStart(std::string_view name, bool locked, int groupId,
                                 std::size_t offsetToNext);
  std::int32_t appendDescription(std::string_view description);
  std::int32_t writeParameterRecord(std::string_view name, int group, bool locked,
                                    ParameterType type,
                                    std::initializer_list<std::uint8_t> dimensions,
                                    std::string_view data, std::string_view description);
  std::string pointTexts(const char* const* formats, std::size_t width) const;
  std::int32_t writeWordPair(std::string_view name, int group, std::uint32_t value,
                             std::string_view description);
  std::int32_t writeLongFrameRecords();
  const std::uint8_t* zeroSampleBytes() const;
  bool primeSensors();
  void pointAtSlot(int sensor, const std::uint8_t* record, int slot);
  template <int count>
  void readSampleFloats(const std::uint8_t* sample, double* values) const;
  template <OrientationForm form>
  bool writeGroups();
  template <OrientationForm form>
  std::size_t writeSensorPoints(std::int16_t sensor, bool fresh, float* group) const;
};

}  // namespace vantrel
