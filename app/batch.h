// Several recordings converted together from the window, by the command line's own conversions:
// which recordings a drop or a choice names, what the batch would replace, and the report the
// window shows of it.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/export_choices.h"
#include "app/window.h"
#include "files/file_system.h"
#include "input/catalogue.h"

namespace vantrel {

// The recordings among dropped or chosen paths, in their order: a folder stands for the
// recordings right in it (its .tmot and .bin files, by name), any other path for itself.
std::vector<std::string> recordingsAmong(std::span<const std::string> paths, FileSystem& files);

// What raw streams are read with: the settings a user gave one stream of the session.
struct RawStreamSettings {
  TrackerCode tracker;
  std::vector<OutputItemCode> items;
  // None for a tracker that works its rate out from its records.
  std::optional<float> rate;
  // None lets each stream's data decide.
  std::optional<bool> anglesInDegrees;
  bool metric;
};

struct BatchRequest {
  std::vector<std::string> inputs;
  std::string folder;
  ExportChoice choice;
  // The settings for raw streams; none when the data of the first raw stream decide them.
  std::optional<RawStreamSettings> raw;
  // Files that exist where the batch writes are kept, and their recordings skipped.
  bool keepExisting = false;
};

// The files the batch would replace: those that exist now where it writes.
std::vector<std::string> existingOutputs(const BatchRequest& request, FileSystem& files);

// "walk.c3d and 2 more files exist in /data/out.  Replace them?  No keeps them and converts the
// rest."; for one file, "Replace it?".
std::string replaceQuestion(std::span<const std::string> existing, std::string_view folder);

struct BatchOutcome {
  Report report;
  // The first file written, which shows the user where the batch went.
  std::optional<std::string> firstWritten;
};

// Converts the recordings, as many at once as the processor takes, on the calling thread and
// threads of its own; without raw settings, the first raw stream's data decide them for all.
// `keepGoing` false stops it: what is not converted by then keeps its targets as they were.
// `progress` hears from any thread how far the batch has come, from 0 to 1.
BatchOutcome convertInBatch(const BatchRequest& request, FileSystem& files,
                            const std::function<bool()>& keepGoing,
                            const std::function<void(double share)>& progress);

}  // namespace vantrel
