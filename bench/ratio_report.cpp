/*
 * Turns benchmark runs into a table of medians, then into rows of ratios and a list of targets met
 * or missed. The collector keeps one entry per benchmark name while the benchmarks run;
 * printRatios reads the finished map afterwards and looks up each figure by a name rebuilt with
 * benchName. A name with no entry yields no row and no target, so a run with fewer benchmarks
 * gives a shorter report. Times are held in seconds and sizes in bytes, and are scaled only when
 * printed.
 */
#include "bench/ratio_report.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "bench/names.h"

namespace vantrel::bench {

MedianCollector::MedianCollector()
    : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
  // The base class still prints the usual console table; the loop below only picks out what the
  // ratios need.
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // A benchmark run once has no aggregates, so its only run stands for the median. With more
    // repetitions the separate runs are passed over, as are aggregates such as the mean, which
    // would otherwise overwrite the median under the same name.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if (run.error_occurred || !(median || single)) {
      continue;
    }
    // The function name leaves out suffixes such as the repetitions or real_time, so it equals the
    // name that benchName built at registration.
    Median& kept = medians_[run.run_name.function_name];
    // The adjusted time is per iteration in the benchmark's own unit, so dividing by the unit's
    // multiplier gives seconds: 250 ms / 1000 = 0.25 s.
    kept.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [name, counter] : run.counters) {
      kept.counters[name] = counter.value;
    }
  }
}

