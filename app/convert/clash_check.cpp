/*
 * Tells why a job may not write its files: one of them is an input, or is already written for a
 * job. The constructor identifies the inputs of all jobs; refusal then checks a job's targets and
 * records them. A clash between two jobs is therefore reported for the one asked about later, so
 * the order of the calls matters.
 */
#include "app/convert/clash_check.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "app/convert/convert_command.h"
#include "app/file_names.h"
#include "files/paths.h"

namespace vantrel {

// A file that a job writes, and the option that names it.
struct WrittenFile {
  std::string_view kind;
  std::string_view option;
  std::string path;
};

namespace {

SaveTarget targetOf(FileSystem& files, const std::string& path) {
  const std::filesystem::path plain = pathOf(path).lexically_normal();
  const std::filesystem::path folder = plain.has_parent_path() ? plain.parent_path() : ".";
  SaveTarget target{files.identify(path), files.identify(utf8Of(folder)),
                    comparedName(utf8Of(plain.filename()))};
  // While the folder does not exist, the whole normalised path stands for the file. Otherwise
  // a/x.c3d and b/x.c3d, both in folders still to be made, would count as one.
  if (!target.folder) {
    target.entry = comparedName(utf8Of(plain));
  }
  return target;
}

std::optional<std::size_t> lookUp(const auto& map, const auto& key) {
  const auto found = map.find(key);
  return found == map.end() ? std::nullopt : std::optional(found->second);
}

// The lower job number of the two, or the only one there is: 3 and 1 give 1, 2 and none give 2.
std::optional<std::size_t> earlier(std::optional<std::size_t> a, std::optional<std::size_t> b) {
  return a && b ? std::min(*a, *b) : (a ? a : b);
}

std::vector<WrittenFile> writtenFiles(const Job& job) {
  std::vector<WrittenFile> written;
  // Standard output is no file on disk, so it cannot clash with one.
  if (job.output != kStandardOutputName) {
    written.push_back({"output", job.names->output, job.output});
  }
  if (job.plot) {
    written.push_back({"plot", "--plot", *job.plot});
  }
  if (job.companion) {
    written.push_back({job.companionName, job.names->output, *job.companion});
  }
  return written;
}

}  // namespace

ClashCheck::ClashCheck(const std::vector<Job>& jobs, FileSystem& files)
    : jobs_(jobs), files_(files) {
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // An input without an identity still takes its place, as inputs_ is indexed by job.
    inputs_.push_back(files.identify(jobs[i].input));
    if (inputs_.back()) {
      firstReader_.emplace(*inputs_.back(), i);
    }
  }
}

IsInput ClashCheck::inputs() const {
  // The function returned holds `this`, so it must not outlive the ClashCheck.
  return [this](const FileIdentity& file) { return firstReader_.contains(file); };
}

std::optional<std::string> ClashCheck::refusal(std::size_t job) {
  std::optional<std::string> reason;
  for (const WrittenFile& file : writtenFiles(jobs_[job])) {
    const SaveTarget target = targetOf(files_, file.path);
    if (!reason) {
      reason = clash(job, file, target);
    }
    // Recorded even after a reason is found, and before the job's next file is checked, so a plot
    // with the same name as its own output is caught too.
    if (target.file) {
      writtenFiles_.emplace(*target.file, job);
    }
    writtenEntries_.emplace(Entry{target.folder, target.entry}, job);
  }
  return reason;
}

// The input that is the target, the job's own first.
std::optional<std::size_t> ClashCheck::inputAt(std::size_t job, const SaveTarget& target) const {
  // Without this test, an unidentified input and a target that does not exist yet would compare
  // equal as two empty values.
  if (!target.file) {
    return std::nullopt;
  }
  if (inputs_[job] == target.file) {
    return job;
  }
  return lookUp(firstReader_, *target.file);
}

// The first job that writes the target already.
std::optional<std::size_t> ClashCheck::writerOf(const SaveTarget& target) const {
  // The identity finds an existing file under another name; the folder and entry find a file that
  // no job has made yet.
  const std::optional<std::size_t> byFile =
      target.file ? lookUp(writtenFiles_, *target.file) : std::nullopt;
  return earlier(byFile, lookUp(writtenEntries_, Entry{target.folder, target.entry}));
}

std::optional<std::string> ClashCheck::clash(std::size_t job, const WrittenFile& file,
                                             const SaveTarget& target) const {
  const std::string what = "the " + std::string(file.kind) + " " + quotedName(file.path);
  if (const std::optional<std::size_t> input = inputAt(job, target)) {
    const std::string whose =
        *input == job ? "the input itself" : "the input " + quotedName(jobs_[*input].input);
    return what + " is " + whose + "; name another with " + std::string(file.option);
  }
  if (const std::optional<std::size_t> writer = writerOf(target)) {
    return what + " is also written for " + quotedName(jobs_[*writer].input);
  }
  return std::nullopt;
}

}  // namespace vantrel
