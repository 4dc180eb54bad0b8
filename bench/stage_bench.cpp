// The conversion's stages on recordings of growing length, and the memcpy and the fwrite (with
// fsync, as a save does) of the same number of bytes as baselines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>

#include "bench/files.h"
#include "bench/names.h"
#include "bench/recordings.h"
#include "bench/setup.h"
#include "conversion/saving.h"
#include "files/file_system.h"
#include "input/processing.h"
#include "picture/picture_layout.h"
#include "tests/memory_file.h"

namespace vantrel::bench {

namespace {

// A .tmot recording's stream and its analysis under the settings it stores, as Open makes them.
struct Opened {
  // Only a view, so the bytes behind it must outlive this struct. The callers here pass files kept
  // by recording(), which stay until the program ends.
  std::span<const std::uint8_t> stream;
  Analysed analysed;
};

// Gives nothing when the stored settings cannot be read or the analysis does not finish; the
// benchmarks turn that into a skip, outputLength() into a length of 0.
std::optional<Opened> openAndProcess(const std::vector<std::uint8_t>& file) {
  const std::optional<StoredSettings> stored = readStoredSettings(file.data(), file.size());
  if (!stored) {
    return std::nullopt;
  }
  Opened opened{stored->stream, analyse(stored->stream, storedSettingsOf(*stored))};
  if (!opened.analysed.outcome.done()) {
    return std::nullopt;
  }
  return opened;
}

// Length of the C3D file of a recording of `frames` frames; the same for every orientation.
std::size_t outputLength(std::int64_t frames) {
  // Kept per frame count, because a benchmark function runs again for each repetition and working
  // out a length means processing a recording and writing its whole file. A failure is kept as 0
  // too.
  static std::map<std::int64_t, std::size_t> lengths;
  if (!lengths.contains(frames)) {
    const std::optional<Opened> opened = openAndProcess(recording(Orientation::Quaternion, frames));
    lengths[frames] =
        opened ? test::writtenC3D(opened->stream, opened->analysed.analysis).size() : 0;
  }
  return lengths[frames];
}

void reportBytes(benchmark::State& state, std::size_t bytes) {
  // The library wants the total over all iterations here, while the counter below holds the bytes
  // of one. Call this after the timing loop, when the iteration count is complete.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters[kBytesCounter] = static_cast<double>(bytes);
}

void memcpyOutput(benchmark::State& state, std::int64_t frames) {
  const std::size_t length = outputLength(frames);
  // Filling both buffers touches their pages before timing starts, so the loop measures copying
  // and not page faults.
  std::vector<std::uint8_t> from(length, 0x5A);
  std::vector<std::uint8_t> to(length, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), length);
    // Without these two calls the compiler could drop a copy whose result nobody reads.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  reportBytes(state, length);
}

void fwriteOutput(benchmark::State& state, std::int64_t frames, std::string path) {
  const std::vector<std::uint8_t> bytes(outputLength(frames), 0x5A);
  for (auto _ : state) {
    // Preparing the path is left out of the measured time; only the write to disk counts.
    state.PauseTiming();
    clearForWrite(path, bytes);
    state.ResumeTiming();
    if (!writeFileToDisk(path, bytes)) {
      state.SkipWithError("cannot write the scratch file");
      break;
    }
  }
  ::unlink(path.c_str());
  reportBytes(state, bytes.size());
}

// Times reading the settings and analysing the stream together. The recording is fetched before
// the loop, so making it is not counted, and the rate is over the input file's bytes.
void processRecording(benchmark::State& state, Orientation orientation, std::int64_t frames) {
  const std::vector<std::uint8_t>& file = recording(orientation, frames);
  for (auto _ : state) {
    const std::optional<Opened> opened = openAndProcess(file);
    if (!opened) {
      state.SkipWithError("the recording does not process");
      break;
    }
    benchmark::DoNotOptimize(opened->analysed.analysis.frameCount);
  }
  reportBytes(state, file.size());
}

void writeFileToMemory(benchmark::State& state, Orientation orientation, std::int64_t frames) {
  // Processing happens once, ahead of the loop, so that only writing the C3D file is timed.
  const std::optional<Opened> opened = openAndProcess(recording(orientation, frames));
  if (!opened) {
    state.SkipWithError("the recording does not process");
    return;
  }
  // Later writes reuse the room of the first, as the memcpy baseline reuses its buffer.
  test::MemoryFile file;
  for (auto _ : state) {
    file.clear();
    if (!writeC3D(opened->stream, opened->analysed.analysis, file, {}).done()) {
      state.SkipWithError("the file is not written");
      break;
    }
    benchmark::DoNotOptimize(file.bytes().data());
  }
  // The last iteration's file is still held here, so its size is the output length; the rate is
  // per byte written, not per byte read.
  reportBytes(state, file.bytes().size());
}

// The window's preview of a processed recording, at the size the Linux window gives it.
void drawPreview(benchmark::State& state, Orientation orientation, std::int64_t frames) {
  const std::optional<Opened> opened = openAndProcess(recording(orientation, frames));
  if (!opened) {
    state.SkipWithError("the recording does not process");
    return;
  }
  const Analysis& analysis = opened->analysed.analysis;
  const PictureLayout area = previewLayout(kPreviewWidth, kPreviewHeight);
  for (auto _ : state) {
    // A new picture in each iteration makes each pass do the full work: going through the stream's
    // frames and then rendering. The layout does not change and is made once outside.
    TrajectoryPicture picture(analysis, "preview", plotColumns(area));
    drawFrames(picture, opened->stream, analysis);
    benchmark::DoNotOptimize(drawPicture(picture, area));
  }
  reportBytes(state, opened->stream.size());
}

// A written C3D file saved through the file layer every save goes through: a file of its own,
// flushed to disk and put in its target's place.
void saveFile(benchmark::State& state, std::int64_t frames, std::string path) {
  const std::optional<Opened> opened = openAndProcess(recording(Orientation::Quaternion, frames));
  if (!opened) {
    state.SkipWithError("the recording does not process");
    return;
  }
  const std::vector<std::uint8_t> bytes =
      test::writtenC3D(opened->stream, opened->analysed.analysis);
  for (auto _ : state) {
    state.PauseTiming();
    clearForWrite(path, bytes);
    state.ResumeTiming();
    Expected<std::unique_ptr<OutputFile>> file =
        diskFileSystem().createForWriting(path, [](const FileIdentity&) { return false; });
    // The close counts as part of the save: an error there fails the benchmark like a failed open
    // or write. The order matters, as each test relies on the one before.
    if (!file || !(*file)->write(bytes.data(), bytes.size()) || !(*file)->close()) {
      state.SkipWithError("cannot save the scratch file");
      break;
    }
  }
  ::unlink(path.c_str());
  reportBytes(state, bytes.size());
}

void configure(benchmark::internal::Benchmark* bench, const BenchSetup& setup) {
  // Wall-clock time is used because waiting for the disk takes no CPU time, which would make the
  // saves look far cheaper than they are.
  bench->Repetitions(setup.repetitions)
      ->ReportAggregatesOnly()
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

void registerStageBenchmarks(const BenchSetup& setup) {
  // The preview's target is for an hour's recording.
  if (setup.hour) {
    for (Orientation orientation : kOrientations) {
      configure(benchmark::RegisterBenchmark(benchName("preview", orientation, kHourFrames).c_str(),
                                             drawPreview, orientation, kHourFrames),
                setup);
    }
  }
  // Each benchmark gets its own copy of the path and removes its file at the end, so one name
  // serves all frame counts.
  const std::string fwritePath = (setup.scratch / "fwrite.c3d").string();
  const std::string savePath = (setup.scratch / "save.c3d").string();
  for (std::int64_t frames : setup.frameCounts) {
    configure(
        benchmark::RegisterBenchmark(benchName("memcpy", frames).c_str(), memcpyOutput, frames),
        setup);
    configure(benchmark::RegisterBenchmark(benchName("fwrite", frames).c_str(), fwriteOutput,
                                           frames, fwritePath),
              setup);
    for (Orientation orientation : kOrientations) {
      configure(benchmark::RegisterBenchmark(benchName(kProcessStage, orientation, frames).c_str(),
                                             processRecording, orientation, frames),
                setup);
      configure(benchmark::RegisterBenchmark(benchName(kWriteStage, orientation, frames).c_str(),
                                             writeFileToMemory, orientation, frames),
                setup);
      configure(benchmark::RegisterBenchmark(benchName("preview", orientation, frames).c_str(),
                                             drawPreview, orientation, frames),
                setup);
      // saveFile() takes no orientation, so it is registered once per frame count instead of three
      // times.
      if (orientation == Orientation::Quaternion) {
        configure(benchmark::RegisterBenchmark(benchName(kSaveStage, frames).c_str(), saveFile,
                                               frames, savePath),
                  setup);
      }
    }
  }
}

}  // namespace vantrel::bench