namespace {

// Growth is looked up under this number of frames, so it has to be among those benchmarked;
// without its medians the growth checks are skipped.
constexpr std::int64_t kGrowthBase = 10'000;

// The pattern must take exactly one double; text beyond 31 characters is cut off.
std::string format(const char* pattern, double value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

const Median* find(const Medians& medians, const std::string& name) {
  const auto found = medians.find(name);
  return found == medians.end() ? nullptr : &found->second;
}

// Empty when either median is absent or the baseline took no time, which keeps a division by zero
// out of the report. ratioText shows that as a dash, and TargetList leaves it out of its count.
std::optional<double> ratio(const Medians& medians, const std::string& name,
                            const std::string& baseline) {
  const Median* measured = find(medians, name);
  const Median* base = find(medians, baseline);
  if (measured == nullptr || base == nullptr || base->seconds <= 0) {
    return std::nullopt;
  }
  return measured->seconds / base->seconds;
}

std::string ratioText(std::optional<double> value) {
  return value ? format("%.2f", *value) : "-";
}

// Prints nothing for a stage that was not measured. The rate needs the bytes counter and shows a
// dash without it: 200,000,000 bytes in 0.05 s come out as 4000 MB/s. Both ratios use the
// baselines at the same number of frames, so the memcpy row shows 1.00 against itself.
void printStageRow(const Medians& medians, const std::string& name, std::int64_t frames,
                   std::ostream& out) {
  const Median* m = find(medians, name);
  if (m == nullptr) {
    return;
  }
  const auto bytes = m->counters.find(kBytesCounter);
  const std::string rate = bytes == m->counters.end() || m->seconds <= 0
                               ? "-"
                               : format("%.0f", bytes->second / m->seconds / 1e6);
  char line[160];
  std::snprintf(line, sizeof line, "  %-32s %12.3f %10s %10s %10s\n", name.c_str(),
                m->seconds * 1e3, rate.c_str(),
                ratioText(ratio(medians, name, benchName("memcpy", frames))).c_str(),
                ratioText(ratio(medians, name, benchName("fwrite", frames))).c_str());
  out << line;
}

// The order here is the order of the rows, baselines first. The names have to match those used at
// registration, because a mismatch drops the row without any message.
std::vector<std::string> stageNames(std::int64_t frames) {
  std::vector<std::string> names = {benchName("memcpy", frames), benchName("fwrite", frames)};
  for (Orientation orientation : kOrientations) {
    names.push_back(benchName(kProcessStage, orientation, frames));
    names.push_back(benchName(kWriteStage, orientation, frames));
    names.push_back(benchName("preview", orientation, frames));
  }
  names.push_back(benchName(kSaveStage, frames));
  return names;
}

// Prints each target as it is checked and keeps the tally for the closing line. It holds a
// reference to the stream, which must outlive it.
class TargetList {
 public:
  explicit TargetList(std::ostream& out) : out_(out) {}

  // A value that could not be measured is neither printed nor counted, so the summary speaks only
  // of targets that were tried. The limit itself still counts as met: 1.50 against 1.50 passes.
  // The comparison uses the unrounded value, so 1.504 prints as 1.50 and is missed.
  void check(const std::string& what, std::optional<double> value, double limit, const char* unit) {
    if (!value) {
      return;
    }
    const bool met = *value <= limit;
    ++checked_;
    met_ += met ? 1 : 0;
    char line[200];
    std::snprintf(line, sizeof line, "  %-44s %7.2f %-14s (target <= %.2f)  %s\n", what.c_str(),
                  *value, unit, limit, met ? "met" : "MISSED");
    out_ << line;
  }

  void summary() const { out_ << "  " << met_ << " of " << checked_ << " targets met\n"; }

 private:
  std::ostream& out_;
  int checked_ = 0;
  int met_ = 0;
};

// A stage's median over a baseline's at the same number of frames, at every number measured.
struct StageTarget {
  std::string_view stage;
  // Empty for a stage whose benchmark name has no orientation part.
  std::optional<Orientation> orientation;
  // Looked up without an orientation, so it must name a benchmark registered by stage and frames
  // alone.
  std::string_view baseline;
  double limit;
};

constexpr StageTarget kStageTargets[] = {
    {kSaveStage, std::nullopt, "fwrite", 1.5},
};

// The whole conversion's time over plain I/O of its input and output; Euler angles need
// trigonometry and get more room.
struct ConvertTarget {
  Orientation orientation;
  double limit;
};

constexpr ConvertTarget kConvertTargets[] = {
    {Orientation::Quaternion, 1.25},
    {Orientation::Euler, 1.6},
    {Orientation::DirectionCosines, 1.25},
};

// Seconds the window's preview may take to draw a recording at least an hour long, and the
// detection of its settings: well under a second.
constexpr double kPreviewLimit = 0.3;
constexpr double kDetectionLimit = 0.5;

// The window's Export next to vantrel-convert on the same recording.
constexpr double kWindowExportTimeLimit = 1.25;
constexpr double kWindowExportPeakLimit = 1.1;

// The window's Convert Several next to vantrel-convert -j 2 on the same recordings.
constexpr double kWindowBatchTimeLimit = 1.2;

// A text table next to the C3D conversion of the same recording.
constexpr double kTableTimeLimit = 1.5;

// Time per frame at the largest number of frames over that at kGrowthBase frames.
constexpr double kGrowthLimit = 1.2;

// Without an orientation the name has two parts, as in "save/10000"; with one, the orientation
// stands between the stage and the frames.
std::string stageName(std::string_view stage, std::optional<Orientation> orientation,
                      std::int64_t frames) {
  return orientation ? benchName(stage, *orientation, frames) : benchName(stage, frames);
}

// A result of 1.0 means the time grows in step with the frames. For example, 2 ms at 10,000 frames
// is 200 ns a frame and 230 ms at 1,000,000 frames is 230 ns a frame, which gives 1.15. Empty if
// either median is absent or the base time is zero.
std::optional<double> perFrameGrowth(const Medians& medians, std::string_view stage,
                                     std::optional<Orientation> orientation, std::int64_t largest) {
  const Median* base = find(medians, stageName(stage, orientation, kGrowthBase));
  const Median* large = find(medians, stageName(stage, orientation, largest));
  if (base == nullptr || large == nullptr || base->seconds <= 0) {
    return std::nullopt;
  }
  return (large->seconds / static_cast<double>(largest)) /
         (base->seconds / static_cast<double>(kGrowthBase));
}

void checkGrowth(const Medians& medians, std::int64_t largest, TargetList& targets) {
  // At or below the base there is no growth to measure: the stage would be compared with itself or
  // with a longer recording.
  if (largest <= kGrowthBase) {
    return;
  }
  std::vector<std::pair<std::string_view, std::optional<Orientation>>> stages = {
      {kSaveStage, std::nullopt}};
  for (Orientation orientation : kOrientations) {
    stages.emplace_back(kProcessStage, orientation);
    stages.emplace_back(kWriteStage, orientation);
  }
  for (const auto& [stage, orientation] : stages) {
    targets.check(stageName(stage, orientation, largest) + " vs " + std::to_string(kGrowthBase),
                  perFrameGrowth(medians, stage, orientation, largest), kGrowthLimit,
                  "x per frame");
  }
}

// How the baselines themselves grow per frame: a stage cannot grow less than the memory or
// the file writes it is made of.
void printBaselineGrowth(const Medians& medians, std::int64_t largest, std::ostream& out) {
  if (largest <= kGrowthBase) {
    return;
  }
  out << "\nBaselines' own growth (for reference)\n";
  // These go straight to the stream and not through a TargetList, as they have no limit to meet.
  for (std::string_view baseline : {"memcpy", "fwrite"}) {
    const std::optional<double> growth = perFrameGrowth(medians, baseline, std::nullopt, largest);
    if (!growth) {
      continue;
    }
    char line[200];
    std::snprintf(
        line, sizeof line, "  %-44s %7.2f x per frame\n",
        (stageName(baseline, std::nullopt, largest) + " vs " + std::to_string(kGrowthBase)).c_str(),
        *growth);
    out << line;
  }
}

// Each benchmark carries its own yardstick as a counter, so these ratios need no second median. A
// benchmark that is present must have set the counters read here, since at() throws when one is
// absent; a benchmark that did not run is skipped before that.
void checkConversions(const Medians& medians, const std::vector<std::int64_t>& convertedFrames,
                      TargetList& targets) {
  for (std::int64_t frames : convertedFrames) {
    for (const ConvertTarget& target : kConvertTargets) {
      const std::string name = benchName("convert", target.orientation, frames);
      const Median* conversion = find(medians, name);
      if (conversion == nullptr) {
        continue;
      }
      const auto& counters = conversion->counters;
      targets.check(name, conversion->seconds / counters.at(kPlainCounter), target.limit,
                    "x plain I/O");
      // The allowance is already a figure in bytes, so the limit is a plain 1.0: a peak of 90 MB
      // with 100 MB allowed gives 0.90 and is met.
      targets.check(name + " peak memory", counters.at(kPeakCounter) / counters.at(kAllowedCounter),
                    1.0, "x (in+out)*1.1");
    }
    for (Orientation orientation : kOrientations) {
      const std::string name = benchName("window-export", orientation, frames);
      const Median* exported = find(medians, name);
      if (exported == nullptr) {
        continue;
      }
      const auto& counters = exported->counters;
      targets.check(name, exported->seconds / counters.at(kCommandLineCounter),
                    kWindowExportTimeLimit, "x vantrel-convert");
      // Memory is judged against the command line's own peak here, not against the allowance used
      // for the conversions above.
      targets.check(name + " peak memory",
                    counters.at(kPeakCounter) / counters.at(kCommandLinePeakCounter),
                    kWindowExportPeakLimit, "x vantrel-convert's");
    }
    for (Orientation orientation : kOrientations) {
      for (const std::string_view format : kTableFormats) {
        const std::string name = benchName(format, orientation, frames);
        if (const Median* table = find(medians, name)) {
          // For a table, this counter holds the time of the C3D conversion it is set against.
          targets.check(name, table->seconds / table->counters.at(kCommandLineCounter),
                        kTableTimeLimit, "x the C3D conversion");
        }
      }
    }
  }
}

// The preview is drawn once per processing, and the settings are detected once per opening:
// what counts is their time on an hour's recording.
void checkPreview(const Medians& medians, TargetList& targets) {
  for (Orientation orientation : kOrientations) {
    for (const auto& [stage, limit] :
         {std::pair{"preview", kPreviewLimit}, std::pair{"detect", kDetectionLimit}}) {
      const std::string name = benchName(stage, orientation, kHourFrames);
      if (const Median* drawn = find(medians, name)) {
        targets.check(name, drawn->seconds, limit, "s");
      }
    }
  }
}

void checkTargets(const Medians& medians, const std::vector<std::int64_t>& frameCounts,
                  const std::vector<std::int64_t>& convertedFrames, std::ostream& out) {
  out << "\nTargets (medians)\n";
  TargetList targets(out);
  for (std::int64_t frames : frameCounts) {
    for (const StageTarget& target : kStageTargets) {
      const std::string name = stageName(target.stage, target.orientation, frames);
      // The temporary string behind the unit lasts until the call ends, which is enough because
      // check() prints it at once and does not keep the pointer.
      targets.check(name, ratio(medians, name, benchName(target.baseline, frames)), target.limit,
                    (std::string("x ") + std::string(target.baseline)).c_str());
    }
  }
  checkConversions(medians, convertedFrames, targets);
  if (!frameCounts.empty()) {
    // Takes the last number as the largest, so frameCounts must be in ascending order.
    checkGrowth(medians, frameCounts.back(), targets);
  }
  checkPreview(medians, targets);
  const std::string batch = benchName(kWindowBatchStage, kBatchFrames);
  if (const Median* converted = find(medians, batch)) {
    targets.check(batch, converted->seconds / converted->counters.at(kCommandLineCounter),
                  kWindowBatchTimeLimit, "x vantrel-convert -j 2");
  }
  // Comes after the last check, as it prints the tally reached so far; the baselines' growth below
  // is not part of it.
  targets.summary();
  if (!frameCounts.empty()) {
    printBaselineGrowth(medians, frameCounts.back(), out);
  }
}

// These rows share the name and time columns with the stage rows, but then spell out what each
// time is compared with in place of the ratio columns. Counters in seconds are multiplied by 1e3
// for milliseconds and those in bytes divided by 1e6 for megabytes. As in checkConversions, a
// benchmark that is present must have all the counters its row reads.
void printConvertRows(const Medians& medians, const std::vector<std::int64_t>& convertedFrames,
                      std::ostream& out) {
  const std::string batch = benchName(kWindowBatchStage, kBatchFrames);
  if (const Median* m = find(medians, batch)) {
    char line[200];
    std::snprintf(line, sizeof line, "  %-32s %12.3f   vantrel-convert -j %d %.3f ms\n",
                  batch.c_str(), m->seconds * 1e3, kBatchJobs,
                  m->counters.at(kCommandLineCounter) * 1e3);
    out << line;
  }
  for (std::int64_t frames : convertedFrames) {
    for (Orientation orientation : kOrientations) {
      const std::string name = benchName("convert", orientation, frames);
      const Median* m = find(medians, name);
      if (m == nullptr) {
        continue;
      }
      char line[200];
      std::snprintf(line, sizeof line,
                    "  %-32s %12.3f   plain I/O %.3f ms, peak %.0f MB of %.0f MB allowed\n",
                    name.c_str(), m->seconds * 1e3, m->counters.at(kPlainCounter) * 1e3,
                    m->counters.at(kPeakCounter) / 1e6, m->counters.at(kAllowedCounter) / 1e6);
      out << line;
    }
    for (Orientation orientation : kOrientations) {
      const std::string name = benchName("window-export", orientation, frames);
      const Median* m = find(medians, name);
      if (m == nullptr) {
        continue;
      }
      char line[200];
      std::snprintf(line, sizeof line,
                    "  %-32s %12.3f   vantrel-convert %.3f ms, peak %.0f MB, its %.0f MB\n",
                    name.c_str(), m->seconds * 1e3, m->counters.at(kCommandLineCounter) * 1e3,
                    m->counters.at(kPeakCounter) / 1e6,
                    m->counters.at(kCommandLinePeakCounter) / 1e6);
      out << line;
    }
    for (Orientation orientation : kOrientations) {
      for (const std::string_view format : kTableFormats) {
        const std::string name = benchName(format, orientation, frames);
        if (const Median* m = find(medians, name)) {
          char line[200];
          std::snprintf(line, sizeof line, "  %-32s %12.3f   C3D conversion %.3f ms\n",
                        name.c_str(), m->seconds * 1e3, m->counters.at(kCommandLineCounter) * 1e3);
          out << line;
        }
      }
    }
  }
}

}  // namespace

void printRatios(const Medians& medians, const std::vector<std::int64_t>& frameCounts,
                 const std::vector<std::int64_t>& convertedFrames, std::ostream& out) {
  char header[160];
  // The column widths repeat those in printStageRow, and the two must change together or the
  // headings no longer stand over their figures.
  std::snprintf(header, sizeof header, "\n  %-32s %12s %10s %10s %10s\n", "median of", "time (ms)",
                "MB/s", "x memcpy", "x fwrite");
  out << header;
  for (std::int64_t frames : frameCounts) {
    for (const std::string& name : stageNames(frames)) {
      printStageRow(medians, name, frames, out);
    }
  }
  // The hour-long previews are looked up apart from frameCounts; their ratio columns show dashes
  // unless the baselines were also measured at that length.
  for (Orientation orientation : kOrientations) {
    printStageRow(medians, benchName("preview", orientation, kHourFrames), kHourFrames, out);
  }
  printConvertRows(medians, convertedFrames, out);
  checkTargets(medians, frameCounts, convertedFrames, out);
}

}  // namespace vantrel::bench
