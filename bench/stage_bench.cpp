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
#include "conversion/legacy/archive.h"
#include "conversion/legacy/tmot_settings.h"
#include "conversion/saving.h"
#include "picture/picture_layout.h"

namespace vantrel::bench {

namespace {

bool openAndProcess(C3DStream& converter, const std::vector<std::uint8_t>& file) {
  return openWithStoredSettings(converter, file.data(), file.size()).done();
}

// Length of the C3D file of a recording of `frames` frames; the same for every orientation.
std::size_t outputLength(std::int64_t frames) {
  static std::map<std::int64_t, std::size_t> lengths;
  if (!lengths.contains(frames)) {
    C3DStream converter;
    openAndProcess(converter, recording(Orientation::Quaternion, frames));
    converter.buildC3D();
    lengths[frames] = converter.outputBytes.size();
  }
  return lengths[frames];
}

void reportBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters[kBytesCounter] = static_cast<double>(bytes);
}

void memcpyOutput(benchmark::State& state, std::int64_t frames) {
  const std::size_t length = outputLength(frames);
  std::vector<std::uint8_t> from(length, 0x5A);
  std::vector<std::uint8_t> to(length, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), length);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  reportBytes(state, length);
}

void fwriteOutput(benchmark::State& state, std::int64_t frames, std::string path) {
  const std::vector<std::uint8_t> bytes(outputLength(frames), 0x5A);
  for (auto _ : state) {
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

void processRecording(benchmark::State& state, Orientation orientation, std::int64_t frames) {
  const std::vector<std::uint8_t>& file = recording(orientation, frames);
  C3DStream converter;
  for (auto _ : state) {
    if (!openAndProcess(converter, file)) {
      state.SkipWithError("the recording does not process");
      break;
    }
  }
  reportBytes(state, file.size());
}

void buildFile(benchmark::State& state, Orientation orientation, std::int64_t frames) {
  C3DStream converter;
  if (!openAndProcess(converter, recording(orientation, frames))) {
    state.SkipWithError("the recording does not process");
    return;
  }
  // Later builds reuse the room of the first, as the memcpy baseline reuses its buffer.
  converter.buildC3D();
  for (auto _ : state) {
    converter.buildC3D();
    benchmark::DoNotOptimize(converter.outputBytes.data());
  }
  reportBytes(state, converter.outputBytes.size());
}

// The window's preview of a processed recording, at the size the Linux window gives it.
void drawPreview(benchmark::State& state, Orientation orientation, std::int64_t frames) {
  C3DStream converter;
  if (!openAndProcess(converter, recording(orientation, frames))) {
    state.SkipWithError("the recording does not process");
    return;
  }
  const Analysis analysis = converter.analysis();
  const PictureLayout area = previewLayout(kPreviewWidth, kPreviewHeight);
  for (auto _ : state) {
    TrajectoryPicture picture(analysis, "preview", plotColumns(area));
    picture.keepSensors(panelsThatFit(picture, area));
    drawFrames(picture, converter.stream(), analysis);
    benchmark::DoNotOptimize(drawPicture(picture, area));
  }
  reportBytes(state, converter.stream().size());
}

void saveFile(benchmark::State& state, std::int64_t frames, std::string path) {
  C3DStream converter;
  if (!openAndProcess(converter, recording(Orientation::Quaternion, frames)) ||
      !converter.buildC3D()) {
    state.SkipWithError("the recording does not build");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    clearForWrite(path, converter.outputBytes);
    converter.rewindReadRange();
    state.ResumeTiming();
    if (!saveC3D(converter, diskFileSystem(), path, [](const FileIdentity&) { return false; })) {
      state.SkipWithError("cannot save the scratch file");
      break;
    }
  }
  ::unlink(path.c_str());
  reportBytes(state, converter.outputBytes.size());
}

void configure(benchmark::internal::Benchmark* bench, const BenchSetup& setup) {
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
      configure(benchmark::RegisterBenchmark(benchName("process", orientation, frames).c_str(),
                                             processRecording, orientation, frames),
                setup);
      configure(benchmark::RegisterBenchmark(benchName("buildC3D", orientation, frames).c_str(),
                                             buildFile, orientation, frames),
                setup);
      configure(benchmark::RegisterBenchmark(benchName("preview", orientation, frames).c_str(),
                                             drawPreview, orientation, frames),
                setup);
      if (orientation == Orientation::Quaternion) {
        configure(benchmark::RegisterBenchmark(benchName("saveC3D", frames).c_str(), saveFile,
                                               frames, savePath),
                  setup);
      }
    }
  }
}

}  // namespace vantrel::bench
