// Writes the bundled sample recordings: walk.tmot, three sensors on smooth paths with stylus
// presses and its settings stored, and reach.bin, a raw stream of two sensors as the
// "Orvanta" tracker records it with its default output items.
#include <cmath>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>

#include "input/tmot_reader.h"
#include "recording_writer/recording_writer.h"

namespace {

using namespace vantrel;

constexpr double kTwoPi = 2 * std::numbers::pi;
// Selects 120 frames per second in an "Orvanta" recording's settings.
constexpr std::uint32_t k120HzSelector = 3;

// One sensor's place (cm) and Euler angles (degrees) at time t (seconds).
Sample sensorAt(std::uint32_t station, double t) {
  const double phase = kTwoPi * t / 2.0 + station;
  Sample sample;
  sample.station = station;
  sample.position = {static_cast<float>(20 * station + 8 * std::cos(phase)),
                     static_cast<float>(5 * std::sin(2 * phase)),
                     static_cast<float>(90 - 25 * station + 3 * std::sin(phase))};
  sample.orientation = {static_cast<float>(45 * std::sin(phase)),
                        static_cast<float>(20 * std::cos(phase)),
                        static_cast<float>(180 + 30 * std::sin(0.5 * phase))};
  return sample;
}

// The stylus button, on sensor 1, is held down twice.
bool stylusDown(int frame) {
  return (frame >= 60 && frame < 90) || (frame >= 150 && frame < 170);
}

RecordingWriter record(int sensors, int frames, const std::vector<OutputItemCode>& items) {
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < frames; ++frame) {
    const double t = frame / 120.0;
    for (int station = 1; station <= sensors; ++station) {
      Sample sample = sensorAt(static_cast<std::uint32_t>(station), t);
      sample.stylus = station == 1 && stylusDown(frame) ? 1 : 0;
      writer.record(sample);
    }
  }
  return writer;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vantrel-make-sample DIRECTORY\n";
    return 2;
  }
  const std::string directory = argv[1];
  const std::vector<OutputItemCode> walkItems = {ODATA_POS, ODATA_ORI, ODATA_STYLUS, ODATA_CRLF};
  const TmotSettings settings{.tracker = kOrvanta,
                              .items = walkItems,
                              .unitFlags = tmot::kMetricFlag,
                              .rateSelector = k120HzSelector};
  const std::vector<std::uint8_t> walk = wrapTmot(settings, record(3, 240, walkItems).stream());
  const std::vector<std::uint8_t> reach =
      record(2, 120, {ODATA_POS, ODATA_ORI, ODATA_CRLF}).stream();
  if (!writeFile(directory + "/walk.tmot", walk) || !writeFile(directory + "/reach.bin", reach)) {
    std::cerr << "vantrel-make-sample: cannot write into '" << directory << "'\n";
    return 1;
  }
  return 0;
}
