// Settings from the data: the time detection takes on hour-long recordings, and how often it is
// right over the whole corpus of trackers and item lists and over the independent stream corpus.
#include <benchmark/benchmark.h>

#include <ostream>

#include "bench/names.h"
#include "bench/recordings.h"
#include "bench/setup.h"
#include "input/detection.h"
#include "input/tmot_reader.h"
#include "recording_writer/detection_corpus.h"
#include "recording_writer/stream_corpus.h"

namespace vantrel::bench {

namespace {

// Variants of each tracker and item list in the corpus, and the frames of each.
constexpr int kCorpusVariants = 24;
constexpr int kCorpusFrames = 2400;

void detect(benchmark::State& state, Orientation orientation, std::int64_t frames) {
  const std::vector<std::uint8_t>& file = recording(orientation, frames);
  const std::optional<StoredSettings> stored = readStoredSettings(file.data(), file.size());
  if (!stored) {
    state.SkipWithError("the recording does not open");
    return;
  }
  // The record stream alone, as a raw stream would hold it.
  for (auto _ : state) {
    const Detection detection = detectSettings(stored->stream);
    if (detection.proposals.empty()) {
      state.SkipWithError("no proposal for the recording");
      break;
    }
    benchmark::DoNotOptimize(detection.proposals.data());
  }
}

}  // namespace

void registerDetectionBenchmarks(const BenchSetup& setup) {
  if (!setup.hour) {
    return;
  }
  for (Orientation orientation : kOrientations) {
    benchmark::RegisterBenchmark(benchName("detect", orientation, kHourFrames).c_str(), detect,
                                 orientation, kHourFrames)
        ->Repetitions(setup.repetitions)
        ->ReportAggregatesOnly()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

void printDetectionCorpus(std::ostream& out) {
  const std::vector<CorpusRecording> corpus = detectionCorpus(kCorpusVariants, kCorpusFrames);
  out << "\nSettings told from the data, over " << corpus.size() << " recordings of "
      << kCorpusFrames << " frames\n\n"
      << detectionTable(measureDetection(corpus));
  // The second opinion: streams written byte by byte from the record format, apart from the
  // recording writer, in families of what labs bring and what has tripped detection before.
  const StreamMeasurement streams = measureStreams(streamCorpus(CorpusScale::Full));
  out << "\nSettings told from the data, over the independent corpus of " << streams.total.streams
      << " streams of " << kFullStreamFrames << " frames\n\n"
      << streamTable(streams);
}

}  // namespace vantrel::bench
